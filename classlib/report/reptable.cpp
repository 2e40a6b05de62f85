/*
 * Prints column tables through a report engine, with y falling as printing moves down the page.
 * Create has to run before headings or rows: it fixes the spans in aCol, the outer extent in aXMax
 * and the attribute lists, which the printing methods then index by column. Font and reference
 * character belong to the engine, so methods that change them put the caller's back. PrintHeader
 * and PrintRow share the pending break lNewPage and record nYHeadStart and nYStart, from which
 * PrintColSep later draws downwards. Destroy drops the engine pointer, and the printing methods
 * then do nothing.
 */
#include "classlib/report/reptable.h"

#include <algorithm>
#include <cmath>

#include "classlib/report/repdesign.h"
#include "platform/core/arrays.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::Value;

namespace {

// Only the first semicolon splits: "Price;net;EUR" gives "Price" and "net;EUR". Without one the
// lower part is empty.
std::pair<std::string, std::string> splitHeading(const Value& h) {
  const std::string text = h.textOr();
  const auto semi = text.find(';');
  if (semi == std::string::npos) return {text, {}};
  return {text.substr(0, semi), text.substr(semi + 1)};
}

// An attribute list of n entries: entries that are no arrays become empty arrays.
void fitAttributes(Value& list, std::size_t n) {
  if (!list.isArray()) list = Value::array();
  auto& items = list.items();
  items.resize(n);
  for (auto& a : items)
    if (!a.isArray()) a = Value::array();
}

std::size_t countOf(const Value& a) { return a.isArray() ? a.items().size() : 0; }

}  // namespace

kvReportTable::kvReportTable(std::shared_ptr<kvRepDesign> engine, const Value& header, const Value& blocks,
                             const Value& rowStep, const Value& gap, const Value& headProperty,
                             const Value& rowProperty, const Value& xPos)
    : oPrn(std::move(engine)) {
  const double factor = gap.isNumber() ? gap.num() : 0.5;
  if (header.isArray()) aHeader = platform::ACLONE(header);
  aFBlock = blocks.isArray() ? platform::ACLONE(blocks) : Value::array();
  nXDist = (oPrn ? oPrn->XDistUnit() : 0) * factor;
  nXPos = xPos.isNumber() ? xPos.num() : 0;
  // Only NIL asks the engine for its step block. A number is wrapped in a block so that step() has
  // one way to evaluate; a value of another kind ends at the fallback row.
  Value stepArg = rowStep;
  if (stepArg.isNil() && oPrn) stepArg = oPrn->RowStepBlock();
  if (stepArg.isBlock()) {
    bYStep = stepArg;
  } else if (stepArg.isNumber()) {
    const double n = stepArg.num();
    bYStep = Value::block([n](const Args&) { return Value(n); });
  } else {
    // The engine has no row-step block: its own fallback row.
    bYStep = kvRepDesign::stepBlock([](kvRepDesign& e) { return e.RowHeight(); });
  }
  // Create resizes the attribute lists and fills their gaps, so the table keeps its own copies.
  if (headProperty.isArray()) aHeadProperty = platform::ACLONE(headProperty);
  if (rowProperty.isArray()) aRowProperty = platform::ACLONE(rowProperty);
}

// Evaluated anew on each call with the engine as argument, so the result can follow the engine's
// state. PrintHeader and PrintRow therefore select their font first. A result that is no number
// counts as 0.
double kvReportTable::step() { return oPrn ? bYStep.eval(Args{Value(oPrn)}).numOr(0) : 0; }

// Wrapping moves a group's first column back to the table's start x, which is how it is recognised
// here: with starts 0, 120, 0 the column at index 2 opens a group.
bool kvReportTable::startsGroup(int i) const { return i > 0 && aCol[std::size_t(i)].first <= aCol[0].first; }

void kvReportTable::useFont(const Value& font) {
  if (font.isObject()) oPrn->SelectFont(font);
}

