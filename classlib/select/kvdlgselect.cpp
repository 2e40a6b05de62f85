/*
 * Shows a table or an array in a grid and lets the user pick no row, one row or several, as the
 * selection mode says. KVBROWSECHOICE builds the dialog, hands over mode, marks and captions,
 * creates it, runs it modally and turns the end code 1 into the selected rows. Meanwhile the
 * grid's blocks call back into the dialog, and the marks in aSelected are the state they share:
 * the mark column is drawn from them and choosing a row changes them. Mode, marks and size must be
 * set before create(), which lays out the grid by them. The other KVBROWSE functions fix the mode
 * and pass the call on.
 */
#include "classlib/select/kvdlgselect.h"

#include <algorithm>

#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/dialog/apphelp.h"
#include "classlib/dialog/layoutcontrols.h"
#include "classlib/select/formparts.h"
#include "classlib/select/reentry.h"
#include "classlib/select/source.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;

namespace {

constexpr long kDialogBg = -34;
constexpr int kCtrlO = 15;
constexpr int kOkBitmap = 2033, kCancelBitmap = 2035;
constexpr int kSelectCaptions = 36;

// Zero, negative numbers and values that are no number count as not given, so the layout's own
// extent stays.
bool positive(const Value& v) { return v.isNumber() && v.num() > 0; }

// A form that keeps selection children: a data edit dialog or a tab edit page.
bool keepsSelectChildren(const Value& parent) {
  return parent.isObject() && parent.object() &&
         (parent.object()->isDerivedFrom("kvDataEditDialog") || parent.object()->isDerivedFrom("kvTabEditPage"));
}

}  // namespace

// ------------------------------------------------------------------ layout

_kvDlgSelect::_kvDlgSelect(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                           std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{627, 148}),
               size.value_or(gui::Size{350, 400}), selectform::withLook(std::move(presParam), kDialogBg), visible.value_or(false)) {
  editControls = Value::array();
  taskList = true;
  setTitle("Neues Formular");
  oBrowse = std::make_shared<xgrid::kvXBrowse>(nullptr, nullptr, gui::Point{12, 40}, gui::Size{315, 320});
  oBrowse->setCaption("");
  oBrowse->clipSiblings = true;
  oBrowse->type = 2;
  pbCancel = selectform::button({205, 5}, {100, 24}, "&Abbruch");
  pbOK = selectform::button({36, 5}, {100, 24}, "&OK");
}

gui::Window& _kvDlgSelect::create() {
  // A dialog that is already created returns at once, so its controls are not placed a second
  // time.
  if (Status() == 1) return *this;
  kvDialog::create();
  // The controls go onto the dialog's drawing area, so nothing is added when the base creation did
  // not succeed.
  if (Status() != 1) return *this;
  if (auto area = drawingArea()) area->setColorBG(kDialogBg);
  createOnDrawingArea(*this, {oBrowse, pbCancel, pbOK});
  return *this;
}

// ------------------------------------------------------------------ logic

kvDlgSelect::kvDlgSelect(const Value& source, const Value& columns, const Value& orders, const Value& search,
                         const Value& size, const Value& mode)
    : _kvDlgSelect() {
  uDbf = source;
  nSelectMode = mode.isNumber() ? int(mode.num()) : 1;
  aColumn = columns;
  // The layout's size is kept beside the wanted one; create() compares the two to decide whether
  // anything has to be resized.
  aOrgSize = currentSize();
  aXSize = aOrgSize;
  applySize(size);
  SetModal();
  selectform::centreOverApp(*this);

  if (orders.isArray() && !orders.items().empty()) {
    // One pair given alone counts as a list of one pair.
    const Value list = orders.items().front().isArray() ? orders : Value::array({orders});
    // The column number in a pair counts the caller's own columns; markOffset() is added wherever
    // the grid is addressed. Entries that are no array or have fewer than two elements are passed
    // over.
    for (const auto& pair : list.items())
      if (pair.isArray() && pair.items().size() >= 2)
        aOrder.emplace_back(long(pair.items()[0].numOr(0)), pair.items()[1]);
  }
  oBrowse->Connect(uDbf);
  oBrowse->CursorMode(Args{Value(3)});
  oBrowse->EnableColMove(Args{Value(false)});
  oBrowse->EnableFullView(Args{Value(false)});
  // One column is frozen in the modes where create() puts the mark column first. This is decided
  // by the constructor's mode; a later SelectMode does not change it.
  if (nSelectMode != BrowseOnly) oBrowse->Freeze(Args{Value(1)});

  if (search.isLogical() && search.logical()) {
    oBrowse->EnableSearch(Args{Value(true)});
  } else if (search.isArray()) {
    // The array holds an optional search block and an optional value for PreSearch. {NIL, "A"}
    // therefore keeps the standard search and passes "A" to PreSearch.
    oBrowse->EnableSearch(Args{Value(true)});
    const auto& parts = search.items();
    if (!parts.empty() && parts[0].isBlock()) {
      oBrowse->SearchBlock(Args{parts[0]});
    } else {
      // The grid that holds the block lives no longer than this dialog. The grid hands the
      // text in a one-element array as well, in which the search writes it back upper-cased.
      oBrowse->SearchBlock(Args{Value::block([this](const Args& a) {
        Value holder = a[2];
        Value text = holder.isArray() && !holder.items().empty() ? holder.items()[0] : a[1];
        const bool found = DoStdSearch(*oBrowse, text);
        if (holder.isArray() && !holder.items().empty()) holder.items()[0] = text;
        return Value(found);
      })});
    }
    if (parts.size() > 1) oBrowse->PreSearch(Args{parts[1]});
  }
}

