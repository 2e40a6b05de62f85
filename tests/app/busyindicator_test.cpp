// The status bar's busy indicator around the program's tasks: it runs while a task works
// without a window of its own and is stopped again before the task shows a window, a box or
// a preview, and when the task ends, on its early exits too. The application window here has
// a status bar whose "ProgressBar" item writes down every start and stop that took effect,
// in one log with the boxes and previews the task showed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/accounts/liskinem.h"
#include "app/common/codelookup.h"
#include "app/common/period.h"
#include "app/common/urlap.h"
#include "app/groups/etkcsop.h"
#include "app/orders/igenylis.h"
#include "appdata.h"
#include "classlib/appsvc/app.h"
#include "classlib/appwin/kvapp.h"
#include "classlib/status/kvprogressitem.h"
#include "classlib/status/kvstatusbar.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "previewcapture.h"
#include "proclib/browse/dbfhelp.h"
#include "proclib/table/nyit.h"
#include "steps.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = platform::gui::harness;
using platform::Value;
using namespace dorvanw;

namespace {

std::vector<std::string>& progressLog() {
  static std::vector<std::string> log;
  return log;
}

// The boxes shown since the last look go into the log first, so that the log keeps the
// order in which the user saw things.
apptest::Boxes* g_boxes = nullptr;
std::size_t g_boxesLogged = 0;
void logBoxes() {
  if (!g_boxes) return;
  const std::vector<std::string> texts = g_boxes->texts();
  for (; g_boxesLogged < texts.size(); ++g_boxesLogged) progressLog().push_back("box " + texts[g_boxesLogged]);
}
void logEvent(const std::string& what) {
  logBoxes();
  progressLog().push_back(what);
}

// A progress item that writes "start" and "stop" into the log when the message changes
// its state.
class RecordingProgressItem : public vexa2::kvProgressItem {
  PLATFORM_CLASS();

 public:
  using kvProgressItem::kvProgressItem;
};

const platform::ClassInfo& RecordingProgressItem::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("RecordingProgressItem", {&vexa2::kvProgressItem::staticClassInfo()})
          .method("Start", platform::MessageFn([](platform::Object& o, const platform::Args&) {
                    const bool started = dynamic_cast<RecordingProgressItem&>(o).Start();
                    if (started) logEvent("start");
                    return Value(started);
                  }))
          .method("Stop", platform::MessageFn([](platform::Object& o, const platform::Args&) {
                    auto& item = dynamic_cast<RecordingProgressItem&>(o);
                    if (item.Running()) logEvent("stop");
                    return Value(item.Stop().shared_from_this());
                  }))
          .done();
  return info;
}

struct BusyCase {
  const char* name;
  std::function<void(apptest::DataDir&, apptest::Steps&)> run;
  std::vector<std::string> log;
};

std::shared_ptr<accounts::FO_LIS2> unpaidForm() {
  auto found = harness::findWindows(
      [](const gui::Window& w) { return w.Status() == 1 && dynamic_cast<const accounts::FO_LIS2*>(&w) != nullptr; });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<accounts::FO_LIS2>(found.back());
}

std::shared_ptr<DATUM> periodDialog() {
  auto found = harness::findWindows([](const gui::Window& w) { return w.Status() == 1 && dynamic_cast<const DATUM*>(&w); });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<DATUM>(found.back());
}

// Closes the preview of a graphic list once it knows its pages.
void closePreview(apptest::Steps& steps) {
  steps.addWhen(
      [] {
        auto view = apptest::openPreview();
        return view && view->maxoldal > 0;
      },
      [] {
        logEvent("preview");
        harness::postKey(gui::key::Esc);
      });
}

