// kvPushButton: painting of face, frame, picture, caption and the dotted focus rectangle,
// and the layout of the picture and caption areas.

#include <QtWidgets/QWidget>

#include <algorithm>
#include <array>
#include <cmath>

#include "classlib/buttons/kvpbinnerstatic.h"
#include "classlib/buttons/kvpushbutton.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/drawing.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {

void lineColour(const std::shared_ptr<gui::PresSpace>& ps, long colour) {
  ps->setAttrLine(Value::array({Value(double(colour)), Value(), Value(), Value(double(gui::gra::LineSolid))}));
}

void line(const std::shared_ptr<gui::PresSpace>& ps, double x1, double y1, double x2, double y2) {
  gui::GraLine(ps, gui::Point{x1, y1}, gui::Point{x2, y2});
}

// One side of the dotted focus rectangle: dots every second pixel, the end point never
// drawn; erasing draws the side solid in the face colour. The bottom side starts on its
// first pixel, the others one further.
void GRADOTLINE(const std::shared_ptr<gui::PresSpace>& ps, int side, gui::Point from, gui::Point to, bool draw) {
  if (!draw) {
    lineColour(ps, kvPushButton::Face);
    line(ps, from.x, from.y, to.x, to.y);
    return;
  }
  // A dot is one pixel: a box of one pixel, which the drawing layer places exactly (a line
  // of no length it would not).
  ps->setAttrArea(Value::array({Value(double(kvPushButton::DotColour))}));
  auto dot = [&](double x, double y) { gui::GraBox(ps, gui::Point{x, y}, gui::Point{x, y}, gui::gra::Fill); };
  double x = from.x, y = from.y;
  if (from.x < to.x) {
    if (side != 1) x += 1;
    for (; x < to.x; x += 2) dot(x, y);
  } else if (from.x > to.x) {
    for (; x > to.x; x -= 2) dot(x, y);
  } else if (from.y < to.y) {
    for (; y < to.y; y += 2) dot(x, y);
  } else {
    for (; y > to.y; y -= 2) dot(x, y);
  }
}

bool emptyPicture(const Value& v) {
  return v.isNil() || (v.isNumber() && v.num() == 0) || (v.isText() && v.text().empty());
}

std::string shownCaption(std::string text) {
  for (char& c : text)
    if (c == '\r') c = '\n';
  return text;
}

}  // namespace

std::shared_ptr<gui::PresSpace> kvPushButton::beginDrawing() { return lockPS(); }

void kvPushButton::endDrawing(const std::shared_ptr<gui::PresSpace>& ps) {
  // Inside a paint the surface is put on screen by that paint.
  if (!inPaint_) unlockPS(ps);
}