kvReportTable& kvReportTable::Create(const Value& xPos, Value* spans) {
  if (!oPrn) return *this;
  const std::string keptRef = oPrn->ReferenceChar();
  oPrn->RegisterChild(shared_from_this());
  if (xPos.isNumber()) nXPos = xPos.num();
  double x = nXPos;
  std::size_t n = countOf(aFBlock);
  if (aHeader.isArray()) {
    // Headings and blocks are paired, so the shorter list sets the column count: 4 headings and 3
    // blocks make 3 columns.
    n = std::min(countOf(aHeader), n);
    for (std::size_t i = 0; i < n; ++i)
      if (aHeader.items()[i].textOr().find(';') != std::string::npos) l2Head = true;
    fitAttributes(aHeadProperty, n);
  }
  fitAttributes(aRowProperty, n);
  std::vector<std::pair<double, double>> cols(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Value kept = Value(oPrn->CurrentFont());
    double h = 0;
    if (aHeader.isArray()) {
      const auto [upper, lower] = splitHeading(aHeader.items()[i]);
      useFont(oHeadFont);
      oPrn->ReferenceChar(Value(cHeadRef));
      const Value attrs = aHeadProperty.items()[i];
      // The result is taken as the right end of the text when it starts at x. With start 0,
      // heading end 80, body end 95 and gap 6 the span is {0, 95} and the next column starts at
      // 101.
      h = oPrn->PrintRow(Value(x), {}, Value(upper), attrs, 0, {}, false, {}, true);
      if (l2Head) h = std::max(h, oPrn->PrintRow(Value(x), {}, Value(lower), attrs, 0, {}, false, {}, true));
    }
    // Without a body font the caller's font is put back here; otherwise the body would be measured
    // in the heading font.
    oPrn->SelectFont(oBodyFont.isObject() ? oBodyFont : kept);
    oPrn->ReferenceChar(Value(cBodyRef));
    const Value& fn = aFBlock.items()[i];
    const Value value = fn.isBlock() ? fn.eval(Args{}) : Value();
    const double b = oPrn->PrintRow(Value(x), {}, value, aRowProperty.items()[i], 0, {}, false);
    const double e = std::max(h, b);
    cols[i] = {x, e};
    oPrn->SelectFont(kept);
    x = e + nXDist;
  }
  // Column groups: the first column that reaches beyond the printable width starts a new
  // group at the table's start x; a column wider than the page alone is cut at the border.
  const double left = oPrn->PageLeftBorder(), right = oPrn->PageRightBorder();
  const double printable = right - left;
  int wraps = 0;
  // Each pass treats the first column that is still off the page. The bound ends the loop where no
  // shift helps, as with several columns and a start x beyond the right border.
  for (std::size_t pass = 0; pass < 2 * n + 2; ++pass) {
    std::size_t j = 0;
    while (j < n && cols[j].first + left <= right && cols[j].second + left <= right) ++j;
    if (j == n) break;
    ++wraps;
    // With borders 50 and 550 and start x 0, a column {480, 600} ends at 650 on the page. It moves
    // by 480 to {0, 120}, and the columns after it move along, keeping their distances.
    double s = cols[j].first - nXPos;
    if (s != 0) {
      for (std::size_t k = j; k < n; ++k) {
        cols[k].first -= s;
        cols[k].second -= s;
      }
      continue;
    }
    // A column already at the start x opens no new group, so the count is taken back; if an
    // earlier pass moved it there, it was counted then.
    --wraps;
    s = cols[j].second - right;
    // With borders 50 and 550 and gap 6, {0, 520} is cut to {0, 500}. The next column goes from
    // 526 to 556, still off the page, so the next pass gives it a group of its own.
    cols[j].second = printable;
    if (j + 1 == n) break;
    for (std::size_t k = j + 1; k < n; ++k) {
      cols[k].first -= s;
      cols[k].second -= s;
    }
  }
  // The last column need not be the one reaching furthest right once columns wrap, so the largest
  // end of all groups is taken for boxes and rules.
  double widest = 0;
  for (const auto& c : cols) widest = std::max(widest, c.second);
  aXMax = {n > 0 ? cols[0].first : 0, widest};
  if (spans) {
    Value out = Value::array();
    for (const auto& c : cols) out.items().push_back(Value::array({Value(c.first), Value(c.second)}));
    *spans = out;
  }
  aCol = cols;
  nColCount = int(n);
  nColBreak = wraps;
  // A separator runs down the whole body and would cross the cells of the other groups, so
  // wrapping overrules a ColSep(true) given before Create.
  if (wraps > 0) lColSep = false;
  fitAttributes(aHeadProperty, n);
  fitAttributes(aRowProperty, n);
  oPrn->ReferenceChar(Value(keptRef));
  return *this;
}

