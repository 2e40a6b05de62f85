#include "classlib/tabctrl/kvtabcontrol.h"

#include <algorithm>
#include <cmath>

#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/sysutil/convert.h"
#include "classlib/tabctrl/kvtabrider.h"
#include "classlib/tabpage/kvtabpage.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = platform::gui::ev;
namespace db = platform::db;

namespace {
constexpr int kTab = 9, kCtrlTab = 589833, kCtrlLeft = 589861, kCtrlRight = 589863;
constexpr long Background = -34, DarkEdge = -51, Shadow = -52, LightEdge = -55, DarkGrey = 8;

Value tabPresParam(Value pp) {
  if (!pp.isArray())
    return Value::array({Value::array({gui::pp::Bg, -34}), Value::array({gui::pp::Font, "8.Helvetica"})});
  return pp;
}

template <class T>
long indexOf(const std::vector<std::shared_ptr<T>>& list, const ObjectPtr& o) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] && ObjectPtr(list[i]) == o) return long(i);
  return -1;
}

double truncDiv(double a, double b) { return b == 0 ? 0 : std::trunc(a / b); }
}  // namespace

kvTabControl::kvTabControl(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                           bool visible)
    : kvStatic(std::move(parent), std::move(owner), pos, size, tabPresParam(presParam), visible) {
  aPP = tabPresParam(std::move(presParam));
  kvContainer::Init();
  aPageSize = size;
}

kvTabControl::~kvTabControl() = default;

bool kvTabControl::IsAltKey(int key) {
  return (key >= 327745 && key <= 327770) || (key >= 327728 && key <= 327737) || (key >= 327792 && key <= 327803);
}

// ---- creation and destruction ------------------------------------------------------------------

gui::Window& kvTabControl::create() {
  if (Status() == 1) return *this;
  type = 1;
  setCaption("");
  kvStatic::Create();
  if (Status() != 1) return *this;
  aOrgPos = currentPos();
  aOrgSize = currentSize();
  on.paint = [this](const Args& a) -> Value {
    handleEvent(ev::Paint, a[0], a[1]);
    return {};
  };
  CreateTabRider();
  return *this;
}

void kvTabControl::destroy() {
  if (Status() != 1) return;
  kvStatic::Hide(true);
  for (const auto& p : aTabPage)
    if (p) p->destroy();
  for (const auto& r : aTabRider) r->destroy();
  on.paint = Value();
  kvStatic::destroy();
  kvContainer::Destroy();
}

gui::WindowPtr kvTabControl::SetParent(const Value& newParent) {
  gui::WindowPtr before = parent();
  if (auto w = asWindow(newParent.isObject() ? newParent.object() : nullptr)) {
    setParent(w);
    for (const auto& p : aTabPage)
      if (p) p->setParent(w);
  }
  return before;
}

kvTabControl& kvTabControl::SetPointer(const std::string& module, int id, int kind) {
  setPointer(module, id, kind);
  for (const auto& p : std::vector<std::shared_ptr<kvTabPage>>(aTabPage))
    if (p) p->SetPointer(module, id, kind);
  return *this;
}

// ---- the page list -------------------------------------------------------------------------------

kvTabControl& kvTabControl::AddPage(const Value& page) {
  auto p = std::dynamic_pointer_cast<kvTabPage>(page.isObject() ? page.object() : nullptr);
  if (p && indexOf(aTabPage, p) < 0) aTabPage.push_back(p);
  return *this;
}

long kvTabControl::RemovePage(const Value& page) {
  const long i = page.isObject() ? indexOf(aTabPage, page.object()) : -1;
  if (i < 0) return 0;
  aTabPage[std::size_t(i)].reset();
  return i + 1;
}

kvTabControl& kvTabControl::SetPage(const Value& pos, const Value& page) {
  if (!pos.isNumber() || pos.num() < 1 || pos.num() > double(aTabPage.size())) return *this;
  aTabPage[std::size_t(pos.num()) - 1] = std::dynamic_pointer_cast<kvTabPage>(page.isObject() ? page.object() : nullptr);
  return *this;
}

std::shared_ptr<kvTabPage> kvTabControl::pageById(double id) const {
  for (const auto& p : aTabPage)
    if (p && p->PageID() == id) return p;
  return nullptr;
}

std::shared_ptr<kvTabRider> kvTabControl::GetPageRider(const ObjectPtr& page) const {
  const long i = page ? indexOf(aTabPage, page) : -1;
  return i >= 0 && std::size_t(i) < aTabRider.size() ? aTabRider[std::size_t(i)] : nullptr;
}

std::shared_ptr<kvTabPage> kvTabControl::GetRiderPage(const ObjectPtr& rider) const {
  const long i = rider ? indexOf(aTabRider, rider) : -1;
  return i >= 0 && std::size_t(i) < aTabPage.size() ? aTabPage[std::size_t(i)] : nullptr;
}