kvPushButton& kvPushButton::PaintBtnFrame(const Value& pressedArg, const Value& fillArg) {
  if (!exists() || dwStyle == 1 || isDerivedFrom("kvTabRider")) return *this;
  const gui::Size s = currentSize();
  const double W = s.w, H = s.h;
  auto ps = beginDrawing();
  if (!ps) return *this;
  if (fillArg.logicalOr(false)) {
    ps->setAttrArea(Value::array({Value(double(Face)), Value(double(Face))}));
    gui::GraBox(ps, gui::Point{0, 0}, gui::Point{W, H}, gui::gra::Fill);
  }
  // Without a look given, the state's: pressed while held inside the button.
  bool pressed = pressedArg.isLogical() ? pressedArg.logical() : lPressed && !lOutOfSize;
  if (nSwitchMode == 1) pressed = false;
  if (nSwitchMode == 2) pressed = true;
  if (dwStyle == 2 || dwStyle == 3) {
    const bool raised = dwStyle == 2;
    lineColour(ps, raised ? Shadow : LightEdge);
    line(ps, 0, 1, W, 1);
    line(ps, W - 1, 1, W - 1, H - 2);
    lineColour(ps, raised ? LightEdge : Shadow);
    line(ps, 0, 1, 0, H - 1);
    line(ps, 0, H - 1, W - 1, H - 1);
    // The shadow lines are drawn first: for the sunken look they are the top-left ones.
  } else if (dwStyle == 0 && !pressed) {
    lineColour(ps, Face);
    line(ps, 1, 3, 1, H - 2);
    line(ps, 1, H - 2, W - 3, H - 2);
    lineColour(ps, DarkEdge);
    line(ps, 0, 1, W, 1);
    line(ps, W - 1, 1, W - 1, H - 1);
    if (lDefault) {
      line(ps, W - 1, H - 1, 0, H - 1);
      line(ps, 0, H - 1, 0, 1);
      line(ps, 1, 2, W - 1, 2);
      line(ps, W - 2, 2, W - 2, H - 2);
    }
    const double n = lDefault ? 3 : 2;
    lineColour(ps, Shadow);
    line(ps, n - 1, n, W - n, n);
    line(ps, W - n, n, W - n, H - n);
    lineColour(ps, LightEdge);
    line(ps, W - n, H - n + 1, n - 1, H - n + 1);
    line(ps, n - 2, H - n + 1, n - 2, n);
  } else if (dwStyle == 0 && nSwitchMode != 2) {
    const double m = lDefault ? 3 : 2;
    lineColour(ps, Face);
    line(ps, m - 1, m, W - m, m);
    line(ps, W - m, m, W - m, H - m);
    lineColour(ps, DarkEdge);
    line(ps, 0, 1, W, 1);
    line(ps, W - 1, 1, W - 1, H - 1);
    line(ps, W - 1, H - 1, 0, H - 1);
    line(ps, 0, H - 1, 0, 1);
    lineColour(ps, Shadow);
    line(ps, 1, 2, W - 2, 2);
    line(ps, W - 2, 2, W - 2, H - 2);
    line(ps, W - 2, H - 2, 1, H - 2);
    line(ps, 1, H - 2, 1, 2);
  } else if (dwStyle == 0) {
    lineColour(ps, Face);
    line(ps, 1, 2, W - 2, 2);
    line(ps, W - 2, 2, W - 2, H - 2);
    lineColour(ps, DarkEdge);
    line(ps, 0, 1, 0, H - 1);
    line(ps, 0, H - 1, W - 1, H - 1);
    lineColour(ps, Shadow);
    line(ps, 1, 3, 1, H - 2);
    line(ps, 1, H - 2, W - 3, H - 2);
    lineColour(ps, LightEdge);
    line(ps, 0, 1, W, 1);
    line(ps, W - 1, 1, W - 1, H + 1);
  }
  lDottedFrame = false;
  endDrawing(ps);
  return *this;
}

kvPushButton& kvPushButton::PaintBitmap() {
  if (oBmpArea && hIcon > 0) oBmpArea->setCaption(std::to_string(hIcon));
  if (!oBmpArea || emptyPicture(uBmp)) return *this;
  auto ps = oBmpArea->lockPS();
  if (!ps) return *this;
  gui::VygBitmap bmp;
  if (uBmp.isText()) {
    bmp.transparentClr = nTransColor;
    bmp.loadFile(uBmp.text());
    bmp.transparentClr = nTransColor;
  } else {
    bmp.load({}, int(uBmp.numOr(0)));
  }
  // The surface keeps what was drawn on it: the face first, so that nothing of an earlier
  // picture shows where this one is transparent.
  ps->setAttrArea(Value::array({Value(double(Face)), Value(double(Face))}));
  gui::GraBox(ps, gui::Point{0, 0}, gui::Point{aBmpSize.w, aBmpSize.h}, gui::gra::Fill);
  const std::array<double, 4> target{0, 0, aBmpSize.w, aBmpSize.h - 1};
  const std::array<double, 4> source{0, 0, double(bmp.xSize()), double(bmp.ySize())};
  // Disabled: the picture ORed onto the face, which makes it paler.
  bmp.draw(ps, target, source, isEnabled() ? gui::gra::RopCopy : gui::gra::RopPaint);
  bmp.destroy();
  if (!inAreaPaint_) oBmpArea->unlockPS(ps);
  if (!oBmpArea->isVisible() && isVisible()) oBmpArea->show();
  return *this;
}

kvPushButton& kvPushButton::PaintText() {
  if (!oTxtArea || cXCaption.empty()) return *this;
  oTxtArea->setColorFG(nTextColor);
  oTxtArea->setCaption(shownCaption(cXCaption));
  return *this;
}

