// kvXCellMemo: the grid's memo window, its modes, keys, menu and tool bar, and saving.

#include "classlib/xbrowse/kvxcellmemo.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/statics/kvtoolbar.h"
#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace key = platform::gui::key;

namespace {

// A missing element, or a value that is no array, yields a shared NIL, so numOr at the caller
// supplies the default: a size of {500} becomes 500 by 200, a position of {40} becomes x 40, y 0.
const Value& item(const Value& a, std::size_t i) {
  static const Value none;
  return a.isArray() && a.items().size() > i ? a.items()[i] : none;
}

constexpr int AltEnter = key::Virtual + key::AltFlag + key::Enter;
constexpr int AltS = key::altChar('S');

}  // namespace

kvXCellMemo::kvXCellMemo(const std::shared_ptr<kvXBrowse>& browse, const std::shared_ptr<kvXColumn>& column,
                         const Value& pos, const Value& size, const Value& wordWrap)
    : kvMemoDialog(gui::AppDesktop(),
                   pos.isArray() ? gui::Point{item(pos, 0).numOr(0), item(pos, 1).numOr(0)} : gui::Point{},
                   size.isArray() ? gui::Size{item(size, 0).numOr(300), item(size, 1).numOr(200)}
                                  : gui::Size{300, 200}) {
  cQuestionTitle = "Confirm";
  kvXCell::Init();
  // Only an explicit false turns wrapping off; NIL or a value of another type leaves it on.
  lWordWrap = !wordWrap.isLogical() || wordWrap.logical();
  oBrowse = browse;
  if (column) {
    cFName = column->FieldName();
    setTitle("Field: <" + column->HeadCaption().textOr() + ">");
  }
  if (!pos.isArray()) Center(GETAPP());
  lRO = true;
  EnableChildResize(true);
}

kvXCellMemo::~kvXCellMemo() = default;

gui::Window& kvXCellMemo::create() {
  // A second call must stop here, or it would make another edit and enter the window among the
  // grid's children again.
  if (Status() == 1) return *this;
  border = 2;
  // The menu and its tool bar first: the dialog makes the bar with itself.
  buildMenu(true);
  kvDataDialog::create();
  auto g = browse();
  // The window follows the grid's table; an array leaves it unbound.
  if (g && g->Mode() == 1) Connect(g->Connect());
  // The edit keeps a margin of 5 pixels inside the room the tool bar leaves.
  gui::Size area = drawingArea() ? drawingArea()->currentSize() : currentSize();
  if (auto bar = asWindow(Toolbar()); bar && bar->Status() == 1) area.h -= bar->currentSize().h;
  // Each side loses 5 pixels, so both dimensions shrink by 10: with 300 by 200 of room and a bar
  // 30 high, the edit gets 290 by 160.
  oMle = makeMle(gui::Point{5, 5}, gui::Size{area.w - 10, area.h - 10});
  oMle->wordWrap = lWordWrap;
  oMle->editAble = false;
  oMle->DefaultContextMenu(Value(false));
  oMle->create();
  oMle->SetData();
  if (g) g->AddChildObject(Value(std::static_pointer_cast<Object>(shared_from_this())));
  return *this;
}

void kvXCellMemo::destroy() {
  if (Status() != 1) return;
  // Holds a reference to the window until the end of the method, since both the removal from the
  // grid's children and DestroyEdit may drop another one.
  auto keep = shared_from_this();
  auto g = browse();
  if (g) g->RemoveChildObject(Value(std::static_pointer_cast<Object>(keep)));
  kvDataDialog::destroy();
  leaveAppendRow();
  if (!g) return;
  // Closing the window ends the grid's edit when the window was its editor.
  if (g->editor() == keep) g->DestroyEdit();
  // Comes last, so that the focus ends on the grid whatever the closing steps did with it.
  gui::SetAppFocus(g);
}

// ---- modes and data

