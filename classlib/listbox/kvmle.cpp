/*
 * Turns the platform's multi-line edit into a form control that loads, checks and hands back its
 * text. A key comes in through Keyboard, which offers it to the surrounding form, lets the
 * platform edit apply it and posts EvCheckChange, so that HandleEvent later has CheckChangeState
 * compare the text with the undo buffer. SetData and GetData carry the text between the data link
 * and the edit, and losing the focus runs Validate. The context menu is one static object shared
 * by the edits, so its item states and its callback are set again before it pops up.
 */
#include "classlib/listbox/kvmle.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/controls/ctrlhelpers.h"
#include "platform/gui/desktop.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;

namespace {

constexpr int CtrlTab = 589833;
constexpr int CtrlU = 21;
constexpr long DialogBackground = -34;

// Ctrl+PgUp, Ctrl+PgDn, Ctrl+End, Ctrl+Home and the Ctrl+arrows: the form moves with them.
bool formMoveKey(int k) { return k >= key::ctrl(key::PgUp) && k <= key::ctrl(key::Down); }

// Characters of the program's text (a line end counts two), as the marked range counts.
int characters(const std::string& text) {
  int n = 0;
  // Counts the bytes that start a UTF-8 character and skips continuation bytes, which have the
  // form 10xxxxxx. The two bytes C3 A9 give 1: C3 is counted, while A9 masked with C0 is 80 and is
  // not.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// A null object or one without the method is passed over silently, so callers need not test first.
void sendIfAnswers(const ObjectPtr& o, const char* name, const Args& a = {}) {
  if (o && o->hasMethod(name)) o->send(name, a);
}

}  // namespace

kvMLE::kvMLE(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
             bool visible)
    : VygMLE(parent, owner, pos, size, withEditFont(std::move(presParam)), visible) {
  // parent and owner were copied, not moved, into the base constructor because they are needed
  // again here.
  kvParent::Init(objectValue(parent), objectValue(owner));
  kvTooltip::Init();
  kvEdit::Init();
  tabStop = true;
  // Called without an argument, SETINSERTMODE only reports the shared mode; Keyboard takes it over
  // again at each key.
  lInsert = SETINSERTMODE();
  lCanResize = false;
}

// Creating an edit that already has its window changes nothing. A wish left by Enable or Disable
// before creation is applied last, because both act on the platform edit only once it exists.
gui::Window& kvMLE::create() {
  if (exists()) return *this;
  joinGroup(*this, GetParent());
  group = 4;
  VygMLE::create();
  if (!exists()) return *this;  // its parent has no window yet
  kvParent::Create();
  followFocusFrame(*this, GetParent());
  joinGroup(*this, GetParent());
  // The platform's key mask stays on: here it would take the editing away from the edit.
  if (lEnable) *lEnable ? Enable() : Disable();
  return *this;
}

// --- data ---

std::optional<Value> kvMLE::SetData(const Value& valueArg, const Value& checkArg) {
  // Without a window the value is dropped, not kept for later; the empty answer makes the message
  // methods return the edit itself.
  if (!exists()) return std::nullopt;
  Value value = valueArg;
  // A nil value means "load from the data link"; if that gives nil too, the text stays as it is
  // but the change flag is still cleared.
  if (value.isNil() && on.dataLink) value = on.dataLink.block.eval();
  if (!value.isNil()) {
    VygMLE::setData(value.textOr());
    // The first load is not a change, so the check waits until lSetData is on. On later loads the
    // check matters for its notification, since the flag it may raise is cleared again below.
    if (lSetData && checkArg.logicalOr(true)) CheckChangeState();
  }
  lSetData = true;
  lChanged = false;
  return value;
}

std::string kvMLE::GetData(const Value& write) {
  const std::string text = editBuffer();
  // Writing through the data link is the default; GetValue passes false to read the text without
  // that side effect.
  if (write.logicalOr(true) && on.dataLink) on.dataLink.block.eval(Args{Value(text)});
  return text;
}

bool kvMLE::Changed() const {
  if (lChanged) return true;
  // With the flag off, trailing blanks do not count: "abc" against "abc  " is unchanged, while a
  // leading blank is a change.
  return platform::RTRIM(editBuffer()) != platform::RTRIM(UndoBuffer());
}

kvMLE& kvMLE::CheckChangeState(const Value& force) {
  // The comparison here is exact, trailing blanks included, and force raises the flag even when
  // the two texts are equal.
  if (editBuffer() != UndoBuffer() || force.logicalOr(false)) {
    // lNotify holds back only the message to the parent; the flag is raised either way.
    if (lNotify) notifyChange(*this, GetParent());
    lChanged = true;
  }
  return *this;
}

// Answers the mode from before the call. An argument that is not logical only queries, and an
// unchanged mode is not passed on to the shared setting.
bool kvMLE::SetInsertMode(const Value& mode) {
  const bool before = lInsert;
  if (mode.isLogical() && mode.logical() != lInsert) {
    SETINSERTMODE(mode.logical());
    lInsert = mode.logical();
  }
  return before;
}

// Records the flag without repainting; SetRequiredFrame or the next paint shows it.
bool kvMLE::SetRequired(const Value& v) {
  const bool before = lRequired;
  if (v.isLogical()) lRequired = v.logical();
  return before;
}

kvMLE& kvMLE::SetRequiredFrame() {
  if (isEnabled() && lRequired && IsFocusFrame()) paintFrame(*this, 2);
  return *this;
}

// Before creation the wish is only stored and the answer is true; create carries it out.
bool kvMLE::Enable() {
  if (!exists()) {
    lEnable = true;
    return true;
  }
  const bool ok = enable();
  if (IsFocusFrame() && lRequired) paintFrame(*this, 2);
  return ok;
}

bool kvMLE::Disable() {
  if (!exists()) {
    lEnable = false;
    return true;
  }
  const bool ok = disable();
  // The counterpart to Enable, which paints the required frame again when the edit comes back.
  if (IsFocusFrame()) PaintFocusFrame(Value(), Value(double(DialogBackground)));
  return ok;
}

kvMLE& kvMLE::PasteMarked() {
  pasteMarked();
  // Set without comparing the texts, so Changed answers true after a paste until SetData clears
  // the flag.
  lChanged = true;
  // The hook gets the edit as its third argument, the first two being nil, and runs after the text
  // has been altered.
  if (bCutPaste.isBlock()) bCutPaste.eval(Args{Value(), Value(), Value(shared_from_this())});
  return *this;
}

kvMLE& kvMLE::DeleteMarked() {
  deleteMarked();
  lChanged = true;
  if (bCutPaste.isBlock()) bCutPaste.eval(Args{Value(), Value(), Value(shared_from_this())});
  return *this;
}

kvMLE& kvMLE::CutMarked() {
  // The copy has to come first, since DeleteMarked removes the marked text. The flag and the hook
  // are left to DeleteMarked, so the hook runs once for a cut.
  copyMarked();
  return DeleteMarked();
}

kvMLE& kvMLE::Show() {
  showControl(*this, lHidden);
  return *this;
}

kvMLE& kvMLE::Hide(bool keep) {
  hideControl(*this, lHidden, keep);
  return *this;
}

// Answers null while there is no window, which the message method turns into nil.
kvMLE* kvMLE::SetFocus() {
  if (!exists()) return nullptr;
  gui::SetAppFocus(shared_from_this());
  return this;
}

// --- validation ---

bool kvMLE::Validate(const Value& allArg) {
  const std::string text = editBuffer();
  const bool all = allArg.logicalOr(false);
  // A text the user cannot edit or see counts as valid, so it cannot hold up the form.
  if (!editAble || !isEnabled() || !isVisible()) return true;
  const ObjectPtr holder = GetParent();
  if (validationOff(holder)) return true;
  return runValidation(
      *this, holder,
      [&] {
        // The required test comes first, and the validate block is asked only when it passes. A
        // block whose answer is not logical counts as a failure.
        bool ok = true;
        std::string message;
        if (lRequired && platform::isEmptyValue(Value(text))) {
          message = sysMsgText(20);
          ok = false;
        }
        if (ok && on.validate) ok = on.validate(Value(shared_from_this()), all).logicalOr(false);
        // Only a missing required text has a message, so a refusal by the block gives neither
        // message nor tone here. When the whole form is validated (all is true), this step stays
        // silent as well.
        if (!ok && !message.empty() && !all) {
          const ObjectPtr app = GETAPP();
          // The message needs a kvDialog as the application object, with a status bar that knows
          // SetMessageEx; otherwise a tone stands in for it.
          const Value bar = isA(app, "kvDialog") && app->hasMethod("Statusbar") ? app->send("Statusbar") : Value();
          if (bar.isObject() && bar.object()->hasMethod("SetMessageEx"))
            bar.object()->send("SetMessageEx", Args{Value(message), 10, 200, true});
          else
            KVTONE(880);
        }
        return ok;
      },
      !all);
}

// --- keys and events ---

bool kvMLE::Keyboard(int k) {
  // Holds the edit alive to the end of the method, even if a block run on the way lets go of it.
  auto keep = shared_from_this();
  const Value self(keep);
  Lastkey(k);
  // The mode may have been switched in another field since the last key, so the shared one is
  // taken over before the key is handled.
  SetInsertMode(Value(SETINSERTMODE()));
  if (offerInternalKeyboard(k, keep)) return false;
  const ObjectPtr holder = GetParent();
  bool toPlatform = true;
  if (k == key::ctrl(key::F1) && kvHelpLink.isObject()) {
    kvHelpLink.object()->send("ShowHelpLink");
    return false;
  }
  // The answer is true only when the dialog's menu popped up (2); the edit's own menu (1) and no
  // menu (0) both give false.
  if (k == EDITCONTEXTMENUKEY() && hasInputFocus())
    return popContextMenu(Value::array({0, currentSize().h / 2})) == 2;
  // Inside a group box Tab is posted to the group and ends here, so no tab enters the text.
  if (k == key::Tab && isA(holder, "kvGroup")) {
    gui::PostAppEvent(ev::user(109), k, Value(), holder);
    return false;
  }
  // The holder gets the key by post, and the platform edit still receives it below because
  // toPlatform stays true.
  if (k == CtrlTab || formMoveKey(k)) {
    if (holder) gui::PostAppEvent(ev::Keyboard, k, Value(), holder);
  } else if (k == CtrlU) {
    Undo();
  } else if (k == key::Insert) {
    // Toggles the shared mode first, then brings lInsert into line with it.
    const bool mode = !SETINSERTMODE();
    SETINSERTMODE(mode);
    SetInsertMode(Value(mode));
  } else if (k == key::Delete) {
    // What was marked is gone: the key deletes no further character.
    const auto [from, to] = queryMarked();
    // The marks must be read before this call, which removes them. Marks 3 and 6 delete the text
    // between and stop the key; marks 4 and 4 mean nothing was marked, and the platform deletes as
    // usual.
    DeleteMarked();
    toPlatform = from == to;
  }
  if (toPlatform) VygMLE::keyboard(k);
  // Posted rather than called, so that the check runs from the event queue after the key has been
  // applied.
  gui::PostAppEvent(EvCheckChange, Value(), Value(), keep);
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{k, Value(), self});
  return false;
}

