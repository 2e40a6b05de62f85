/*
 * Provides two question-mark help buttons and the plain functions behind them. A click on a
 * JIXHELP goes through PBHELPHIV to the compiled help file of its topic, while a HELPGOMB hands
 * its topic to the application help object. Both handlers read mutat at the moment of the click,
 * so the topic may be set or changed after create. The help directory, the editor and the
 * developer flag are looked up in public variables at each use; the compiler is a process-wide
 * setting kept here.
 */
#include "proclib/msgbox/helpgomb.h"

#include "classlib/dialog/apphelp.h"
#include "platform/core/memvar.h"
#include "platform/gui/helpwindow.h"
#include "platform/sys/files.h"

namespace kerno {

namespace gui = platform::gui;
using platform::Args;
using platform::Value;

namespace {

constexpr int kQuestionMark = 2038;

std::string& compilerSetting() {
  static std::string program;
  return program;
}

// A variable that is missing or holds something other than text reads as "", so callers need only
// test for empty. A directory read this way is joined to file names as it is and must bring its
// own closing separator.
std::string pubText(const char* name) {
  const Value v = platform::memvarGet(name).value_or(Value());
  return v.isText() ? v.text() : std::string();
}

bool developerMode() { return platform::memvarGet("pub_fejl").value_or(Value()).logicalOr(false); }

// Both help buttons wear the question mark and are passed over by Tab.
void helpFace(gui::VygPushButton& b) {
  b.setCaption(kQuestionMark);
  b.tabStop = false;
}

// The topic of a help button, by name: the text before the call; a text replaces it.
template <class Button>
platform::MessageFn topicMember() {
  return [](platform::Object& o, const Args& a) {
    auto& b = dynamic_cast<Button&>(o);
    Value before(b.mutat);
    if (a[0].isText()) b.mutat = a[0].text();
    return before;
  };
}

}  // namespace

void setHelpCompiler(std::string program) { compilerSetting() = std::move(program); }
const std::string& helpCompiler() { return compilerSetting(); }

void PBHELPHIV(const std::string& topic) {
  gui::VygHelp help(pubText("pub_helput") + topic + ".chm", " ");
  help.create();
  // The page to open first, when the program names one; else the file's own topic.
  const std::string page = pubText("scHtmlFile");
  // When showHelp answers false the contents still come up, so a page that cannot be shown does
  // not end in nothing.
  if (page.empty() || !help.showHelp(page)) help.showHelpContents();
}

std::string helpProjectText(const std::string& topic) {
  std::string text;
  for (const std::string& line : {std::string(), std::string("[OPTIONS]"), std::string("Compatibility=1.1 or later"),
                                  "Compiled file=" + topic + ".chm", std::string("Display compile progress=No"),
                                  std::string("Language=0x40e Magyar"), std::string(), std::string("[FILES]"),
                                  topic + ".htm"})
    text += "\r\n" + line;
  return text;
}

// ---------------------------------------------------------------- JIXHELP

JIXHELP::JIXHELP(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                 bool visible)
    : VygPushButton(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  helpFace(*this);
}

gui::Window& JIXHELP::create() {
  VygPushButton::create();
  // Tested once, here: a developer flag or compiler set after create adds no right-click handler
  // to this button.
  if (developerMode() && !helpCompiler().empty()) {
    on.rbClick = [this](const Args&) {
      chm_keszit();
      return Value();
    };
  }
  on.activate = [this](const Args&) {
    PBHELPHIV(mutat);
    return Value();
  };
  return *this;
}

void JIXHELP::chm_keszit() {
  const std::string dir = pubText("pub_helput");
  const std::string page = dir + mutat + ".htm";
  // Only a missing page is copied from the template; copying over an existing one would wipe out
  // the text already written for the topic.
  if (!platform::sys::FILE(page)) platform::sys::copyFile(dir + "helpalap.htm", page);
  if (const std::string editor = pubText("pub_MsWord"); !editor.empty()) platform::sys::runProgram(editor, {page});
  const std::string project = dir + "helpalap.hhp";
  platform::sys::writeFile(project, helpProjectText(mutat));
  // Tested again because chm_keszit can also be called as a message, past the check made in
  // create.
  if (!helpCompiler().empty()) platform::sys::runProgram(helpCompiler(), {project});
}

const platform::ClassInfo& JIXHELP::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("jixHelp", {&VygPushButton::staticClassInfo()})
          .member("mutat", topicMember<JIXHELP>())
          .method("chm_keszit", platform::MessageFn([](platform::Object& o, const Args&) {
                    dynamic_cast<JIXHELP&>(o).chm_keszit();
                    return Value();
                  }))
          .done();
  return info;
}

// ---------------------------------------------------------------- HELPGOMB

HELPGOMB::HELPGOMB(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                   bool visible)
    : VygPushButton(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  helpFace(*this);
}

gui::Window& HELPGOMB::create() {
  VygPushButton::create();
  on.activate = [this](const Args&) {
    // Without an installed help the application help shows nothing.
    if (const platform::ObjectPtr help = vexa2::GETAPPHELP(); help && help->hasMethod("ShowHelp"))
      help->send("ShowHelp", {Value(mutat), Value(false)});
    return Value();
  };
  return *this;
}

const platform::ClassInfo& HELPGOMB::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("helpgomb", {&VygPushButton::staticClassInfo()})
          .member("mutat", topicMember<HELPGOMB>())
          .done();
  return info;
}

}  // namespace kerno
