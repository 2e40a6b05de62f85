#pragma once
// kvDlgHelp, the help topic dialog: for one help key it shows the topic and the text stored
// in the help table in one language; with help editing allowed it also edits topic, section
// and text, creates the entry of a key that has none, switches the language and opens the
// key list (kvDlgAllHelp). The application help object makes one, keeps it and sends it
// every help request; the dialog forgets itself there when it is destroyed.

#include <memory>
#include <string>

#include "classlib/dialog/_kvdlghelp.h"

namespace vexa2 {

class kvDlgAllHelp;

class kvDlgHelp : public _kvDlgHelp {
  PLATFORM_CLASS();

 public:
  kvDlgHelp();

  // xHelp: the help table's file name or an open data server on it; the engine name; the
  // language shown; whether editing is allowed; the window title. lOK tells whether the
  // table could be opened (or, lacking its index file, indexed).
  kvDlgHelp& init(const platform::Value& xHelp, const platform::Value& dbe = {}, const platform::Value& language = {},
                  const platform::Value& edit = {}, const platform::Value& title = {});
  platform::gui::Window& create() override;
  void destroy() override;

  // Shows the entry of a help id (upper-cased); with editing a missing one is created.
  kvDlgHelp& ShowHelp(const platform::Value& id, const platform::Value& language = {},
                      const platform::Value& edit = {}, const platform::Value& title = {});
  // Reads the record, then labels the topic "Sec&tion:" on a section record.
  kvDataDialog& ReadData() override;
  // Hooks of the write sequence and the change state.
  kvDlgHelp& DoWrite(const platform::ObjectPtr& control, bool append);
  kvDlgHelp& DoPostWrite();
  bool V_Topic(const platform::ObjectPtr& control);
  kvDlgHelp& StatusHandler(double state);
  // The buttons' and the language list's actions.
  kvDlgHelp& Save();
  kvDlgHelp& ShowAll();
  kvDlgHelp& SelectLanguage();
  kvDlgHelp& RemoveDlgAll();
  kvDlgHelp& DoChildResize(platform::gui::Size before, platform::gui::Size after);
  // The tag reference: {tag, description} pairs of the help text markup.
  platform::Value DoTagHelp();

  // Instance variables.
  bool lEdit = false;
  std::string cID;
  platform::Value cTitle;
  std::string cHelpDBF;
  std::shared_ptr<kvDlgAllHelp> oDlgAll;
  int nLanguage = 1;
  bool lOK = false;
  std::string cDbe;
  bool lSection = false;
  platform::Value aTagHelp;

  // The language count of the table: (fields - 1) / 2.
  int languageCount() const;

 private:
  // Links the text and the topic to the fields of the language.
  void relink();
  platform::Value helpLanguages() const;
  // The help object's language count (the table's for a dialog made without one).
  double helpLanguageCount() const;
  platform::Value self() { return platform::Value(shared_from_this()); }
};

const platform::ClassInfo& KVDLGHELP();

}  // namespace vexa2