// A single number sets the width alone; an array sets width and height independently. Starting
// from 350 x 400, the size 500 gives 500 x 400 and {0, 600} gives 350 x 600.
void kvDlgSelect::applySize(const Value& size) {
  if (positive(size)) {
    aXSize.w = size.num();
  } else if (size.isArray()) {
    const auto& s = size.items();
    if (!s.empty() && positive(s[0])) aXSize.w = s[0].num();
    if (s.size() > 1 && positive(s[1])) aXSize.h = s[1].num();
  }
}

gui::Window& kvDlgSelect::create() {
  if (Status() == 1) return *this;
  // The grid belongs to the dialog and keeps these blocks, so they hold only a weak pointer. An
  // owning one would close a cycle and the dialog would never be freed.
  std::weak_ptr<gui::Window> weak = weak_from_this();
  auto me = [weak] { return std::dynamic_pointer_cast<kvDlgSelect>(weak.lock()); };
  if (!aOrder.empty()) {
    // A right click on a header asks for the order of that column, while Ctrl+O below passes no
    // column and so moves on to the next order.
    oBrowse->headerRbDown = Value::block([me](const Args& a) {
      if (auto d = me()) d->ChangeOrder(a[1]);
      return Value();
    });
    oBrowse->XKeyboard(Args{Value::block([me](const Args& a) {
      if (auto d = me(); d && a[0].isNumber() && int(a[0].num()) == kCtrlO) d->ChangeOrder();
      return Value();
    })});
  }
  if (lChildResize) {
    oBrowse->EnableResize(Value(true));
    pbOK->SetResizePos(Value(1));
    pbCancel->SetResizePos(Value(1));
  }
  _kvDlgSelect::create();
  if (Status() != 1) return *this;

  // The margins around the grid are measured before anything is resized and then kept. With the
  // layout's sizes they are 350 - 315 = 35 and 400 - 320 = 80, so a dialog of 500 x 600 gets a
  // grid of 465 x 520.
  const gui::Size dialogSize = currentSize(), gridSize = oBrowse->currentSize();
  const double dx = dialogSize.w - gridSize.w, dy = dialogSize.h - gridSize.h;
  const bool resize = aXSize.w != aOrgSize.w || aXSize.h != aOrgSize.h;
  if (lChildResize && !resize && !nWidth.isNumber()) oBrowse->setSize({gridSize.w, gridSize.h - 4});
  if (resize) {
    setSize(aXSize);
    oBrowse->setSize({aXSize.w - dx, aXSize.h - dy});
  }
  // The constructor centred the dialog at its layout size, so a changed size needs centring again.
  selectform::centreOverApp(*this);

  const SelectSource src(uDbf);
  if (src.isTable()) {
    // A table opens at the first marked record, or where it already stands when nothing is marked.
    // If that position is past the end, the grid is sent to the top once the columns and the order
    // are set.
    if (!aSelected.empty()) src.go(aSelected.front());
    if (src.eof()) lGoTop = true;
  } else {
    oBrowse->goTop();
  }

  const bool table = !uDbf.isArray();
  auto addColumns = [&] {
    if (table) oBrowse->AddColumnDB(aColumn);
    else oBrowse->AddColumnA(aColumn);
  };
  if (nSelectMode == BrowseOnly) {
    addColumns();
    // The empty block makes choosing a row do nothing, and OK is disabled, because this mode has
    // no selection to confirm.
    oBrowse->itemSelected = Value::block([](const Args&) { return Value(); });
    pbOK->Disable();
  } else {
    // The mark column has to be added before the caller's columns: it takes the first place, and
    // the offset used for the order columns counts on that.
    oBrowse->AddColumn(Value::block([me](const Args&) {
                         auto d = me();
                         return Value(d ? d->EvalMarkCol() : 0L);
                       }),
                       Value(1), Value(""), Value(), Value(2));
    addColumns();
    oBrowse->itemSelected = Value::block([me](const Args&) {
      if (auto d = me()) d->ItemSelected();
      return Value();
    });
  }
  // The headers can be coloured only once the columns exist. ChangeOrder expects a grid column
  // number and takes the offset off again, so it is added here.
  if (!aOrder.empty()) ChangeOrder(Value(aOrder.front().first + markOffset()));
  // This comes after the order is set, so that the top is the first row in that order.
  if (lGoTop) oBrowse->goTop();
  return *this;
}

