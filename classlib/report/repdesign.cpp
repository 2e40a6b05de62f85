/*
 * Lays a report out from top to bottom and records each page as a segment that can be replayed by
 * number. StartReport opens the first segment, rows move nYPos down from nYFirstRow, and breakTest
 * calls NewPage when the position falls too low; EndReport closes the last segment, after which
 * DrawPage can replay the pages. The drawing space and the measuring space each have a current
 * font, and code that changes one for a moment has to restore both. Page blocks and registered
 * children run inside NewPage, so their output lands on the page being closed or the one just
 * opened.
 */
#include "classlib/report/repdesign.h"

#include <algorithm>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/report/reptable.h"
#include "classlib/status/progress.h"
#include "classlib/sysutil/convert.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace print = platform::print;

// Blocks and objects fall through to false, so an installed block is not taken for an empty value.
bool repEmpty(const Value& v) {
  if (v.isNil()) return true;
  if (v.isLogical()) return !v.logical();
  if (v.isNumber()) return v.num() == 0;
  if (v.isText()) return platform::ALLTRIM(v.text()).empty();
  if (v.isArray()) return v.items().empty();
  return false;
}

// A call without an engine as its first argument skips fn and answers NIL instead of failing.
Value kvRepDesign::block(std::function<void(kvRepDesign&)> fn) {
  return Value::block([fn = std::move(fn)](const Args& a) {
    if (auto* e = a.count() > 0 && a[0].isObject() ? dynamic_cast<kvRepDesign*>(a[0].object().get()) : nullptr)
      fn(*e);
    return Value();
  });
}

// If the argument is not an engine the answer is NIL, which rowStep reads as a step of 0.
Value kvRepDesign::stepBlock(std::function<double(kvRepDesign&)> fn) {
  return Value::block([fn = std::move(fn)](const Args& a) {
    if (auto* e = a.count() > 0 && a[0].isObject() ? dynamic_cast<kvRepDesign*>(a[0].object().get()) : nullptr)
      return Value(fn(*e));
    return Value();
  });
}

namespace {
// The engine's default row step: the current font's height plus 2.
Value defaultStep() {
  return kvRepDesign::stepBlock([](kvRepDesign& e) { return e.FontHeight() + 2; });
}
Value doNothing() {
  return Value::block([](const Args&) { return Value(); });
}
}  // namespace

// The order matters here. The default font must be current and measured before the borders, which
// are multiples of its sizes, and the default attribute sets must be stored before the first
// border call, because setBorder resets to them. topBorder computes nYFirstRow, so nYPos is set
// last. The page size of the drawing space is read here and has to be set beforehand.
kvRepDesign::kvRepDesign(ObjectPtr repDlg, std::shared_ptr<print::PresSpace> ps, std::string avi, Value prnPage)
    : _oPS(ps ? std::move(ps) : std::make_shared<print::PresSpace>()),
      oRepDlg(repDlg),
      aPrnPage(std::move(prnPage)),
      cAvi(std::move(avi)) {
  bYStep = defaultStep();
  oDefFont = std::make_shared<platform::gui::VygFont>("10.Arial CE");
  // The measuring space: page units like the drawing space, but no device, so it neither
  // draws nor records.
  oCalcPS = std::make_unique<print::PresSpace>();
  oCalcPS->create(nullptr, _oPS->pageSize(), _oPS->unit());
  makeCurrent(oDefFont);
  auto [table, avg] = CreateCharRef(oDefFont);
  aFont.push_back(FontEntry{-1, oDefFont, std::move(table), avg});
  nXDist = GetRefCharWidth(Value(cRefChar));
  // The complete sets in force (an empty change answers them), so that a reset puts every
  // attribute back, colours included.
  aDefSAttr = _oPS->setStringAttrs({});
  aDefAAttr = _oPS->setAreaAttrs({});
  leftBorder(Value(5));
  topBorder(Value(3));
  rightBorder(Value(5));
  bottomBorder(Value(0));
  nYPos = nYFirstRow;
}

kvRepDesign::~kvRepDesign() = default;

// Segments belong to the drawing space, so they are destroyed before the engine gives up its share
// of it. PageSize, FontHeight and FontWidth answer zeros afterwards and DrawPage does nothing, but
// methods that use the spaces directly, such as StringSize, must not be called any more.
kvRepDesign& kvRepDesign::Destroy() {
  if (_oPS)
    for (int id : aPage) _oPS->destroySegment(id);
  aPage.clear();
  aFont.clear();
  oCalcPS.reset();
  oDefFont.reset();
  curPS_.reset();
  curCalc_.reset();
  _oPS.reset();
  // A table the report code left without closing still holds the engine, and the engine
  // it: the engine is not told of pages any more, so it lets go of its children.
  aChilds.clear();
  return *this;
}

