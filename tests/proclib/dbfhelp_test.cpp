// The pick list over a table's rows, as the code lookups use it.
#include <gtest/gtest.h>

#include <QtCore/Qt>

#include "kernotest.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/text/strings.h"
#include "proclib/browse/dbfhelp.h"

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Value;

namespace {

// Runs one action on a queued event, inside whatever modal loop is running then.
class Later : public platform::Object {
  PLATFORM_CLASS();

 public:
  std::function<void()> action;
};
const platform::ClassInfo& Later::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("DbfHelpTestLater")
          .method("handleEvent", platform::MessageFn([](platform::Object& o, const platform::Args&) {
                    auto& later = dynamic_cast<Later&>(o);
                    if (auto a = std::move(later.action)) a();
                    return Value();
                  }))
          .done();
  return info;
}

class DbfHelp : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    makeTable(dir.path() + "telep.dbf", {{"KOD", 'C', 2, 0}, {"NEV", 'C', 15, 0}},
              {{Value("01"), Value("Fő utca")}, {Value("02"), Value("Kert utca")}, {Value("03"), Value("Liget")}});
    db::DBSELECTAREA(0);
    ASSERT_TRUE(db::DBUSEAREA(false, std::nullopt, dir.path() + "telep.dbf", "TELEP", true));
    db::DBCREATEINDEX(dir.path() + "telep1.ntx", "KOD");
    db::DBGOTO(3);
    db::DBSELECTAREA(0);
    ASSERT_TRUE(db::DBUSEAREA(false, std::nullopt, dir.path() + "telep.dbf", "OTHER", true));
    platform::setPub("pub_hlpKey", Value(false));
    previous = kerno::setPickChooser([this](const kerno::PickRequest& r) {
      requests.push_back(r);
      return answer;
    });
  }
  void TearDown() override {
    kerno::setPickChooser(previous);
    KernoTest::TearDown();
  }
  std::vector<kerno::PickRequest> requests;
  int answer = 0;
  kerno::PickChooser previous;
};

TEST_F(DbfHelp, ChoosesFromTheRowsTheConditionLetThroughAndGivesTheAreaBack) {
  const int caller = db::SELECT();
  answer = 2;
  const Value code = kerno::DBFHELP("telep", "kod", "nev", std::nullopt, Value("03"), nullptr, std::string("KOD > '01'"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, "Választás");
  EXPECT_EQ(requests[0].codeHeading, "Kód");
  EXPECT_EQ(requests[0].nameHeading, "Megnevezés");
  ASSERT_EQ(requests[0].rows.size(), 2u);
  EXPECT_EQ(requests[0].rows[1], (std::pair<std::string, std::string>{"03", "Liget"}));
  EXPECT_EQ(requests[0].preselect, 2);
  EXPECT_EQ(code.textOr(), "03");
  EXPECT_EQ(db::SELECT(), caller);
  db::DBSELECTAREA("TELEP");
  EXPECT_EQ(db::RECNO(), 3) << "the record is given back";
  EXPECT_FALSE(platform::pub<bool>("pub_hlpKey"));

  answer = 0;
  EXPECT_EQ(kerno::DBFHELP("telep", "kod", "nev", std::string("Telephelyek"), Value("02")).textOr(), "02")
      << "left without a choice: the current value";
  EXPECT_TRUE(kerno::DBFHELP("telep", "kod", "nev", std::string("Telephelyek")).isNil());
  EXPECT_TRUE(boxes->shown.empty());

  EXPECT_EQ(kerno::DBFHELP("telep", "kod", "nev", std::nullopt, Value("02"), nullptr, std::string("KOD = 'x'")).textOr(),
            "02");
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, "Nincsenek kiválasztható kódok!");

  platform::setPub("pub_hlpKey", Value(true));
  const std::size_t asked = requests.size();
  EXPECT_EQ(kerno::DBFHELP("telep", "kod", "nev", std::nullopt, Value("01")).textOr(), "01");
  EXPECT_EQ(requests.size(), asked) << "no second list while one is open";
  platform::setPub("pub_hlpKey", Value(false));
}

TEST_F(DbfHelp, TheDefaultListIsAModalDialogWithTheCurrentRowMarked) {
  gui::harness::ensureApplication();
  kerno::setPickChooser({});
  kerno::PickRequest r;
  r.title = "Telephelyek";
  r.codeHeading = "Kód";
  r.nameHeading = "Megnevezés";
  r.rows = {{"01", "Fő utca"}, {"02", "Kert utca"}};
  r.preselect = 1;
  std::shared_ptr<gui::VygListBox> list;
  // The second row is marked and taken, as a double click takes it.
  auto later = std::make_shared<Later>();
  later->action = [&] {
    auto found = gui::harness::findWindows([](const gui::Window& w) { return dynamic_cast<const gui::VygListBox*>(&w); });
    ASSERT_FALSE(found.empty());
    list = std::dynamic_pointer_cast<gui::VygListBox>(found.back());
    EXPECT_EQ(list->getData(), std::vector<int>{1}) << "the current value is marked";
    EXPECT_EQ(list->numItems(), 2);
    EXPECT_EQ(platform::TRIM(list->getItem(1)), "01        Fő utca");
    list->setData(std::vector<int>{2});
    list->on.itemSelected();
  };
  gui::PostAppEvent(gui::ev::user(902), {}, {}, later);
  EXPECT_EQ(kerno::pickFromList(r), 2);
  EXPECT_TRUE(list);
}

}  // namespace
