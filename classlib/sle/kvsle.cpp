// kvSLE: construction, creation with its companions, pictures, the data link and edit
// buffer, validation and change state, the accessors and the class table.

#include "classlib/sle/kvsle.h"

#include <QtWidgets/QWidget>

#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/controls/ctrlhelpers.h"
#include "classlib/sle/slehelpers.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/sysutil/convert.h"
#include "platform/core/memvar.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "platform/text/cp852.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {

bool isPresEntry(const Value& e, int code) {
  return e.isArray() && !e.items().empty() && e.items()[0].isNumber() && e.items()[0].num() == code;
}

// Presentation parameters of an entry field: the default edit font when the font entry is
// missing or holds nothing. A disabled field keeps the platform's disabled look, so that it
// does not pass for an editable one.
Value fieldPresParam(Value pp) {
  if (!pp.isArray()) pp = Value::array();
  bool hasFont = false;
  for (auto& e : pp.items()) {
    if (isPresEntry(e, 15)) {
      hasFont = true;
      auto& items = e.items();
      if (items.size() < 2 || !items[1].isText() || items[1].text().empty()) {
        if (items.size() < 2) items.resize(2);
        items[1] = SETDEFAULTEDITFONT();
      }
    }
  }
  if (!hasFont) pp.items().push_back(Value::array({15, SETDEFAULTEDITFONT()}));
  return pp;
}

// One of the run's frame colours; the library's own colour when the program has set none,
// so that the library works without the procedures library that makes these memvars.
long runFrameColour(const char* name, int index) {
  const auto v = platform::memvarGet(name);
  if (v && v->isNumber()) return long(v->num());
  return SETFRAMECOLOR()[std::size_t(index)];
}

}  // namespace

kvSLE::kvSLE(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
             bool visible)
    : VygSLE(parent, owner, pos, size, fieldPresParam(std::move(presParam)), visible) {
  for (const auto& e : Window::presParam().items())
    if (isPresEntry(e, 15)) cFont = e.items()[1].text();
  kvParent::Init(objectValue(parent), objectValue(owner));
  kvTooltip::Init();
  kvEdit::Init();
  tabStop = true;
  lInsert = SETINSERTMODE();
  lKeyUpVal = SLEKEYUP_VALIDATE();
  InitClass();
}

// ---------------------------------------------------------------- creation

bool kvSLE::isCellEditor() const {
  return isDerivedFrom("kvXCellSLE") || isDerivedFrom("kvCellSLE");
}

gui::Window& kvSLE::create() {
  if (exists()) return *this;
  joinGroup(*this, GetParent());
  autoKeyBoard = false;
  VygSLE::create();
  if (!exists()) return *this;  // its parent has no window yet
  kvParent::Create();
  if (nColorFG) setColorFG(*nColorFG);
  if (nColorBG) setColorBG(*nColorBG);
  if (lEnable) *lEnable ? Enable() : Disable();
  placeCompanions();
  SetEventMask(3, false);
  // The field's own menu (or its dialog's) replaces the toolkit's.
  if (widget()) widget()->setContextMenuPolicy(Qt::NoContextMenu);
  followFocusFrame(*this, GetParent());
  bool load = false;
  if (!dataLink.isBlock()) {
    if (uBuffer.isNil()) uBuffer = std::string(100, ' ');
    makeDefaultLink();
    load = true;
  }
  if (cPicture.empty()) CreatePicture();
  if (unReadable) lSecret = true;
  if (load) SetData(Value(), Value(false), Value(false));
  SetInsertMode(SETINSERTMODE());
  return *this;
}

void kvSLE::makeDefaultLink() {
  std::weak_ptr<Window> weak = weak_from_this();
  bDefLink = Value::block([weak](const Args& a) -> Value {
    auto me = std::dynamic_pointer_cast<kvSLE>(weak.lock());
    if (!me) return {};
    if (a.count() > 0) me->uBuffer = a[0];
    return me->uBuffer;
  });
}

