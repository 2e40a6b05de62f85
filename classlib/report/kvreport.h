#pragma once
// kvReport, the report window: a dialog that runs the caller's report block through the
// page engine behind the engine's progress dialog, then either shows the pages in a preview
// (worked through a context menu, a tool bar and the preview's keys) or prints them at once
// and closes. It owns the printer and the one presentation space the pages are recorded on:
// created on the printer in 0.1 mm over the printable area, bound to the preview's view to
// show a page and to the printer for each print job.
//
// Use: KVREPORT(...) makes the window; set at least ReportBuilder; Create acquires the
// printer (a failure shows in Error); show it with ShowModal (or Show for a modeless one).

#include <memory>
#include <optional>
#include <string>

#include "classlib/dialog/kvdialog.h"
#include "platform/print/pres.h"
#include "platform/print/printer.h"

namespace vexa2 {

class kvRepDesign;
class kvRepPreview;
class kvProgress;
class kvListBox;

class kvReport : public kvDialog {
  PLATFORM_CLASS();

 public:
  // The dialog's six arguments and an optional help topic. The menu and tool bar are
  // defined by Init, which KVREPORT calls once the window is owned by a shared pointer.
  kvReport(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false, std::string helpKey = {});
  kvReport& Init();

  // Creates the window and acquires the printer and the presentation space.
  platform::gui::Window& create() override;
  kvReport& Create() {
    create();
    return *this;
  }
  // Releases the engine, the space and (unless handed in) the printer; nothing when the
  // window is not created (also after a failed Create).
  void destroy() override;
  int Status() const override;
  bool Error() const { return Status() == 2; }
  // Builds the report, shows the window maximised with the preview focused; with direct
  // printing the report is printed and the window ends, and Show returns at once.
  kvReport& Show();
  // Show, then the dialog's modal loop; the window's result.
  platform::Value ShowModal();
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

  // ---- Navigation (menu, tool bar, preview keys) ----
  void bezar();
  kvReport& maximize();
  kvReport& normalize();
  kvReport& goTop();
  kvReport& goBottom();
  kvReport& Skip(const platform::Value& n = {});
  // 1 zooms in, 0 out, by a quarter.
  kvReport& Zoom(const platform::Value& mode);

  // ---- Printing ----
  kvReport& PrintSetup();
  bool PrintSelect(const std::vector<std::string>& printers, const std::string& current);
  bool DoPrnCreate(kvListBox& list);
  kvReport& startDoc(const std::optional<std::string>& name = std::nullopt);
  kvReport& endDoc();
  // The whole report (asking the range when that is on), or page n.
  kvReport& Print(std::optional<int> page = std::nullopt);
  kvReport& DoPrint(kvProgress& progress, std::optional<int> page);

  // ---- Properties: each the previous value; a value of the right type is taken ----
  platform::Value ReportBuilder(const platform::Value& b = {});
  bool SelectPrinter(const platform::Value& v = {});
  bool SetupPrinter(const platform::Value& v = {});
  bool PreView(const platform::Value& v = {});
  double PreviewZoom(const platform::Value& v = {});
  std::string AviFile(const platform::Value& v = {});
  // The printer before the call; a created printer is taken (and not destroyed with the
  // window) only before the window is created.
  std::shared_ptr<platform::print::Printer> Printer(const std::shared_ptr<platform::print::Printer>& p = nullptr);
  platform::Value PrintJobName(const platform::Args& a = {});
  platform::Value PrintEval(const platform::Args& a = {});
  platform::Value Enableprint(const platform::Value& b = {});
  bool EnableTolIg(const platform::Value& v = {});
  int PageCount() const;

  std::shared_ptr<kvRepPreview> oPreView;
  platform::Value nyomvizs;

  // For callers and tests.
  std::shared_ptr<kvRepDesign> Design() const { return oPrnDesign; }
  std::shared_ptr<platform::print::PresSpace> PresSpaceOf() const { return oPresSpace; }
  platform::Size PageSizeOf() const { return aPageSize; }

 protected:
  kvReport& BuildMenu(const platform::Value& help);
  kvReport& Run();

 private:
  bool lPreview = true, lPrnSetup = false, lPrnSelect = false, lPrnDestroy = true;
  std::shared_ptr<platform::print::PresSpace> oPresSpace;
  std::shared_ptr<kvRepDesign> oPrnDesign;
  std::shared_ptr<platform::print::Printer> oPrinter;
  platform::Value bReport, bPrintEval, bEnablePrint;
  platform::print::StringAttrs aSAttr;
  platform::print::AreaAttrs aAAttr;
  platform::Size aPageSize;
  int nStatus = 0;
  double nZoom = 1;
  std::string cAvi;
  platform::Value cJobName;
  bool ltolig = true;
  std::string helpKey_;
  bool initDone_ = false;
  std::optional<double> requestedHeight_;
};

// Makes a report window (the dialog's arguments and a help topic).
std::shared_ptr<kvReport> KVREPORT(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                                   std::optional<platform::gui::Point> pos = std::nullopt,
                                   std::optional<platform::gui::Size> size = std::nullopt,
                                   platform::Value presParam = {}, bool visible = false, std::string helpKey = {});

const platform::ClassInfo& KVREPORTCLASS();

// The installed printers as the report functions see them: the platform's list, or the
// one a test has set (an empty list stands for a machine without printers).
std::vector<std::string> reportPrinterList();
void setReportPrinterList(std::optional<std::vector<std::string>> printers);

}  // namespace vexa2
