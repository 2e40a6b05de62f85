// Printing the report window's pages: the printer choice and setup, print jobs on the
// window's presentation space, and the print run behind a progress dialog.

#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/printfile.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/listbox/kvlistbox.h"
#include "classlib/report/kvreport.h"
#include "classlib/report/nytolig.h"
#include "classlib/report/printchoice.h"
#include "classlib/report/repdesign.h"
#include "classlib/report/reppreview.h"
#include "classlib/status/progress.h"
#include "classlib/sysutil/convert.h"
#include "platform/gui/desktop.h"
#include "platform/gui/pagesurface.h"

namespace vexa2 {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace print = platform::print;

namespace {
// One flag for every report window: a printer choice dialog is on screen.
bool lPrintSelectActive = false;
}  // namespace

kvReport& kvReport::PrintSetup() {
  if (oPrinter) oPrinter->setupDialog();
  return *this;
}

bool kvReport::PrintSelect(const std::vector<std::string>& printers, const std::string& current) {
  // The flag covers all report windows, so a second choice is refused while one is open. create
  // takes that false like a cancelled dialog and sets status 2.
  if (lPrintSelectActive) return false;
  // Cleared however the dialog ends, so that an error in it never blocks the choice for
  // the rest of the run.
  BusyFlag busy(lPrintSelectActive);
  std::weak_ptr<kvReport> weak = std::static_pointer_cast<kvReport>(shared_from_this());
  return printerChoice(printers, current, [weak](kvListBox& list) {
    auto self = weak.lock();
    return self && self->DoPrnCreate(list);
  });
}

// oPrinter is replaced only after the new printer exists; a failed creation leaves the former one
// in place.
bool kvReport::DoPrnCreate(kvListBox& list) {
  std::shared_ptr<print::Printer> created = createChosenPrinter(list);
  if (!created) return false;
  oPrinter = created;
  return true;
}

// Moves the space from the preview to the printer, so each call needs a matching endDoc to move it
// back. Font and attributes are set again after the switch.
kvReport& kvReport::startDoc(const std::optional<std::string>& name) {
  if (!oPresSpace || !oPrinter) return *this;
  oPresSpace->configure(*oPrinter);
  // The page goes onto the paper at its own size, whatever the preview last showed.
  oPresSpace->setViewport(print::Rect{});
  oPresSpace->setDrawMode(print::DrawMode::Draw);
  oPrinter->startDoc(name.value_or(std::string()));
  if (oPrnDesign && oPrnDesign->StandardFont()) oPresSpace->setFont(oPrnDesign->StandardFont()->settings);
  oPresSpace->setAreaAttrs(aAAttr);
  oPresSpace->setStringAttrs(aSAttr);
  return *this;
}

kvReport& kvReport::endDoc() {
  // The output file is reported only when the printer's endDoc returns true.
  if (oPrinter && oPrinter->endDoc()) reportPrintFile(oPrinter->outputFile());
  if (oPreView && oPresSpace && oPreView->drawingArea()) {
    gui::bindToWindow(*oPresSpace, *oPreView->drawingArea());
    if (oPrnDesign && oPrnDesign->StandardFont()) oPresSpace->setFont(oPrnDesign->StandardFont()->settings);
    oPresSpace->setAreaAttrs(aAAttr);
    oPresSpace->setStringAttrs(aSAttr);
    // Setting the zoom to its own value looks redundant, but startDoc replaced the viewport and
    // the preview has to set its own again.
    oPreView->zoom(oPreView->zoom());
  }
  return *this;
}

kvReport& kvReport::Print(std::optional<int> page) {
  if (PageCount() <= 0) return *this;
  auto self = std::static_pointer_cast<kvReport>(shared_from_this());
  // The block receives the window and must answer with a logical true; any other kind of result
  // counts as a refusal.
  if (bEnablePrint.isBlock() && !bEnablePrint.eval(Args{Value(self)}).logicalOr(false)) return *this;
  auto progress = std::make_shared<kvProgress>();
  progress->EnableCancel(true);
  progress->AnimateFile(cAvi);
  progress->SetMessage(1, sysMsgItem(53, 2));
  progress->SetMessage(2, sysMsgItem(53, 3));
  progress->Create();
  std::weak_ptr<kvReport> weak = self;
  progress->Run([weak, page](kvProgress& p) {
    if (auto r = weak.lock()) r->DoPrint(p, page);
  });
  return *this;
}

// Prints in one of two ways. Without a bPrintEval block, pages 2 to 4 make one job with two
// newPage calls; with it, they make three jobs, and the block runs before each one.
kvReport& kvReport::DoPrint(kvProgress& progress, std::optional<int> page) {
  auto self = std::static_pointer_cast<kvReport>(shared_from_this());
  int first = 1, last = PageCount();
  const bool perPage = bPrintEval.isBlock();
  // Reads cJobName at each call, so a bPrintEval block can name the job of the page it was called
  // for.
  auto jobName = [&]() -> std::optional<std::string> {
    if (cJobName.isText() && !cJobName.text().empty()) return cJobName.text();
    return std::nullopt;
  };
  auto fill = [&] { oPresSpace->box({0, 0}, {aPageSize.w, aPageSize.h}, 1); };
  if (!perPage) {
    startDoc(jobName());
    fill();
  }
  if (page) {
    first = last = *page;
  } else if (ltolig) {
    auto range = std::make_shared<NYTOLIG>(gui::AppDesktop(), gui::AppDesktop());
    range->SetModal();
    // Replaces the zeros set by the dialog's constructor, so the whole report is offered, such as
    // 1 to 12.
    range->wtol->SetData(Value(first));
    range->wig->SetData(Value(last));
    range->create();
    const Value answer = range->ShowModal();
    // Cancelling gives {0, 0}, and a result that is not an array also becomes 0; both mean that
    // nothing is printed. Without bPrintEval the job is already open here, which is why endDoc
    // comes before the return.
    const double from = answer.isArray() && !answer.items().empty() ? answer.items()[0].numOr(0) : 0;
    if (from == 0) {
      endDoc();
      progress.Close();
      return *this;
    }
    first = int(from);
    // {3, 5} prints pages 3, 4 and 5. Without a second item the range is the single page from.
    last = int(answer.items().size() > 1 ? answer.items()[1].numOr(from) : from);
  }
  progress.AutoRun();
  for (int p = first; p <= last; ++p) {
    // Cancelling takes effect between pages: the page being drawn is finished, and the endDoc
    // after the loop still closes the job.
    if (progress.Terminated()) break;
    if (perPage) {
      // The previous page's job is closed before the block runs, so the block always runs between
      // two jobs.
      if (p > first) endDoc();
      bPrintEval.eval(Args{Value(self), Value(p), Value(last)});
      startDoc(jobName());
      fill();
    }
    progress.SetMessage(2, sysMsgItem(53, 3) + ASSTRING(Value(p)));
    if (oPrnDesign) oPrnDesign->DrawPage(Value(p));
    // Only between pages; after the last one it would add an empty sheet.
    if (!perPage && p < last && oPrinter) oPrinter->newPage();
  }
  endDoc();
  progress.Close();
  return *this;
}

}  // namespace vexa2