kvReportTable& kvReportTable::Destroy() {
  if (oPrn) oPrn->UnRegisterChild(shared_from_this());
  oHeadFont = Value();
  oBodyFont = Value();
  oPrn.reset();
  return *this;
}

// ---- Printing --------------------------------------------------------------------------

kvReportTable& kvReportTable::PrintHeader(const Value& row) {
  if (!oPrn) return *this;
  auto& e = *oPrn;
  const std::string keptRef = e.ReferenceChar();
  if (row.isNil() || (row.isLogical() && row.logical()))
    e.NewRow();
  else if (row.isNumber())
    e.rowPos(row);
  const Value keptFont = Value(e.CurrentFont());
  useFont(oHeadFont);
  const double s = step();
  // A two-line heading in two column groups takes 2 * 2 = 4 lines; with a step of 14 the test
  // below asks for 5 * 14 = 70 units, one body row included.
  double lines = l2Head ? 2 : 1;
  if (nColBreak > 0) lines *= nColBreak + 1;
  if (e.currentRow() - (lines + 1) * s < e.PageBottomBorder() + 2) {
    // Not even one body row would fit under the heading: a new page first, without telling
    // the children (this table would draw separators and a second heading).
    e.SelectFont(keptFont);
    e.NewPage(true, true, false, false);
  }
  // For a table without headings this is already the body's top; a printed heading replaces
  // nYStart at the end.
  nYHeadStart = nYStart = e.currentRow() + s - 2;
  if (!aHeader.isArray()) {
    e.SelectFont(keptFont);
    return *this;
  }
  e.ReferenceChar(Value(cHeadRef));
  const double m = 10, left = e.PageLeftBorder();
  const double y = e.currentRow();
  if (!repEmpty(nHeadColorBG))
    e.PrintBox({aXMax.first + left - m, y - (lines - 1) * s - s / 2 + 3}, {aXMax.second + left + m, y + s - 2},
               nHeadColorBG);
  // The page break above put the caller's font back, so the heading font is selected again.
  useFont(oHeadFont);
  // Baselines of the upper and lower heading line. With y 700, step 14 and two lines they are 700
  // and 686, and the next column group gets 672 and 658.
  double y1 = y, y2 = l2Head ? y - s : y;
  for (int i = 0; i < nColCount; ++i) {
    const auto [upper, lower] = splitHeading(aHeader.items()[std::size_t(i)]);
    if (startsGroup(i)) {
      y1 = y2 - s;
      y2 = l2Head ? y1 - s : y1;
    }
    const Value span = Value::array({Value(aCol[std::size_t(i)].first), Value(aCol[std::size_t(i)].second)});
    const Value attrs = aHeadProperty.items()[std::size_t(i)];
    e._PrintRow(span, y1, Value(upper), attrs);
    if (!platform::ALLTRIM(lower).empty()) e._PrintRow(span, y2, Value(lower), attrs);
  }
  e.ReferenceChar(Value(keptRef));
  e.SelectFont(keptFont);
  // Measured in the caller's font, which is selected again by now. With the last baseline at 686
  // and font height 12 the rule lies at 680, the first body row at 666 and the body's top at 678.
  double ruleY = y2 - std::trunc(e.FontHeight() / 2);
  e.PrintLine(Value::array({Value(aXMax.first + left - m), Value(ruleY)}),
              Value::array({Value(aXMax.second + left + m), Value(ruleY)}));
  // The heading has opened this page; a break left pending would make the next PrintRow open
  // another.
  lNewPage = false;
  ruleY -= e.FontHeight() + 2;
  e.rowPos(Value(ruleY));
  nYStart = ruleY + e.FontHeight();
  return *this;
}

