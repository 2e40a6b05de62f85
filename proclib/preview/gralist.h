#pragma once
// GRALIST starts a graphic list and returns its drawing object; GRALISTVEG ends it: shows
// the preview window (or prints the stored pages at once), then erases the page store and
// gives {saved, printed}. GRALISTELDOB ends a list without showing or printing it.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "proclib/preview/mypreview.h"

namespace kerno {

// The arguments of GRALIST; a missing one takes its default.
struct GralistArgs {
  std::optional<std::string> title;   // 50 blanks; padded or cut to 50 characters
  std::optional<int> saveMode;        // 1; 0 no saving, 2 saving required
  std::optional<int> printMode;       // 1; 0 no printing, 2 required with a question, 3 required
  std::optional<bool> header;         // true: the standard page header
  std::optional<bool> rule;           // true: a rule under the caller's header lines
  std::optional<bool> footer;         // true: the standard page footer
  std::optional<bool> logo;           // true: the footer's program line and logo
  std::optional<bool> preview;        // pub_prev
  std::optional<double> saved;        // 0; the number of a saved list to show again
  std::optional<std::string> printer; // the INI's [Printer] DefaultPrinter (A5: DefaultPrinterA5)
  std::optional<bool> show;           // pub_pshow; false prints the stored pages at once
  std::optional<bool> landscape;      // false
  std::optional<bool> a5;             // false
  std::optional<std::string> alias;   // "wrklist"; "graftar" for a saved list
};

// nullptr when no page store could be made (the dialog that had the focus is enabled again).
std::shared_ptr<MyPreview> GRALIST(const GralistArgs& args = {});
// Whether the program is ending: its main window's close was answered Yes (the exit has
// closed every table and its reminder named what stays owed), or the session ends. A list
// on screen then goes as left unprinted and unsaved, asking nothing and reading none of its
// tables; a task offering one print after another offers no more.
bool programEnding();
// The same, the session's end read first (gui::sessionEndingNow): asked by a long task at
// each of its steps.
bool programEndingNow();
std::array<bool, 2> GRALISTVEG(const std::shared_ptr<MyPreview>& list, int mode = 0,
                               const std::optional<std::string>& name = std::nullopt);
void GRALISTELDOB(const std::shared_ptr<MyPreview>& list);

}  // namespace kerno
