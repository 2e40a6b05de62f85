// The report window and its preview: creation without printers, the menu and tool bar,
// the preview's fit, zoom, scroll offsets and keys, the page label, the page-range dialog,
// the application printer, and a picture of the window on page 2 of a table report.

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstdlib>

#include "report_fixture.h"

#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/listbox/kvlistbox.h"
#include "classlib/report/appprinter.h"
#include "classlib/report/nytolig.h"
#include "classlib/statics/kvtoolbar.h"
#include "classlib/sysutil/inifile.h"
#include "platform/gui/modal.h"
#include "platform/gui/pagesurface.h"

using namespace vexa2;
using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace print = platform::print;

namespace {

class ReportWindow : public reporttest::ReportTest {
 protected:
  // A preview of w x h pixels in a dialog over an engine with n recorded pages.
  std::shared_ptr<kvRepPreview> preview(int n, gui::Size size, platform::Size page = {2000, 2870}) {
    dlg_ = dialog({size.w + 40, size.h + 60});
    ps_ = std::make_shared<print::PresSpace>();
    ps_->create(nullptr, page, print::Unit::LoMetric);
    engine_ = std::make_shared<kvRepDesign>(nullptr, ps_);
    engine_->StartReport();
    for (int k = 1; k <= n; ++k) {
      if (k > 1) engine_->NewPage();
      engine_->PrintRow(Value(0), {}, Value("Oldal " + std::to_string(k)));
    }
    engine_->EndReport();
    auto p = std::make_shared<kvRepPreview>(dlg_->drawingArea(), gui::WindowPtr{}, gui::Point{5, 5}, size);
    receiver_ = std::make_shared<kvStatic>(dlg_->drawingArea(), gui::WindowPtr{}, gui::Point{0, 0}, gui::Size{1, 1});
    p->ReportWindow(receiver_);
    p->Create(ps_, engine_, page);
    gui::bindToWindow(*ps_, *p->drawingArea());
    p->zoom(1, true);
    gui::harness::runUntilIdle();
    return p;
  }
  std::shared_ptr<gui::VygDialog> dlg_;
  std::shared_ptr<print::PresSpace> ps_;
  std::shared_ptr<kvRepDesign> engine_;
  std::shared_ptr<kvStatic> receiver_;
};

}  // namespace

TEST_F(ReportWindow, CreateWithoutPrintersFails) {
  std::vector<std::string> boxes;
  auto kept = setBoxPresenter([&](BoxKind, const std::string& text, const std::string& title) {
    boxes.push_back(title + ": " + text);
    return true;
  });
  vexa2::setReportPrinterList(std::vector<std::string>{});
  auto r = KVREPORT();
  EXPECT_EQ(r->Status(), 0);
  EXPECT_FALSE(r->Error());
  r->Create();
  EXPECT_TRUE(r->Error());
  EXPECT_EQ(boxes, (std::vector<std::string>{sysMsgItem(52, 3) + ": " + sysMsgItem(52, 1)}));
  r->Show();  // refuses: nothing to show
  EXPECT_EQ(r->PageCount(), 0);
  r->Create();  // status 2 stays
  EXPECT_EQ(boxes.size(), 1u);
  setBoxPresenter(kept);
}