kvReportTable& kvReportTable::PrintRow(const Value& color, const Value& attrsArg, const Value& row) {
  if (!oPrn) return *this;
  // Keeps the table alive for the whole call, even if a child told of the page change releases the
  // last outside reference.
  auto self = shared_from_this();
  auto& e = *oPrn;
  const std::string keptRef = e.ReferenceChar();
  if (row.isNumber()) e.rowPos(row);
  const Value keptFont = Value(e.CurrentFont());
  if (lNewPage) e.NewPage();
  if (!oPrn) return *this;  // a child told of the page change may have closed this table
  useFont(oBodyFont);
  const double s = step();
  // Still set only when no heading was printed during the page change; PrintHeader would have
  // cleared it and set the body's top itself.
  if (lNewPage) {
    nYStart = e.currentRow() + s - 2;
    lNewPage = false;
  }
  Value attrs = attrsArg;
  if (attrs.isArray())
    attrs.items().resize(std::size_t(nColCount));
  else
    attrs = aRowProperty;
  const double m = 10, left = e.PageLeftBorder();
  // Called before the cells of each line, so that the texts lie on top of the box. With row 600,
  // descent 3 and font height 12 it reaches from 597 to 611.
  auto background = [&] {
    if (!color.isNumber()) return;
    const double base = e.PresSpace().fontMetrics().descent;
    const double y = e.currentRow();
    e.PrintBox({aXMax.first + left - m, y - base}, {aXMax.second + left + m, y - base + e.FontHeight() + 2}, color);
  };
  background();
  e.ReferenceChar(Value(cBodyRef));
  for (int i = 0; i < nColCount; ++i) {
    const std::size_t k = std::size_t(i);
    if (startsGroup(i)) {
      e.NewRow();
      background();
    }
    // A row's own attributes replace the standing ones cell by cell; an entry that is no array
    // falls back to aRowProperty.
    Value cellAttrs = attrs.items()[k].isArray() ? attrs.items()[k] : aRowProperty.items()[k];
    const Value& fn = aFBlock.items()[k];
    const Value value = fn.isBlock() ? fn.eval(Args{}) : Value();
    e._PrintRow(Value::array({Value(aCol[k].first), Value(aCol[k].second)}), e.currentRow(), value, cellAttrs);
  }
  // Taken while the body font is still selected, since the step may depend on it.
  const double next = step();
  e.ReferenceChar(Value(keptRef));
  e.SelectFont(keptFont);
  // With the border at 50 and a step of 14, a row at 70 moves on to 56, but one at 60 would reach
  // 46, below 52, so the break is left pending and the position stays on the row.
  if (e.currentRow() - next < e.PageBottomBorder() + 2)
    lNewPage = true;
  else
    e.rowPos(Value(e.currentRow() - next));
  return *this;
}

kvReportTable& kvReportTable::PrintColSep(bool closing) {
  if (!oPrn || !lColSep) return *this;
  const double s = step();
  const double top = lHeadColSep ? nYHeadStart : nYStart;
  // Zero means that nothing has been printed yet, so there is no height to draw.
  if (top == 0) return *this;
  // At a page break the position still stands on the last row; when closing after a row with room
  // below, it is one step further down. A last row at 570 with step 14 gives 567 both ways: 570 -
  // 3 and 556 + 14 - 3.
  const double bottom = oPrn->currentRow() + (closing ? s : 0) - 3;
  const double left = oPrn->PageLeftBorder();
  for (int i = 0; i + 1 < nColCount; ++i) {
    const double x = aCol[std::size_t(i)].second + std::trunc(nXDist / 2) + left;
    oPrn->PrintLine(Value::array({Value(x), Value(bottom)}), Value::array({Value(x), Value(top)}));
  }
  return *this;
}

kvReportTable& kvReportTable::EndPage() { return PrintColSep(); }

kvReportTable& kvReportTable::NewPage(const Value&) {
  // lNotify starts out false, so headings are repeated only after ResetNotification.
  if (lNotify) PrintHeader();
  return *this;
}

kvReportTable& kvReportTable::Close() {
  // Needs the engine, so it comes before Destroy.
  PrintColSep(true);
  return Destroy();
}