kvXCellMemo& kvXCellMemo::setMleMode(bool edit) {
  // Before create there is no edit and the mode cannot change. Afterwards lRO and the edit's
  // editAble are switched together, and a call for the mode already in force does nothing, so it
  // neither reloads the text nor moves the focus.
  if (!oMle) return *this;
  if (!edit && oMle->editAble) {
    oMle->setEditable(false);
    lRO = true;
    oMle->SetData();  // unsaved text is dropped
    oMle->DefaultContextMenu(Value(false));
  } else if (edit && !oMle->editAble) {
    oMle->setEditable(true);
    lRO = false;
    // Editing starts from a fresh load of the memo, not from the text that read mode last showed.
    oMle->SetData();
    if (oMle->Status() == 1) gui::SetAppFocus(oMle);
    oMle->DefaultContextMenu(Value(true));
  }
  return *this;
}

Value kvXCellMemo::setData(const Value& value) {
  // Leaving edit mode comes first, so loading a value also discards unsaved typing. Without an
  // edit the result is NIL.
  setMleMode(false);
  if (!oMle) return Value();
  const auto shown = oMle->SetData(value);
  return shown ? *shown : Value();
}

void kvXCellMemo::cellLoad(const Value& value) {
  // NIL takes the route through setData and so ends edit mode; a given value only replaces the
  // text and leaves the mode as it is.
  if (value.isNil()) setData();
  else if (oMle) oMle->SetData(value);
}

bool kvXCellMemo::cellChanged() { return oMle && oMle->Changed(); }

// ---- saving

bool kvXCellMemo::Save() {
  // Read mode counts as saved, so a caller that waits for success can go on.
  if (lRO) return true;
  return kvMemoDialog::Save();
}

kvMemoDialog::ColumnBlocks kvXCellMemo::columnBlocks() {
  ColumnBlocks c;
  auto g = browse();
  // Without a grid or a column the result keeps its defaults, and its column flag is not set here.
  if (!g || !oCol) return c;
  c.column = true;
  c.args = Args{Value(std::static_pointer_cast<Object>(g)), Value(std::static_pointer_cast<Object>(oCol)),
                oMle ? Value(std::static_pointer_cast<Object>(oMle)) : Value()};
  c.postValidate = oCol->PostValidate();
  c.write = oCol->WriteBlock();
  c.postWrite = oCol->PostWriteBlock();
  return c;
}

bool kvXCellMemo::writeField(const Value& postWrite, const Args& args) {
  auto g = browse();
  if (!g) return false;
  if (g->Mode() == 1) {
    if (g->IsAppendMode()) {
      // The appended record keeps the lock its append gave it.
      if (!g->DataML(dml::Append).logicalOr(false)) return false;
      getdata();
      if (postWrite.isBlock()) postWrite.eval(args);
      // Append mode ends only after the field and the post-write block are done, and the commit
      // follows.
      g->IsAppendMode(Args{Value(false)});
      g->DataML(dml::Commit);
    } else {
      // Taken once before the write, so the record released is the one that was locked, even if a
      // post-write block moves the grid.
      const long record = g->Recno();
      // A record another workstation holds is not written: the text stays to be saved again.
      if (!LockCellRecord(*g, record)) return false;
      getdata();
      if (postWrite.isBlock()) postWrite.eval(args);
      ReleaseCellRecord(*g, record);
    }
  } else if (g->Mode() == 2) {
    getdata();
  } else {
    return true;
  }
  // Only the one cell is repainted. When the column reports no numeric position, the grid's
  // current column stands in.
  const Value position = oCol->colPos();
  g->RefreshCell(Value::array({g->rowPos(), position.isNumber() ? position : g->colPos()}));
  return true;
}

// ---- actions and keys

