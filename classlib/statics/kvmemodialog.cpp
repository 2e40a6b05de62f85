// kvMemoDialog: the memo cell window's edit, keys, menu and tool bar, and the frame of saving.

#include "classlib/statics/kvmemodialog.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/statics/kvtoolbar.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;
namespace key = platform::gui::key;

namespace {

// Only a logical false refuses; NIL or any other value from a block counts as consent.
bool refused(const Value& v) { return v.isLogical() && !v.logical(); }

constexpr int AltB = key::altChar('B');
constexpr int AltS = key::altChar('S');
constexpr int AltPgUp = key::alt(key::PgUp), AltPgDn = key::alt(key::PgDn), AltUp = key::alt(key::Up),
              AltDown = key::alt(key::Down);

// The memo's edit control: the window's keys go to the window exactly once; everything else
// is the edit's own.
class MemoEdit : public kvMLE {
 public:
  MemoEdit(const std::shared_ptr<kvMemoDialog>& memo, gui::WindowPtr parent, gui::Point pos, gui::Size size,
           std::function<bool(int)> windowKey)
      : kvMLE(std::move(parent), nullptr, pos, size, Value(), true), memo_(memo), windowKey_(std::move(windowKey)) {}
  void keyboard(int k) override {
    auto memo = memo_.lock();
    // Once the window is gone the lock gives null, and even the window's keys fall through to the
    // edit.
    if (memo && windowKey_(k)) {
      memo->Keyboard(k);
      return;
    }
    Keyboard(k);
  }

 private:
  // Weak, because the window holds this edit; a strong pointer back would keep both alive for
  // good.
  std::weak_ptr<kvMemoDialog> memo_;
  std::function<bool(int)> windowKey_;
};

}  // namespace

// Items count from 1, so item 3 reads index 2. A row that is no array, or is too short, gives an
// empty text.
std::string kvMemoDialog::sysText(int row, int item) {
  const Value v = GETSYSMSG(row);
  const Value& t = v.isArray() && v.items().size() >= std::size_t(item) ? v.items()[std::size_t(item - 1)] : Value();
  return t.textOr();
}

kvMemoDialog::kvMemoDialog(gui::WindowPtr parent, gui::Point pos, gui::Size size)
    : kvDataDialog(std::move(parent), nullptr, pos, size) {}

// These are the keys that Keyboard acts on itself. A shortcut added there has to be added here
// too, or the edit keeps it while it has the focus.
bool kvMemoDialog::windowKey(int k) const {
  return k == key::F(10) || k == AltB || k == AltS || k == AltPgUp || k == AltPgDn || k == AltUp || k == AltDown;
}

// Needs a window that a shared pointer already holds, so it cannot run in a constructor. The
// blocks capture the window weakly because the window holds the edit that holds them. The caller
// stores the edit and creates it.
std::shared_ptr<kvMLE> kvMemoDialog::makeMle(gui::Point pos, gui::Size size) {
  auto self = std::static_pointer_cast<kvMemoDialog>(shared_from_this());
  std::weak_ptr<kvMemoDialog> weak = self;
  auto mle = std::make_shared<MemoEdit>(self, drawingArea(), pos, size, [weak](int k) {
    auto m = weak.lock();
    return m && m->windowKey(k);
  });
  mle->kvHelpLink = kvHelpLink;
  mle->cargo = cargo;
  mle->EnableResize();
  // A link set before the edit existed waited in bLink and is handed on here; later ones reach the
  // edit directly through DataLink.
  if (bLink.isBlock()) mle->on.dataLink = bLink;
  // The edit's own save entry saves through the window unless the column writes itself.
  mle->WriteBlock(bWBlock.isBlock() ? bWBlock : Value::block([weak](const Args&) {
    if (auto m = weak.lock()) m->Action(6);
    return Value();
  }));
  return mle;
}

// Menu entries and buttons share their ids, but the blocks are attached to the menu entries alone.
// Without a menu the function ends early and makes no tool bar either.
void kvMemoDialog::buildMenu(bool withSwitch) {
  auto menu = std::dynamic_pointer_cast<kvMenu>(CreateContextMenu(Value("Memo Activities")));
  if (!menu) return;
  std::weak_ptr<kvMemoDialog> weak = std::static_pointer_cast<kvMemoDialog>(shared_from_this());
  auto action = [weak](int n) {
    return Value::block([weak, n](const Args&) {
      if (auto m = weak.lock()) m->Action(n);
      return Value();
    });
  };
  // The shortcut in the caption is text; Alt+B, Alt+S and the record keys are acted on in
  // Keyboard, so changing one means changing both places.
  auto caption = [](int row, int n, const char* shortcut) {
    std::string text = sysText(row, n);
    if (*shortcut) text += std::string("\t") + shortcut;
    return Value(text);
  };
  const Value top, sep(-2);
  auto add = [&](int id, const Value& text, const Value& block) { menu->AddItem(top, Value(id), text, block, text); };
  add(IdBack, caption(48, 3, "Alt+B"), action(5));
  menu->AddItem(top, sep);
  // Action in this class does nothing for 7, so the entry appears only when the window type asks
  // for it.
  if (withSwitch) add(IdSwitch, caption(48, 5, "Alt+Enter"), action(7));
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
  if (withSwitch) bar->AddItem(Value(IdSwitch), Value(2076));
  bar->AddItem(Value(IdSave), Value(2003));
  bar->AddItem(sep);
  bar->AddItem(Value(IdFirst), Value(2007));
  bar->AddItem(Value(IdPrev), Value(2018));
  bar->AddItem(Value(IdNext), Value(2019));
  bar->AddItem(Value(IdLast), Value(2006));
}

Value kvMemoDialog::getdata(const Value& write) { return oMle ? Value(oMle->GetData(write)) : Value(); }