void kvMLE::paintStateFrame() {
  // Focus outranks the required mark: 1 is the frame with focus, 2 the required one, 3 the plain
  // one.
  paintFrame(*this, hasInputFocus() ? 1 : lRequired ? 2 : 3);
}

bool kvMLE::HandleEvent(int code, const Value& mp1, const Value& mp2) {
  // Without a window the event is dropped and does not reach the platform handler either.
  if (!exists()) return false;
  auto keep = shared_from_this();
  const Value self(keep);
  const ObjectPtr holder = GetParent();
  const bool inBrowse = isA(holder, "kvBrowse");
  switch (code) {
    case ev::Keyboard:
      takeKeyboardBlock(*this, bXKeyboard);
      break;
    case ev::RbDown:
      // Only an edit with the focus opens a menu. Once one has popped up the platform does not see
      // the click; with no menu it goes on to the platform handler.
      if (hasInputFocus()) {
        const int shown = popContextMenu(mp1);
        if (shown) return shown == 2;
      }
      break;
    case ev::RbUp:
      return false;  // the platform edit shows no menu of its own
    case ev::Paint:
      paintStateFrame();
      break;
    case ev::SetInputFocus:
      Lastkey(0);
      tellFocus(*this, holder);
      // Tells the holder which edit is active; a browse is left out, here and when the focus goes.
      if (!inBrowse && holder && answers(*holder, "EditCtrl")) holder->send("EditCtrl", Args{self});
      paintFrame(*this, 1);
      if (bPreBlock.isBlock()) bPreBlock.eval(Args{self});
      break;
    case ev::KillInputFocus:
      sendIfAnswers(APPSTATUSBAR(), "SetMessage");
      // The answer is not used, so the rest of the focus change runs whether or not the text is
      // valid.
      Validate(false);
      // The holder is cleared only while it still names this edit; another control may have
      // entered itself in the meantime, and its entry must stay.
      if (!inBrowse && holder && answers(*holder, "EditCtrl") && objectOf(holder->send("EditCtrl")) == keep)
        holder->send("EditCtrl", Args{Value()});
      Lastkey(0);
      paintFrame(*this, lRequired ? 2 : 3);
      break;
    case EvCheckChange:
      CheckChangeState();
      break;
    default:
      break;
  }
  VygMLE::handleEvent(code, mp1, mp2);
  return false;
}