TEST_F(ReportWindow, HandedPrinterIsKeptAndMenuBuilt) {
  auto printer = pdfPrinter();
  for (bool help : {false, true}) {
    auto r = KVREPORT(gui::AppDesktop(), nullptr, std::nullopt, std::nullopt, {}, false, help ? "REPORTHELP" : "");
    EXPECT_EQ(r->Printer(printer), nullptr);
    r->Create();
    EXPECT_EQ(r->Status(), 1);
    EXPECT_EQ(r->Printer(pdfPrinter()), printer);  // after Create nothing changes
    auto menu = std::dynamic_pointer_cast<kvMenu>(r->Menu());
    auto bar = std::dynamic_pointer_cast<kvToolBar>(r->Toolbar());
    ASSERT_TRUE(menu && bar);
    // The context menu's one group: its heading, then the entries.
    EXPECT_EQ(menu->Definition().items().front().items().size() - 1, help ? 14u : 12u);
    EXPECT_EQ(bar->aTbButton.size(), help ? 16u : 14u);
    r->destroy();
    EXPECT_EQ(printer->Status(), 1);  // handed in: not destroyed with the window
    // Destroyed and let go, the window is freed with its menu and tool bar. (The queue
    // remembers the last event it handed out, with its window: one more replaces it.)
    const std::weak_ptr<platform::Object> window = r, menuGone = menu, barGone = bar;
    r.reset();
    menu.reset();
    bar.reset();
    gui::PostAppEvent(gui::ev::user(9999));
    gui::harness::runUntilIdle();
    EXPECT_TRUE(window.expired()) << "help " << help;
    EXPECT_TRUE(menuGone.expired()) << "help " << help;
    EXPECT_TRUE(barGone.expired()) << "help " << help;
  }
  // Properties take values of their own type only.
  auto r = KVREPORT();
  EXPECT_EQ(r->AviFile(Value("a.avi")), "");
  EXPECT_EQ(r->AviFile(Value(5)), "a.avi");
  EXPECT_TRUE(r->PrintEval(Args{Value::block([](const Args&) { return Value(); })}).isNil());
  EXPECT_TRUE(r->PrintEval().isBlock());
  EXPECT_TRUE(r->PrintEval(Args{Value()}).isBlock());
  EXPECT_TRUE(r->PrintEval().isNil());
  EXPECT_EQ(r->PreviewZoom(Value("2")), 1);
}

TEST_F(ReportWindow, PreviewFitsZoomsAndScrolls) {
  struct Fit {
    platform::Size page;
    gui::Size view;
    double w, h;
  } fits[] = {
      {{2000, 2870}, {500, 400}, std::trunc((400 - 16) / (2870 / 2000.0)), 400 - 16},  // portrait: by height
      {{2870, 2000}, {500, 400}, 500 - 16, std::trunc((500 - 16) * (2000 / 2870.0))},  // landscape: by width
  };
  for (const auto& f : fits) {
    auto p = preview(2, f.view, f.page);
    EXPECT_EQ(p->ViewPort().x2, f.w);
    EXPECT_EQ(p->ViewPort().y2 - p->ViewPort().y1, f.h);
    dlg_->destroy();
  }
  auto p = preview(3, {500, 400});
  const double H = 384;
  // A portrait page lower than the view at zoom 1 sits at the top, no vertical range.
  EXPECT_EQ(p->vScroll->range().second, 0);
  EXPECT_EQ(p->vBoxSize(), int(H));
  struct Zoom {
    double factor;
    bool base;
    double zoom;
    std::optional<double> baseZoom;
  } zooms[] = {{0.3, false, 0.5, 1}, {0.3, true, 0.5, 0.3}, {2, false, 2, 0.3}};
  for (const auto& z : zooms) {
    p->zoom(z.factor, z.base);
    EXPECT_EQ(p->zoom(), z.zoom);
    EXPECT_EQ(p->nBaseZoom, z.baseZoom);
  }
  // At zoom 2: the vertical data 0 shows the page's top, the maximum its bottom.
  const double PH = p->ViewPort().y2 - p->ViewPort().y1;
  EXPECT_EQ(p->vScroll->range().second, int(PH - H));
  struct Offset {
    int data;
    double y1;
  } offsets[] = {{0, H - PH}, {int(PH - H), PH - H - int(PH - H)}, {99999, 0}};
  for (const auto& o : offsets) {
    p->vScrollHandler(Value::array({o.data, 6}));
    if (o.data <= p->vScroll->range().second) {
      EXPECT_NEAR(p->ViewPort().y1, o.y1, 1.0) << o.data;
    }
  }
  // An arrow step moves by one scroll box and stops at the ends.
  p->vScroll->setData(0);
  p->vScrollHandler(Value::array({1, 2}));
  EXPECT_EQ(p->vScroll->getData(), p->vBoxSize());
  p->vScroll->setData(0);
  p->vScrollHandler(Value::array({0, 1}));
  EXPECT_EQ(p->vScroll->getData(), 0);
  // The window steps the zoom by a quarter.
  p->SetZoom(1.5);
  EXPECT_EQ(p->zoom(), 1.5);
}

