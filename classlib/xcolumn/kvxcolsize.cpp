// kvXColumn: measuring the heading, the footing, the cell width and the row height. All
// measuring goes through one hidden static that every column of every grid shares.

#include <algorithm>
#include <cmath>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/xbrowse/kvxgrid.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/gui/presparam.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace vexa2::xgrid {

using platform::Value;
namespace gui = platform::gui;

namespace {

// Capital A with diaeresis, small q, small g, capital U with diaeresis: the font's tallest
// marks and deepest descenders, so the box has the full line height.
const std::string HeightProbe = "\xC3\x84qg\xC3\x9C";

// Factors of a caption's height over one line of its font: {one line, two lines}.
constexpr double HeadOneLine = 1.7, HeadTwoLines = 2.8;
constexpr double FootOneLine = 1.4, FootTwoLines = 2 * 1.2;

}  // namespace

std::array<double, 2> kvXColumn::textBox(const std::string& font, const std::string& text) {
  if (!oRefTxt) {
    gui::WindowPtr parent;
    const platform::ObjectPtr app = GETAPP();
    if (auto dialog = std::dynamic_pointer_cast<gui::VygDialog>(app)) parent = dialog->drawingArea();
    else parent = asWindow(app);
    oRefTxt = std::make_shared<gui::VygStatic>(parent, nullptr, gui::Point{0, 0}, gui::Size{50, 20},
                                               Value::array({Value::array({gui::pp::Font, Value(aFont[1])})}), false);
    oRefTxt->create();
  }
  oRefTxt->hide();
  oRefTxt->setFontCompoundName(font);
  gui::PresSpace ps(oRefTxt);
  ps.setFont(font);
  const auto box = ps.queryTextBox(text);
  return {box[2].x - box[0].x, box[0].y - box[1].y};
}

void kvXColumn::defaultFonts(const platform::ObjectPtr& grid) {
  kvXGrid* g = asGrid(grid);
  if (!g) return;
  const std::string name = g->SetFontCompoundName();
  for (auto& font : aFont)
    if (platform::ALLTRIM(font).empty()) font = name;
}

std::pair<gui::Size, gui::Size> kvXColumn::CalcHeadFootSize(const platform::ObjectPtr& grid, bool head, bool foot) {
  defaultFonts(grid);
  // A caption of two lines splits at its first ";"; further ones are characters of line 2.
  auto measure = [&](Value& caption, const std::string& font, double oneLine, double twoLines, gui::Size& size,
                     double& charHeight) {
    if (!caption.isText()) caption = Value("");
    const std::string& text = caption.text();
    const auto split = text.find(';');
    if (split != std::string::npos) {
      const auto first = textBox(font, text.substr(0, split));
      const auto second = textBox(font, text.substr(split + 1));
      size.w = std::max(first[0] + 5, second[0] + 5);
      size.h = second[1] * twoLines;
      charHeight = second[1];
    } else {
      const auto box = textBox(font, text);
      size.w = box[0] + 5;
      size.h = box[1] * oneLine;
      charHeight = box[1];
    }
  };
  if (head) measure(cHead, aFont[0], HeadOneLine, HeadTwoLines, aHeadSize, nHCharHeight);
  if (foot) measure(cFoot, aFont[2], FootOneLine, FootTwoLines, aFootSize, nFCharHeight);
  if (oRefTxt) oRefTxt->hide();
  return {aHeadSize, aFootSize};
}

kvXColumn& kvXColumn::CalcWidth(const Value& arg) {
  if (arg.isArray() || (nDispType != 0 && nDispType != 1)) {
    if (auto size = pairOf(arg)) {
      nCellWidth = (*size)[0];
      if (nCellHeight == 0) nCellHeight = (*size)[1];
    }
  } else {
    const double w = textBox(aFont[1], cRefString)[0];
    if (nCellWidth == 0) nCellWidth = platform::LEN(cRefString) == 1 ? arg.numOr() * w : w;
    // Whatever the count says, every number or date the picture shows fits whole: measured in
    // the cell font, never from the width of one character.
    const std::string widest = widestValue();
    if (!widest.empty()) nCellWidth = std::max(nCellWidth, textBox(aFont[1], widest)[0]);
    if (nCellHeight == 0) nCellHeight = textBox(aFont[1], HeightProbe)[1];
    // Room for the button of a select block or a spin button, then the cell's margin.
    if (bSelect.isBlock() || nEditType == 5) nCellWidth += 20;
    nCellWidth += 3;
  }
  // Windows and areas are laid out in whole pixels, so the columns beside each other are too.
  nCellWidth = std::ceil(nCellWidth);
  aHeadSize.w = std::ceil(aHeadSize.w);
  aFootSize.w = std::ceil(aFootSize.w);
  const bool hasHead = !platform::isEmptyValue(cHead) && cHead.isText();
  const bool hasFoot = !platform::isEmptyValue(cFoot) && cFoot.isText();
  if (hasHead) {
    nCellWidth = std::max(nCellWidth, aHeadSize.w);
    aHeadSize.w = nCellWidth;
  }
  if (hasFoot) {
    if (aFootSize.w > nCellWidth) {
      nCellWidth = aFootSize.w;
      if (hasHead) aHeadSize.w = nCellWidth;
    }
    aFootSize.w = nCellWidth;
  }
  return *this;
}

std::string kvXColumn::widestValue() const {
  const std::string type = cVygType.textOr();
  if (type == "N") return platform::widestShape(Value(0), cPicture);
  if (type == "D") return platform::widestShape(Value(platform::Date()), cPicture);
  return {};
}

int kvXColumn::CalcCellHeight(const Value& grid) {
  if (nCellHeight > 0) return int(nCellHeight);
  defaultFonts(grid.isObject() ? grid.object() : browse());
  nCellHeight = textBox(aFont[1], HeightProbe)[1];
  return int(nCellHeight);
}

int kvXColumn::ColStringLen(const std::string& text) { return int(textBox(aFont[1], text)[0]); }

}  // namespace vexa2::xgrid