Value kvTabControl::GetPagePosition(const Value& page) {
  ObjectPtr p = page.isObject() ? page.object() : nullptr;
  if (page.isNumber()) p = pageById(page.num());
  auto rider = GetPageRider(p);
  if (!rider) return Value::array();
  for (std::size_t r = 0; r < aTabRow.size(); ++r)
    for (std::size_t c = 0; c < aTabRow[r].size(); ++c)
      if (aTabRow[r][c] == rider) return Value::array({double(r + 1), double(c + 1)});
  return Value::array();
}

std::shared_ptr<kvTabRider> kvTabControl::resolve(const Value& ref) const {
  Value position;
  if (ref.isNumber()) {
    if (auto p = pageById(ref.num())) position = const_cast<kvTabControl*>(this)->GetPagePosition(Value(ObjectPtr(p)));
    else position = Value::array({1.0, ref.num()});
  } else if (ref.isObject() && ref.object()->isDerivedFrom("kvTabPage")) {
    position = const_cast<kvTabControl*>(this)->GetPagePosition(ref);
  } else if (ref.isArray()) {
    position = ref;
  }
  const auto& items = position.isArray() ? position.items() : std::vector<Value>{};
  double row = items.size() > 0 && items[0].isNumber() ? items[0].num() : 1;
  double col = items.size() > 1 && items[1].isNumber() ? items[1].num() : 1;
  if (row < 1 || row > nRowCnt || row != std::floor(row)) row = col = 1;
  if (nRowCnt < 1 || aTabRow.empty()) return nullptr;
  const auto& riders = aTabRow[std::size_t(row) - 1];
  if (col < 1 || col > double(riders.size()) || col != std::floor(col)) col = 1;
  if (riders.empty()) return nullptr;
  return riders[std::size_t(col) - 1];
}

Value kvTabControl::GetPage(const Value& ref) {
  if (ref.isNil()) {
    Value out = Value::array();
    for (const auto& p : aTabPage) out.items().push_back(p ? Value(ObjectPtr(p)) : Value());
    return out;
  }
  if (ref.isNumber())
    if (auto p = pageById(ref.num())) return Value(ObjectPtr(p));
  if (ref.isObject()) {
    // A page object is no position: the first rider's page.
    auto rider = resolve(Value::array());
    auto p = rider ? GetRiderPage(rider) : nullptr;
    return p ? Value(ObjectPtr(p)) : Value();
  }
  auto rider = resolve(ref);
  auto p = rider ? GetRiderPage(rider) : nullptr;
  return p ? Value(ObjectPtr(p)) : Value();
}

std::shared_ptr<kvTabPage> kvTabControl::SeekPage(const Value& key) {
  auto active = oActivePage.lock();
  const long n = active ? indexOf(aTabPage, active) + 1 : 0;
  auto fits = [&](const std::shared_ptr<kvTabPage>& p) {
    return p && key.isNumber() && p->Hotkey() == key.num() && p->isEnabled();
  };
  for (std::size_t i = std::size_t(n); i < aTabPage.size(); ++i)
    if (fits(aTabPage[i])) return aTabPage[i];
  for (long i = 0; i < n - 1; ++i)
    if (fits(aTabPage[std::size_t(i)])) return aTabPage[std::size_t(i)];
  return nullptr;
}

// ---- activation -------------------------------------------------------------------------------

kvTabControl& kvTabControl::Activate(const Value& ref, const Value& focus) {
  if (Status() != 1) {
    aFirstItem = ref;
    return *this;
  }
  auto rider = resolve(ref);
  if (!rider) return *this;
  EnablePage(Value(ObjectPtr(rider)));
  rider->Activate();
  if (focus.logicalOr(false)) gui::PostAppEvent(ev::SetInputFocus, Value(), Value(), rider);
  return *this;
}

std::shared_ptr<kvTabRider> kvTabControl::SetActiveRider(const Value& riderArg) {
  auto before = oActiveRider.lock();
  auto rider = std::dynamic_pointer_cast<kvTabRider>(riderArg.isObject() ? riderArg.object() : nullptr);
  if (!rider) return before;
  if (before && before != rider) {
    gui::PostAppEvent(kvTabRider::EvFocusLost, Value(0), Value(), before);
    const gui::Size s = before->currentSize();
    if (lTopPosition) {
      before->setSize({s.w - 2, s.h - 2});
    } else {
      before->hide();
      gui::Point p = before->currentPos();
      p.y += 2;
      before->setPos(p);
      before->setSize({s.w - 2, s.h - 2});
    }
    before->Show();
  }
  const long i = indexOf(aTabRider, rider);
  if (i >= 0) {
    oActiveRider = rider;
    if (std::size_t(i) < aTabPage.size() && aTabPage[std::size_t(i)]) {
      oActivePage = aTabPage[std::size_t(i)];
      aTabPage[std::size_t(i)]->SetActive(Value(true));
    }
  }
  return before;
}

kvTabControl& kvTabControl::Refresh() { return CreateTabRider(); }

kvTabControl& kvTabControl::Repaint() {
  CreateTabRider();
  return PaintPageFrame();
}

kvTabControl& kvTabControl::RefreshPage() {
  if (auto p = oActivePage.lock()) p->ReadData();
  return *this;
}

