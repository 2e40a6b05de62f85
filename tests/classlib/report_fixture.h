#pragma once
// Reports in tests: report windows on the PDF printer writing into a scratch folder, the
// PDF read back page by page with pdftotext, and modal dialogs answered from a timer once
// they show.

#include <gtest/gtest.h>

#include <QtCore/QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classlib/report/kvreport.h"
#include "classlib/report/repdesign.h"
#include "classlib/report/reppreview.h"
#include "classlib/report/reptable.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/harness.h"
#include "platform/print/printer.h"
#include "platform/sys/files.h"
#include "eventwait.h"

namespace reporttest {

namespace fs = std::filesystem;
using platform::Value;

class ReportTest : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    dir_ = fs::temp_directory_path() / ("dorvan_report_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    platform::print::setPdfFolder(dir_.string());
    vexa2::setReportPrinterList(std::vector<std::string>{platform::print::kPdfPrinterName});
  }
  void TearDown() override {
    vexa2::setReportPrinterList(std::nullopt);
    Gui::TearDown();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::shared_ptr<platform::print::Printer> pdfPrinter() {
    auto p = std::make_shared<platform::print::Printer>();
    p->create(platform::print::kPdfPrinterName);
    return p;
  }

  // A created report window on the PDF printer running the block; not yet shown.
  std::shared_ptr<vexa2::kvReport> report(std::function<void(vexa2::kvRepDesign&)> fn, bool preview = true) {
    // On the desktop: an application window an earlier test left behind is no parent.
    auto r = vexa2::KVREPORT(platform::gui::AppDesktop(), nullptr, platform::gui::Point{20, 20},
                             platform::gui::Size{700, 560});
    r->ReportBuilder(vexa2::kvRepDesign::block(std::move(fn)));
    r->PreView(Value(preview));
    r->EnableTolIg(Value(false));
    r->Printer(pdfPrinter());
    r->Create();
    EXPECT_EQ(r->Status(), 1);
    return r;
  }

  // The PDF files written so far, oldest first.
  std::vector<std::string> pdfFiles() const {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() == ".pdf") files.push_back(e.path());
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
      return fs::last_write_time(a) < fs::last_write_time(b) ||
             (fs::last_write_time(a) == fs::last_write_time(b) && a < b);
    });
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(f.string());
    return out;
  }

  // The text of each page of a PDF (pdftotext, layout kept).
  static std::vector<std::string> pdfPages(const std::string& file) {
    const std::string txt = file + ".txt";
    if (platform::sys::runProgram("pdftotext", {"-layout", file, txt}) != 0) return {};
    std::string all = platform::sys::readFile(txt).value_or("");
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i] == '\f') {
        pages.push_back(all.substr(start, i - start));
        start = i + 1;
      }
    return pages;
  }

  // Runs fn with the first window of the class once it is open (from the modal loop that
  // waits for it).
  template <class T>
  static void whenOpen(const std::string& className, std::function<void(T&)> fn,
                       std::chrono::steady_clock::time_point until = std::chrono::steady_clock::now() +
                                                                     testwait::kHangGuard) {
    QTimer::singleShot(10, [className, fn, until] {
      auto found = platform::gui::harness::findWindows([&](const platform::gui::Window& w) {
        return w.Status() == 1 && w.isVisible() && w.isDerivedFrom(className);
      });
      if (!found.empty()) {
        if (auto t = std::dynamic_pointer_cast<T>(found.front())) {
          fn(*t);
          // A modal loop waits for the program's next event: one that nobody handles.
          platform::gui::PostAppEvent(platform::gui::ev::user(9999));
          return;
        }
      }
      if (std::chrono::steady_clock::now() < until) whenOpen<T>(className, fn, until);
    });
  }

  fs::path dir_;
};

}  // namespace reporttest