// Gives the number by which aSelected knows a row: the record number for a table, the grid's own
// row number otherwise. A record number does not depend on the order, so marks in a table survive
// ChangeOrder.
long kvDlgSelect::currentRow() const {
  const SelectSource src(uDbf);
  if (src.isTable()) return src.recno();
  return oBrowse->Recno();
}

long kvDlgSelect::EvalMarkCol() {
  const SelectSource src(uDbf);
  // Past the end there is no row to compare, so the cell gets no picture.
  if (src.isTable() && src.eof()) return 0;
  const std::vector<long> bitmaps = SETSELECTBITMAPS();
  const bool marked = std::find(aSelected.begin(), aSelected.end(), currentRow()) != aSelected.end();
  // The first bitmap stands for an unmarked row, the second for a marked one; a list with fewer
  // than two gives 0.
  return bitmaps.size() >= 2 ? bitmaps[marked ? 1 : 0] : 0;
}

// Acts on the row under the cursor by mode. In MarkAndConfirm, choosing row 7 first marks it and
// choosing it again ends the dialog with 1, whereas choosing row 9 in between moves the mark to 9.
// Immediate marks and ends in one step. Multiple toggles the mark and steps down, so that several
// rows can be marked in a run.
kvDlgSelect& kvDlgSelect::ItemSelected() {
  const long row = currentRow();
  const auto at = std::find(aSelected.begin(), aSelected.end(), row);
  switch (nSelectMode) {
    case MarkAndConfirm:
      if (at != aSelected.end()) {
        EndDialog(Value(1));
      } else {
        aSelected = {row};
        // The row marked before must lose its picture too, so the whole grid is redrawn; in
        // Multiple only the current row changes.
        oBrowse->RefreshAll();
      }
      break;
    case Immediate:
      aSelected = {row};
      EndDialog(Value(1));
      break;
    case Multiple:
      // New marks go to the end, so the rows are returned in the order they were marked: choosing
      // 5, 2 and then 5 again leaves {2}.
      if (at != aSelected.end()) aSelected.erase(at);
      else aSelected.push_back(row);
      oBrowse->RefreshCurrent();
      oBrowse->Down();
      oBrowse->forceStable();
      break;
    default:
      break;
  }
  return *this;
}

kvDlgSelect& kvDlgSelect::DoOkay() {
  // In the modes for one row, OK takes the row under the cursor even when another one is marked.
  // In Multiple the marks stand as they are, so the result may be an empty list.
  if (nSelectMode != BrowseOnly && nSelectMode != Multiple) aSelected = {currentRow()};
  EndDialog(Value(1));
  return *this;
}