// ---- layout -------------------------------------------------------------------------------------

double kvTabControl::measureRiderHeight() {
  if (nRiderHeight > 0) return nRiderHeight;
  auto probe = std::make_shared<kvStatic>(shared_from_this(), nullptr, gui::Point{0, 0}, gui::Size{50, 50}, aPP, false);
  probe->create();
  double height = 8;
  if (auto ps = probe->lockPS()) {
    const Value font = gui::findPresParam(aPP, gui::pp::Font);
    if (font.isText()) ps->setFont(font.text());
    // Accents above and descenders below: the tallest a caption can be.
    const auto box = ps->queryTextBox("\xC3\x84\xC3\x9CWQqg&g~g");
    height = box[0].y - box[1].y + 8;
    probe->unlockPS(ps);
  }
  probe->hide();
  probe->destroy();
  return height;
}

void kvTabControl::widenRow(const std::vector<std::shared_ptr<kvTabRider>>& row, double w, bool lastRow) {
  if (row.empty()) return;
  std::size_t fixed = 0;
  if (!lastRow)
    for (const auto& r : row)
      if (r->SetFixWidth()) ++fixed;
  const auto& last = row.back();
  const double right = last->currentPos().x + last->currentSize().w;
  const std::size_t sharing = row.size() - fixed;
  const double share = sharing == 0 ? 0 : truncDiv(w - right - 2, double(sharing));
  double x = 0;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const auto& r = row[i];
    const bool fixedRider = !lastRow && r->SetFixWidth();
    gui::Size s = r->currentSize();
    gui::Point p = r->currentPos();
    p.x = x;
    if (!fixedRider) {
      s.w = i + 1 == row.size() ? w - x - 2 : s.w + share;
      r->setPos(p, false);
      r->setSize(s);
      r->CenterChilds();
    } else {
      r->setPos(p);
    }
    x += s.w;
  }
}

kvTabControl& kvTabControl::CreateTabRider() {
  if (Status() != 1) return *this;
  // A second layout starts from the rectangle the form gave the control and replaces the
  // riders of the earlier one.
  if (aOrgPos && aOrgSize) {
    setPos(*aOrgPos, false);
    setSize(*aOrgSize, false);
  }
  for (const auto& r : aTabRider) r->destroy();
  aTabRider.clear();
  oActiveRider.reset();
  const double height = measureRiderHeight();
  const gui::Size whole = currentSize();
  const gui::Point at = currentPos();
  const double w = whole.w, H = whole.h;
  double x = 0, y = 0, row = 1, column = 0;
  std::size_t fixedCount = 0;
  aTabRow.assign(1, {});
  aTabY.assign(1, 0);
  auto self = std::dynamic_pointer_cast<gui::Window>(shared_from_this());
  for (const auto& page : aTabPage) {
    if (!page) continue;
    column += 1;
    const bool fixed = page->FixWidth() > 0;
    const double width = fixed ? page->FixWidth() : 100;
    Value colours = page->SetRiderColor();
    for (std::size_t i = 0; i < 2; ++i)
      if (colours.items()[i].numOr(0) == 0) colours.items()[i] = aRiderColor.items()[i];
    auto rider = std::make_shared<kvTabRider>(self, nullptr, gui::Point{x, y}, gui::Size{width, height}, aPP);
    rider->tabStop = false;
    rider->SetCaption(Value(page->GetCaption()), Value(false));
    if (const int hot = GETALTHOTKEY(Value(rider->GetCaption())); hot > 0) page->Hotkey(Value(double(hot)));
    rider->SetFixWidth(Value(fixed));
    const Value bitmap = page->SetBitmap();
    if (bitmap.isText() || bitmap.numOr(0) != 0)
      rider->SetBitmap(bitmap, Value(false));
    else
      rider->SetIcon(page->SetIcon(), Value(false));
    rider->ConnectPage(Value(ObjectPtr(page)));
    rider->SetRiderColor(colours);
    rider->create();
    if (const std::string font = page->SetCaptionFont(); !font.empty()) rider->SetFontCompoundName(Value(font));
    page->PageRider(Value(ObjectPtr(rider)));
    const gui::Point rp = rider->currentPos();
    const gui::Size rs = rider->currentSize();
    if (rp.x + rs.w > w && !aTabRow.back().empty()) {
      // A row break: the full row is fitted to the control's width.
      std::vector<std::shared_ptr<kvTabRider>> full;
      for (const auto& r : aTabRider)
        if (r->RowPos() == row) full.push_back(r);
      if (!lTopPosition) {
        for (const auto& r : aTabRider) {
          gui::Point p = r->currentPos();
          p.y += height;
          r->setPos(p);
        }
        for (auto& ty : aTabY) ty += height;
      }
      widenRow(full, w, false);
      x = 0;
      if (lTopPosition) y += height;
      row += 1;
      column = 1;
      fixedCount = 0;
      aTabRow.emplace_back();
      aTabY.push_back(y);
      rider->setPos({0, y});
    }
    rider->RowPos(Value(row));
    rider->ColPos(Value(column));
    aTabRider.push_back(rider);
    aTabRow.back().push_back(rider);
    x += rs.w;
    if (fixed) ++fixedCount;
  }
  if (!aTabRider.empty()) {
    nRowCnt = aTabRider.back()->RowPos();
    aTabRow.resize(std::size_t(nRowCnt));
    aTabY.resize(std::size_t(nRowCnt));
    if (nRowCnt > 1 || lRightAlign) widenRow(aTabRow.back(), w, true);
  }
  for (const auto& p : std::vector<std::shared_ptr<kvTabPage>>(aPreDisable)) DisablePage(Value(ObjectPtr(p)));
  aPreDisable.clear();
  gui::Point pagePos;
  gui::Size pageSize;
  if (lTopPosition) {
    y += height;
    setPos({at.x, at.y + H - y}, false);
    setSize({w, nRowCnt == 1 ? y + 2 : y});
    pagePos = at;
    pageSize = {w, H - y};
  } else {
    double top = (aTabY.empty() ? 0 : aTabY.front()) + height;
    if (nRowCnt == 1) {
      top += 2;
      for (const auto& r : aTabRider) {
        gui::Point p = r->currentPos();
        p.y += 2;
        r->setPos(p);
      }
      for (auto& ty : aTabY) ty += 2;
    }
    setSize({w, top});
    pagePos = {at.x, at.y + top};
    pageSize = {w, H - top};
  }
  aPagePos = {pagePos.x + 3, pagePos.y + 2};
  aPageSize = {pageSize.w - 5, pageSize.h - 5};
  for (const auto& p : std::vector<std::shared_ptr<kvTabPage>>(aTabPage))
    if (p) p->create();
  for (const auto& r : aDisable) r->Disable();
  Activate(aFirstItem, Value(true));
  return *this;
}