TEST_F(ReportWindow, PreviewKeysAndLabel) {
  auto p = preview(12, {500, 400});
  p->zoom(2);  // taller than the view, so that there is something to scroll
  struct Key {
    int startPage;
    int startData;  // -1: the bottom of the page
    int key;
    int page;
    int data;
  } keys[] = {
      {3, 0, 65570, 4, 0},        // PgDn
      {3, 50, 65569, 2, 0},       // PgUp shows the page from its top
      {1, 50, 65569, 1, 0},       // PgUp on page 1: to its top
      {12, 0, 65570, 12, -1},     // PgDn on the last page: to its bottom
      {12, -1, 65570, 12, -1},    // again: nothing
      {4, 50, 589857, 1, 50},     // Ctrl+PgUp keeps the offsets
      {1, 50, 589857, 1, 0},      // and on page 1 goes to the top
      {5, 0, 589858, 12, 0},      // Ctrl+PgDn
      {3, 0, 65574, 3, 0},        // Up at the top: nothing
      {3, -1, 65576, 3, -1},      // Down at the bottom: nothing
      {3, 0, 589864, 3, -1},      // Ctrl+Down
      {3, 80, 589862, 3, 0},      // Ctrl+Up
  };
  for (const auto& k : keys) {
    p->drawPage(k.startPage);
    const int bottom = p->vScroll->range().second;
    p->vScroll->setData(k.startData < 0 ? bottom : k.startData);
    p->Keyboard(k.key);
    EXPECT_EQ(p->currentPage(), k.page) << k.key << " from " << k.startPage;
    EXPECT_EQ(p->vScroll->getData(), k.data < 0 ? bottom : k.data) << k.key << " from " << k.startPage;
  }
  // Page moves of any size stop at the ends and show the page from its top.
  p->drawPage(3);
  p->drawNextPage(50);
  EXPECT_EQ(p->currentPage(), 12);
  p->drawPrevPage(-9);
  EXPECT_EQ(p->currentPage(), 3);
  p->drawPrevPage(-9);
  EXPECT_EQ(p->currentPage(), 1);
  // drawPage outside the pages draws nothing and keeps the page.
  for (int n : {0, 13}) {
    p->drawPage(n);
    EXPECT_EQ(p->currentPage(), 1);
  }
  // A key the preview does not know goes to the report window unchanged.
  gui::REMOVEEVENT({});
  p->Keyboard('x');
  ASSERT_FALSE(gui::pendingEvents().empty());
  EXPECT_EQ(gui::pendingEvents().back().code, gui::ev::Keyboard);
  EXPECT_EQ(gui::pendingEvents().back().mp1.numOr(0), 'x');
  gui::REMOVEEVENT({});
  // The label: "page/count" at its next paint.
  p->drawPage(3);
  p->oPagePos->widget()->grab();
  EXPECT_EQ(p->oPagePos->text(), "3/12");
  EXPECT_EQ(p->oPagePos->Text()->currentSize(), (gui::Size{37, 14}));
}

