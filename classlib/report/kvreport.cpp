/*
 * Carries a report window from printer acquisition to teardown. create settles on a printer and
 * makes an empty presentation space; Run then sizes that space to the paper, lets the design
 * object record the report block's pages on it, and hands them to the preview or straight to
 * Print. Show needs create to have succeeded, and a failure is kept in nStatus, which Status
 * reports ahead of the dialog's own state. The navigation methods act on the preview and do
 * nothing without one. Run reads the properties, so they have to be set before Show to affect it.
 */
#include "classlib/report/kvreport.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appsvc/waithundredths.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/dialog/apphelp.h"
#include "classlib/report/repdesign.h"
#include "classlib/report/reppreview.h"
#include "platform/gui/desktop.h"
#include "platform/gui/events.h"
#include "platform/gui/pagesurface.h"

namespace vexa2 {

using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace print = platform::print;

namespace {
// One override for the whole process. It stays in force until it is set again, and std::nullopt
// brings the platform's list back.
std::optional<std::vector<std::string>>& printerListOverride() {
  static std::optional<std::vector<std::string>> list;
  return list;
}
}  // namespace

// An override holding an empty list still counts as set, so create then takes its no-printer path
// instead of asking the platform.
std::vector<std::string> reportPrinterList() {
  return printerListOverride() ? *printerListOverride() : print::printerList();
}

void setReportPrinterList(std::optional<std::vector<std::string>> printers) {
  printerListOverride() = std::move(printers);
}

kvReport::kvReport(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible, std::string helpKey)
    : kvDialog(std::move(parent), std::move(owner), pos.value_or(gui::Point{}), size.value_or(gui::Size{}),
               std::move(presParam), visible),
      helpKey_(std::move(helpKey)) {
  // Stays unset when the caller gives no size, and Init then never centres on the desktop.
  if (size) requestedHeight_ = size->h;
  EnableChildResize(true);
  EnableResize(Value(true));
  border = 2;
}

// Safe to call twice: create calls it again for a window made without KVREPORT. It uses
// shared_from_this, so a shared pointer must already own the window, which rules out a call from
// the constructor.
kvReport& kvReport::Init() {
  if (initDone_) return *this;
  initDone_ = true;
  Value help;
  if (!helpKey_.empty()) {
    SETHELPLABEL(Value(ObjectPtr(shared_from_this())), Value(helpKey_));
    // Holds a copy of the key rather than the window, and looks the help object up at each use, so
    // help installed later is still found.
    help = Value::block([key = helpKey_](const Args&) {
      if (auto h = GETAPPHELP(); h && h->hasMethod("ShowHelp")) h->send("ShowHelp", Args{Value(key), Value(false)});
      return Value();
    });
  }
  // Without a help key this value is empty, and BuildMenu leaves the help entries out.
  BuildMenu(help);
  // A window taller than the application's area is centred on the desktop.
  auto app = std::dynamic_pointer_cast<gui::VygDialog>(GETAPP());
  auto area = app ? app->drawingArea() : nullptr;
  // With an area 600 high, a requested height of 700 goes to the desktop, while exactly 600 is
  // still centred on the area.
  if (area && requestedHeight_ && *requestedHeight_ > area->currentSize().h)
    Center(gui::AppDesktop());
  else
    Center(area ? ObjectPtr(area) : GETAPP());
  return *this;
}

std::shared_ptr<kvReport> KVREPORT(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                                   std::optional<gui::Size> size, Value presParam, bool visible, std::string helpKey) {
  auto r = std::make_shared<kvReport>(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible,
                                      std::move(helpKey));
  r->Init();
  return r;
}

// Nothing here sets nStatus back to 0, so a window that failed to get a printer keeps reporting 2.
int kvReport::Status() const { return nStatus == 0 ? kvDialog::Status() : nStatus; }

// The printer comes from the first source that applies: one handed in through Printer, the choice
// dialog when lPrnSelect is on, the default printer, or the choice dialog again when the default
// cannot be created. Declining the dialog sets status 2.
gui::Window& kvReport::create() {
  Init();
  if (Status() == 2) return *this;
  // Has to precede kvDialog::create, so that the window is made with this border.
  if (!EnableResize()) border = 4;
  kvDialog::create();
  if (!oPrinter) {
    if (reportPrinterList().empty()) {
      ERRORBOX(sysMsgItem(52, 1), sysMsgItem(52, 3));
      nStatus = 2;
      return *this;
    }
    auto def = std::make_shared<print::Printer>();
    const std::string defName = print::defaultPrinter();
    if (lPrnSelect) {
      // Opened only to learn the device name passed to the dialog as the current one, then
      // destroyed. The printer actually chosen reaches oPrinter through DoPrnCreate.
      def->create(defName);
      const bool chosen = PrintSelect(reportPrinterList(), def->devName().empty() ? defName : def->devName());
      def->destroy();
      if (!chosen) {
        nStatus = 2;
        return *this;
      }
    } else if (def->create(defName) && def->Status() == 1) {
      oPrinter = def;
    } else if (!PrintSelect(reportPrinterList(), defName)) {
      nStatus = 2;
      return *this;
    }
  }
  // Printer() checked a handed-in printer when taking it, but its owner may have destroyed it
  // since.
  if (!oPrinter || oPrinter->Status() != 1) {
    nStatus = 2;
    return *this;
  }
  // Only the object is made here; Run creates the space itself, after the setup dialog, from the
  // paper size it reads then.
  oPresSpace = std::make_shared<print::PresSpace>();
  if (lPrnSetup) PrintSetup();
  return *this;
}

// Goes from dependent to dependency: the design uses the space, and the space was created on the
// printer. A printer taken through Printer() is left alone because lPrnDestroy is off.
void kvReport::destroy() {
  if (Status() != 1) return;
  if (oPrnDesign) oPrnDesign->Destroy();
  if (oPresSpace) oPresSpace->destroy();
  if (lPrnDestroy && oPrinter && oPrinter->Status() == 1) oPrinter->destroy();
  oPrnDesign.reset();
  oPresSpace.reset();
  oPreView.reset();
  kvDialog::destroy();
}

kvReport& kvReport::Run() {
  auto self = std::static_pointer_cast<kvReport>(shared_from_this());
  const print::PaperSize paper = oPrinter->paperSize();
  // Top minus bottom, since the vertical axis points up. A printable area from 40 to 2060 across
  // and 40 to 2930 up gives 2020 by 2890, that is 202 by 289 mm.
  aPageSize = platform::Size{paper.right - paper.left, paper.top - paper.bottom};
  oPresSpace->create(*oPrinter, aPageSize, print::Unit::LoMetric);
  const Value paperArray = Value::array({paper.width, paper.height, paper.left, paper.bottom, paper.right, paper.top});
  // A repeated Show comes through here again, so the previous design, and below it the previous
  // preview, are taken down first.
  if (oPrnDesign) oPrnDesign->Destroy();
  oPrnDesign = std::make_shared<kvRepDesign>(self, oPresSpace, cAvi, paperArray);
  if (lPreview) {
    auto area = ClientArea();
    const gui::Size s = area ? area->currentSize() : currentSize();
    if (oPreView) oPreView->destroy();
    // Leaves a margin of 5 on each side: an area of 800 by 600 gets a preview of 790 by 590.
    oPreView = std::make_shared<kvRepPreview>(area, gui::WindowPtr{}, gui::Point{5, 5}, gui::Size{s.w - 10, s.h - 10});
    oPreView->ReportWindow(self);
    // The window owns the preview, so a strong pointer in its handler would form a cycle and keep
    // both alive.
    std::weak_ptr<kvReport> weak = self;
    oPreView->on.rbDown = [weak](const Args& a) {
      if (auto r = weak.lock())
        if (auto menu = std::dynamic_pointer_cast<kvMenu>(r->Menu())) menu->popup(r, a[0]);
      return Value();
    };
    if (EnableResize()) oPreView->EnableResize(Value(true));
    oPreView->Create(oPresSpace, oPrnDesign, aPageSize);
    // Needs the drawing area, hence after the preview's Create. Font and area attributes are set
    // after binding and before MakeReport begins recording.
    gui::bindToWindow(*oPresSpace, *oPreView->drawingArea());
    oPresSpace->setFont(oPrnDesign->StandardFont()->settings);
  }
  aAAttr.color = 0;
  oPresSpace->setAreaAttrs(aAAttr);
  oPrnDesign->MakeReport(bReport);
  if (oPreView) {
    oPreView->zoom(nZoom, true);
  } else {
    // Print may return without printing, with no pages or a refusal from the bEnablePrint block;
    // the window ends all the same.
    Print();
    EndDialog();
  }
  return *this;
}

kvReport& kvReport::Show() {
  // Without a printer, a space or a report block there is nothing to show.
  if (Status() != 1 || !oPrinter || !oPresSpace || !bReport.isBlock()) return *this;
  Run();
  // Direct printing has ended (and taken down) the window already.
  if (kvDialog::Status() != 1 || WantToClose()) return *this;
  kvDialog::Show();
  maximize();
  if (oPreView) oPreView->drawingArea()->setInputFocus();
  return *this;
}

Value kvReport::ShowModal() {
  SetModal();
  Show();
  // Direct printing has already ended the window, so there is no modal loop to enter and the
  // result is empty.
  if (Status() != 1) return {};
  return kvDialog::ShowModal();
}

void kvReport::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // Passes the focus on so that the preview's keys work as soon as the window is activated.
  if (code == gui::ev::SetInputFocus && oPreView && oPreView->drawingArea())
    oPreView->drawingArea()->setInputFocus();
  kvDialog::handleEvent(code, mp1, mp2);
}

