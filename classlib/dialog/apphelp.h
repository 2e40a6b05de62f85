#pragma once
// The application help: one help object per run, installed by SETAPPHELP and handed out by
// APPHELP / GETAPPHELP. Until one is installed, APPHELP answers a kvDummyHelp, the help that
// shows nothing, and the event loops pass F1 on to the windows.
//
// kvHelp works in one of two modes, settled in Create by the extension of its help file:
// a file of the help viewer (ids, wrapped in a prefix and suffix, go to the platform help
// object), or a DBF help table holding per help id a topic and a text in each language,
// shown in the help topic dialog kvDlgHelp, which the help object opens and then reuses.
//
// kvHelpLabel ties a help id to a window (SETHELPLABEL puts one into its helpLink).

#include <functional>
#include <memory>
#include <string>

#include "platform/core/object.h"
#include "platform/gui/helpwindow.h"

namespace vexa2 {

class kvDummyHelp : public platform::Object, public std::enable_shared_from_this<kvDummyHelp> {
  PLATFORM_CLASS();

 public:
  kvDummyHelp& Init() {
    HelpFile.clear();
    return *this;
  }
  std::string HelpFile;
  platform::Value oVyg;
};

class kvHelp : public platform::gui::VygHelp, public std::enable_shared_from_this<kvHelp> {
  PLATFORM_CLASS();

 public:
  // Init: parent window, file array {file name or data server, prefix, suffix}, title,
  // language list {{name, number}, ...}.
  kvHelp(platform::ObjectPtr parent, const platform::Value& fileArray, const platform::Value& title,
         const platform::Value& languages);

  // Creates the platform part and settles the mode (nothing when it is created already).
  kvHelp& Create(const platform::Value& parent = {}, const platform::Value& file = {},
                 const platform::Value& title = {});
  kvHelp& Destroy();
  // File mode: the platform part's answer; table mode: the help object itself.
  platform::Value ShowHelp(const platform::Value& id);
  bool ShowHelpContents() { return showHelpContents(); }
  bool ShowHelpIndex() { return showHelpIndex(); }
  kvHelp& RemoveDlgHelp() {
    oDlgHelp = nullptr;
    return *this;
  }
  // The previous language; a number from 1 to the language count becomes the language.
  double SetLanguage(const platform::Value& language);
  // The previous title; a text replaces it.
  platform::Value HelpTitle(const platform::Value& title = {});
  // The previous edit flag; a logical replaces it.
  bool EnableEdit(const platform::Value& on = {});
  // The data server given as help source, else the file name.
  platform::Value HelpFile() const;
  double LanguageCount() const { return nLangCnt; }
  // The language list itself (not a copy).
  platform::Value LangData() const { return aLangData; }

  // The language count of a help table with that many columns: one column is the help id
  // (in tables that have it one more the section) and two serve each language.
  static double languagesOfFields(int fieldCount) { return fieldCount < 1 ? 0 : (fieldCount - 1) / 2; }

  // Public members.
  bool lOK = true;
  platform::ObjectPtr oCtrl;
  platform::ObjectPtr oDlg;
  platform::Value Cargo;
  std::string cDbe;
  platform::ObjectPtr oDic;

  // Read by tests and the help dialogs.
  bool tableMode() const { return lDbf; }
  bool editEnabled() const { return lEdit; }
  double language() const { return nLanguage; }
  std::string helpTitle() const { return cTitle.textOr(); }
  const std::string& helpFileName() const { return cHelpFile; }
  platform::ObjectPtr topicDialog() const { return oDlgHelp; }

 protected:
  // Creates the help table with its columns and its index.
  kvHelp& BuildHelpDB();

  std::string cHelpFile;
  std::string cIFile;
  platform::Value cTitle;
  std::string cHelpField = "HELP1";
  std::string cPreTag;
  std::string cPostTag;
  bool lDbf = false;
  bool lEdit = false;
  platform::ObjectPtr oDlgHelp;
  platform::ObjectPtr oDbHelp;
  double nShowCnt = 0;
  double nLangCnt = 0;
  double nLanguage = 1;
  platform::Value aLangData;

 private:
  void tableFromFile();
  platform::ObjectPtr parent_;
};

class kvHelpLabel : public platform::gui::VygHelpLabel, public std::enable_shared_from_this<kvHelpLabel> {
  PLATFORM_CLASS();

 public:
  // A non-empty id, as text and upper-cased, is the label's id.
  explicit kvHelpLabel(const platform::Value& id = {});
  // The id given when the label has none, else the name of the calling routine; the label
  // takes the help object installed at this moment.
  kvHelpLabel& Create(const platform::Value& id = {});
  // Shows the label's id through its help object; false without one.
  platform::Value ShowHelpLink();

  const std::string& uID() const { return uID_; }
  const platform::ObjectPtr& help() const { return helpObj_; }

 private:
  std::string uID_;
  platform::ObjectPtr helpObj_;
};

// The installed help, installing a kvDummyHelp when none is.
platform::ObjectPtr APPHELP();
platform::ObjectPtr GETAPPHELP();
// Installs (or re-adjusts) the help object: help source (file name, data server or
// {source, prefix, suffix}), title, edit flag, language number, language names or count,
// data dictionary or database engine. Answers the installed help.
platform::ObjectPtr SETAPPHELP(const platform::Value& source = {}, const platform::Value& title = {},
                               const platform::Value& edit = {}, const platform::Value& language = {},
                               const platform::Value& languages = {}, const platform::Value& dicOrEngine = {});
// Puts a help label with the id (else the calling routine's name, ":" turned into "_") into
// the window's helpLink; the id used, "" when the window is no object.
std::string SETHELPLABEL(const platform::Value& window, const platform::Value& id = {});

// Puts a help object into the slot directly (tests and embedders); the previous one.
platform::ObjectPtr setAppHelp(platform::ObjectPtr help);

// How the help object makes its topic dialog, called with (help file or data server,
// engine, language, edit flag, title). Without a maker the class "kvDlgHelp" is made by
// name and initialised with these arguments. Answers the previous maker.
using DlgHelpMaker = std::function<platform::ObjectPtr(const platform::Args&)>;
DlgHelpMaker setDlgHelpMaker(DlgHelpMaker maker);

// The class tables.
const platform::ClassInfo& KVHELP();
const platform::ClassInfo& KVHELPLABEL();
const platform::ClassInfo& KVDUMMYHELP();

}  // namespace vexa2
