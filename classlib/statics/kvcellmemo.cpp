/*
 * Edits one memo field of a browse in a window of its own. The window registers with the browse
 * while it is open but holds it weakly, so each step that needs the browse locks it first and is
 * skipped once it is gone. Text comes from the field through the edit's data link and goes back
 * through getdata when the inherited save calls writeField. The column has to be set from outside
 * before a save, because columnBlocks takes the blocks from it.
 */
#include "classlib/statics/kvcellmemo.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/browse/browse_util.h"
#include "classlib/browse/kvbrowse.h"
#include "classlib/browse/kvcolproperty.h"
#include "classlib/dbserver/dbactions.h"
#include "platform/db/dbfuncs.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {
// The application window while it is on screen; the desktop otherwise.
gui::WindowPtr memoParent() {
  auto app = asWindow(GETAPP());
  return app && app->Status() == 1 ? app : gui::AppDesktop();
}

// Each item falls back by itself: {400, NIL} gives 400 by 200.
gui::Size sizeOf(const Value& size) {
  if (!size.isArray()) return {300, 200};
  return {arrayItem(size, 1).numOr(300), arrayItem(size, 2).numOr(200)};
}
}  // namespace

kvCellMemo::kvCellMemo(const std::shared_ptr<kvBrowse>& browse, const std::shared_ptr<kvColProperty>& property,
                       const Value& size)
    : kvMemoDialog(memoParent(), gui::Point{}, sizeOf(size)) {
  cFName = property ? property->FieldName() : std::string();
  setTitle("Field: <" + cFName + ">");
  Center();
  EnableChildResize(true);
  if (browse) {
    const Value source = browse->ConnectDB();
    // A source of numeric 0 is not connected; the dialog then stays as its base made it.
    if (!(source.isNumber() && source.num() == 0)) Connect(source);
  }
  oBrowse = browse;
}

kvCellMemo::~kvCellMemo() = default;

gui::Window& kvCellMemo::create() {
  if (Status() == 1) return *this;
  border = 2;
  // Menu and tool bar come before the base creates the window, the edit after it, because the
  // edit's size is the drawing area less the tool bar.
  buildMenu(false);
  kvDataDialog::create();
  gui::Size area = drawingArea() ? drawingArea()->currentSize() : currentSize();
  if (auto bar = asWindow(Toolbar()); bar && bar->Status() == 1) area.h -= bar->currentSize().h;
  // An area of 300 by 200 with a bar 30 high leaves 170; the margin of 5 on each side makes the
  // edit 290 by 160.
  oMle = makeMle(gui::Point{5, 5}, gui::Size{area.w - 10, area.h - 10});
  oMle->create();
  oMle->SetData();
  // Registered last, so the browse gets a window whose edit exists; before that setData has
  // nothing to fill.
  if (auto b = oBrowse.lock()) b->AddChildObject(Value(std::static_pointer_cast<Object>(shared_from_this())));
  return *this;
}

void kvCellMemo::destroy() {
  if (Status() != 1) return;
  // Holds the object alive to the end of the function, even if the removal below lets go of
  // another reference to it.
  auto keep = shared_from_this();
  if (auto b = oBrowse.lock()) b->RemoveChildObject(Value(std::static_pointer_cast<Object>(keep)));
  kvDataDialog::destroy();
  // The request holds the browse's data area: a closed memo window no longer needs it.
  aPara = Value();
}

Value kvCellMemo::setData(const Value& value) {
  if (!oMle) return Value();
  const auto shown = oMle->SetData(value);
  return shown ? *shown : Value();
}

// Without a column or its property the result keeps its defaults, and Save refuses on the unset
// column flag. The blocks receive browse, column and edit in this order, with NIL for a browse or
// edit that is gone.
kvMemoDialog::ColumnBlocks kvCellMemo::columnBlocks() {
  ColumnBlocks c;
  auto b = oBrowse.lock();
  if (!oCol || !oCol->Property()) return c;
  auto p = oCol->Property();
  c.column = true;
  c.args = Args{b ? Value(std::static_pointer_cast<Object>(b)) : Value(), Value(std::static_pointer_cast<Object>(oCol)),
                oMle ? Value(std::static_pointer_cast<Object>(oMle)) : Value()};
  c.postValidate = p->PostValidate();
  c.write = p->WriteBlock();
  c.postWrite = p->PostWriteBlock();
  return c;
}

bool kvCellMemo::writeField(const Value& postWrite, const Args& args) {
  auto b = oBrowse.lock();
  if (!b) return false;
  if (b->Mode() == 1) {
    InArea in(b->dbSelect());
    // Remembered before the write, so the unlock below names the locked record even if the
    // post-write block moves the record pointer.
    const long record = db::RECNO();
    if (b->IsAppendMode()) {
      // Written only into a record that was really appended.
      if (!appendedBlank()) return false;
      getdata();
      if (postWrite.isBlock()) postWrite.eval(args);
      // Cleared only after the write: a failed append returns above and leaves the browse in
      // append mode.
      b->IsAppendMode(Value(false));
      db::DBCOMMIT();
    } else {
      if (!DBRECLOCK(record)) return false;
      getdata();
      if (postWrite.isBlock()) postWrite.eval(args);
      db::DBRUNLOCK(record);
      db::DBCOMMIT();
    }
  } else if (b->Mode() == 2) {
    getdata();
  }
  b->RefreshAll();
  return true;
}

void kvCellMemo::moveBrowse(int action) {
  auto b = oBrowse.lock();
  if (!b) return;
  if (action == 1) b->GoTop();
  else if (action == 2) b->Skip(Value(-1));
  else if (action == 3) b->Skip();
  else b->GoBottom();
  gui::SetAppFocus(std::static_pointer_cast<gui::Window>(shared_from_this()));
  // Read after the move, so the edit shows the field of the record the browse now stands on.
  setData();
}

void kvCellMemo::backToBrowse() {
  auto b = oBrowse.lock();
  if (!b) return;
  // The parent is focused first and the browse second, so the focus ends on the browse.
  if (auto p = asWindow(b->GetParent())) gui::SetAppFocus(p);
  gui::SetAppFocus(b);
  b->Show();
}

const platform::ClassInfo& kvCellMemo::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto m = [](Object& o) -> kvCellMemo& { return dynamic_cast<kvCellMemo&>(o); };
    platform::ClassDef def("kvCellMemo", {&kvMemoDialog::staticClassInfo()});
    def.method("SetData", MessageFn([m](Object& o, const Args& a) { return m(o).setData(a[0]); }));
    return def.done();
  }();
  return info;
}

const platform::ClassInfo& KVCELLMEMO() { return kvCellMemo::staticClassInfo(); }

}  // namespace vexa2