void kvSLE::placeCompanions() {
  const bool cell = isCellEditor();
  const int gap = cell ? 1 : 3;
  gui::Point at = currentPos();
  gui::Size sz = currentSize();
  if (cell && bSelect.isBlock()) {
    sz.w -= 18;
    setSize(sz);
  }
  double w = sz.w;
  const double h = sz.h;
  const double L = nLongWidth;
  bool labelInside = false;
  const auto anchor = Value(SetResizePos());
  if (bLong.isBlock() && L > 0) {
    const bool outside = w < L || lAdd2Sle;
    if (outside) w += L + 5 + (bSelect.isBlock() ? (cell ? 17 : 20) : 0);
    labelInside = !outside;
    double H = 2;
    if (auto ps = lockPS()) {
      gui::GraSetFont(ps, cFont);
      const auto box = ps->queryTextBox(platform::cp852::decode("QWg\xC4"));
      H = box[0].y - box[1].y + 2;
      unlockPS(ps);
    }
    w -= L;
    if (!cLongFont.isText()) cLongFont = cFont;
    auto label = std::make_shared<kvStatic>(parent(), nullptr, gui::Point{at.x + w, at.y + double(int((h - H) / 2))},
                                            gui::Size{L, H},
                                            Value::array({Value::array({2, nLongColorFG}), Value::array({15, cLongFont})}));
    label->type = 1;
    label->tabStop = false;
    label->setCaption("");
    label->AutoAccelerator(false);
    label->SetResizePos(anchor);
    label->create();
    label->setColorFG(nLongColorFG);
    oLongTxt = label;
    w -= 5;
  }
  if (bSelect.isBlock()) {
    gui::Point bp;
    if (oLongTxt) {
      w -= 17;
      bp = {at.x + w, at.y};
    } else {
      bp = {at.x + w + gap, at.y};
    }
    oSelectPB = makeSelectButton(bp, gui::Size{17, h - 1}, anchor);
    w -= cell ? 0 : 3;
  }
  if (labelInside) setSize(gui::Size{w, h});
}

void kvSLE::configure() {
  VygSLE::configure();
  if (auto b = asWindow(oSelectPB)) editAble ? b->enable() : b->disable();
}

void kvSLE::destroy() {
  if (!exists()) return;
  for (const auto& c : {oSelectPB, oLongTxt}) {
    if (auto w = asWindow(c)) {
      w->hide();
      w->destroy();
    }
  }
  VygSLE::destroy();
}

gui::WindowPtr kvSLE::setParent(const Value& newParent) {
  const gui::WindowPtr before = parent();
  if (auto w = asWindow(objectOf(newParent))) Window::setParent(w);
  return before;
}

bool kvSLE::Enable() {
  if (!exists()) {
    lEnable = true;
    return true;
  }
  const bool r = enable();
  if (auto b = asWindow(oSelectPB)) b->enable();
  if (IsFocusFrame() && lRequired) PaintFocusFrame(Value(), Value(aFocusFrame[1]));
  return r;
}

bool kvSLE::Disable() {
  if (!exists()) {
    lEnable = false;
    return true;
  }
  const bool r = disable();
  if (auto b = asWindow(oSelectPB)) b->disable();
  if (IsFocusFrame()) {
    SetFocusFrame(runFrameColour("xfocus_col", 0), runFrameColour("xrequired_col", 1),
                  runFrameColour("xdefault_col", 2));
    PaintFocusFrame(Value(), Value(-34));
  }
  return r;
}

bool kvSLE::SetRequired(const Value& on) {
  const bool before = lRequired;
  if (on.isLogical()) lRequired = on.logical();
  return before;
}

kvSLE& kvSLE::SetRequiredFrame() {
  if (exists() && isEnabled() && lRequired && IsFocusFrame()) PaintFocusFrame(Value(), Value(aFocusFrame[1]));
  return *this;
}

