#pragma once
// The help window: one top-level window with a text browser that shows help topics, HTML
// files found by the topic lookup (platform/sys/help.h). Links are followed only to files
// inside the folder of the topic first shown, and pictures are taken only from there; a
// link anywhere else is not followed. The layer installs it as the topic viewer when it
// loads, so helpShow() shows topics here.

#include <string>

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

}  // namespace platform::gui
