#pragma once
// The reindex window: the administrator marks tables of the index catalogue and rebuilds
// all their indexes, optionally packing each table first and compacting its memo file.
// UJRAIND opens the catalogue and runs the window INDFORM (layout _INDFORM) modally.
//
// A table's memo file is compacted through a copy ("workmemo" and a number, in the
// table's directory) that replaces the table's files by rename while the table is still
// held exclusively; the old memo file is kept until the new table file is in, so a
// failure leaves the table as it was.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/core/value.h"
#include "proclib/browse/abr.h"
#include "proclib/msgbox/helpgomb.h"

namespace kerno {

class CSIKBOX;

// UJRAIND([progress windows], [help button]): defaults .T. and .F. Closes every work area
// when the window has closed. Between its runs the window holds nothing of the shared data:
// the catalogue is open only while the list is read and while a run works, so that no
// workstation's start or task waits for a window left open.
void UJRAIND(std::optional<bool> progress = std::nullopt, std::optional<bool> help = std::nullopt);

// What each run of the window ("Indexelés indul" over marked rows) is bracketed by, set by
// the task that opens the window for the windows opened while it lives: begin takes what
// the run needs alone (false: the run does not start, begin has told why); end, after the
// run, lets it go and records the run (count: the tables it reached). Empty: nothing.
struct ReindexRun {
  std::function<bool()> begin;
  std::function<void(int count)> end;
};
// The bracket in force (the window takes it when it is made).
const ReindexRun& reindexRun();
class ReindexRunBracket {
 public:
  explicit ReindexRunBracket(ReindexRun run);
  ~ReindexRunBracket();
  ReindexRunBracket(const ReindexRunBracket&) = delete;
  ReindexRunBracket& operator=(const ReindexRunBracket&) = delete;

 private:
  ReindexRun previous_;
};

// Lets the menu's call texts reach UJRAIND.
void registerReindexProcedures();

// The table list of the catalogue open under the alias "ntx": one row per table, in the
// catalogue's order: {name, file size, header record count, index files, mark " ", memo
// file present, no packing}. A table whose file cannot be read shows 0 and 0.
platform::Value indTablaLista();

class _INDFORM : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {428, 297}, {534, 392}, hidden; "8.Arial".
  _INDFORM(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<ABR> obrowse;
  std::shared_ptr<vexa2::kvCheckBox> tomkell;
  std::shared_ptr<vexa2::kvPushButton> jelol, mind, egysem, indul, kilep;
  std::shared_ptr<JIXHELP> pbHelp;
};

class INDFORM : public _INDFORM {
  PLATFORM_CLASS();

 public:
  // Builds the list from the catalogue (alias "ntx", selected or not).
  INDFORM(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          std::optional<bool> visible = std::nullopt);
  // With help the help button shows the topic "proc_indexel", otherwise it is hidden.
  INDFORM& Create(bool help);

  bool jelol();
  bool mind();
  bool egysem();
  // The run over the marked rows.
  bool indul();
  bool bezar();
  bool csik_von(CSIKBOX* window);

  int th = 0;
  platform::Value tmb;
  bool kellcsik = true;
  // The bracket of each run (reindexRun when the window was made).
  ReindexRun run;

 private:
  void markAll(const char* mark);
};

}  // namespace kerno