class BusyIndicator : public ::testing::TestWithParam<BusyCase> {
 protected:
  void SetUp() override {
    harness::ensureApplication();
    app = vexa2::newApp({40, 40}, {640, 420}, 2);
    auto bar = std::dynamic_pointer_cast<vexa2::kvStatusBar>(app->CreateStatusbar());
    progress = std::make_shared<RecordingProgressItem>(nullptr, Value(200));
    progress->SymName(Value("ProgressBar"));
    bar->AddItem(progress);
    app->create();
    app->Show();
    vexa2::GETAPP(app);
    harness::runUntilIdle();
    steps = apptest::Steps::make(true);
    platform::setPub("hlp_Key", Value(false));
    platform::setPub("pub_hlpKey", Value(false));
    platform::setPub("p_valtozat", Value("QUELM"));
    platform::setPub("pub_csakez", Value(true));
    platform::setPub("pub_temput", Value(d.base()));
    platform::setPub("pub_ver", Value("v9"));
    progressLog().clear();
    g_boxes = &boxes;
    g_boxesLogged = 0;
  }
  void TearDown() override {
    g_boxes = nullptr;
    steps->release();
    db::DBCLOSEALL();
    app->destroy();
    vexa2::GETAPP(gui::AppDesktop());
    harness::runUntilIdle(50);
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
  std::shared_ptr<vexa2::kvApp> app;
  std::shared_ptr<RecordingProgressItem> progress;
  std::shared_ptr<apptest::Steps> steps;
};

TEST_P(BusyIndicator, RunsWhileTheTaskWorksAndIsStoppedBeforeItsWindowsAndAtItsEnd) {
  const BusyCase& c = GetParam();
  c.run(d, *steps);
  logBoxes();
  EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";
  EXPECT_EQ(progressLog(), c.log);
  EXPECT_FALSE(progress->Running()) << "the indicator runs on after the task";
}

const BusyCase kCases[] = {
    // The person chooser over an empty person table says so and ends while it is made:
    // the indicator the task started while it opened its tables stops all the same.
    {"OrderHistoryWithoutPersons",
     [](apptest::DataDir&, apptest::Steps&) { orders::IGENY_LIS(); },
     {"start", "box Nincsenek személyek!", "stop"}},
    // The unpaid-invoice list collects under the indicator; the box saying there is
    // nothing comes after it has stopped.
    {"UnpaidListWithNothingToList",
     [](apptest::DataDir& d, apptest::Steps& steps) {
       d.group("001", "Napközi");
       d.person("00001", "KISS ANNA", "001");
       platform::setPub("pub_graflist", Value(false));
       steps.addWhen([] { return unpaidForm() != nullptr; }, [] { unpaidForm()->vege(false); });
       steps.addWhen([] { return unpaidForm() != nullptr; }, [] { unpaidForm()->EndDialog(Value(false)); });
       steps.start();
       accounts::LISKINEM(false);
     },
     {"start", "stop", "box Nincs listázandó tétel!"}},
    // The enrolment form of a group is drawn under the indicator, which stops before the
    // preview opens; the group lookups run their own.
    {"EnrolmentFormOfAGroup",
     [](apptest::DataDir& d, apptest::Steps& steps) {
       d.param({{"E_KEZD", Value(apptest::ymd(2024, 3, 4))}, {"E_VEG", Value(apptest::ymd(2024, 3, 5))}});
       d.workMonth(2024, 3);
       d.site("01", "Fő utca");
       d.group("002", "Óvoda", "01");
       d.menu("0001", "Ebéd A", "  E  ");
       d.groupMenu("002", "0001");
       d.person("00002", "Nagy Béla", "002");
       platform::setPub("pub_graflist", Value(true));
       int offered = 0;
       const kerno::PickChooser chooser =
           kerno::setPickChooser([&](const kerno::PickRequest&) { return ++offered == 1 ? 1 : 0; });
       steps.addWhen([] { return periodDialog() != nullptr; }, [] { periodDialog()->vege(); });
       closePreview(steps);
       steps.start();
       URLAP(2);
       kerno::setPickChooser(chooser);
       EXPECT_EQ(offered, 2);
     },
     {"start", "stop", "start", "stop", "preview", "start", "stop"}},
    // A master-data list: the indicator runs while the rows are drawn.
    {"MealGroupList",
     [](apptest::DataDir& d, apptest::Steps& steps) {
       d.site("01", "Fő utca");
       d.group("001", "Napközi", "01");
       platform::setPub("pub_graflist", Value(true));
       NYIT_EXTRA(Value(0), "telep", std::nullopt, std::nullopt, true);
       NYIT_EXTRA(Value(0), "igenylo");
       auto form = std::make_shared<groups::ETKCSOP>();
       form->create();
       closePreview(steps);
       steps.start();
       form->list();
       form->destroy();
     },
     {"start", "stop", "preview"}},
};

INSTANTIATE_TEST_SUITE_P(Tasks, BusyIndicator, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BusyCase>& i) { return std::string(i.param.name); });

}  // namespace