kvSLE& kvSLE::Property(const Args& a) {
  if (a[0].isText()) Picture(a[0]);
  if (a[2].isBlock()) PreValidate(Args{a[2]});
  if (a[3].isBlock()) PostValidate(Args{a[3]});
  if (a[1].isBlock()) {
    dataLink = a[1];
    bDefLink = {};
  }
  if (a[6].isText()) Tooltip(a[6]);
  if (a[4].isNumber()) nColorFG = long(a[4].num());
  if (a[5].isNumber()) nColorBG = long(a[5].num());
  if (a[7].isArray() && a[7].items().size() >= 2) {
    const auto& l = a[7].items();
    if (l[0].isBlock()) bLong = l[0];
    if (l[1].isNumber()) nLongWidth = l[1].num();
    if (l.size() > 2 && l[2].isNumber()) nLongColorFG = long(l[2].num());
  }
  if (a[8].isArray() && !a[8].items().empty()) {
    const auto& l = a[8].items();
    SelectBlock(Args{l[0]});
    if (l.size() > 1 && l[1].isNumber()) SelectBitmap(l[1]);
  }
  if (a.count() > 9 && !a[9].isNil()) DefaultValue(Args{a[9]});
  if (a.count() > 10 && !a[10].isNil()) cEditPicture = a[10].isText() ? a[10].text() : ASSTRING(a[10]);
  return *this;
}

// ---------------------------------------------------------------- pictures

void kvSLE::CreatePicture() {
  const Value v = link().isBlock() ? link().eval() : Value("");
  if (v.isNumber()) {
    cPicture = platform::numberMask(v);
    setAlign(2);
  } else if (v.isDate()) {
    cPicture = "@D";
  } else if (v.isLogical()) {
    cPicture = "L";
  }
  cSavePicture = cPicture;
}

std::string kvSLE::Picture(const Value& picture) {
  if (picture.isText()) {
    cPicture = cSavePicture = picture.text();
    if (exists()) ReConfigure(picture);
  }
  return cPicture;
}

bool kvSLE::Secret(const Value& on) {
  if (on.isLogical()) lSecret = on.logical();
  return lSecret;
}

kvSLE& kvSLE::ReConfigure(const Value& picture, const Value& newLink) {
  Value v = oGet || link().isBlock() ? GetValue() : Value();
  if (newLink.isBlock()) {
    dataLink = newLink;
    bDefLink = {};
    v = {};
  }
  if (picture.isText() && !picture.text().empty()) cPicture = picture.text();
  if (cPicture.empty()) CreatePicture();
  oGet.reset();
  SetData(v, Value(false), Value(false));
  return *this;
}

// ---------------------------------------------------------------- data link and buffer

Value kvSLE::link() const { return dataLink.isBlock() ? dataLink : bDefLink; }

void kvSLE::makeGet() {
  oGet = INVISIBLEGET(link(), cPicture);
  oGet->SetFocus();
  oGet->setClear(false);  // the field itself decides what a first key replaces
  oGet->SetOriginal(Value(oGet->Buffer()));
  setBufferLength(oGet->Length());
  if (oGet->Type() == 'N') setAlign(2);
}

void kvSLE::ensureGet() {
  if (!oGet) SetData();
}