kvTabControl& kvTabControl::SetActiveRow(const Value& rowArg) {
  if (!rowArg.isNumber() || rowArg.num() < 1 || rowArg.num() > double(aTabRow.size())) return *this;
  for (const auto& r : aTabRow.front()) {
    auto ps = r->lockPS();
    if (!ps) continue;
    const gui::Size s = r->currentSize();
    if (lTopPosition) {
      DRAWLINE(ps, Background, {0, 0}, {s.w, 0});
    } else {
      DRAWLINE(ps, Background, {0, s.h - 1}, {s.w, s.h - 1});
      DRAWLINE(ps, Background, {0, s.h - 2}, {s.w, s.h - 2});
    }
    r->unlockPS(ps);
  }
  const std::size_t chosen = std::size_t(rowArg.num()) - 1;
  auto moved = aTabRow[chosen];
  aTabRow.erase(aTabRow.begin() + long(chosen));
  aTabRow.insert(aTabRow.begin(), moved);
  for (const auto& r : aTabRider) r->hide();
  for (std::size_t i = aTabRow.size(); i-- > 0;)
    for (const auto& r : aTabRow[i]) {
      gui::Point p = r->currentPos();
      p.y = aTabY[i];
      r->RowPos(Value(double(i + 1)));
      r->setPos(p);
    }
  for (const auto& r : aTabRider) r->show();
  return *this;
}

double kvTabControl::GetRightX() const {
  if (aTabRow.empty() || aTabRow.front().empty()) return 0;
  const auto& last = aTabRow.front().back();
  return last->currentPos().x + last->currentSize().w;
}

// ---- painting -----------------------------------------------------------------------------------

Value kvTabControl::SetRiderColor(const Value& pair) {
  if (pair.isArray() && pair.items().size() == 2)
    for (std::size_t i = 0; i < 2; ++i)
      if (pair.items()[i].numOr(0) != 0) aRiderColor.items()[i] = pair.items()[i];
  return aRiderColor;
}

kvTabControl& kvTabControl::PaintPageFrame() {
  auto holder = parent();
  if (Status() != 1 || !holder) return *this;
  const double x0 = aPagePos.x - 3, y0 = aPagePos.y - 2, W = aPageSize.w + 5, H = aPageSize.h + 5;
  if (auto ps = holder->lockPS()) {
    if (lTopPosition) {
      DRAWLINE(ps, DarkEdge, {x0, y0 - 1}, {x0 + W, y0 - 1});
      DRAWLINE(ps, DarkEdge, {x0 + W, y0 - 1}, {x0 + W, y0 + H});
      DRAWLINE(ps, LightEdge, {x0, y0 + H}, {x0, y0});
      DRAWLINE(ps, DarkGrey, {x0 + 1, y0}, {x0 + W - 1, y0});
      DRAWLINE(ps, DarkGrey, {x0 + W - 1, y0}, {x0 + W - 1, y0 + H - 1});
    } else {
      DRAWLINE(ps, DarkEdge, {x0 + W - 1, y0}, {x0 + W - 1, y0 + H});
      DRAWLINE(ps, LightEdge, {x0 + W - 2, y0 + H}, {x0, y0 + H});
      DRAWLINE(ps, LightEdge, {x0, y0 + H}, {x0, y0});
      DRAWLINE(ps, Shadow, {x0 + W - 2, y0}, {x0 + W - 2, y0 + H - 1});
    }
    holder->unlockPS(ps);
  }
  for (const auto& r : aTabRider) r->PaintFrame();
  return PaintRiderLine();
}

