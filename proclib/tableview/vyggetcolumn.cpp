/*
 * Lets a grid cell be edited in place by laying one reusable entry field over it. An edit starts
 * in read, from Enter, a typed character or a mouse press, and read first ends an edit running in
 * another column. A row move then reaches the column through the grid's hiliteRow, which stores a
 * changed value and hides the field on leaving, and calls read again on entering. The column's
 * active flag survives that pair of calls, which keeps the edit going from row to row until
 * killRead or destroy clears it.
 */
#include "proclib/tableview/vyggetcolumn.h"

#include "classlib/appsvc/app.h"
#include "platform/core/errorsys.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"

namespace kerno {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace key = gui::key;

namespace {

// At most one column of the class edits at any time, in the whole program.
VygGetColumn* g_active = nullptr;

}  // namespace

const platform::ClassInfo& VygGetColumn::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("VygGetColumn", {&gui::VygColumn::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& VygEditBrowse::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("VygEditBrowse", {&gui::VygBrowse::staticClassInfo()}).done();
  return info;
}

VygGetColumn* VygGetColumn::activeColumn() { return g_active; }

VygGetColumn::VygGetColumn(const std::shared_ptr<gui::VygBrowse>& parent, const std::string& heading)
    : VygColumn(Value(), 0, heading), browser_(parent) {
  setHome = true;
}

VygGetColumn::~VygGetColumn() {
  if (g_active == this) g_active = nullptr;
  // Others may still hold the shared field, so its raw pointer back to this column is cleared.
  if (vygGet_) vygGet_->controller = nullptr;
}

VygGetColumn& VygGetColumn::create() {
  if (!browser_.lock()) {
    platform::ErrorObject e;
    e.description = "Illegal parent defined for VygGetColumn";
    e.operation = "VYGGETCOLUMN:CREATE";
    e.args = Value::array({Value()});
    platform::raise(e);
    return *this;
  }
  lbDown = [this](const Args& a) {
    _LbDown(int(a[1].numOr()));
    return Value();
  };
  return *this;
}

VygGetColumn& VygGetColumn::destroy() {
  if (vygGet_) {
    vygGet_->controller = nullptr;
    vygGet_->destroy();
    vygGet_.reset();
  }
  if (g_active == this) g_active = nullptr;
  active_ = false;
  // With the grid forgotten, later calls of read and _LbDown return at once.
  browser_.reset();
  return *this;
}

void VygGetColumn::createVyg() {
  auto grid = browser_.lock();
  vygGet_ = std::make_shared<VygGet>(grid, grid, gui::Point{}, gui::Size{}, Value(), false);
  vygGet_->controller = this;
  // The column's settings are handed over only here, on the first edit; a dataLink or picture
  // assigned to the column later does not reach the existing field.
  vygGet_->dataLink = dataLink;
  if (bufferLength) vygGet_->bufferLength = *bufferLength;
  vygGet_->create();
  if (!picture.empty()) vygGet_->picture(Value(picture));
}

void VygGetColumn::setPosAndSize(int row) {
  const Value rect = CellRect(row);
  if (!vygGet_ || rect.items().size() < 4) return;
  const auto& r = rect.items();
  // Width and height count both edges: x1 = 10 and x2 = 59 give 50.
  const double x1 = r[0].num(), y1 = r[1].num(), x2 = r[2].num(), y2 = r[3].num();
  // The rectangle's corners both lie inside the cell.
  vygGet_->setPosAndSize({x1, y1}, {x2 - x1 + 1, y2 - y1 + 1});
}

VygGetColumn& VygGetColumn::read(std::optional<int> row, std::optional<int> k) {
  auto grid = browser_.lock();
  if (!grid) return *this;  // a column without a grid never edits
  const int r = row.value_or(grid->rowPos());
  // This comes before the field is shown because killRead gives the focus to its grid, which would
  // otherwise take it from the new field.
  if (g_active && g_active != this) g_active->killRead();
  g_active = this;
  if (!vygGet_) createVyg();
  active_ = true;
  setHome = true;
  setPosAndSize(r);
  vygGet_->SetData(Value(), false);
  // hiliteRow writes back only a changed field, so a cell merely passed through is not stored.
  vygGet_->changed = false;
  vygGet_->show();
  vygGet_->gui::Window::setInputFocus();
  // The editing state starts now, not when the queued focus event arrives: a first key
  // posted below must find it.
  vygGet_->setInputFocus();
  vygGet_->setMarked(1, 1);
  if (k) {
    // The old content goes first, so that the typed character replaces it instead of joining it.
    vygGet_->Clear();
    gui::PostAppEvent(gui::ev::Keyboard, Value(*k), Value(), vygGet_);
  }
  return *this;
}

// Ends the edit without calling GetData; a value not yet written by hiliteRow is not stored here.
VygGetColumn& VygGetColumn::killRead() {
  if (!active_) return *this;
  if (vygGet_) vygGet_->hide();
  active_ = false;
  if (g_active == this) g_active = nullptr;
  if (auto grid = browser_.lock()) grid->setInputFocus();
  return *this;
}

VygGetColumn& VygGetColumn::hiliteRow(int row, bool on) {
  if (!active_) return *this;
  if (on) return read(row);
  if (vygGet_ && vygGet_->changed) {
    vygGet_->GetData();
    // The write may have ended the edit and dropped the column (a new table opened).
    if (vygGet_ && browser_.lock()) drawRow(row);
  }
  if (vygGet_) vygGet_->hide();
  return *this;
}

VygGetColumn& VygGetColumn::resize() {
  auto grid = browser_.lock();
  // A hidden field covers no cell, so there is nothing to move.
  if (!active_ || !vygGet_ || !grid || !vygGet_->isVisible()) return *this;
  vygGet_->hide();
  setPosAndSize(grid->rowPos());
  vygGet_->show();
  vygGet_->gui::Window::setInputFocus();
  return *this;
}

VygGetColumn& VygGetColumn::_LbDown(int row) {
  auto grid = browser_.lock();
  if (!grid || row < 1) return *this;
  // The flag is set even when another row was pressed: with the cursor on row 3 and a press on row
  // 5, read is not called here, but hiliteRow(5, true) finds the column active and opens the field
  // there.
  active_ = true;
  if (row == grid->rowPos()) read(row);
  return *this;
}

// Returns true only when the key was turned into a grid move, Esc or the closing of the
// application.
bool VygGetColumn::keyBoard(int k) {
  auto grid = browser_.lock();
  if (k == key::AltF4) {
    if (auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP()))
      gui::PostAppEvent(gui::ev::Close, Value(), Value(), app);
    return true;
  }
  if (!grid) return false;
  std::function<void()> action;
  if (k == key::Enter) {
    if (!active_) {
      read();
      return false;
    }
    action = [&] { grid->Down(); };
  } else if (!active_) {
    // Codes 32 to 255 start an edit and are passed on as its first key; 65 opens the field and is
    // then posted to it.
    if (k > 31 && k < 256) read(std::nullopt, k);
    return false;
  } else {
    switch (k) {
      case key::Esc:
        if (vygGet_) vygGet_->Undo();
        killRead();
        action = [&] { grid->RefreshCurrent(); };
        break;
      // In column 3 of 3 the cursor goes to column 1 one row down. The posted Enter is handled
      // after the move and opens the edit in the column reached.
      case key::Tab:
        action = [&] {
          if (grid->colPos() == grid->colCount()) {
            grid->setColPos(1);
            grid->Down();
          } else {
            grid->right();
          }
          gui::PostAppEvent(gui::ev::Keyboard, Value(key::Enter), Value(), grid);
        };
        break;
      case key::ShiftTab:
        action = [&] {
          if (grid->colPos() == 1) {
            grid->Up();
            grid->setColPos(grid->colCount());
          } else {
            grid->left();
          }
          gui::PostAppEvent(gui::ev::Keyboard, Value(key::Enter), Value(), grid);
        };
        break;
      case key::Down: action = [&] { grid->Down(); }; break;
      case key::Up: action = [&] { grid->Up(); }; break;
      case key::PgDn: action = [&] { grid->PageDown(); }; break;
      case key::PgUp: action = [&] { grid->PageUp(); }; break;
      case key::ctrl(key::PgDn): action = [&] { grid->GoBottom(); }; break;
      case key::ctrl(key::PgUp): action = [&] { grid->GoTop(); }; break;
      default: break;
    }
  }
  if (!action) return false;
  action();
  grid->forceStable();
  return true;
}

// ---------------------------------------------------------------- the grid

void VygEditBrowse::hiliteRow(int row, bool on) {
  VygBrowse::hiliteRow(row, on);
  // Only the column under the cursor is told, and a plain column fails the cast and is skipped.
  if (auto c = std::dynamic_pointer_cast<VygGetColumn>(GetColumn(colPos()))) c->hiliteRow(row, on);
}

void VygEditBrowse::widgetResized(int oldW, int oldH, int newW, int newH) {
  VygBrowse::widgetResized(oldW, oldH, newW, newH);
  // The active column may belong to another grid, whose field must stay put. The base class runs
  // first so that the cell is measured after its resize handling.
  if (auto* c = VygGetColumn::activeColumn(); c && c->browser() == this) c->resize();
}

}  // namespace kerno