// --- context menu ---

std::shared_ptr<gui::VygMenu> kvMLE::contextMenu() {
  // Built on first use and kept until the program ends, so the captions keep the wording they had
  // at that moment.
  static std::shared_ptr<gui::VygMenu> menu = [] {
    auto m = std::make_shared<gui::VygMenu>(gui::AppDesktop());
    m->title = "kvMLE Popup";
    const Value separator = Value::array({Value(), Value(), gui::menu::Separator, 0});
    auto caption = [&](int msg) { m->addItem(Value::array({Value(sysMsgText(msg)), Value()})); };
    // Items are addressed by position, separators included, and the order must match MenuItem:
    // validate 1, undo 2, separator 3, cut 4 to delete 7, separator 8, mark all 9, separator 10,
    // save 11.
    caption(39);  // validate
    caption(40);  // undo
    m->addItem(separator);
    caption(41);  // cut
    caption(42);  // copy
    caption(43);  // paste
    caption(44);  // delete
    m->addItem(separator);
    caption(45);  // mark all
    m->addItem(separator);
    caption(46);  // save
    m->create();
    return m;
  }();
  return menu;
}

void kvMLE::enableMenuItems() {
  auto menu = contextMenu();
  // The states may be left over from another edit, so everything is switched on before the items
  // that do not apply are switched off.
  for (int i = 1; i <= menu->numItems(); ++i) menu->enableItem(i);
  if (!on.validate) menu->disableItem(ItemValidate);
  if (!bWrite.isBlock()) menu->disableItem(ItemSave);
  if (!Changed()) menu->disableItem(ItemUndo);
  const auto [from, to] = queryMarked();
  if (from == to) {
    menu->disableItem(ItemCut);
    menu->disableItem(ItemCopy);
    menu->disableItem(ItemDelete);
  }
  // Nothing is left to mark when the marked range covers the whole text: with 5 characters, marks
  // 1 and 6 differ by 5. An empty text without a mark gives 0 on both sides and disables the item
  // too.
  if (std::abs(from - to) == characters(editBuffer())) menu->disableItem(ItemMarkAll);
  gui::VygClipBoard clip;
  clip.create();
  clip.open();
  if (clip.getText().empty()) menu->disableItem(ItemPaste);
  clip.close();
  clip.destroy();
}

