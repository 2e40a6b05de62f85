#pragma once
// The table viewer and repair tool: BROWSER opens any table in the window BROZER, a grid
// with one column per field and a row of status fields under it, with a menu of its own.
// Cells are edited in place (VygGetColumn, written through WRITEFIELD under a record lock),
// memo fields in the "Szöveg" dialog; records are appended, deleted and recalled; NTX
// indexes opened; SEEK, LOCATE, CONTINUE, the general search, GOTO and the filter position
// the table; the structure window shows the header figures and changes the field list.
//
// The viewer keeps exactly one table open, under the alias "brozer_fil", with at most one
// index. Its grid is redrawn at an interval (FRISSIT, a timer on the GUI thread) while the
// user neither edits a cell nor runs a command; a left click pauses the refresh until a
// key writes a value, Esc leaves an edit or a command ends.
//
// Texts the user types (filter, LOCATE, index key) go only through the evaluator: checked
// with its side-effect-free TYPE, compiled once and kept with the filter or order.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/dialog/kvdialog.h"
#include "platform/core/eval.h"
#include "platform/db/dbf.h"
#include "platform/gui/threads.h"
#include "proclib/tableview/vyggetcolumn.h"

namespace platform::db {
class WorkArea;
}
namespace platform::gui {
class VygMenuBar;
class VygMenu;
}
namespace vexa2 {
class kvSLE;
class kvStatic;
class kvProgress;
}  // namespace vexa2

namespace kerno {

class BROZER;

// The refresh of the viewer: at every interval it asks for a redraw (the public memvar
// auto_fris) while the viewer allows it; the viewer's loop does the redraw. A timer of the
// GUI thread, so nothing outlives the window or touches it from another thread.
class FRISSIT {
 public:
  explicit FRISSIT(BROZER& viewer) : viewer_(viewer) {}
  FRISSIT& indul();  // starts the rounds: the first one now, then one per interval
  FRISSIT& leall();  // stops them at once
  bool mehet() const { return mehet_; }

 private:
  static constexpr int Tick = 5;  // hundredths
  void tick();
  void execute();
  BROZER& viewer_;
  platform::Timer timer_;
  bool mehet_ = false;
  int waited_ = 0;
};

// The layout of the viewer window: the grid, the four status fields and the bar.
class _BROZER : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  _BROZER(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  platform::gui::Window& create() override;

  std::shared_ptr<VygEditBrowse> obrowse;
  std::shared_ptr<vexa2::kvSLE> reksorsz, indnev, kulcs, filterki;
  std::shared_ptr<vexa2::kvStatic> vonal;
};

class BROZER : public _BROZER {
  PLATFORM_CLASS();

 public:
  BROZER(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<platform::gui::Point> pos = std::nullopt,
         std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
         bool visible = false);
  ~BROZER() override;
  platform::gui::Window& create() override;
  void destroy() override;

  // The window's menu bar filled with the viewer's four menus (read-only leaves out the
  // items that change data).
  void menucsinal(const std::shared_ptr<platform::gui::VygMenuBar>& bar);
  platform::Value billkez(int key);
  void meretez();
  void stabil();
  void bezar();
  void spectur(const std::string& animation);
  void closeProgress();

  // Tables and indexes.
  platform::Value dbfnyit(const std::optional<std::string>& file = std::nullopt, bool exclusive = false,
                          bool direct = false);
  void indnyit(const std::optional<std::string>& file = std::nullopt);
  void indzar();
  void struki(bool modify);
  // Rebuilds the table to the structure window's answer {field rows, touched names}; the
  // open index stays closed when a touched name is in its key.
  void applyStructure(const platform::Value& result);

  // Records.
  platform::Value editblock(const std::string& name);
  void szerkeszt();
  void torol();
  void felvisz();
  void toroltek(int item, const std::shared_ptr<platform::gui::VygMenu>& menu);
  void rakerdall(int item, const std::shared_ptr<platform::gui::VygMenu>& menu);
  void autofris();

  // Search and positioning.
  void seekel();
  void locatel();
  void folytat();
  void altker(bool folytatas);
  void ugrik();
  void filterez();

  // The whole-table commands (tablecmds.cpp).
  void reindel();
  void indgen();
  void packol();
  void zapol();
  void Deletel();
  void unDeletel();
  void copyz();
  void appendel();
  void replacel();
  void countol();
  void sumol();

  // The viewer's work area (nullptr when no table is open).
  platform::db::WorkArea* area() const;
  // Applies the filter text (empty: none) to the open table; false when it is no logical
  // expression (the filter is then left as it was).
  bool applyFilter(const std::string& text);

  bool checked = false;
  std::string dbffile, ntxfile;
  platform::Value indexkulcs;
  std::string locatekif, seekkif, delkif, undelkif, countkif, altkif, sumkif, copykif, appendkif, sumit, sufor;
  platform::Value repmit, repmire, repfor;
  double gotoszam = 1;
  int meretjelzo = 1;
  bool elso = true;
  bool rakerd = true;
  bool csakolv = false;
  std::shared_ptr<vexa2::kvProgress> oProgress;
  bool bezar_ = false;
  std::vector<platform::db::FieldSpec> astruct;
  FRISSIT ot1;
  bool fris_mehet = false;
  int fris_time = 600;
  // The compiled filter and LOCATE condition (kept with the work area as long as it is open).
  platform::Expr filterExpr, locateExpr;

 private:
  void buildColumns();
  void clearStatus();
  void focusGrid();
  // The command frame: the refresh pauses for the command's whole run and the grid gets the
  // focus back on every way out.
  void command(const std::function<void()>& body);
  platform::Value ask(const std::string& prompt, const std::string& label, const std::string& last);
  std::shared_ptr<platform::gui::VygMenu> settingsMenu_;
};

// BROWSER([table], [window to centre on], [unused], [read-only]): the viewer's entry; runs
// until its window closes, then closes the table, goes back to the starting directory and
// hides deleted records again. Returns 0.
platform::Value BROWSER(const platform::Value& file = {}, const platform::Value& centreOn = {},
                        const platform::Value& unused = {}, const platform::Value& readOnly = {});

// WRITEFIELD(qualified field name, value): one lock attempt on the current record; granted,
// the value is written, the lock released and the refresh allowed again; refused, nothing is
// written and nothing said. Either way the cell edit ends and the grid is redrawn. Returns
// the value. Reached only through the grid's data link, never from typed text.
platform::Value WRITEFIELD(const std::string& field, const platform::Value& value);

// Registers BROWSER (and the Get class's KERNO name) for the program's call texts.
void registerTableViewer();

}  // namespace kerno