Value kvSLE::SetData(const Value& value, const Value& notifyArg, const Value& changedArg) {
  if (!exists()) {
    if (!value.isNil()) uBuffer = value;
    return self();
  }
  if (!oGet) {
    if (!dataLink.isBlock() && !bDefLink.isBlock()) makeDefaultLink();
    makeGet();
  }
  bool notify = notifyArg.logicalOr(true);
  Value changed = changedArg;
  auto formatted = [&](const Value& v) {
    const char t = v.type() == 'M' ? 'C' : v.type();
    return t == oGet->Type() ? oGet->Transform(v) : platform::TRANSFORM(v, oGet->Picture());
  };
  if (value.isNil() && link().isBlock()) {
    if (!changed.isLogical()) changed = false;
    oGet->UpdateBuffer();
    const std::string b = oGet->Buffer();
    if ((b.empty() || platform::isEmptyValue(oGet->UnTransform())) && !uDefault.isNil()) {
      lSetData = true;
      oGet->setBuffer(formatted(uDefault));
      oGet->SetOriginal(Value(oGet->Buffer()));
      notify = false;
    } else {
      if (!b.empty()) lSetData = false;
      // What was loaded is what Undo returns to and what Changed compares with.
      oGet->SetOriginal(Value(b));
    }
  } else if (!value.isNil()) {
    lSetData = true;
    if (bDefLink.isBlock()) uBuffer = value;
    const std::string t = formatted(value);
    oGet->setBuffer(t);
    oGet->SetOriginal(Value(t));
    if (editBuffer() == (lSecret ? sle::stars(t) : t)) notify = false;
    else if (!changed.isLogical()) changed = true;
  } else {
    notify = false;
    oGet->UpdateBuffer();
  }
  SetEditBuffer(oGet->Buffer());
  oGet->Home();
  SetFirstChar(1);
  if (changed.isLogical()) lChanged = changed.logical();
  SetInsertMode(SETINSERTMODE());
  if (platform::LEFT(platform::UPPER(cPicture), 2) == "@K") showMarked({1, oGet->Length()});
  else if (SETINSERTMODE()) showMarked({oGet->Pos(), oGet->Pos()});
  else showMarked({oGet->Pos(), oGet->Pos() + 1});
  refreshLongText();
  if (lSetData && notify) CheckChangeState(true);
  lSetData = true;
  return Value(oGet->Buffer());
}

Value kvSLE::GetData(const Value& writeArg) {
  if (!oGet) {
    if (!link().isBlock()) return uBuffer;  // neither created nor linked: nothing to read
    makeGet();
  }
  Value v = oGet->UnTransform();
  if (lSecret && v.isText()) v = Value(platform::STRTRAN(v.text(), std::string(1, '\x1f'), " "));
  if (writeArg.logicalOr(true)) {
    if (dataLink.isBlock()) dataLink.eval(Args{v});
    else if (bDefLink.isBlock()) bDefLink.eval(Args{v});
  }
  return v;
}

Value kvSLE::SetValue(const Value& value, const Value& notify, const Value& changed) {
  return SetData(value, Value(notify.logicalOr(false)), Value(changed.logicalOr(false)));
}

kvSLE& kvSLE::Undo() {
  ensureGet();
  if (!oGet) return *this;
  const Value original = oGet->Original();
  oGet->Undo();
  if (original.isText()) oGet->setBuffer(original.text());
  lChanged = false;
  SetEditBuffer(oGet->Buffer());
  return *this;
}

kvSLE& kvSLE::UpdateBuffer() { return CheckChangeState(); }

kvSLE& kvSLE::SetEditBuffer(const std::string& text) {
  VygSLE::setData(lSecret ? sle::stars(text) : text);
  return *this;
}

bool kvSLE::SetInsertMode(const Value& mode) {
  const bool before = lInsert;
  if (mode.isLogical() && mode.logical() != lInsert) {
    SETINSERTMODE(mode.logical());
    lInsert = mode.logical();
  }
  return before;
}

kvSLE::Marked kvSLE::QueryMarked() const {
  auto m = queryMarked();
  if (m.second < m.first) std::swap(m.first, m.second);
  return m;
}

void kvSLE::showMarked(Marked m) { setMarked(m.first, m.second); }

kvSLE& kvSLE::Notify(const Value& a, const Value& b, const Value& c) {
  if (bNotifyBlock.isBlock()) bNotifyBlock.eval(Args{a, b, c, self()});
  return *this;
}

Value kvSLE::NotifyBlock(const Args& a) { return assignBlockSlot(bNotifyBlock, a[0], false); }
Value kvSLE::OnCutPaste(const Args& a) { return assignBlockSlot(bCutPaste, a[0], false); }

Value kvSLE::DefaultValue(const Args& a) {
  Value before = uDefault;
  if (a.count() > 0 && !a[0].isNil()) uDefault = a[0];
  return before;
}

bool kvSLE::DefaultContextMenu(const Value& on) {
  const bool before = lCMenu;
  if (on.isLogical()) lCMenu = on.logical();
  return before;
}

// ---------------------------------------------------------------- validation, change state

void kvSLE::reportEdit() {
  const ObjectPtr parent = GetParent();
  if (lNotify) notifyChange(*this, parent);
}