TEST_F(ReportWindow, PageRangeDialog) {
  struct Case {
    double from, to;
    std::string message;  // "" : the dialog ends
    std::vector<double> result;
  } cases[] = {
      {1, 12, "", {1, 12}},          {0, 5, "Hibás adatok", {}},    {0, 0, "Hibás adatok", {}},
      {5, 3, "Hibás oldalintervallum", {}}, {3, 3, "", {3, 3}}, {9999, 9999, "", {9999, 9999}},
  };
  for (const auto& c : cases) {
    auto d = std::make_shared<NYTOLIG>();
    d->SetModal();
    d->create();
    std::string shown;
    // The plain box has no title.
    if (!c.message.empty())
      gui::scriptModalAnswer("", [&] {
        shown = "box";
        return 1;
      });
    d->wtol->SetData(Value(c.from));
    d->wig->SetData(Value(c.to));
    d->bezar(true);
    if (c.message.empty()) {
      EXPECT_TRUE(d->WantToClose()) << c.from << "-" << c.to;
    } else {
      EXPECT_FALSE(d->WantToClose()) << c.from << "-" << c.to;
      EXPECT_EQ(shown, "box");
    }
    d->destroy();
  }
  // Through a modal run: Cancel answers {0, 0}, OK the pair.
  for (bool ok : {false, true}) {
    auto d = std::make_shared<NYTOLIG>(gui::AppDesktop(), gui::AppDesktop());
    d->SetModal();
    d->wtol->SetData(Value(1));
    d->wig->SetData(Value(7));
    d->create();
    whenOpen<NYTOLIG>("nytolig", [ok](NYTOLIG& dlg) { dlg.bezar(ok); });
    const Value r = d->ShowModal();
    ASSERT_TRUE(r.isArray());
    EXPECT_EQ(r.items()[0].num(), ok ? 1 : 0);
    EXPECT_EQ(r.items()[1].num(), ok ? 7 : 0);
  }
}

TEST_F(ReportWindow, ApplicationPrinterRemembersItsName) {
  const std::string iniFile = (dir_ / "dorvanwmar.ini").string();
  {
    auto ini = std::make_shared<kvInifile>();
    ini->Init(iniFile, nullptr, false);
    EXPECT_EQ(APPPRINTER(false, ini), nullptr);  // never makes one
    auto p = APPPRINTER(true, ini);  // no entry: the default printer
    ASSERT_TRUE(p);
    EXPECT_EQ(APPPRINTERNAME(), print::kPdfPrinterName);
    EXPECT_EQ(APPPRINTER(), p);
    // A choice in the dialog replaces the printer and is written at once.
    auto answer = [](gui::Window& w) {
      auto lists = gui::harness::findWindows(
          [](const gui::Window& x) { return dynamic_cast<const kvListBox*>(&x) != nullptr; }, w.shared_from_this());
      ASSERT_FALSE(lists.empty());
      auto list = std::dynamic_pointer_cast<kvListBox>(lists.front());
      list->SelectItem(Value(1));
      list->on.itemSelected();
    };
    whenOpen<kvDialog>("kvDialog", [&](kvDialog& d) { answer(d); });
    EXPECT_TRUE(SELECTAPPPRINTER(ini));
    EXPECT_NE(APPPRINTER(), p);
    EXPECT_EQ(p->Status(), 2);  // the old one is destroyed
    const std::string text = platform::sys::readFile(iniFile).value_or("");
    EXPECT_NE(text.find("[REPORT]"), std::string::npos);
    EXPECT_NE(text.find(std::string("PRINTER=") + print::kPdfPrinterName), std::string::npos);
    // Cancel keeps the printer; the busy flag is down again afterwards.
    whenOpen<kvDialog>("kvDialog", [](kvDialog& d) { d.EndDialog(Value(0)); });
    auto kept = APPPRINTER();
    EXPECT_FALSE(SELECTAPPPRINTER(ini));
    EXPECT_EQ(APPPRINTER(), kept);
    // At program end the name is written and the printer destroyed.
    std::filesystem::remove(iniFile);
    KVCLOSEPRINTER(ini);
    EXPECT_NE(platform::sys::readFile(iniFile).value_or("").find("PRINTER="), std::string::npos);
    EXPECT_EQ(kept->Status(), 2);
    EXPECT_EQ(APPPRINTER(false), nullptr);
    // With an empty slot nothing is written.
    std::filesystem::remove(iniFile);
    KVCLOSEPRINTER(ini);
    EXPECT_FALSE(std::filesystem::exists(iniFile));
  }
  // No printer installed: the error box, no printer, and every later call tries again.
  int boxes = 0;
  auto kept = setBoxPresenter([&](BoxKind, const std::string& text, const std::string&) {
    boxes += text == sysMsgItem(52, 1);
    return true;
  });
  vexa2::setReportPrinterList(std::vector<std::string>{});
  EXPECT_EQ(APPPRINTERNAME(), "");
  EXPECT_EQ(boxes, 1);
  EXPECT_FALSE(SETUPAPPPRINTER(false));
  vexa2::setReportPrinterList(std::vector<std::string>{print::kPdfPrinterName});
  DEFAULTAPPPRINTER(std::string("nincs ilyen nyomtató"));
  EXPECT_EQ(APPPRINTER(false), nullptr);
  DEFAULTAPPPRINTER(pdfPrinter());
  EXPECT_TRUE(APPPRINTER(false));
  DESTROYAPPPRINTER();
  EXPECT_EQ(APPPRINTER(false), nullptr);
  setBoxPresenter(kept);
}