// ---- Navigation --------------------------------------------------------------------------

void kvReport::bezar() {
  waitHundredths(50);
  EndDialog();
}

kvReport& kvReport::maximize() {
  if (!lPreview || !oPreView) return *this;
  oPreView->Maximized(true);
  // The preview and the frame change together, but their codes differ: normalize gives the preview
  // 1 and the frame 3.
  oPreView->nXFrameState = 2;
  setFrameState(2);
  return *this;
}

kvReport& kvReport::normalize() {
  if (!lPreview || !oPreView) return *this;
  oPreView->Maximized(false);
  oPreView->nXFrameState = 1;
  setFrameState(3);
  return *this;
}

kvReport& kvReport::goTop() {
  if (oPreView) oPreView->drawPage(1);
  return *this;
}

kvReport& kvReport::goBottom() {
  if (oPreView) oPreView->drawPage(oPreView->pageCount());
  return *this;
}

kvReport& kvReport::Skip(const Value& n) {
  // The fraction is cut off, so 1.9 moves one page and 0.5 does nothing. A negative count reaches
  // drawPrevPage with its sign kept.
  const int skip = n.isNumber() ? int(n.num()) : 1;
  if (!oPreView || skip == 0) return *this;
  if (skip > 0)
    oPreView->drawNextPage(skip);
  else
    oPreView->drawPrevPage(skip);
  return *this;
}