kvDlgSelect& kvDlgSelect::ChangeOrder(const Value& column) {
  const long offset = markOffset();
  // An index equal to the list's size means that no order was found; the check further down then
  // leaves grid and source untouched.
  std::size_t active = aOrder.size();
  if (column.isNumber()) {
    // With orders on columns 1 and 3 and an offset of 1, grid column 4 gives 3 and picks the
    // second order, while grid column 3 gives 2 and picks none. The first match wins if a column
    // is listed twice.
    const long wanted = long(column.num()) - offset;
    for (std::size_t i = 0; i < aOrder.size() && active == aOrder.size(); ++i)
      if (aOrder[i].first == wanted) active = i;
  } else {
    for (std::size_t i = 0; i < aOrder.size(); ++i) {
      const auto col = oBrowse->column(int(aOrder[i].first + offset));
      // The active order is not stored anywhere; it is recognised by the colour of its header. The
      // next one in the list follows, and after the last comes the first.
      const Value colour = col ? col->HeadColorFG() : Value();
      if (colour.isNumber() && long(colour.num()) == ActiveOrderColour) {
        active = i + 1 < aOrder.size() ? i + 1 : 0;
        break;
      }
    }
  }
  if (active >= aOrder.size()) return *this;
  // All order headers get the ordinary colour before one is highlighted, since finding the active
  // order by colour depends on the old highlight being gone.
  for (const auto& [col, order] : aOrder) oBrowse->SetHeadColorFG(Value(col + offset), Value(OrderColour));
  oBrowse->SetHeadColorFG(Value(aOrder[active].first + offset), Value(ActiveOrderColour));
  const SelectSource src(uDbf);
  if (src.isTable()) src.setOrder(aOrder[active].second);
  oBrowse->ResetSearch();
  oBrowse->RefreshAll();
  return *this;
}

// Upper-cases the text in place, whatever the outcome, so the caller can hand it back to the grid.
// For a source that is no table it reports success without moving.
bool kvDlgSelect::DoStdSearch(xgrid::kvXBrowse& browse, Value& text) {
  text = Value(platform::UPPER(text.textOr()));
  const SelectSource src(uDbf);
  if (!src.isTable()) return true;
  const long before = src.recno();
  const bool found = src.seek(text);
  // A failed seek can leave the table on another record, so the old position is restored. After a
  // hit the grid is redrawn only if the record really changed.
  if (!found) src.go(before);
  else if (src.recno() != before) browse.RefreshAll();
  return found;
}

// The width is applied in create(), so a call after that does not resize the dialog.
kvDlgSelect& kvDlgSelect::SetWidth(const Value& width) {
  if (width.isNumber()) aXSize.w = width.num();
  return *this;
}

kvDlgSelect& kvDlgSelect::SetDlgSize(const Value& size) {
  // An array with fewer than two elements is ignored as a whole; in a longer one, an element that
  // is no number keeps the present extent.
  if (size.isArray() && size.items().size() >= 2)
    aXSize = {size.items()[0].numOr(aXSize.w), size.items()[1].numOr(aXSize.h)};
  return *this;
}

// The type of the result depends on the mode: a row number with 0 for none in the modes for one
// row, an array in Multiple, and NIL otherwise.
Value kvDlgSelect::Selected() const {
  switch (nSelectMode) {
    case MarkAndConfirm:
    case Immediate:
      return Value(aSelected.empty() ? 0L : aSelected.front());
    case Multiple: {
      Value rows = Value::array();
      for (long r : aSelected) rows.items().push_back(Value(r));
      return rows;
    }
    default:
      return {};
  }
}

// Replaces all marks. A value that is no array leaves them as they are, and an element that is no
// number becomes 0.
void kvDlgSelect::Selected(const Value& rows) {
  if (!rows.isArray()) return;
  aSelected.clear();
  for (const auto& r : rows.items()) aSelected.push_back(long(r.numOr(0)));
}

// Returns the mode that held before the call. A value that is no number or lies outside 0 to 3
// changes nothing, so such a call only reads.
int kvDlgSelect::SelectMode(const Value& mode) {
  const int before = nSelectMode;
  if (mode.isNumber() && mode.num() >= 0 && mode.num() <= 3) nSelectMode = int(mode.num());
  return before;
}

Value kvDlgSelect::dbSelect() const {
  const SelectSource src(uDbf);
  return src.isServer() ? Value(src.area()) : uDbf;
}

// ------------------------------------------------------------------ functions

