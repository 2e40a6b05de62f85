#pragma once
// The help button of the forms. JIXHELP shows the help of its topic (`mutat`): the file
// pub_helput + topic + ".chm", which the help stand-in shows from the topic's HTML page
// beside it. In developer mode (pub_fejl) a right click lets the developer write the topic:
// the page is opened in the configured editor (pub_MsWord), a new page starting as a copy
// of "helpalap.htm"; when the editor ends, the one-topic project "helpalap.hhp" is written
// and handed to the configured help compiler. Without a configured compiler the right click
// does nothing. Editor and compiler run as programs with an argument list, never through a
// shell, and the GUI thread waits for each to end.
//
// HELPGOMB is the same button asking the class library's application help for the topic.

#include <string>
#include <vector>

#include "platform/gui/controls.h"

namespace kerno {

// The help compiler: a program (found in PATH unless it has a "/") given the project file
// as its one argument; an installation setting, "" when none is installed.
void setHelpCompiler(std::string program);
const std::string& helpCompiler();

// Shows the compiled help of the topic. NIL.
void PBHELPHIV(const std::string& topic);

// The nine lines of the one-topic help project, each preceded by CR LF.
std::string helpProjectText(const std::string& topic);

class JIXHELP : public platform::gui::VygPushButton {
  PLATFORM_CLASS();

 public:
  // The face is bitmap 2038 (a question mark); no tab stop; no topic.
  JIXHELP(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
          platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);
  // Activation shows the topic's help; in developer mode, with a help compiler installed, a
  // right click runs chm_keszit.
  platform::gui::Window& create() override;
  std::string getcaption() const { return caption(); }
  // Edits the topic's page and compiles it (developer mode).
  void chm_keszit();

  std::string mutat;
};

class HELPGOMB : public platform::gui::VygPushButton {
  PLATFORM_CLASS();

 public:
  HELPGOMB(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
           platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);
  // Activation asks the application help to show the topic.
  platform::gui::Window& create() override;
  std::string getcaption() const { return caption(); }

  std::string mutat;
};

}  // namespace kerno