kvReportTable& kvReportTable::PrintLineH(const Value& yArg, const Value& range, const Value& count,
                                         const Value& advanceArg) {
  if (!oPrn) return *this;
  auto& e = *oPrn;
  const bool advance = advanceArg.isLogical() ? advanceArg.logical() : true;
  const double left = e.PageLeftBorder();
  double x1 = aXMax.first + left - 10, x2 = aXMax.second + left + 10;
  if (range.isArray() && range.items().size() >= 2) {
    // Given ends are page positions and are used as they are; the left border is added only to the
    // defaults.
    x1 = range.items()[0].numOr(x1);
    x2 = range.items()[1].numOr(x2);
  }
  const double y = yArg.isNumber() ? yArg.num() : e.currentRow() + e.FontHeight() / 4 * 3;
  int lines = 1;
  if (count.isNumber() && count.num() > 1) lines = int(count.num());
  for (int k = 0; k < lines; ++k)
    e.PrintLine(Value::array({Value(x1), Value(y - k * 10)}), Value::array({Value(x2), Value(y - k * 10)}));
  // Advancing counts from the row position, not from y: 3 lines from row 500 leave it at 470.
  if (advance)
    e.rowPos(Value(e.currentRow() - 10.0 * lines));
  else
    e.rowPos(Value(y));
  return *this;
}

kvReportTable& kvReportTable::PrintHLine(const Value& yArg) {
  if (!oPrn) return *this;
  const double y = yArg.isNumber() ? yArg.num() : oPrn->NewRow();
  const double left = oPrn->PageLeftBorder();
  oPrn->PrintLine(Value::array({Value(aXMax.first + left - 10), Value(y)}),
                  Value::array({Value(aXMax.second + left + 10), Value(y)}));
  return *this;
}

// ---- Settings --------------------------------------------------------------------------

Value kvReportTable::HeadColorBG(const Value& v) {
  Value prev = nHeadColorBG;
  if (v.isNumber()) nHeadColorBG = v;
  return prev;
}

bool kvReportTable::ColSep(const Value& v) {
  const bool prev = lColSep;
  if (v.isLogical()) lColSep = v.logical();
  return prev;
}

bool kvReportTable::HeadColSep(const Value& v) {
  const bool prev = lHeadColSep;
  if (v.isLogical()) lHeadColSep = v.logical();
  return prev;
}

Value kvReportTable::HeadFont(const Value& v) {
  Value prev = oHeadFont;
  // Objects that are no fonts are ignored, as useFont hands any object it finds to the engine.
  if (v.isObject() && std::dynamic_pointer_cast<platform::gui::VygFont>(v.object())) oHeadFont = v;
  return prev;
}

Value kvReportTable::BodyFont(const Value& v) {
  Value prev = oBodyFont;
  if (v.isObject() && std::dynamic_pointer_cast<platform::gui::VygFont>(v.object())) oBodyFont = v;
  return prev;
}

std::string kvReportTable::HeadReferenceChar(const Value& v) {
  std::string prev = cHeadRef;
  if (v.isText() && !repEmpty(v)) cHeadRef = v.text();
  return prev;
}

std::string kvReportTable::BodyReferenceChar(const Value& v) {
  std::string prev = cBodyRef;
  if (v.isText() && !repEmpty(v)) cBodyRef = v.text();
  return prev;
}

// n counts from 1. For spans {0, 95} and {101, 180} with gap 6, column 2 gives {95 + 6, 180}.
std::pair<double, double> kvReportTable::ColPos(int n) const {
  if (n <= 0 || n > nColCount) return {0, 0};
  if (n == 1) return {0, aCol[0].second};
  return {aCol[std::size_t(n - 2)].second + nXDist, aCol[std::size_t(n - 1)].second};
}

kvReportTable& kvReportTable::SetHeader(const Value& headers) {
  if (!headers.isArray()) return *this;
  const std::size_t had = countOf(aHeader);
  // PrintHeader reads one heading per column, so a shorter list is filled up with empty texts. The
  // spans stay as Create measured them.
  if (headers.items().size() < had) headers.items().resize(had, Value(std::string()));
  aHeader = headers;
  return *this;
}

// ---- Class table -----------------------------------------------------------------------

const platform::ClassInfo& kvReportTable::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvReportTable")
          .method("EndPage", platform::MessageFn([](platform::Object& o, const Args&) {
                    dynamic_cast<kvReportTable&>(o).EndPage();
                    return Value();
                  }))
          .method("NewPage", platform::MessageFn([](platform::Object& o, const Args& a) {
                    dynamic_cast<kvReportTable&>(o).NewPage(a.count() > 0 ? a[0] : Value());
                    return Value();
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVREPORTTABLE() { return kvReportTable::staticClassInfo(); }

}  // namespace vexa2