kvTabControl& kvTabControl::PaintRiderLine() {
  if (Status() != 1 || aTabRow.empty() || aTabRow.front().empty()) return *this;
  const double r = GetRightX();
  const gui::Size s = currentSize();
  const double w = s.w, h = s.h;
  auto ps = lockPS();
  if (!ps) return *this;
  if (lTopPosition) {
    DRAWLINE(ps, LightEdge, {w - 1, 0}, {r, 0});
  } else {
    DRAWLINE(ps, Shadow, {w - 2, h - 1}, {r, h - 1});
    DRAWLINE(ps, DarkEdge, {w, h - 1}, {w - 1, h - 1});
    DRAWLINE(ps, DarkEdge, {w - 1, h - 2}, {r, h - 2});
  }
  unlockPS(ps);
  return *this;
}

// ---- keys, focus and events ----------------------------------------------------------------------

std::shared_ptr<kvTabRider> kvTabControl::GetNextRider() const {
  if (aTabRider.empty()) return nullptr;
  auto result = oActiveRider.lock();
  const long n = long(aTabRider.size());
  const long a = result ? indexOf(aTabRider, result) + 1 : 0;
  long i = a >= n ? 1 : a + 1;
  for (long visited = 0; visited < n && i != a; ++visited) {
    if (aTabRider[std::size_t(i - 1)]->isEnabled()) return aTabRider[std::size_t(i - 1)];
    i = i >= n ? 1 : i + 1;
  }
  return result;
}

std::shared_ptr<kvTabRider> kvTabControl::GetPreviousRider() const {
  if (aTabRider.empty()) return nullptr;
  auto result = oActiveRider.lock();
  const long n = long(aTabRider.size());
  const long a = result ? indexOf(aTabRider, result) + 1 : 0;
  long i = a <= 1 ? n : a - 1;
  for (long visited = 0; visited < n && i != a; ++visited) {
    if (aTabRider[std::size_t(i - 1)]->isEnabled()) return aTabRider[std::size_t(i - 1)];
    i = i <= 1 ? n : i - 1;
  }
  return result;
}

Value kvTabControl::GetShortCut(const Value& item) const {
  if (!item.isObject()) return Value(0);
  const Value caption = item.object()->hasMethod("GetCaption") ? item.object()->send("GetCaption") : Value("");
  if (!caption.isText() || caption.text().empty()) return Value();
  const int key = GETALTHOTKEY(caption);
  return key > 0 ? Value(double(key)) : Value();
}

kvTabControl& kvTabControl::Keyboard(int key) {
  auto self = shared_from_this();
  if (bInternalKeyboard.isBlock() && bInternalKeyboard.eval(Args{Value(key), Value(self)}).logicalOr(false))
    return *this;
  auto active = oActiveRider.lock();
  if (key == kCtrlRight || key == kCtrlTab || key == kCtrlLeft) {
    auto next = key == kCtrlLeft ? GetPreviousRider() : GetNextRider();
    if (next && next != active) {
      next->Activate();
      return *this;
    }
  } else if (IsAltKey(key)) {
    if (auto page = SeekPage(Value(double(key)))) {
      page->Activate();
      return *this;
    }
  } else if (key == kTab) {
    if (active) active->Activate();
    return *this;
  }
  kvStatic::keyboard(key);
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{Value(key), Value(), Value(self)});
  return *this;
}

void kvTabControl::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (Status() != 1) return;
  auto active = oActiveRider.lock();
  switch (code) {
    case ev::Keyboard:
      if (on.keyboard) {
        bXKeyboard = on.keyboard.block;
        on.keyboard = Value();
      }
      break;
    case kvTabRider::EvRepaint:
      if (mp1.isNil() && active) active->PaintFrame();
      break;
    case ev::Paint:
      PaintPageFrame();
      if (active) active->PaintFrame();
      return;
    case ev::KillInputFocus:
    case ev::KillDisplayFocus:
      if (active) gui::PostAppEvent(kvTabRider::EvFocusLost, Value(), Value(), active);
      break;
    case ev::SetInputFocus:
    case ev::SetDisplayFocus:
      if (active) active->SetFocus();
      break;
    default:
      break;
  }
  kvStatic::handleEvent(code, mp1, mp2);
}

kvTabControl* kvTabControl::SetFocus() {
  if (Status() != 1) return nullptr;
  setInputFocus();
  return this;
}

kvTabControl& kvTabControl::SetLastFocusCtrl(const Value& control) {
  if (!control.isObject() || !ISOBJECTEX(control)) return *this;
  ObjectPtr c = control.object();
  if (auto w = asWindow(c); w && w->parent() && w->parent()->isDerivedFrom("kvGroup")) c = w->parent();
  if (auto form = GetParent(); form && form->hasMethod("SetLastFocusCtrl"))
    form->send("SetLastFocusCtrl", {Value(c)});
  else
    oLastFocusCtrl = c;
  return *this;
}