kvSLE& kvSLE::CheckChangeState(const Value& force) {
  if (!oGet) return *this;
  const std::string b = oGet->Buffer();
  if (editBuffer() != (lSecret ? sle::stars(b) : b) || force.logicalOr(false)) {
    SetEditBuffer(b);
    reportEdit();
    lChanged = true;
  }
  return *this;
}

bool kvSLE::Changed() const {
  if (lChanged) return true;
  if (!oGet) return false;
  const std::string shown = editBuffer();
  const Value o = oGet->Original();
  const std::string original = o.isText() ? o.text() : platform::TRANSFORM(o, oGet->Picture());
  if (sle::length(platform::RTRIM(shown)) != sle::length(platform::RTRIM(original))) return true;
  return shown.compare(0, original.size(), original) != 0;
}

bool kvSLE::Validate(const Value& quietArg) {
  ensureGet();
  if (!oGet) return true;
  const bool quiet = quietArg.logicalOr(false);
  const Value uValue = oGet->UnTransform();
  if (!editAble || !isEnabled() || !isVisible() || (lSuspendValidate && !quiet)) return true;
  if (lSelectMode) return false;
  const ObjectPtr parent = GetParent();
  if (validationOff(parent)) return true;
  const Value block = on.validate.block;
  return runValidation(
      *this, parent,
      [&] {
        if (oGet->Type() == 'N') {
          if (jixval(oGet->Buffer()) == 0) {
            num_tolt("0");
            SetEditBuffer(oGet->Buffer());
          }
        }
        int message = 0;
        bool badDate = false;
        if (oGet->Type() == 'D') {
          const std::string shown = editBuffer();
          if (oGet->badDate() ||
              (platform::DTOC(platform::CTOD(shown)) != shown && !platform::isEmptyValue(uValue))) {
            badDate = true;
          } else if (uValue.isDate() && uValue.date().isEmpty()) {
            badDate = shown.find_first_of("123456789") != std::string::npos;
          }
          if (badDate) message = 19;
        }
        if (lRequired && !badDate && platform::isEmptyValue(oGet->UnTransform())) message = 20;
        bool result = message == 0;
        if (result && block.isBlock()) result = block.eval(Args{self(), quiet}).logicalOr(false);
        if (!result && message && !quiet) ERRORBOX(sysMsgText(message), sysMsgText(55));
        return result;
      },
      !quiet);
}

bool kvSLE::SetFocus() {
  if (!exists()) return false;
  setInputFocus();
  return true;
}

// ---------------------------------------------------------------- select button, long text

Value kvSLE::WriteBlock(const Args& a) { return assignBlockSlot(bWrite, a[0], false); }

bool kvSLE::EnableSelect(const Value& on) {
  const bool before = lSelect;
  if (on.isLogical()) {
    lSelect = on.logical();
    if (auto b = asWindow(oSelectPB)) lSelect ? b->enable() : b->disable();
  }
  return before;
}

Value kvSLE::SelectBlock(const Args& a) {
  Value before = bSelect;
  if (a[0].isBlock()) {
    bSelect = a[0];
    lSelect = true;
  }
  return before;
}

long kvSLE::SelectBitmap(const Value& bitmap) {
  const long before = nSelectBMP;
  if (bitmap.isNumber()) {
    nSelectBMP = long(bitmap.num());
    if (oSelectPB && oSelectPB->Status() == 1) oSelectPB->send("SetBitmap", Args{Value(nSelectBMP), true});
  }
  return before;
}

bool kvSLE::KeyUp_Validate(const Value& on) {
  const bool before = lKeyUpVal;
  if (on.isLogical()) lKeyUpVal = on.logical();
  return before;
}

Value kvSLE::EditPicture(const Value& picture) {
  Value before(cEditPicture);
  if (picture.isText()) cEditPicture = picture.text();
  return before;
}

Value kvSLE::SetLongText(const Args& a) {
  Value before = bLong;
  if (a[0].isBlock()) bLong = a[0];
  if (a[1].isNumber()) nLongWidth = a[1].num();
  if (a[2].isNumber()) nLongColorFG = long(a[2].num());
  if (a[3].isText()) cLongFont = a[3];
  if (a[4].isLogical()) lAdd2Sle = a[4].logical();
  return before;
}

