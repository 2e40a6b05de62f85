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

bool refused(const Value& v) { return v.isLogical() && !v.logical(); }

const Value& item(const Value& a, std::size_t i) {
  static const Value none;
  return a.isArray() && a.items().size() > i ? a.items()[i] : none;
}

// The window's keys: the same in both modes, whichever control has the focus.
constexpr int AltEnter = key::Virtual + key::AltFlag + key::Enter;
constexpr int AltB = key::altChar('B');
constexpr int AltS = key::altChar('S');
constexpr int AltPgUp = key::alt(key::PgUp), AltPgDn = key::alt(key::PgDn), AltUp = key::alt(key::Up),
              AltDown = key::alt(key::Down);

bool windowKey(int k) {
  return k == key::Esc || k == AltEnter || k == key::F(10) || k == AltB || k == AltS || k == AltPgUp ||
         k == AltPgDn || k == AltUp || k == AltDown;
}

// The memo's edit control: the window's keys go to the window exactly once, whatever the
// mode; Enter too while the text is only read. Everything else is the edit's own.
class MemoEdit : public kvMLE {
 public:
  MemoEdit(const std::shared_ptr<kvXCellMemo>& memo, gui::WindowPtr parent, gui::Point pos, gui::Size size)
      : kvMLE(std::move(parent), nullptr, pos, size, Value(), true), memo_(memo) {}
  void keyboard(int k) override {
    auto memo = memo_.lock();
    if (memo && (windowKey(k) || (k == key::Enter && memo->ReadOnly()))) {
      memo->Keyboard(k);
      return;
    }
    Keyboard(k);
  }

 private:
  std::weak_ptr<kvXCellMemo> memo_;
};

std::string sysText(int row, int item) {
  const Value v = GETSYSMSG(row);
  const Value& t = v.isArray() && v.items().size() >= std::size_t(item) ? v.items()[std::size_t(item - 1)] : Value();
  return t.textOr();
}

}  // namespace

kvXCellMemo::kvXCellMemo(const std::shared_ptr<kvXBrowse>& browse, const std::shared_ptr<kvXColumn>& column,
                         const Value& pos, const Value& size, const Value& wordWrap)
    : kvDataDialog(gui::AppDesktop(), nullptr,
                   pos.isArray() ? gui::Point{item(pos, 0).numOr(0), item(pos, 1).numOr(0)} : gui::Point{},
                   size.isArray() ? gui::Size{item(size, 0).numOr(300), item(size, 1).numOr(200)}
                                  : gui::Size{300, 200}) {
  kvXCell::Init();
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
  if (Status() == 1) return *this;
  border = 2;
  // The menu and its tool bar first: the dialog makes the bar with itself.
  buildMenu();
  kvDataDialog::create();
  auto g = browse();
  // The window follows the grid's table; an array leaves it unbound.
  if (g && g->Mode() == 1) Connect(g->Connect());
  // The edit keeps a margin of 5 pixels inside the room the tool bar leaves.
  gui::Size area = drawingArea() ? drawingArea()->currentSize() : currentSize();
  if (auto bar = asWindow(Toolbar()); bar && bar->Status() == 1) area.h -= bar->currentSize().h;
  auto self = std::static_pointer_cast<kvXCellMemo>(shared_from_this());
  auto mle = std::make_shared<MemoEdit>(self, drawingArea(), gui::Point{5, 5}, gui::Size{area.w - 10, area.h - 10});
  mle->wordWrap = lWordWrap;
  mle->editAble = false;
  mle->kvHelpLink = kvHelpLink;
  mle->cargo = cargo;
  mle->EnableResize();
  mle->DefaultContextMenu(Value(false));
  if (bLink.isBlock()) mle->on.dataLink = bLink;
  // The edit's own save entry saves through the window unless the column writes itself.
  std::weak_ptr<kvXCellMemo> weak = self;
  mle->WriteBlock(bWBlock.isBlock() ? bWBlock : Value::block([weak](const Args&) {
    if (auto m = weak.lock()) m->Action(6);
    return Value();
  }));
  oMle = mle;
  oMle->create();
  oMle->SetData();
  if (g) g->AddChildObject(Value(std::static_pointer_cast<Object>(shared_from_this())));
  return *this;
}