// ---- Geometry and borders -------------------------------------------------------------

platform::Size kvRepDesign::PageSize() const { return _oPS ? _oPS->pageSize() : platform::Size{}; }

double kvRepDesign::FontHeight() const { return _oPS ? _oPS->fontMetrics().height : 0; }
double kvRepDesign::FontWidth() const { return _oPS ? _oPS->fontMetrics().averageWidth : 0; }

void kvRepDesign::setBorder(double& store, double& pageUnits, double v, char which) {
  store = v;
  // The reset makes the default font current, so a border has the same size whichever font the
  // report was using. It also means that changing a border in the middle of a report drops the
  // current font and attributes.
  ResetAttribut();
  switch (which) {
    case 'L':
    case 'R': pageUnits = GetRefCharWidth() * v; break;
    case 'T':
      pageUnits = FontHeight() * v;
      // The first row lies one font height and 2 units below the top border. With a page height of
      // 2970, a font height of 40 and a border of 3, nXTBorder is 120 and the first row is at
      // 2808. nYPos is left alone, so an open page keeps its position and the next page uses the
      // new value.
      nYFirstRow = PageYSize() - nXTBorder - FontHeight() - 2;
      break;
    default: pageUnits = FontHeight() * v; break;
  }
}

double kvRepDesign::leftBorder(const Value& v) {
  const double prev = nLBorder;
  if (v.isNumber() && v.num() >= 0) setBorder(nLBorder, nXLBorder, v.num(), 'L');
  return prev;
}
double kvRepDesign::rightBorder(const Value& v) {
  const double prev = nRBorder;
  if (v.isNumber() && v.num() >= 0) setBorder(nRBorder, nXRBorder, v.num(), 'R');
  return prev;
}
double kvRepDesign::topBorder(const Value& v) {
  const double prev = nTBorder;
  if (v.isNumber() && v.num() >= 0) setBorder(nTBorder, nXTBorder, v.num(), 'T');
  return prev;
}
double kvRepDesign::bottomBorder(const Value& v) {
  const double prev = nBBorder;
  if (v.isNumber() && v.num() >= 0) setBorder(nBBorder, nXBBorder, v.num(), 'B');
  return prev;
}

// The new character affects later measurements; nXDist and the borders already computed stay as
// they are.
std::string kvRepDesign::ReferenceChar(const Value& v) {
  std::string prev = cRefChar;
  if (v.isText() && !repEmpty(v)) cRefChar = v.text();
  return prev;
}

std::pair<double, double> kvRepDesign::StringSize(const std::string& text) const {
  const auto box = oCalcPS->queryTextBox(text);
  // Width runs from corner 0 to corner 2 and height from corner 1 up to corner 0. Corners (0, 30),
  // (0, -10) and (200, 30) give {200, 40}.
  return {box[2].x - box[0].x, box[0].y - box[1].y};
}
double kvRepDesign::StringWidth(const std::string& text) const { return StringSize(text).first; }
double kvRepDesign::StringHeight(const std::string& text) const { return StringSize(text).second; }

kvRepDesign& kvRepDesign::ResetAttribut() {
  makeCurrent(oDefFont);
  aSAttr = aDefSAttr;
  aAAttr = aDefAAttr;
  _oPS->setStringAttrs(aDefSAttr);
  return *this;
}

// ---- Pages -----------------------------------------------------------------------------

void kvRepDesign::notifyChildren(const char* method, bool withArg) {
  // A copy: a child may unregister itself (or another) while it is told.
  const std::vector<ObjectPtr> children = aChilds;
  // Children are called by name, so one that lacks the method is passed over.
  for (const auto& child : children)
    if (child && child->hasMethod(method)) child->send(method, withArg ? Args{Value(true)} : Args{});
}

// Children and then the end-page block run while the old segment is still open, so totals and
// footers are recorded on the old page. On the new page the position is reset first, then the
// new-page block prints, and children follow it, which lets a table put its heading below the page
// header.
kvRepDesign& kvRepDesign::NewPage(bool lEnd, bool lNew, bool lChildEnd, bool lChildNew) {
  auto self = shared_from_this();
  if (lChildEnd) notifyChildren("EndPage", false);
  if (bEndPage.isBlock() && lEnd && !lInitPage) {
    // While this is set breakTest returns at once; otherwise a footer printed below the bottom
    // border would start another page from inside this one.
    lEndPage = true;
    bEndPage.eval(Args{Value(self)});
    lEndPage = false;
  }
  lInitPage = false;
  _oPS->closeSegment();
  _oPS->setDrawMode(print::DrawMode::Record);
  aPage.push_back(_oPS->openSegment());
  // The new segment is already in aPage, so the count is the number of the page now being laid
  // out.
  if (oProgress) oProgress->SetMessage(2, sysMsgItem(53, 3) + ASSTRING(Value(PageCount())));
  nYPos = nYFirstRow;
  if (bNewPage.isBlock() && lNew) bNewPage.eval(Args{Value(self)});
  if (lChildNew) notifyChildren("NewPage", true);
  return *this;
}