void kvSLE::refreshLongText() {
  if (oLongTxt && bLong.isBlock()) bLong.eval(Args{Value(oLongTxt), self()});
}

kvSLE& kvSLE::Repaint() {
  if (oSelectPB) {
    if (oSelectPB->hasMethod("Repaint")) oSelectPB->send("Repaint");
    else if (auto b = asWindow(oSelectPB)) b->invalidateRect();
  }
  return *this;
}

// ---------------------------------------------------------------- class table

const platform::ClassInfo& kvSLE::staticClassInfo() {
  using platform::MessageFn;
  auto f = [](Object& o) -> kvSLE& { return dynamic_cast<kvSLE&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<kvSLE&>(o).shared_from_this()); };
  auto chain = [=](auto fn) {
    return MessageFn([=](Object& o, const Args& a) {
      fn(f(o), a);
      return me(o);
    });
  };
  static const platform::ClassInfo& info = [&]() -> const platform::ClassInfo& {
    platform::ClassDef def("kvSLE", {&VygSLE::staticClassInfo(), &kvParent::staticClassInfo(),
                                     &kvTooltip::staticClassInfo(), &kvEdit::staticClassInfo()});
    dataControlMethods<kvSLE>(def);
    return def
        .method("SetValue",
                MessageFn([=](Object& o, const Args& a) { return f(o).SetValue(a[0], a[1], a[2]); }))
        .method("GetValue", MessageFn([=](Object& o, const Args&) { return f(o).GetValue(); }))
        .method("Destroy", chain([](kvSLE& s, const Args&) { s.destroy(); }))
        .method("configure", chain([](kvSLE& s, const Args&) { s.configure(); }))
        .method("setParent", MessageFn([=](Object& o, const Args& a) { return objectValue(f(o).setParent(a[0])); }))
        .method("SetRequired", MessageFn([=](Object& o, const Args& a) { return Value(f(o).SetRequired(a[0])); }))
        .method("SetRequiredFrame", chain([](kvSLE& s, const Args&) { s.SetRequiredFrame(); }))
        .method("Property", chain([](kvSLE& s, const Args& a) { s.Property(a); }))
        .member("Picture", MessageFn([=](Object& o, const Args& a) { return Value(f(o).Picture(a[0])); }))
        .member("Secret", MessageFn([=](Object& o, const Args& a) { return Value(f(o).Secret(a[0])); }))
        .method("ReConfigure", chain([](kvSLE& s, const Args& a) { s.ReConfigure(a[0], a[1]); }))
        .method("Undo", chain([](kvSLE& s, const Args&) { s.Undo(); }))
        .method("UpdateBuffer", chain([](kvSLE& s, const Args&) { s.UpdateBuffer(); }))
        .method("SetEditBuffer", chain([](kvSLE& s, const Args& a) { s.SetEditBuffer(a[0].textOr()); }))
        .method("SetInsertMode", MessageFn([=](Object& o, const Args& a) { return Value(f(o).SetInsertMode(a[0])); }))
        .method("QueryMarked", MessageFn([=](Object& o, const Args&) {
                  const auto m = f(o).QueryMarked();
                  return Value::array({m.first, m.second});
                }))
        .method("Notify", chain([](kvSLE& s, const Args& a) { s.Notify(a[0], a[1], a[2]); }))
        .member("NotifyBlock", MessageFn([=](Object& o, const Args& a) { return f(o).NotifyBlock(a); }))
        .member("DefaultValue", MessageFn([=](Object& o, const Args& a) { return f(o).DefaultValue(a); }))
        .member("OnCutPaste", MessageFn([=](Object& o, const Args& a) { return f(o).OnCutPaste(a); }))
        .member("DefaultContextMenu",
                MessageFn([=](Object& o, const Args& a) { return Value(f(o).DefaultContextMenu(a[0])); }))
        .method("jixval", MessageFn([](Object&, const Args& a) { return Value(kvSLE::jixval(a[0].textOr())); }))
        .method("num_vegere", MessageFn([=](Object& o, const Args&) {
                  f(o).num_vegere();
                  return Value();
                }))
        .method("num_tolt", MessageFn([=](Object& o, const Args& a) { return Value(f(o).num_tolt(a[0].textOr())); }))
        .method("Changed", MessageFn([=](Object& o, const Args&) { return Value(f(o).Changed()); }))
        .method("CheckChangeState", chain([](kvSLE& s, const Args& a) { s.CheckChangeState(a[0]); }))
        .method("SetFocus", MessageFn([=](Object& o, const Args&) { return f(o).SetFocus() ? me(o) : Value(); }))
        .member("IsSelectMode", MessageFn([=](Object& o, const Args&) { return Value(f(o).IsSelectMode()); }))
        .method("PaintXFocusFrame", chain([](kvSLE& s, const Args& a) { s.PaintXFocusFrame(a[0]); }))
        .method("EvalSelectBlock", chain([](kvSLE& s, const Args&) { s.EvalSelectBlock(); }))
        .method("Clear", chain([](kvSLE& s, const Args&) { s.Clear(); }))
        .method("CopyMarked", chain([](kvSLE& s, const Args&) { s.CopyMarked(); }))
        .method("CutMarked", chain([](kvSLE& s, const Args&) { s.CutMarked(); }))
        .method("PasteMarked", chain([](kvSLE& s, const Args&) { s.PasteMarked(); }))
        .method("DeleteMarked", chain([](kvSLE& s, const Args&) { s.DeleteMarked(); }))
        .method("itemSelected", chain([](kvSLE& s, const Args& a) { s.itemSelected(int(a[0].numOr(0))); }))
        .method("enableMenuItems", MessageFn([=](Object& o, const Args& a) {
                  auto* target = dynamic_cast<kvSLE*>(objectOf(a[0]).get());
                  kvSLE::enableMenuItems(target ? *target : f(o));
                  return me(o);
                }))
        .member("WriteBlock", MessageFn([=](Object& o, const Args& a) { return f(o).WriteBlock(a); }))
        .member("EnableSelect", MessageFn([=](Object& o, const Args& a) { return Value(f(o).EnableSelect(a[0])); }))
        .member("SelectBlock", MessageFn([=](Object& o, const Args& a) { return f(o).SelectBlock(a); }))
        .member("SelectBitmap", MessageFn([=](Object& o, const Args& a) { return Value(f(o).SelectBitmap(a[0])); }))
        .member("KeyUp_Validate",
                MessageFn([=](Object& o, const Args& a) { return Value(f(o).KeyUp_Validate(a[0])); }))
        .member("EditPicture", MessageFn([=](Object& o, const Args& a) { return f(o).EditPicture(a[0]); }))
        .member("SelectButton", MessageFn([=](Object& o, const Args&) { return objectValue(f(o).SelectButton()); }))
        .member("Longtext", MessageFn([=](Object& o, const Args&) { return objectValue(f(o).Longtext()); }))
        .method("SetLongText", MessageFn([=](Object& o, const Args& a) { return f(o).SetLongText(a); }))
        .method("Repaint", chain([](kvSLE& s, const Args&) { s.Repaint(); }))
        .member("numerikus", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(f(o).numerikus, a); }))
        .member("tizedes", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(f(o).tizedes, a); }))
        .member("tizpont", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(f(o).tizpont, a); }))
        .member("egesz", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(f(o).egesz, a); }))
        .member("jixketty", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(f(o).jixketty, a); }))
        .member("uBuffer", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(f(o).uBuffer, a); }))
        .member("lSelectMode",
                MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(f(o).lSelectMode, a); }))
        .member("dataLink", MessageFn([=](Object& o, const Args& a) {
                  Value before = f(o).dataLink;
                  if (a.count() > 0) f(o).dataLink = a[0];
                  return before;
                }))
        .done();
  }();
  return info;
}

const platform::ClassInfo& KVSLE() { return kvSLE::staticClassInfo(); }

}  // namespace vexa2
