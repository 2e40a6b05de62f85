#include "classlib/appwin/kvcrtbuttongroup.h"

#include <algorithm>

#include "classlib/appwin/kvcrt.h"

namespace vexa2 {

using platform::Value;
namespace gui = platform::gui;

const platform::ClassInfo& kvCrtButtonGroup::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kvCrtButtonGroup").done();
  return info;
}

const platform::ClassInfo& KVCRTBUTTONGROUP() { return kvCrtButtonGroup::staticClassInfo(); }

namespace {
bool pair(const Value& v, double& a, double& b) {
  if (!v.isArray() || v.items().size() < 2) return false;
  a = v.items()[0].numOr(0);
  b = v.items()[1].numOr(0);
  return true;
}
}  // namespace

kvCrtButtonGroup::kvCrtButtonGroup(const std::shared_ptr<gui::VygCrt>& parent, const Value& size, const Value& pos,
                                   const Value& matrix, const Value& type)
    : oParent(parent) {
  nType = type.isNumber() ? int(type.num()) : 1;
  double a = 0, b = 0;
  if (pair(matrix, a, b)) nCols = std::max(0, int(a)), nRows = std::max(0, int(b));
  if (pair(size, a, b)) aSize = {a, b};
  if (pair(pos, a, b)) aPos = {a, b};
  aPushb.assign(std::size_t(nCols), std::vector<std::shared_ptr<kvCrtPushButton>>(std::size_t(nRows)));
  aRowArea.assign(std::size_t(nRows), {aPos.x, aSize.w});
}

bool kvCrtButtonGroup::inMatrix(const Value& cell, int& col, int& row) const {
  double c = 0, r = 0;
  if (!pair(cell, c, r)) return false;
  col = int(c), row = int(r);
  return col >= 1 && col <= nCols && row >= 1 && row <= nRows;
}

std::shared_ptr<kvCrtPushButton> kvCrtButtonGroup::cellButton(const Value& cell) const {
  int c = 0, r = 0;
  return inMatrix(cell, c, r) ? aPushb[std::size_t(c - 1)][std::size_t(r - 1)] : nullptr;
}

std::shared_ptr<kvCrtPushButton> kvCrtButtonGroup::GetButton(const Value& cell) const { return cellButton(cell); }

template <class F>
void kvCrtButtonGroup::eachByRow(F f) const {
  for (int r = 0; r < nRows; ++r)
    for (int c = 0; c < nCols; ++c)
      if (const auto& b = aPushb[std::size_t(c)][std::size_t(r)]) f(*b);
}

kvCrtButtonGroup& kvCrtButtonGroup::SetRowMatrix(int row, const Value& leftArg, const Value& rightArg) {
  auto crt = oParent.lock();
  if (row < 1 || row > nRows || !crt) return *this;
  const bool centred = !rightArg.isNumber();
  const double left = leftArg.isNumber() ? leftArg.num() : 2;
  const double right = centred ? double(crt->maxCol() + 1) - left : rightArg.num();
  double x = COL2X(*crt, left);
  const double width = COL2X(*crt, right - left - 1);
  if (centred) x = (crt->XSize() - width) / 2;
  aRowArea[std::size_t(row - 1)] = {x, width};
  return *this;
}

kvCrtButtonGroup& kvCrtButtonGroup::SetButton(const Value& cell, const std::shared_ptr<kvCrtPushButton>& button,
                                              const Value& position) {
  if (!button) return Destroy(cell);
  int c = 0, r = 0;
  if (!inMatrix(cell, c, r)) return *this;
  button->nPosition = position.isNumber() ? int(position.num()) : 0;
  aPushb[std::size_t(c - 1)][std::size_t(r - 1)] = button;
  return *this;
}

kvCrtButtonGroup& kvCrtButtonGroup::Configure() {
  auto crt = oParent.lock();
  if (crt && aSize.w == 0) aSize = {double(crt->XSize()) - 2 * aPos.x, double(crt->YSize())};
  if (aSize.h == 0) aSize.h = nRows * 40;
  double width = 0;
  for (const auto& column : aPushb)
    for (const auto& b : column)
      if (b) width = std::max(width, b->currentSize().w);
  for (int r = 1; r <= int(aRowArea.size()); ++r) ConfigureRow(r, width);
  for (const auto& column : aPushb)
    for (const auto& b : column)
      if (b) b->show();
  return *this;
}