int kvMLE::popContextMenu(const Value& posArg) {
  // A position that is not an array of at least two numbers falls back to the left edge at half
  // height, for example 0, 50 for an edit 100 high.
  const gui::Point pos = posArg.isArray() && posArg.items().size() >= 2
                             ? gui::Point{posArg.items()[0].numOr(0), posArg.items()[1].numOr(0)}
                             : gui::Point{0, currentSize().h / 2};
  if (lCMenu) {
    enableMenuItems();
    auto menu = contextMenu();
    // The static menu outlives the edits, so its callback holds a weak pointer; a shared one would
    // keep the last edit that used the menu alive.
    std::weak_ptr<gui::Window> weak = weak_from_this();
    // Replaced at each pop-up, which directs the choice to the edit that opened the menu last.
    menu->on.itemSelected = [weak](const Args& a) -> Value {
      if (auto edit = std::dynamic_pointer_cast<kvMLE>(weak.lock())) edit->itemSelected(int(a[0].numOr(0)));
      return {};
    };
    menu->popUp(shared_from_this(), pos);
    return 1;
  }
  const ObjectPtr holder = GetParent();
  // Reached only when DefaultContextMenu has switched the edit's own menu off.
  if (holder && answers(*holder, "HasContextMenu") && holder->send("HasContextMenu").logicalOr(false)) {
    popupMenu(objectOf(holder->send("Menu")), shared_from_this(), Value::array({pos.x, pos.y}));
    return 2;
  }
  return 0;
}