Value KVBROWSECHOICE(const Value& parent, const Value& modeArg, const Value& source, const Value& columns,
                     const Value& selected, const Value& search, const Value& orders, const Value& childResize,
                     const Value& size, const Value& helpId, Value texts) {
  // The flag is shared by all calls: one made while another dialog is open returns the number 0 at
  // once, in the mode for several rows too.
  static bool open = false;
  const ReentryGuard guard(open);
  if (!guard.entered()) return Value(0);

  const Value defaults = GETSYSMSG(kSelectCaptions);
  if (!texts.isArray()) texts = Value::array();
  // The list is brought to exactly three texts, for title, OK and Cancel. Surplus ones are
  // dropped, and missing or NIL ones take the system defaults: {"Pick"} keeps its title and gets
  // both default button texts.
  texts.items().resize(3);
  for (std::size_t i = 0; i < 3; ++i)
    if (texts.items()[i].isNil() && defaults.isArray() && defaults.items().size() > i)
      texts.items()[i] = defaults.items()[i];
  const int mode = modeArg.isNumber() ? int(modeArg.num()) : 1;
  // The grid works in the source's area; the caller's current area is current again after.
  const platform::db::AreaSelect keepArea(platform::db::SELECT());
  const SelectSource src(source);
  // Browsing moves the table's record pointer, so the position is noted before the dialog touches
  // the source.
  const long before = src.isArray() ? 1 : src.recno();

  auto dialog = std::make_shared<kvDlgSelect>(source, columns, orders, search, size, Value(mode));
  dialog->setTitle(texts.items()[0].textOr());
  dialog->SelectMode(Value(mode));
  dialog->Selected(selected);
  dialog->EnableChildResize(childResize.logicalOr(false));
  SETHELPLABEL(Value(platform::ObjectPtr(dialog)),
               helpId.isText() && !helpId.text().empty() ? helpId : Value("KVBROWSECHOICE"));
  std::weak_ptr<kvDlgSelect> weak = dialog;
  dialog->pbOK->Bitmap(Value(kOkBitmap));
  dialog->pbOK->setCaption(texts.items()[1].textOr());
  // The button belongs to the dialog, so its block holds the dialog weakly, as the grid's blocks
  // do.
  dialog->pbOK->Activate(Value::block([weak](const Args&) {
    if (auto d = weak.lock()) d->DoOkay();
    return Value();
  }));
  dialog->pbCancel->Bitmap(Value(kCancelBitmap));
  dialog->pbCancel->setCaption(texts.items()[2].textOr());
  dialog->pbCancel->Activate(Value::block([weak](const Args&) {
    if (auto d = weak.lock()) d->EndDialog(Value(0));
    return Value();
  }));
  dialog->create();
  const bool registered = keepsSelectChildren(parent);
  if (registered) parent.object()->send("RegisterSelectChild", {Value(platform::ObjectPtr(dialog))});
  // Signs the dialog off from the parent on every way out of the function, also when the modal
  // loop throws. The parent is held by reference, which is sound because the argument outlives
  // this local object.
  struct Unregister {
    const Value& parent;
    platform::ObjectPtr dialog;
    bool on;
    ~Unregister() {
      if (on) parent.object()->send("UnregisterSelectChild", {Value(dialog)});
    }
  } unregister{parent, dialog, registered};

  const Value ended = dialog->ShowModal();
  Value result;
  // Anything but the end code 1 counts as cancelled and gives an empty array in Multiple and 0 in
  // the other modes, so callers get the same type either way.
  if (ended.isNumber() && ended.num() == 1) result = dialog->Selected();
  else result = dialog->SelectMode() == kvDlgSelect::Multiple ? Value::array() : Value(0);
  if (dialog->SelectMode() == kvDlgSelect::BrowseOnly) {
    // Only browsing without choice puts the table back on its earlier record; after the other
    // modes it stays where the dialog left it.
    if (src.isTable()) src.go(before);
    result = Value(0);
  }
  CLEARKEYBUFFER();
  return result;
}

Value KVBROWSENOCHOICE(const Value& parent, const Value& source, const Value& columns, const Value& search,
                       const Value& orders, const Value& childResize, const Value& size, const Value& helpId,
                       const Value& texts) {
  return KVBROWSECHOICE(parent, Value(0), source, columns, Value::array(), search, orders, childResize, size, helpId,
                        texts);
}