ObjectPtr kvTabControl::GetLastFocusCtrl() {
  if (auto form = GetParent(); form && form->hasMethod("GetLastFocusCtrl")) {
    const Value v = form->send("GetLastFocusCtrl");
    return v.isObject() ? v.object() : nullptr;
  }
  auto last = oLastFocusCtrl.lock();
  if (last && last->Status() != 1) {
    SetLastFocusCtrl(Value(shared_from_this()));
    return shared_from_this();
  }
  return last;
}

Value kvTabControl::InternalKeyboard(const Args& a) {
  Value before = bInternalKeyboard;
  if (a.count() == 1 && (a[0].isBlock() || a[0].isNil())) {
    bInternalKeyboard = a[0];
    for (const auto& p : aTabPage)
      if (p) p->InternalKeyboard(a[0], a[0].isNil());
  }
  return before;
}

Value kvTabControl::XKeyboard(const Args& a) {
  Value before = bXKeyboard;
  if (a.count() == 1 && (a[0].isBlock() || a[0].isNil())) bXKeyboard = a[0];
  return before;
}

// ---- enabling and disabling ---------------------------------------------------------------------

void kvTabControl::postRepaint() { gui::PostAppEvent(kvTabRider::EvRepaint, Value(), Value(), shared_from_this()); }

bool kvTabControl::designate(const Value& item, std::shared_ptr<kvTabPage>& page, std::shared_ptr<kvTabRider>& rider) {
  if (item.isNumber()) {
    page = pageById(item.num());
    if (!page) return false;
    rider = GetPageRider(page);
    return true;
  }
  ObjectPtr o = item.isObject() ? item.object() : nullptr;
  if (auto p = std::dynamic_pointer_cast<kvTabPage>(o)) {
    if (indexOf(aTabPage, p) < 0) return false;
    page = p;
    rider = GetPageRider(p);
    return true;
  }
  if (auto r = std::dynamic_pointer_cast<kvTabRider>(o)) {
    rider = r;
    page = r->TabPage();
    return true;
  }
  return false;
}

bool kvTabControl::Disable(const Value& item) {
  if (Status() != 1) return false;
  return DisablePage(item, Value(item.isNil()));
}

bool kvTabControl::Enable(const Value& item) {
  if (Status() != 1) return false;
  if (!isEnabled()) enable();
  return EnablePage(item, Value(item.isNil()));
}

bool kvTabControl::DisablePage(const Value& item, const Value& wholeArg) {
  const bool whole = wholeArg.logicalOr(false);
  auto active = oActiveRider.lock();
  if (item.isNil()) {
    for (const auto& r : aTabRider) {
      auto page = GetRiderPage(r);
      if (r == active) {
        if (!whole) continue;
        r->Disable();
        if (page)
          for (const auto& c : page->GetAllControls())
            if (auto w = asWindow(c)) w->disable();
        continue;
      }
      if (std::find(aDisable.begin(), aDisable.end(), r) == aDisable.end()) aDisable.push_back(r);
      r->Disable();
      if (page) page->Disable(Value(false));
    }
    postRepaint();
    return true;
  }
  std::shared_ptr<kvTabPage> page;
  std::shared_ptr<kvTabRider> rider;
  if (!designate(item, page, rider)) return false;
  if (!rider) {
    if (page && std::find(aPreDisable.begin(), aPreDisable.end(), page) == aPreDisable.end())
      aPreDisable.push_back(page);
    return true;
  }
  const bool done = rider->Disable();
  if (auto p = rider->TabPage()) p->Disable(Value(false));
  if (std::find(aDisable.begin(), aDisable.end(), rider) != aDisable.end() || !done) {
    postRepaint();
    return true;
  }
  aDisable.push_back(rider);
  if (rider == active) {
    rider->SetActive(Value(false));
    if (auto next = GetNextRider()) next->SetFocus();
  }
  postRepaint();
  return true;
}

bool kvTabControl::EnablePage(const Value& item, const Value& wholeArg) {
  const bool whole = wholeArg.logicalOr(false);
  if (item.isNil()) {
    if (auto active = oActiveRider.lock(); whole && active) {
      active->Enable();
      if (auto page = GetRiderPage(active))
        for (const auto& c : page->GetAllControls())
          if (auto w = asWindow(c)) w->enable();
    }
    for (const auto& r : aDisable) {
      r->Enable();
      if (auto p = r->TabPage()) p->Enable(Value(false));
    }
    aDisable.clear();
    postRepaint();
    return true;
  }
  std::shared_ptr<kvTabPage> page;
  std::shared_ptr<kvTabRider> rider;
  if (!designate(item, page, rider)) return false;
  if (!rider) {
    std::erase(aPreDisable, page);
    return true;
  }
  if (rider->Enable()) {
    if (auto p = rider->TabPage()) p->Enable(Value(false));
    std::erase(aDisable, rider);
  }
  postRepaint();
  return true;
}