kvMLE& kvMLE::itemSelected(int item) {
  auto keep = shared_from_this();
  const std::string before = editBuffer();
  switch (item) {
    case ItemValidate:
      // A text that fails takes the focus back, so the user can correct it at once.
      if (!Validate()) setInputFocus();
      break;
    case ItemUndo: Undo(); break;
    case ItemCut: CutMarked(); break;
    case ItemCopy: copyMarked(); break;
    case ItemPaste: PasteMarked(); break;
    case ItemDelete: DeleteMarked(); break;
    // The end position lies one past the last character: 5 characters are marked from 1 to 6.
    case ItemMarkAll: setMarked(1, characters(editBuffer()) + 1); break;
    case ItemSave:
      if (bWrite.isBlock()) bWrite.eval(Args{Value(keep)});
      break;
    default: break;
  }
  // Comparing with the text from before the choice leaves the mark untouched by copy, mark all and
  // other items that alter nothing.
  if (editBuffer() != before) changed = true;
  return *this;
}

// --- access/assign ---

Value kvMLE::OnCutPaste(const Value& block) { return assignBlockSlot(bCutPaste, block, false); }

// Answers the earlier setting; an argument that is not logical only queries.
bool kvMLE::DefaultContextMenu(const Value& v) {
  const bool before = lCMenu;
  if (v.isLogical()) lCMenu = v.logical();
  return before;
}

Value kvMLE::WriteBlock(const Value& block) { return assignBlockSlot(bWrite, block, false); }

