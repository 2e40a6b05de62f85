#pragma once
// The help window: one top-level window with a text browser that shows help topics, HTML
// files found by the topic lookup (platform/sys/help.h). Links are followed only to files
// inside the folder of the topic first shown, and pictures are taken only from there; a
// link anywhere else is not followed. The layer installs it as the topic viewer when it
// loads, so helpShow() shows topics here.

#include <memory>
#include <string>

#include "platform/core/object.h"

class QTextBrowser;
class QWidget;

namespace platform::gui {

// Shows the HTML file in the help window (made on first use, then reused and raised).
// false, with the window left as it was, when there is no GUI or the file cannot be read.
bool showHelpTopic(const std::string& htmlFile);

// The help window's parts for the layer and tests; nullptr before the first topic.
QWidget* helpWindow();
QTextBrowser* helpBrowser();
// The file the window shows ("" none).
std::string helpCurrentFile();
// Follows a link of the current topic as a click would; false when it is not followed.
bool followHelpLink(const std::string& href);

// The help object of a help file: topics by id are HTML files beside the file ("<id>.htm"),
// the contents are the file's own topic. Nothing pretends success: a topic that cannot be
// shown answers false.
class VygHelp : public Object {
  PLATFORM_CLASS();

 public:
  VygHelp() = default;
  VygHelp(std::string helpFile, std::string title) : helpFile(std::move(helpFile)), title(std::move(title)) {}
  std::string helpFile;  // "...\\topic.chm" as the program names it
  std::string title;

  VygHelp& create() {
    status_ = 1;
    return *this;
  }
  void destroy() { status_ = 2; }
  int Status() const override { return status_; }
  // A topic id names a file beside the help file; an id that would lead elsewhere (a path)
  // is not shown.
  bool showHelp(const std::string& id);
  bool showHelpContents();
  // The topic named "index", when the help has one.
  bool showHelpIndex();

 private:
  int status_ = 0;
};

// A help label: a help id and the help object that shows it.
class VygHelpLabel : public Object {
  PLATFORM_CLASS();

 public:
  VygHelpLabel() = default;
  VygHelpLabel(std::string id, std::shared_ptr<VygHelp> help) : helpID(std::move(id)), helpObject(std::move(help)) {}
  std::string helpID;
  std::shared_ptr<VygHelp> helpObject;
  // Shows the label's topic; false without a help object or when it cannot be shown.
  bool ShowHelpLink();
};

}  // namespace platform::gui