kvCrtButtonGroup& kvCrtButtonGroup::ConfigureRow(int row, double w) {
  const double rh = aSize.h / nRows;
  const auto [x0, rw] = aRowArea[std::size_t(row - 1)];
  const double gap = nCols > 1 ? (rw - w * nCols) / (nCols - 1) : 0;
  int k = 0;
  for (int c = 1; c <= nCols; ++c) {
    const auto& b = aPushb[std::size_t(c - 1)][std::size_t(row - 1)];
    if (!b) continue;
    k = nType == 0 ? k + 1 : c;
    double x = x0 + (k - 1) * w + (k - 1) * gap;
    const double y = aPos.y + (nRows - row) * rh;
    const double own = b->currentSize().w;
    switch (b->nPosition) {
      case 0: b->setPosAndSize({x, y}, {w, rh * 0.8}); break;
      case 2: x += w - own; b->setPosAndSize({x, y}, {own, rh * 0.8}); break;
      case 3: x += (w - own) / 2; b->setPosAndSize({x, y}, {own, rh * 0.8}); break;
      case 1: b->setPosAndSize({x, y}, {own, rh * 0.8}); break;
      case 4: b->setSize({own, rh * 0.8}); break;
      default: break;
    }
  }
  return *this;
}

kvCrtButtonGroup& kvCrtButtonGroup::Show(const Value& cell, const Value& reconfigure) {
  const bool again = reconfigure.isLogical() && reconfigure.logical();
  if (nStatus == 1 && !again) {
    if (cell.isArray()) {
      if (auto b = cellButton(cell)) {
        b->show();
        b->lWasVisible = true;
      }
      return *this;
    }
    eachByRow([](kvCrtPushButton& b) {
      if (!b.lWasVisible) return;
      if (b.lWasEnabled) b.enable();
      b.show();
      b.lWasVisible = true;
    });
    return *this;
  }
  Configure();
  nStatus = 1;
  return *this;
}

kvCrtButtonGroup& kvCrtButtonGroup::Hide(const Value& cell) {
  if (cell.isArray()) {
    if (auto b = cellButton(cell)) b->hide();
    return *this;
  }
  eachByRow([](kvCrtPushButton& b) {
    b.lWasEnabled = b.isEnabled();
    b.lWasVisible = b.isVisible();
    b.disable();
    b.hide();
  });
  return *this;
}

kvCrtButtonGroup& kvCrtButtonGroup::setEnabled(const Value& cell, bool on) {
  auto apply = [on](kvCrtPushButton& b) {
    if (on)
      b.enable();
    else
      b.disable();
    b.lWasEnabled = on;
  };
  if (cell.isArray()) {
    if (auto b = cellButton(cell)) apply(*b);
    return *this;
  }
  eachByRow(apply);
  return *this;
}

kvCrtButtonGroup& kvCrtButtonGroup::Destroy(const Value& cell) {
  if (cell.isArray()) {
    int c = 0, r = 0;
    if (!inMatrix(cell, c, r)) return *this;
    auto& slot = aPushb[std::size_t(c - 1)][std::size_t(r - 1)];
    if (slot) {
      slot->hide();
      slot->destroy();
      slot.reset();
    }
    return *this;
  }
  for (auto& column : aPushb)
    for (auto& slot : column)
      if (slot) {
        slot->destroy();
        slot.reset();
      }
  return *this;
}

std::shared_ptr<kvCrtButtonGroup> CRTBUTTONGROUP(const std::shared_ptr<gui::Window>& window, const Value& topArg,
                                                 const Value& leftArg, const Value& bottomArg, const Value& rightArg,
                                                 const Value& matrix, const Value& type) {
  auto crt = std::dynamic_pointer_cast<gui::VygCrt>(window);
  if (!crt) return nullptr;
  const double rows = crt->maxRow() + 1, cols = crt->maxCol() + 1;
  const bool centred = !rightArg.isNumber();
  const double top = topArg.isNumber() ? topArg.num() : rows - 1;
  const double left = leftArg.isNumber() ? leftArg.num() : 2;
  const double right = centred ? cols - left : rightArg.num();
  const double bottom = bottomArg.isNumber() ? bottomArg.num() : rows;
  double x = COL2X(*crt, left);
  const double y = std::max(0, ROW2X(*crt, rows - bottom));
  const double width = COL2X(*crt, right - left - 1);
  const double height = ROW2X(*crt, bottom - top + 1);
  if (centred) x = (crt->XSize() - width) / 2;
  return std::make_shared<kvCrtButtonGroup>(crt, Value::array({width, height}), Value::array({x, y}), matrix, type);
}

}  // namespace vexa2
