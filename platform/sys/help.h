#pragma once
// Help topics. The program names a topic as a compiled help file (folder + topic + ".chm");
// here topics are HTML files beside that name ("<topic>.htm" or ".html", found without
// regard to case), shown by the help window the GUI layer registers. A real ".chm" is
// opened with an external viewer when one is configured.

#include <functional>
#include <string>
#include <string_view>

namespace platform::sys::help {

// The readable HTML topic for a help file name, "" when there is none.
std::string topicFile(std::string_view chmPath);
// Whether helpShow can show something for the name: a readable HTML topic, or a ".chm"
// file while an external viewer is configured and installed. The program asks this
// rather than whether the ".chm" itself exists.
bool helpExists(std::string_view chmPath);

// The external viewer of compiled help files (a program name or path; "" none).
void setChmViewer(std::string program);
const std::string& chmViewer();
// The help window: shows an HTML file, true when shown. Installed by the GUI layer.
void setTopicViewer(std::function<bool(const std::string& htmlFile)> viewer);

// Shows the topic: the HTML topic in the help window, else the ".chm" in the external
// viewer. false when nothing could be shown (no topic, no window, viewer not started).
bool helpShow(std::string_view chmPath);

// Where a link inside a topic leads: the file it names relative to the topic (fragment
// dropped) when that lies inside the root folder (default: the topic's own folder), or ""
// for a link to another scheme, outside the root folder, or to a missing file.
std::string linkTarget(std::string_view topicFile, std::string_view href, std::string_view rootFolder = {});

}  // namespace platform::sys::help