std::string kvMemoDialog::getValue() { return oMle ? oMle->GetValue() : std::string(); }

// Answers the link in force before the call, so a caller can put it back. An argument that is no
// block changes nothing. The link is kept twice: in bLink for an edit still to be made, and in the
// present edit.
Value kvMemoDialog::DataLink(const Args& a) {
  const Value before = oMle ? oMle->on.dataLink.block : bLink;
  if (a.count() > 0 && a[0].isBlock()) {
    bLink = a[0];
    if (oMle) oMle->on.dataLink = a[0];
  }
  return before;
}

Value kvMemoDialog::WriteBlock(const Args& a) {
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

// Validation can refuse first, then the column's write block; the post-write block runs only after
// a write that was not refused. A column with a write block bypasses writeField, so any locking
// and committing is left to that block.
bool kvMemoDialog::Save() {
  ColumnBlocks c = columnBlocks();
  if (!c.column || !oMle) return false;
  if (c.postValidate.isBlock() && refused(c.postValidate.eval(c.args))) return false;
  if (c.write.isBlock()) {
    if (refused(c.write.eval(c.args))) return false;
    if (c.postWrite.isBlock()) c.postWrite.eval(c.args);
    return true;
  }
  // The post-write block is handed over unevaluated, because writeField has to run it between its
  // own write and the release of the record.
  return writeField(c.postWrite, c.args);
}

// True means that the caller may go on: nothing was changed, the user declined to save, or the
// save succeeded. Only a failed save gives false.
bool kvMemoDialog::CheckChanged(const std::string& question) {
  if (!oMle || !oMle->Changed()) return true;
  const bool yes = cQuestionTitle.empty() ? YN_BOX(question) : YN_BOX(question, cQuestionTitle);
  if (!yes) return true;
  return Save();
}

// The numbers 1 to 4 stand for first, previous, next and last record, 5 for going back to the
// browse and 6 for saving. A save by 6 asks no question, and its result is not passed on.
kvMemoDialog& kvMemoDialog::Action(int n) {
  if (n >= 1 && n <= 5) {
    // A refused save keeps the record and the text where they are.
    if (!CheckChanged(sysText(48, 4))) return *this;
    // Runs only after the question has let the move through, and before the browse changes its
    // record.
    beforeMove();
    if (n <= 4) moveBrowse(n);
    else backToBrowse();
  } else if (n == 6) {
    Save();
  }
  return *this;
}

kvDialog& kvMemoDialog::Keyboard(int k) {
  if (k == key::F(10)) {
    // In a window 200 high the menu is asked to pop up at {0, 100} on the edit. The key counts as
    // used even when there is no menu or edit.
    if (auto m = Menu(); m && oMle)
      m->send("popup", {Value(std::static_pointer_cast<Object>(oMle)), Value::array({0, currentSize().h / 2})});
    return *this;
  }
  switch (k) {
    case AltB: return Action(5);
    case AltS:
      // The edit's write block: the window's save, or the column's own writer.
      if (oMle && oMle->bWrite.isBlock()) oMle->bWrite.eval(Args{Value(std::static_pointer_cast<Object>(oMle))});
      return *this;
    case AltPgUp: return Action(1);
    case AltPgDn: return Action(4);
    case AltDown: return Action(3);
    case AltUp: return Action(2);
    default: break;
  }
  // Only keys without a case above get here. The base handles them first, then the keyboard block
  // that handleEvent took over; that block does not see the window's own shortcuts.
  kvDataDialog::Keyboard(k);
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{Value(k), Value(), Value(shared_from_this())});
  return *this;
}

void kvMemoDialog::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // Moves the keyboard block out of the event slot before the base sees the key, which leaves
  // Keyboard as the place that runs it. A block set later is picked up at the next key event and
  // replaces the earlier one.
  if (code == gui::ev::Keyboard && on.keyboard) {
    bXKeyboard = on.keyboard.block;
    on.keyboard = Value();
  }
  // Passes the focus on, so typing goes into the text; the status test skips an edit that is not
  // on screen yet or no longer.
  if (code == gui::ev::SetInputFocus && oMle && oMle->Status() == 1) gui::SetAppFocus(oMle);
  kvDataDialog::handleEvent(code, mp1, mp2);
}

const platform::ClassInfo& kvMemoDialog::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto m = [](Object& o) -> kvMemoDialog& { return dynamic_cast<kvMemoDialog&>(o); };
    platform::ClassDef def("kvMemoDialog", {&kvDataDialog::staticClassInfo()});
    // DataLink and WriteBlock receive the whole argument list instead of its first item, because a
    // call without arguments only reads the value.
    def.method("FieldName", MessageFn([m](Object& o, const Args&) { return Value(m(o).FieldName()); }))
        .method("getdata", MessageFn([m](Object& o, const Args& a) { return m(o).getdata(a[0]); }))
        .method("getValue", MessageFn([m](Object& o, const Args&) { return Value(m(o).getValue()); }))
        .method("Save", MessageFn([m](Object& o, const Args&) { return Value(m(o).Save()); }))
        .method("CheckChanged",
                MessageFn([m](Object& o, const Args& a) { return Value(m(o).CheckChanged(a[0].textOr())); }))
        .member("DataLink", MessageFn([m](Object& o, const Args& a) { return m(o).DataLink(a); }))
        .member("WriteBlock", MessageFn([m](Object& o, const Args& a) { return m(o).WriteBlock(a); }))
        .member("oMle", MessageFn([m](Object& o, const Args&) {
                  return m(o).Mle() ? Value(std::static_pointer_cast<Object>(m(o).Mle())) : Value();
                }));
    return def.done();
  }();
  return info;
}

}  // namespace vexa2