kvPushButton& kvPushButton::PaintDottedFrame(bool draw, std::shared_ptr<gui::PresSpace> ps) {
  if (!exists()) return *this;
  const gui::Size s = currentSize();
  const double W = s.w, H = s.h;
  if (!isEnabled()) draw = false;
  const double d = dwRand / 2;
  std::array<double, 4> r;
  if (lTabRider) r = {d - 1, 1, W - d, H - d + 1};
  else if (!lDefault) r = {d - 1, d + 1, W - d, H - d + 1};
  else r = {d, d + 2, W - d - 1, H - d};
  const bool own = !ps;
  if (own) ps = beginDrawing();
  if (ps) {
    const auto [x1, y1, x2, y2] = r;
    GRADOTLINE(ps, 1, {x1, y1}, {x2 - 1, y1}, draw);
    GRADOTLINE(ps, 2, {x2 - 1, y1}, {x2 - 1, y2 - 1}, draw);
    GRADOTLINE(ps, 3, {x1, y2 - 1}, {x2 - 1, y2 - 1}, draw);
    GRADOTLINE(ps, 4, {x1, y1}, {x1, y2 - 1}, draw);
    if (own) endDrawing(ps);
  }
  if (const ObjectPtr holder = GetParent();
      holder && holder->hasMethod("PaintFocusFrame") && lFocusFrame && aFocusFrame.size() >= 3)
    holder->send("PaintFocusFrame", Args{Value(shared_from_this()), Value(double(aFocusFrame[draw ? 0 : 2]))});
  lDottedFrame = draw;
  return *this;
}

// --- layout ---

std::shared_ptr<kvPbInnerStatic> kvPushButton::makeArea(gui::Point pos, gui::Size size, const Value& pp) {
  // The caption area gets its own copy of the button's parameters (a list is shared by
  // reference) with the greyed caption of a disabled button.
  Value own = pp;
  if (pp.isArray()) {
    own = Value::array();
    own.items() = pp.items();
    gui::setPresParam(own, gui::pp::DisabledFg, Value(double(Shadow)));
  }
  return std::make_shared<kvPbInnerStatic>(std::dynamic_pointer_cast<kvPushButton>(shared_from_this()), nullptr, pos,
                                           size, own);
}

kvPushButton& kvPushButton::CalcBmpPos() {
  const double nRand = dwRand + 2;
  if (!hasPicture()) {
    if (oBmpArea) {
      oBmpArea->Hide();
      oBmpArea->Destroy();
      oBmpArea.reset();
    }
    return *this;
  }
  gui::Size s = currentSize();
  double W = s.w, H = s.h;
  if (lTabRider) {
    if (lFixWidth) {
      aBmpPos = {nXRand, nYRand - 1};
    } else if (cCaption.empty()) {
      setSize({3 * H, H}, true);
      s = currentSize();
      W = s.w;
      H = s.h;
      aBmpPos = {H, nYRand};
    } else {
      aBmpPos = {2 * nXRand, nYRand - 1};
    }
    aBmpSize = {H - 2 - 2 * nYRand, H - 4 - 2 * nYRand};
    aBmpPos.y = std::floor((H - aBmpSize.h) / 2);
  } else {
    const bool asked = aBmpSizeSet.w > 0 && aBmpSizeSet.h > 0 && cCaption.empty();
    if (dwStyle == 0) {
      if (asked) {
        aBmpSize = aBmpSizeSet;
        if (aBmpSize.w > W - nRand - 1) aBmpSize.w = W - nRand - 1;
        if (aBmpSize.h > H - nRand) aBmpSize.h = H - nRand;
      } else if (!lBmpAutoSize && H > 28) {
        aBmpSize = {28 - nRand - 1, 28 - nRand};
      } else {
        aBmpSize = {H - nRand - 1, H - nRand};
      }
      if (lDefault) aBmpSize.h -= 1;
    } else if (asked) {
      aBmpSize = aBmpSizeSet;
      if (aBmpSize.w > W - nRand) aBmpSize.w = W - 2 * nRand;
      if (aBmpSize.h > H - nRand) aBmpSize.h = H - nRand;
    } else {
      aBmpSize = {W - 2 * nRand, H - nRand};
    }
    aBmpPos = {nRand, std::floor((H - aBmpSize.h) / 2)};
    if (lDefault) aBmpPos.y += 1;
    if (cCaption.empty()) aBmpPos.x = std::floor((W - aBmpSize.w) / 2);
  }
  if (oBmpArea) {
    if (hIcon != 0) {
      oBmpArea->type = 3;
      oBmpArea->setCaption(std::to_string(hIcon));
    } else {
      oBmpArea->type = 1;
      oBmpArea->setCaption("");
    }
    oBmpArea->configure();
    oBmpArea->setPos(aBmpPos);
    oBmpArea->setSize(aBmpSize);
  } else {
    oBmpArea = makeArea(aBmpPos, aBmpSize, Value());
    if (hIcon != 0) {
      oBmpArea->type = 3;
      oBmpArea->setCaption(std::to_string(hIcon));
    } else {
      // The picture is drawn again whenever the area is painted.
      oBmpArea->on.paint = [this](const Args&) -> Value {
        inAreaPaint_ = true;
        PaintBitmap();
        inAreaPaint_ = false;
        return {};
      };
    }
    oBmpArea->Create();
  }
  PaintBitmap();
  return *this;
}