std::shared_ptr<gui::Window> kvTabControl::designatedWindow(const Value& item) const {
  ObjectPtr o = item.isObject() ? item.object() : nullptr;
  if (item.isNumber()) o = pageById(item.num());
  if (!o || !(o->isDerivedFrom("kvTabPage") || o->isDerivedFrom("kvTabRider"))) return nullptr;
  return asWindow(o);
}

bool kvTabControl::IsEnabled(const Value& item) {
  if (item.isNil()) return isEnabled();
  auto w = designatedWindow(item);
  return w && w->isEnabled();
}

bool kvTabControl::IsVisible(const Value& item) {
  if (item.isNil()) return isVisible();
  auto w = designatedWindow(item);
  return w && w->isVisible();
}

// ---- access/assign --------------------------------------------------------------------------------

bool kvTabControl::RightAlign(const Value& on) { return platform::accessAssign(lRightAlign, Args{on}).logical(); }

double kvTabControl::RiderPosition(const Value& where) {
  const double before = lTopPosition ? 4 : 2;
  if (where.isNumber() && Status() != 1 && (where.num() == 2 || where.num() == 4)) lTopPosition = where.num() == 4;
  return before;
}

double kvTabControl::RiderHeight(const Value& height) { return platform::accessAssign(nRiderHeight, Args{height}).num(); }

Value kvTabControl::PageActivate(const Args& a) {
  Value before = bPageActivate;
  if (a.count() > 0 && a[0].isBlock()) bPageActivate = a[0];
  return before;
}

Value kvTabControl::PostWriteBlock(const Args& a) {
  Value before = bPostWriteBlock;
  if (a.count() > 0 && a[0].isBlock()) bPostWriteBlock = a[0];
  return before;
}

// ---- data over the pages ----------------------------------------------------------------------------

bool kvTabControl::WriteData(const Value& validateArg, const Value&, const Value&, const Value& forceArg) {
  const bool validate = validateArg.isLogical() ? validateArg.logical() : true;
  const bool force = forceArg.logicalOr(false);
  auto activePage = oActivePage.lock();
  const int previous = activePage ? activePage->Select() : db::SELECT();
  auto restore = [&] {
    if (activePage)
      activePage->Select(previous);
    else
      db::DBSELECTAREA(previous);
  };
  struct Entry {
    std::shared_ptr<kvTabPage> page;
    std::vector<ObjectPtr> list;
    bool appended = false;
    long appendedRec = 0;
    bool suspended = false;
  };
  std::vector<Entry> taking;
  std::size_t total = 0;
  for (const auto& p : aTabPage) {
    // An empty slot, an edit page and a page in its own validation take no part.
    if (!p || p->isDerivedFrom("kvTabEditPage") || (p->ValidModeOn() && !force)) continue;
    Entry e{p, {}};
    if (p->IsAppendMode())
      e.list = p->GetEditControls(true);
    else
      for (const auto& [c, append] : p->GetChangedCtrl()) e.list.push_back(c);
    total += e.list.size();
    taking.push_back(std::move(e));
  }
  if (total == 0) {
    restore();
    return true;
  }
  // Only what this write suspended is resumed: the areas count their suspensions, and a
  // page that shares an area with another, or an outer bracket, keeps its own.
  auto resumeSuspended = [&] {
    for (auto& e : taking)
      if (e.suspended) {
        e.page->ResetNotifications();
        e.suspended = false;
      }
  };
  for (std::size_t i = 0; i < taking.size(); ++i) {
    auto& e = taking[i];
    if (e.list.empty() || !e.page->IsConnected()) continue;
    const int before = e.page->Select();
    e.page->SuspendNotifications();
    e.suspended = true;
    e.page->IsAppendMode(Value(e.page->Eof()));
    const bool stale = !e.page->IsAppendMode() && !e.page->CheckReadBuffer();
    e.page->Select(before);
    if (stale) {
      e.page->ReadData();
      resumeSuspended();
      restore();
      return false;
    }
  }
  if (validate) {
    for (auto& e : taking) {
      if (e.list.empty()) continue;
      Value list = Value::array();
      for (const auto& c : e.list) list.items().push_back(Value(c));
      ObjectPtr failed;
      if (e.page->ValidateAll(&failed, list)) continue;
      if (failed) e.page->SetFocus(Value(failed));
      resumeSuspended();
      restore();
      Activate(Value(e.page->PageID()));
      return false;
    }
  }
  bool result = true;
  for (auto& e : taking) {
    if (e.list.empty()) {
      e.page->IsAppendMode(Value(false));
      continue;
    }
    if (result && e.page->IsConnected()) {
      bool appended = false;
      result = e.page->LockRecord(appended);
      e.page->IsAppendMode(Value(appended));
      if (appended) {
        e.appended = true;
        e.appendedRec = e.page->Recno();
      }
    }
    if (!result) break;
    result = e.page->LockDbContainer(true, Value(), Value(), e.page->IsAppendMode());
  }
  if (result) {
    for (auto& e : taking) {
      for (const auto& c : e.list) {
        const int before = e.page->Select();
        const Value block = e.page->WriteBlock();
        if (block.isBlock())
          block.eval(Args{Value(shared_from_this()), Value(c), Value(e.page->IsAppendMode())});
        else if (c->hasMethod("GetData"))
          c->send("GetData");
        e.page->Select(before);
      }
      if (bPostWriteBlock.isBlock())
        bPostWriteBlock.eval(
            Args{Value(ObjectPtr(e.page)), Value(e.page->IsAppendMode()), Value(!e.list.empty())});
    }
    for (auto& e : taking) {
      if (e.suspended) {
        e.page->ResetNotifications();
        e.suspended = false;
        e.page->ReleaseRecord(true);
      }
      if (e.page->IsAppendMode()) {
        for (const auto& c : e.page->GetAppendControls())
          if (auto w = asWindow(c)) w->disable();
        e.page->IsAppendMode(Value(false));
      }
      e.page->ReadData();
    }
  } else {
    for (auto& e : taking) {
      if (!e.suspended) continue;
      // A record appended for this write goes again: the write as a whole did not happen.
      if (e.appended) e.page->DropAppended(e.appendedRec);
      else e.page->ReleaseRecord(false);
    }
    resumeSuspended();
  }
  for (auto& e : taking) {
    if (e.list.empty()) continue;
    e.page->UnlockDbContainer(true);
    if (result) e.page->SetChangeState(Value(0));
  }
  restore();
  if (activePage) activePage->SetFocus();
  return result;
}