// Pages are added to aPage without clearing it, so a second start continues the numbering.
kvRepDesign& kvRepDesign::StartReport() { return NewPage(false); }

kvRepDesign& kvRepDesign::EndReport(bool lEnd) {
  // The last page has no NewPage after it, so its end-page block runs here. Children are not told,
  // and a table still open has to be finished by its own means.
  if (bEndPage.isBlock() && lEnd) {
    lEndPage = true;
    bEndPage.eval(Args{Value(shared_from_this())});
    lEndPage = false;
  }
  _oPS->closeSegment();
  return *this;
}

kvRepDesign& kvRepDesign::DrawPage(const Value& nPage) {
  if (_oPS && nPage.isNumber()) {
    const double n = nPage.num();
    // The range is tested before the conversion to long, and a fraction such as 2.5 fails the last
    // test. Page 1 is aPage[0].
    if (n >= 1 && n <= PageCount() && n == double(long(n))) _oPS->drawSegment(aPage[std::size_t(n) - 1]);
  }
  return *this;
}

Value kvRepDesign::EndPageBlock(const Args& a) {
  Value prev = bEndPage;
  // The argument count separates a plain query from an explicit NIL, which switches the block off.
  // A value that is neither a block nor empty, such as 5, changes nothing.
  if (a.count() == 1) {
    if (a[0].isBlock())
      bEndPage = a[0];
    else if (repEmpty(a[0]))
      bEndPage = doNothing();
  }
  return prev;
}

Value kvRepDesign::NewPageBlock(const Args& a) {
  Value prev = bNewPage;
  if (a.count() == 1) {
    if (a[0].isBlock())
      bNewPage = a[0];
    else if (repEmpty(a[0]))
      bNewPage = doNothing();
  }
  return prev;
}

Value kvRepDesign::RowStepBlock(const Args& a) {
  Value prev = bYStep;
  if (a.count() == 1) {
    if (a[0].isBlock())
      bYStep = a[0];
    else if (repEmpty(a[0]))
      bYStep = Value();
  }
  return prev;
}

// ---- Rows ------------------------------------------------------------------------------

double kvRepDesign::rowStep() {
  if (bYStep.isBlock()) return bYStep.eval(Args{Value(shared_from_this())}).numOr(0);
  // Without a row-step block a row is two units lower than the font.
  return FontHeight() - 2;
}

// The row-step block measures the font current on the drawing space, so the requested font has to
// be current while rowStep runs. Afterwards both spaces get their earlier fonts back, even if the
// block selected another. Any xFont that is neither a number nor a font object measures the
// current font. With a height of 40 and the default block, 2 rows give 84.
double kvRepDesign::stepIn(const Value& xFont, double rows) {
  const RepFontPtr keptPS = curPS_, keptCalc = curCalc_;
  if (xFont.isNumber())
    SelectFont(xFont);
  else if (xFont.isObject())
    if (auto f = std::dynamic_pointer_cast<platform::gui::VygFont>(xFont.object())) makeCurrent(f);
  const double step = rowStep() * rows;
  if (keptCalc) {
    curCalc_ = keptCalc;
    oCalcPS->setFont(keptCalc->settings);
  }
  if (keptPS) {
    curPS_ = keptPS;
    _oPS->setFont(keptPS->settings);
  }
  return step;
}

double kvRepDesign::RowHeight(const Value& xFont) { return stepIn(xFont, 1); }

void kvRepDesign::breakTest(bool lNoBreak) {
  if (lEndPage) return;
  // With a bottom border of 100 units a row at 101 starts a new page and one at 102 does not. With
  // lNoBreak the rows may run through the border down to 10.
  if (!lNoBreak ? nYPos < nXBBorder + 2 : nYPos < 10) NewPage();
}

double kvRepDesign::NewRow(const Value& xFont, bool lNoBreak, double nRows) {
  // The step is taken before the test, so the returned position is where the row may be printed.
  // From 130 a step of 42 gives 88; with a bottom border of 100 that opens a new page, and the
  // result is its first row, or wherever the page blocks and children left the position. The step
  // is not taken again there.
  nYPos -= stepIn(xFont, nRows);
  breakTest(lNoBreak);
  return nYPos;
}