const platform::ClassInfo& kvMLE::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](Object& o) -> kvMLE& { return dynamic_cast<kvMLE&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<kvMLE&>(o).shared_from_this()); };
  const auto chain = chainMethod<kvMLE>;
  // For methods whose C++ form may have no value to give: the edit itself is then the answer, so
  // calls can be chained.
  auto orEdit = [=](Object& o, const std::optional<Value>& v) { return v ? *v : me(o); };
  // The static reference registers the class once, on the first call; later calls return the same
  // description.
  static const platform::ClassInfo& info =
      validationHookMethods<kvMLE>(
          platform::ClassDef("kvMLE", {&VygMLE::staticClassInfo(), &kvParent::staticClassInfo(),
                                       &kvTooltip::staticClassInfo(), &kvEdit::staticClassInfo()})
              .method("Create", chain([](kvMLE& e, const Args&) { e.Create(); })))
          .method("HandleEvent", MessageFn([=](Object& o, const Args& a) {
                    return self(o).HandleEvent(int(a[0].numOr(0)), a[1], a[2]) ? Value(true) : me(o);
                  }))
          .method("Keyboard", MessageFn([=](Object& o, const Args& a) {
                    return self(o).Keyboard(int(a[0].numOr(0))) ? Value(true) : me(o);
                  }))
          .method("itemSelected", chain([](kvMLE& e, const Args& a) { e.itemSelected(int(a[0].numOr(0))); }))
          .method("Changed", MessageFn([=](Object& o, const Args&) { return Value(self(o).Changed()); }))
          .method("Enable", MessageFn([=](Object& o, const Args&) { return Value(self(o).Enable()); }))
          .method("Disable", MessageFn([=](Object& o, const Args&) { return Value(self(o).Disable()); }))
          .method("CutMarked", chain([](kvMLE& e, const Args&) { e.CutMarked(); }))
          .method("PasteMarked", chain([](kvMLE& e, const Args&) { e.PasteMarked(); }))
          .method("DeleteMarked", chain([](kvMLE& e, const Args&) { e.DeleteMarked(); }))
          .method("SetData", MessageFn([=](Object& o, const Args& a) { return orEdit(o, self(o).SetData(a[0], a[1])); }))
          .method("GetData", MessageFn([=](Object& o, const Args& a) { return Value(self(o).GetData(a[0])); }))
          .method("Show", chain([](kvMLE& e, const Args&) { e.Show(); }))
          .method("Hide", chain([](kvMLE& e, const Args& a) { e.Hide(a[0].logicalOr(false)); }))
          .method("IsHidden", MessageFn([=](Object& o, const Args&) { return Value(self(o).IsHidden()); }))
          .method("Undo", MessageFn([=](Object& o, const Args&) { return orEdit(o, self(o).Undo()); }))
          .method("Validate", MessageFn([=](Object& o, const Args& a) { return Value(self(o).Validate(a[0])); }))
          .method("SetFocus", MessageFn([=](Object& o, const Args&) { return self(o).SetFocus() ? me(o) : Value(); }))
          .method("SetInsertMode", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetInsertMode(a[0])); }))
          .method("SetRequired", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetRequired(a[0])); }))
          .method("SetRequiredFrame", chain([](kvMLE& e, const Args&) { e.SetRequiredFrame(); }))
          .method("GetValue", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetValue()); }))
          .method("SetValue", MessageFn([=](Object& o, const Args& a) { return orEdit(o, self(o).SetData(a[0])); }))
          .method("CheckChangeState", chain([](kvMLE& e, const Args& a) { e.CheckChangeState(a[0]); }))
          .member("OnCutPaste", MessageFn([=](Object& o, const Args& a) { return self(o).OnCutPaste(a[0]); }))
          .member("DefaultContextMenu",
                  MessageFn([=](Object& o, const Args& a) { return Value(self(o).DefaultContextMenu(a[0])); }))
          .member("WriteBlock", MessageFn([=](Object& o, const Args& a) { return self(o).WriteBlock(a[0]); }))
          .done();
  return info;
}

const platform::ClassInfo& KVMLE() { return kvMLE::staticClassInfo(); }

}  // namespace vexa2