void kvXCellMemo::moveBrowse(int action) {
  auto g = browse();
  if (!g) return;
  // Any action other than 1, 2 or 3 goes to the last record.
  if (action == 1) g->goTop();
  else if (action == 2) g->Skip(Value(-1));
  else if (action == 3) g->Skip();
  else g->goBottom();
  // The focus returns to this window after the grid has moved, and setData then shows the new
  // record's memo in read mode.
  gui::SetAppFocus(std::static_pointer_cast<gui::Window>(shared_from_this()));
  setData();
}

void kvXCellMemo::backToBrowse() {
  auto g = browse();
  if (!g) return;
  // The parent gets the focus first and the grid second, so the grid ends up with the keyboard.
  // The memo window is not closed here.
  if (auto p = g->GetParent()) KVSETFOCUS(p);
  gui::SetAppFocus(g);
  g->Show();
  g->toFront();
}

kvXCellMemo& kvXCellMemo::Action(int n) {
  if (n == 6) {
    // A refused save leaves the edit open with its text, so the user can correct it and save
    // again.
    if (Save()) setMleMode(false);
    if (oMle && oMle->Status() == 1) gui::SetAppFocus(oMle);
  } else if (n == 7) {
    // Passing lRO switches to the other mode: true in read mode asks for editing, false in edit
    // mode asks for reading. Leaving edit mode this way drops unsaved text, unlike action 6.
    setMleMode(lRO);
  } else {
    kvMemoDialog::Action(n);
  }
  return *this;
}

bool kvXCellMemo::windowKey(int k) const {
  // Enter belongs to the window only in read mode; while editing it is left to the edit control.
  return kvMemoDialog::windowKey(k) || k == key::Esc || k == AltEnter || (k == key::Enter && lRO);
}

kvDialog& kvXCellMemo::Keyboard(int k) {
  const bool editable = oMle && oMle->editAble;
  // Esc works in two steps. While editing it drops the changes, returns to read mode and keeps the
  // window open; in read mode the next Esc is enabled again and handed to the data dialog.
  if (k == key::Esc && !lRO) {
    setMleMode(false);
    EnableESCkey(false);
    if (oMle) gui::SetAppFocus(oMle);
    return *this;
  }
  if (k == key::Esc) {
    EnableESCkey(true);
    return kvDataDialog::Keyboard(k);
  }
  // The same key opens and closes editing: in read mode it runs action 7, in edit mode action 6,
  // which saves before it switches back.
  if (k == AltEnter) return Action(editable ? 6 : 7);
  if (k == AltS) return Action(6);
  if (k == key::Enter && lRO) {
    Action(5);
    // After the return to the grid, its cursor also moves one column to the right.
    if (auto g = browse()) g->Right();
    return *this;
  }
  return kvMemoDialog::Keyboard(k);
}

// ---- class

const platform::ClassInfo& kvXCellMemo::staticClassInfo() {
  using platform::MessageFn;
  // Built on the first call and shared by later ones.
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto m = [](Object& o) -> kvXCellMemo& { return dynamic_cast<kvXCellMemo&>(o); };
    auto me = [](Object& o) { return Value(std::static_pointer_cast<Object>(dynamic_cast<gui::Window&>(o).shared_from_this())); };
    platform::ClassDef def("kvXCellMemo", {&kvMemoDialog::staticClassInfo()});
    def.method("SetData", MessageFn([m](Object& o, const Args& a) { return m(o).setData(a[0]); }))
        .method("setMleMode", MessageFn([m, me](Object& o, const Args& a) {
                  // The comma switches the mode first, then gives the object itself as the result.
                  return m(o).setMleMode(a[0].logicalOr(false)), me(o);
                }))
        .member("lRO", MessageFn([m](Object& o, const Args&) { return Value(m(o).ReadOnly()); }))
        .member("oCol", MessageFn([m](Object& o, const Args&) {
                  return m(o).oCol ? Value(std::static_pointer_cast<Object>(m(o).oCol)) : Value();
                }));
    return def.done();
  }();
  return info;
}

const platform::ClassInfo& KVXCELLMEMO() { return kvXCellMemo::staticClassInfo(); }

}  // namespace vexa2::xgrid