// Steps from the preview's present zoom, so 1 becomes 1.25 or 0.75. Other numbers are ignored.
kvReport& kvReport::Zoom(const Value& mode) {
  if (!oPreView || !mode.isNumber()) return *this;
  if (mode.num() == 1)
    oPreView->zoom(oPreView->zoom() + 0.25);
  else if (mode.num() == 0)
    oPreView->zoom(oPreView->zoom() - 0.25);
  return *this;
}

// ---- Properties --------------------------------------------------------------------------

Value kvReport::ReportBuilder(const Value& b) {
  Value prev = bReport;
  if (b.isBlock()) bReport = b;
  return prev;
}

bool kvReport::SelectPrinter(const Value& v) {
  const bool prev = lPrnSelect;
  if (v.isLogical()) lPrnSelect = v.logical();
  return prev;
}

bool kvReport::SetupPrinter(const Value& v) {
  const bool prev = lPrnSetup;
  if (v.isLogical()) lPrnSetup = v.logical();
  return prev;
}

bool kvReport::PreView(const Value& v) {
  const bool prev = lPreview;
  if (v.isLogical()) lPreview = v.logical();
  return prev;
}

double kvReport::PreviewZoom(const Value& v) {
  const double prev = nZoom;
  // Used when Run first draws the preview; a preview already on screen keeps its zoom.
  if (v.isNumber()) nZoom = v.num();
  return prev;
}

std::string kvReport::AviFile(const Value& v) {
  std::string prev = cAvi;
  if (v.isText()) {
    cAvi = v.text();
    // Run passes the name on only when it makes the design, so an existing one must be told here.
    if (oPrnDesign) oPrnDesign->AviFile(v);
  }
  return prev;
}

std::shared_ptr<print::Printer> kvReport::Printer(const std::shared_ptr<print::Printer>& p) {
  auto prev = oPrinter;
  if (Status() == 1) return prev;
  if (p && p->Status() == 1) {
    lPrnDestroy = false;
    oPrinter = p;
  }
  return prev;
}

Value kvReport::PrintJobName(const Args& a) {
  Value prev = cJobName;
  // Empty text is accepted, and DoPrint then treats the job as unnamed.
  if (a.count() > 0 && a[0].isText()) cJobName = a[0];
  return prev;
}

Value kvReport::PrintEval(const Args& a) {
  Value prev = bPrintEval;
  // The argument count separates a plain query from a call that passes an empty value to remove
  // the block. While a block is set, DoPrint makes a separate job of each page.
  if (a.count() == 1) {
    if (a[0].isBlock())
      bPrintEval = a[0];
    else if (repEmpty(a[0]))
      bPrintEval = Value();
  }
  return prev;
}

Value kvReport::Enableprint(const Value& b) {
  Value prev = bEnablePrint;
  if (b.isBlock()) bEnablePrint = b;
  return prev;
}

bool kvReport::EnableTolIg(const Value& v) {
  const bool prev = ltolig;
  if (v.isLogical()) ltolig = v.logical();
  return prev;
}

// Is 0 until Run has made the design, which also makes Print return at once.
int kvReport::PageCount() const { return oPrnDesign ? oPrnDesign->PageCount() : 0; }

// ---- Class table -------------------------------------------------------------------------

const platform::ClassInfo& kvReport::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kvReport", {&kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KVREPORTCLASS() { return kvReport::staticClassInfo(); }

}  // namespace vexa2