void kvPushButton::measureFont() {
  const std::string font = SetFontCompoundName();
  auto ps = lockPS();
  if (!ps) return;  // measured at the next layout
  ps->setFont(font);
  // A-umlaut and U-umlaut over the line, descenders below it.
  const auto box = ps->queryTextBox("\xC3\x84\xC3\x9CWQqg&g~g");
  nFontHeight = box[0].y - box[1].y + 4;
}

kvPushButton& kvPushButton::CalcTxtPos() {
  if (cCaption.empty()) {
    if (oTxtArea) {
      oTxtArea->Hide();
      oTxtArea->Destroy();
      oTxtArea.reset();
    }
    return *this;
  }
  const gui::Size s = currentSize();
  const double W = s.w, H = s.h;
  const bool picture = hasPicture();
  if (lTabRider) {
    const gui::Point aP = oBmpArea ? gui::Point{aBmpPos.x + aBmpSize.w + nXRand + 2, nYRand}
                                   : gui::Point{nXRand + 4, nYRand};
    // A repeated layout of a tab replaces its caption area.
    if (oTxtArea) oTxtArea->Destroy();
    oTxtArea = makeArea(aP, lFixWidth ? gui::Size{W, H - 2 - 2 * nYRand} : gui::Size{1, 1}, aPP);
    oTxtArea->options = 21;
    oTxtArea->type = 1;
    oTxtArea->setCaption(cCaption);
    oTxtArea->Create();
    if (!cFont.empty()) oTxtArea->setFontCompoundName(cFont);
    if (!lFixWidth && oTxtArea->widget()) {
      // Sized to its text.
      const QSize hint = oTxtArea->widget()->sizeHint();
      oTxtArea->setSize({double(hint.width()), double(hint.height())}, false);
    }
    const gui::Size aS = oTxtArea->currentSize();
    if (!lFixWidth) setSize({aP.x + aS.w + nXRand, H}, true);
    aTxtPos = aP;
    aTxtSize = aS;
    oTxtArea->show();
    return *this;
  }
  if (nFontHeight == 0) measureFont();
  const double nLines = double(std::count(cCaption.begin(), cCaption.end(), ';')) + 1;
  double nHeight = nLines * nFontHeight;
  double nXR = dwRand / 2, nYR = dwRand / 2;
  if (!oTxtArea) {
    const gui::Point aP = picture ? gui::Point{aBmpPos.x + aBmpSize.w + nXR, nYR} : gui::Point{nXR, nYR};
    const gui::Size aS{W - nXR - aP.x - 1, H - 2 * nYR};
    oTxtArea = makeArea(aP, aS, aPP);
    if (!cFont.empty()) oTxtArea->setFontCompoundName(cFont);
    oTxtArea->options = picture ? (nLines == 1 ? 5 : 16) : 21;
    oTxtArea->type = 1;
    oTxtArea->setCaption("");
    oTxtArea->Create();
  }
  if (lItem) {
    nYR = nXR = dwRand / 2;
    if (nLines == 1) nYR += 1;
    if (H - 2 * nYR > nHeight) nYR = std::floor((H - nHeight) / 2);
    else nHeight = H - 2 * nYR;
  } else {
    nYR = dwRand;
    if (nLines == 1) nYR += 1;
    if (H - 2 * dwRand > nHeight) nYR = std::floor((H - nHeight) / 2);
    else nHeight = H - 2 * dwRand;
  }
  gui::Point aP;
  gui::Size aS;
  if (lItem && picture) {
    aP = {aBmpPos.x + aBmpSize.w + nXR, nYR};
    aS = {W - nXR - aP.x - 1, H - nYR - 3};
  } else if (lItem) {
    aP = {nXR, nYR};
    aS = {W - dwRand, H - nYR - 2};
  } else if (picture) {
    aP = {aBmpPos.x + aBmpSize.w + dwRand, nYR};
    aS = {W - dwRand - aP.x - 1, nHeight};
  } else {
    aP = {dwRand + 1, nYR};
    aS = {W - 2 * dwRand, nHeight};
  }
  if (!cFont.empty()) oTxtArea->setFontCompoundName(cFont);
  oTxtArea->setPos(aP, false);
  oTxtArea->setSize(aS, false);
  oTxtArea->setCaption(shownCaption(cXCaption));
  oTxtArea->setColorFG(nTextColor);
  oTxtArea->show();
  return *this;
}

}  // namespace vexa2