Value KVBROWSESINGLECHOICE(const Value& parent, const Value& source, const Value& columns, const Value& preselect,
                           const Value& search, const Value& orders, const Value& childResize, const Value& size,
                           const Value& helpId, const Value& texts) {
  // Brings the preselection to one row at most: NIL takes the table's current record unless it is
  // past the end, {7, 9} becomes {7}, and the number 7 becomes {7}. An empty array stays empty, so
  // nothing is marked at the start.
  Value rows = preselect;
  if (preselect.isNil()) {
    const SelectSource src(source);
    if (src.isTable() && !src.eof()) rows = Value::array({Value(src.recno())});
  } else if (preselect.isArray() && !preselect.items().empty()) {
    rows = Value::array({preselect.items().front()});
  } else if (preselect.isNumber()) {
    rows = Value::array({preselect});
  }
  return KVBROWSECHOICE(parent, Value(1), source, columns, rows, search, orders, childResize, size, helpId, texts);
}

Value KVBROWSEMULTICHOICE(const Value& parent, const Value& source, const Value& columns, const Value& selected,
                          const Value& search, const Value& orders, const Value& childResize, const Value& size,
                          const Value& helpId, const Value& texts) {
  // Mode 3 returns an array, so a cancelled dialog and one confirmed without marks both give an
  // empty one.
  return KVBROWSECHOICE(parent, Value(3), source, columns, selected, search, orders, childResize, size, helpId,
                        texts);
}

// ------------------------------------------------------------------ class objects

const platform::ClassInfo& _kvDlgSelect::staticClassInfo() {
  auto self = [](Object& o) -> _kvDlgSelect& { return dynamic_cast<_kvDlgSelect&>(o); };
  // The member is read each time the message is sent, so a control exchanged after construction is
  // the one returned.
  auto control = [=](auto _kvDlgSelect::*m) {
    return MessageFn([=](Object& o, const Args&) { return objectValue(gui::WindowPtr(self(o).*m)); });
  };
  static const platform::ClassInfo& info =
      platform::ClassDef("_kvDlgSelect", {&kvDialog::staticClassInfo()})
          .member("editControls",
                  MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(self(o).editControls, a); }))
          .member("oBrowse", control(&_kvDlgSelect::oBrowse))
          .member("pbCancel", control(&_kvDlgSelect::pbCancel))
          .member("pbOK", control(&_kvDlgSelect::pbOK))
          .factory([] { return std::make_shared<_kvDlgSelect>(); })
          .done();
  return info;
}

const platform::ClassInfo& kvDlgSelect::staticClassInfo() {
  auto self = [](Object& o) -> kvDlgSelect& { return dynamic_cast<kvDlgSelect&>(o); };
  // Methods without a result of their own return the object, so that sends can be chained.
  auto me = [](Object& o) { return Value(dynamic_cast<kvDlgSelect&>(o).shared_from_this()); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDlgSelect", {&_kvDlgSelect::staticClassInfo()})
          .member("Selected", MessageFn([=](Object& o, const Args& a) {
                    // One name serves both directions: with an argument it sets the marks and
                    // returns NIL, without one it reads them.
                    if (a.count() > 0) {
                      self(o).Selected(a[0]);
                      return Value();
                    }
                    return self(o).Selected();
                  }))
          .member("SelectMode", MessageFn([=](Object& o, const Args& a) {
                    return Value(a.count() > 0 ? self(o).SelectMode(a[0]) : self(o).SelectMode());
                  }))
          .method("ChangeOrder", MessageFn([=](Object& o, const Args& a) {
                    self(o).ChangeOrder(a[0]);
                    return me(o);
                  }))
          .method("ItemSelected", MessageFn([=](Object& o, const Args&) {
                    self(o).ItemSelected();
                    return me(o);
                  }))
          .method("DoOkay", MessageFn([=](Object& o, const Args&) {
                    self(o).DoOkay();
                    return me(o);
                  }))
          .method("EvalMarkCol", MessageFn([=](Object& o, const Args&) { return Value(self(o).EvalMarkCol()); }))
          .method("dbSelect", MessageFn([=](Object& o, const Args&) { return self(o).dbSelect(); }))
          .factory([] { return std::make_shared<kvDlgSelect>(); })
          .done();
  return info;
}

const platform::ClassInfo& _KVDLGSELECT() { return _kvDlgSelect::staticClassInfo(); }
const platform::ClassInfo& KVDLGSELECT() { return kvDlgSelect::staticClassInfo(); }

}  // namespace vexa2