void kvXCellMemo::buildMenu() {
  auto menu = std::dynamic_pointer_cast<kvMenu>(CreateContextMenu(Value("Memo Activities")));
  if (!menu) return;
  std::weak_ptr<kvXCellMemo> weak = std::static_pointer_cast<kvXCellMemo>(shared_from_this());
  auto action = [weak](int n) {
    return Value::block([weak, n](const Args&) {
      if (auto m = weak.lock()) m->Action(n);
      return Value();
    });
  };
  auto caption = [](int row, int n, const char* shortcut) {
    std::string text = sysText(row, n);
    if (*shortcut) text += std::string("\t") + shortcut;
    return Value(text);
  };
  const Value top, sep(-2);
  auto add = [&](int id, const Value& text, const Value& block) { menu->AddItem(top, Value(id), text, block, text); };
  add(IdBack, caption(48, 3, "Alt+B"), action(5));
  menu->AddItem(top, sep);
  add(IdSwitch, caption(48, 5, "Alt+Enter"), action(7));
  add(IdSave, caption(48, 1, "Alt+S"), action(6));
  menu->AddItem(top, sep);
  add(IdFirst, caption(47, 1, "Alt+PgUp"), action(1));
  add(IdPrev, caption(47, 2, "Alt+Up"), action(2));
  add(IdNext, caption(47, 3, "Alt+Down"), action(3));
  add(IdLast, caption(47, 4, "Alt+PgDown"), action(4));
  menu->AddItem(top, sep);
  add(IdClose, caption(48, 2, ""), Value::block([weak](const Args&) {
        if (auto m = weak.lock()) m->EndDialog();
        return Value();
      }));
  auto bar = std::dynamic_pointer_cast<kvToolBar>(CreateToolbar());
  if (!bar) return;
  bar->AddItem(Value(IdClose), Value(2002));
  bar->AddItem(sep);
  bar->AddItem(Value(IdBack), Value(2001));
  bar->AddItem(sep);
  bar->AddItem(Value(IdSwitch), Value(2076));
  bar->AddItem(Value(IdSave), Value(2003));
  bar->AddItem(sep);
  bar->AddItem(Value(IdFirst), Value(2007));
  bar->AddItem(Value(IdPrev), Value(2018));
  bar->AddItem(Value(IdNext), Value(2019));
  bar->AddItem(Value(IdLast), Value(2006));
}

void kvXCellMemo::destroy() {
  if (Status() != 1) return;
  auto keep = shared_from_this();
  auto g = browse();
  if (g) g->RemoveChildObject(Value(std::static_pointer_cast<Object>(keep)));
  kvDataDialog::destroy();
  leaveAppendRow();
  if (!g) return;
  // Closing the window ends the grid's edit when the window was its editor.
  if (g->editor() == keep) g->DestroyEdit();
  gui::SetAppFocus(g);
}

// ---- modes and data

kvXCellMemo& kvXCellMemo::setMleMode(bool edit) {
  if (!oMle) return *this;
  if (!edit && oMle->editAble) {
    oMle->setEditable(false);
    lRO = true;
    oMle->SetData();  // unsaved text is dropped
    oMle->DefaultContextMenu(Value(false));
  } else if (edit && !oMle->editAble) {
    oMle->setEditable(true);
    lRO = false;
    oMle->SetData();
    if (oMle->Status() == 1) gui::SetAppFocus(oMle);
    oMle->DefaultContextMenu(Value(true));
  }
  return *this;
}

Value kvXCellMemo::setData(const Value& value) {
  setMleMode(false);
  if (!oMle) return Value();
  const auto shown = oMle->SetData(value);
  return shown ? *shown : Value();
}

void kvXCellMemo::cellLoad(const Value& value) {
  if (value.isNil()) setData();
  else if (oMle) oMle->SetData(value);
}

bool kvXCellMemo::cellChanged() { return oMle && oMle->Changed(); }

Value kvXCellMemo::getdata(const Value& write) { return oMle ? Value(oMle->GetData(write)) : Value(); }

std::string kvXCellMemo::getValue() { return oMle ? oMle->GetValue() : std::string(); }

Value kvXCellMemo::DataLink(const Args& a) {
  const Value before = bLink;
  if (a.count() > 0 && a[0].isBlock()) {
    bLink = a[0];
    if (oMle) oMle->on.dataLink = a[0];
  }
  return before;
}

Value kvXCellMemo::WriteBlock(const Args& a) {
  const Value before = bWBlock;
  if (a.count() == 0) return before;
  if (a[0].isBlock()) {
    bWBlock = a[0];
    if (oMle) oMle->WriteBlock(a[0]);
  } else if (a[0].isText() && a[0].text().empty()) {
    bWBlock = Value();
    if (oMle) oMle->bWrite = Value();
  }
  return before;
}

// ---- saving