double kvRepDesign::SetRowPos(const Value& nPos, bool lNoBreak) {
  const double prev = nYPos;
  if (nPos.isNumber()) {
    nYPos = nPos.num();
    breakTest(lNoBreak);
  }
  // This is the position before the call; after a possible page break the new one has to be read
  // from currentRow.
  return prev;
}

double kvRepDesign::rowPos(const Value& v) {
  const double prev = nYPos;
  if (v.isNumber()) {
    nYPos = v.num();
    breakTest(false);
  }
  return prev;
}

// ---- Run -------------------------------------------------------------------------------

kvRepDesign& kvRepDesign::MakeReport(const Value& bReport) {
  // Holds the engine until the run has returned, even if the report code drops the last outside
  // pointer to it.
  auto self = shared_from_this();
  oProgress = std::make_shared<kvProgress>(GETAPP());
  oProgress->EnableCancel(true);
  oProgress->AnimateFile(cAvi);
  oProgress->SetMessage(1, sysMsgItem(53, 1));
  oProgress->SetMessage(2, sysMsgItem(53, 3));
  oProgress->Create();
  // The engine owns the progress dialog, so the block given to the dialog refers back to the
  // engine weakly to avoid a cycle.
  std::weak_ptr<kvRepDesign> weak = self;
  oProgress->Run([weak, bReport](kvProgress&) {
    if (auto e = weak.lock()) e->DoReport(bReport);
  });
  // The run may have ended without its body (a dialog closed before it ran).
  oProgress.reset();
  return *this;
}

kvRepDesign& kvRepDesign::DoReport(const Value& bReport) {
  auto self = shared_from_this();
  // Called without a progress dialog, the method simply runs the report code, and Terminated
  // answers false throughout.
  if (oProgress) oProgress->AutoRun();
  if (bReport.isBlock()) bReport.eval(Args{Value(self)});
  if (oProgress) oProgress->Close();
  oProgress.reset();
  return *this;
}

// Neither NewPage nor NewRow looks at this, so report code that is to stop early has to ask for
// it, for example once per row.
bool kvRepDesign::Terminated() { return oProgress ? oProgress->Terminated() : false; }

std::string kvRepDesign::AviFile(const Value& v) {
  std::string prev = cAvi;
  if (v.isText()) cAvi = v.text();
  return prev;
}

Value kvRepDesign::Result(const Value& v) {
  auto dlg = std::dynamic_pointer_cast<kvDialog>(oRepDlg.lock());
  // With the report window gone, or an owner that is not a kvDialog, the answer is NIL and the new
  // value is dropped.
  if (!dlg) return {};
  const Value prev = dlg->Result();
  if (!v.isNil()) dlg->Result(v, true);
  return prev;
}

kvRepDesign& kvRepDesign::RegisterChild(const ObjectPtr& child) {
  // A child is entered once, so it hears of each page change once, in the order of registration.
  // The list owns its children: they live at least until they unregister or Destroy runs.
  if (child && std::find(aChilds.begin(), aChilds.end(), child) == aChilds.end()) aChilds.push_back(child);
  return *this;
}

kvRepDesign& kvRepDesign::UnRegisterChild(const ObjectPtr& child) {
  // An unknown child is ignored. One removed during a notification may still receive that call,
  // since notifyChildren walks a copy.
  if (auto it = std::find(aChilds.begin(), aChilds.end(), child); it != aChilds.end()) aChilds.erase(it);
  return *this;
}

std::shared_ptr<kvReportTable> kvRepDesign::CreateTable(const Value& nXPos, const Value& aHeader, const Value& aFBlock,
                                                        const Value& bStep, const Value& nGap,
                                                        const Value& aHeadProperty, const Value& aRowProperty) {
  // The table gets a shared pointer to the engine, so the engine must itself be held by a
  // shared_ptr. The start position comes first here but last in the constructor.
  return std::make_shared<kvReportTable>(shared_from_this(), aHeader, aFBlock, bStep, nGap, aHeadProperty,
                                         aRowProperty, nXPos);
}

// ---- Class table -----------------------------------------------------------------------

const platform::ClassInfo& kvRepDesign::staticClassInfo() {
  // The static reference makes the registration run once, on the first call.
  static const platform::ClassInfo& info = platform::ClassDef("kvRepDesign")
                                               .method("StartReport")
                                               .method("EndReport")
                                               .method("NewPage")
                                               .method("DrawPage")
                                               .method("MakeReport")
                                               .done();
  return info;
}

const platform::ClassInfo& KVREPDESIGN() { return kvRepDesign::staticClassInfo(); }

}  // namespace vexa2