// The report window on page 2 of a table report with its tool bar and label. Saved when
// DORVAN_SHOTS names a folder (take it under a real X server: QT_QPA_PLATFORM=xcb
// xvfb-run -a, filtered to *Picture*).
TEST_F(ReportWindow, Picture) {
  auto r = report([](kvRepDesign& e) {
    e.StartReport();
    e.PrintRow(Value(0), {}, Value("Befizetések listája"), Value::array({Value(), Value(), e.AddFont(Value(1), Value("14.Arial Bold"))}));
    e.NewRow();
    int n = 0;
    Value cells = Value::array({Value::block([&](const Args&) { return Value(std::to_string(1000 + n)); }),
                                Value::block([&](const Args&) { return Value("Kiss Anna " + std::to_string(n % 7)); }),
                                Value::block([&](const Args&) { return Value(2026.0 * (n % 13) + 0.5); })});
    auto t = e.CreateTable({}, Value::array({"Számla", "Név", "Összeg;Ft"}), cells);
    t->ResetNotification();
    t->ColSep(Value(true));
    t->HeadColorBG(Value(15));
    t->Create();
    t->PrintHeader();
    for (n = 1; n <= 140; ++n) t->PrintRow();
    t->Close();
    e.EndReport();
  });
  r->Show();
  ASSERT_GE(r->PageCount(), 3);
  ASSERT_TRUE(r->oPreView);
  r->Skip();
  gui::harness::runUntilIdle();
  EXPECT_EQ(r->oPreView->currentPage(), 2);
  gui::harness::saveGrab(*r, (dir_ / "probe.png").string());  // paints the label
  EXPECT_EQ(r->oPreView->oPagePos->text(), "2/" + std::to_string(r->PageCount()));
  if (const char* out = std::getenv("DORVAN_SHOTS"); out && *out) {
    std::filesystem::create_directories(out);
    EXPECT_TRUE(gui::harness::saveGrab(*r, std::string(out) + "/report_window.png"));
  }
  r->bezar();
  EXPECT_TRUE(r->WantToClose());
}

TEST_F(ReportWindow, PrinterThatCannotBeMadeKeepsTheChoiceOpen) {
  std::vector<std::string> boxes;
  auto kept = setBoxPresenter([&](BoxKind, const std::string& text, const std::string&) {
    boxes.push_back(text);
    return true;
  });
  auto printer = pdfPrinter();
  auto r = KVREPORT(gui::AppDesktop());
  r->Printer(printer);
  r->Create();
  // OK on a printer that is not there: the box, the dialog stays; then Cancel.
  whenOpen<kvDialog>("kvDialog", [](kvDialog& d) {
    if (d.isDerivedFrom("kvReport")) return;
    auto lists = gui::harness::findWindows(
        [](const gui::Window& x) { return dynamic_cast<const kvListBox*>(&x) != nullptr; }, d.shared_from_this());
    ASSERT_FALSE(lists.empty());
    auto list = std::dynamic_pointer_cast<kvListBox>(lists.front());
    list->SelectItem(Value(1));
    list->on.itemSelected();
    EXPECT_FALSE(d.WantToClose());
    d.EndDialog(Value(0));
  });
  EXPECT_FALSE(r->PrintSelect({"Nincs ilyen nyomtató"}, "Nincs ilyen nyomtató"));
  EXPECT_EQ(boxes, (std::vector<std::string>{sysMsgItem(52, 2)}));
  EXPECT_EQ(r->Printer(), printer);  // unchanged
  setBoxPresenter(kept);
}