bool kvXCellMemo::Save() {
  if (lRO) return true;
  auto g = browse();
  if (!g || !oCol || !oMle) return false;
  const Args args{Value(std::static_pointer_cast<Object>(g)), Value(std::static_pointer_cast<Object>(oCol)),
                  Value(std::static_pointer_cast<Object>(oMle))};
  const Value validate = oCol->PostValidate();
  if (validate.isBlock() && refused(validate.eval(args))) return false;
  const Value write = oCol->WriteBlock();
  const Value postWrite = oCol->PostWriteBlock();
  if (write.isBlock()) {
    if (refused(write.eval(args))) return false;
    if (postWrite.isBlock()) postWrite.eval(args);
    return true;
  }
  if (g->Mode() == 1) {
    if (g->IsAppendMode()) {
      // The appended record keeps the lock its append gave it.
      if (!g->DataML(dml::Append).logicalOr(false)) return false;
      getdata();
      if (postWrite.isBlock()) postWrite.eval(args);
      g->IsAppendMode(Args{Value(false)});
      g->DataML(dml::Commit);
    } else {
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
  const Value position = oCol->colPos();
  g->RefreshCell(Value::array({g->rowPos(), position.isNumber() ? position : g->colPos()}));
  return true;
}

bool kvXCellMemo::CheckChanged(const std::string& question) {
  if (!oMle || !oMle->Changed()) return true;
  if (!YN_BOX(question, std::string("Confirm"))) return true;
  return Save();
}

// ---- actions and keys

void kvXCellMemo::move(int action) {
  auto g = browse();
  if (!g) return;
  if (action == 1) g->goTop();
  else if (action == 2) g->Skip(Value(-1));
  else if (action == 3) g->Skip();
  else g->goBottom();
  gui::SetAppFocus(std::static_pointer_cast<gui::Window>(shared_from_this()));
  setData();
}

kvXCellMemo& kvXCellMemo::Action(int n) {
  const std::string question = sysText(48, 4);
  if (n >= 1 && n <= 5) {
    // A refused save keeps the window in edit mode with the text, where it was.
    if (!CheckChanged(question)) return *this;
    setMleMode(false);
    if (n <= 4) {
      move(n);
    } else if (auto g = browse()) {
      if (auto p = g->GetParent()) KVSETFOCUS(p);
      gui::SetAppFocus(g);
      g->Show();
      g->toFront();
    }
  } else if (n == 6) {
    if (Save()) setMleMode(false);
    if (oMle && oMle->Status() == 1) gui::SetAppFocus(oMle);
  } else if (n == 7) {
    setMleMode(lRO);
  }
  return *this;
}

kvDialog& kvXCellMemo::Keyboard(int k) {
  const bool editable = oMle && oMle->editAble;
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
  if (k == AltEnter) return Action(editable ? 6 : 7);
  if (k == key::Enter && lRO) {
    Action(5);
    if (auto g = browse()) g->Right();
    return *this;
  }
  if (k == key::F(10)) {
    if (auto m = Menu(); m && oMle)
      m->send("popup", {Value(std::static_pointer_cast<Object>(oMle)), Value::array({0, currentSize().h / 2})});
    return *this;
  }
  switch (k) {
    case AltB: return Action(5);
    case AltS: return Action(6);
    case AltPgUp: return Action(1);
    case AltPgDn: return Action(4);
    case AltDown: return Action(3);
    case AltUp: return Action(2);
    default: return kvDataDialog::Keyboard(k);
  }
}

void kvXCellMemo::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (code == gui::ev::SetInputFocus && oMle && oMle->Status() == 1) gui::SetAppFocus(oMle);
  kvDataDialog::handleEvent(code, mp1, mp2);
}

// ---- class

const platform::ClassInfo& kvXCellMemo::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info = [] {
    auto m = [](Object& o) -> kvXCellMemo& { return dynamic_cast<kvXCellMemo&>(o); };
    auto me = [](Object& o) { return Value(std::static_pointer_cast<Object>(dynamic_cast<gui::Window&>(o).shared_from_this())); };
    platform::ClassDef def("kvXCellMemo", {&kvDataDialog::staticClassInfo()});
    def.method("FieldName", MessageFn([m](Object& o, const Args&) { return Value(m(o).FieldName()); }))
        .method("SetData", MessageFn([m](Object& o, const Args& a) { return m(o).setData(a[0]); }))
        .method("getdata", MessageFn([m](Object& o, const Args& a) { return m(o).getdata(a[0]); }))
        .method("getValue", MessageFn([m](Object& o, const Args&) { return Value(m(o).getValue()); }))
        .method("Save", MessageFn([m](Object& o, const Args&) { return Value(m(o).Save()); }))
        .method("CheckChanged",
                MessageFn([m](Object& o, const Args& a) { return Value(m(o).CheckChanged(a[0].textOr())); }))
        .method("setMleMode", MessageFn([m, me](Object& o, const Args& a) {
                  return m(o).setMleMode(a[0].logicalOr(false)), me(o);
                }))
        .member("DataLink", MessageFn([m](Object& o, const Args& a) { return m(o).DataLink(a); }))
        .member("WriteBlock", MessageFn([m](Object& o, const Args& a) { return m(o).WriteBlock(a); }))
        .member("oMle", MessageFn([m](Object& o, const Args&) {
                  return m(o).Mle() ? Value(std::static_pointer_cast<Object>(m(o).Mle())) : Value();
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