kvTabControl& kvTabControl::AppendData(const Value& pageArg) {
  std::shared_ptr<kvTabPage> page;
  if (pageArg.isNumber())
    page = pageById(pageArg.num());
  else if (auto p = std::dynamic_pointer_cast<kvTabPage>(pageArg.isObject() ? pageArg.object() : nullptr))
    page = p;
  else
    for (const auto& p : aTabPage)
      if (p) {
        page = p;
        break;
      }
  if (page) page->AppendData();
  return *this;
}

kvTabControl& kvTabControl::UndoAll() {
  for (const auto& p : aTabPage)
    if (p) p->UndoAll();
  return *this;
}

// ---- class table ------------------------------------------------------------------------------------

const platform::ClassInfo& kvTabControl::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto self = [](Object& o) -> kvTabControl& { return dynamic_cast<kvTabControl&>(o); };
    auto me = [=](Object& o) { return Value(self(o).shared_from_this()); };
    return platform::ClassDef("kvTabControl", {&kvStatic::staticClassInfo(), &kvContainer::staticClassInfo()})
        .method("AddPage", MessageFn([=](Object& o, const Args& a) { return self(o).AddPage(a[0]), me(o); }))
        .method("GetPage", MessageFn([=](Object& o, const Args& a) { return self(o).GetPage(a[0]); }))
        .method("Activate", MessageFn([=](Object& o, const Args& a) { return self(o).Activate(a[0], a[1]), me(o); }))
        .method("Keyboard", MessageFn([=](Object& o, const Args& a) { return self(o).Keyboard(int(a[0].numOr())), me(o); }))
        .method("Disable", MessageFn([=](Object& o, const Args& a) { return Value(self(o).Disable(a[0])); }))
        .method("Enable", MessageFn([=](Object& o, const Args& a) { return Value(self(o).Enable(a[0])); }))
        .method("SuspendMode", MessageFn([=](Object& o, const Args&) { return Value(self(o).SuspendMode()); }))
        .method("SuspendEvents", MessageFn([=](Object& o, const Args&) { return self(o).SuspendEvents(), me(o); }))
        .method("ResetEvents", MessageFn([=](Object& o, const Args&) { return self(o).ResetEvents(), me(o); }))
        .method("SetLastFocusCtrl",
                MessageFn([=](Object& o, const Args& a) { return self(o).SetLastFocusCtrl(a[0]), me(o); }))
        .method("GetLastFocusCtrl", MessageFn([=](Object& o, const Args&) { return objectValue(self(o).GetLastFocusCtrl()); }))
        .method("WriteData", MessageFn([=](Object& o, const Args& a) {
                  return Value(self(o).WriteData(a[0], a[1], a[2], a[3]));
                }))
        .method("UndoAll", MessageFn([=](Object& o, const Args&) { return self(o).UndoAll(), me(o); }))
        .method("AppendData", MessageFn([=](Object& o, const Args& a) { return self(o).AppendData(a[0]), me(o); }))
        .member("RiderPosition", MessageFn([=](Object& o, const Args& a) { return Value(self(o).RiderPosition(a[0])); }))
        .member("PageActivate", MessageFn([=](Object& o, const Args& a) { return self(o).PageActivate(a); }))
        .member("InternalKeyboard", MessageFn([=](Object& o, const Args& a) { return self(o).InternalKeyboard(a); }))
        .member("XKeyboard", MessageFn([=](Object& o, const Args& a) { return self(o).XKeyboard(a); }))
        .done();
  }();
  return info;
}

const platform::ClassInfo& KVTABCONTROL() { return kvTabControl::staticClassInfo(); }

}  // namespace vexa2
