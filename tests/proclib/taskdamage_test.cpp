// A task stopped mid-way by a damaged value, as the menu's command ends it: the form whose
// button ran the work is closed with the task, and the damage is on record in the error log.

#include <filesystem>
#include <fstream>

#include "classlib/dialog/kvdialog.h"
#include "kernotest.h"
#include "platform/core/eval.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/controls.h"
#include "platform/gui/desktop.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/syssvc/menubar.h"

namespace {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Value;

class TaskDamage : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    gui::harness::ensureApplication();
    makeCatalogue({});
    // An amount whose leading digits are another value: " 1?00" would read as 1. In a folder
    // whose path is longer than a row of the error log.
    folder = dir.path() + std::string(90, 'm') + "/";
    std::filesystem::create_directories(folder);
    makeTable(folder + "szamla", {{"OSSZEG", 'N', 6, 0}}, {{Value(1200)}});
    std::string bytes = platform::sys::readFile(folder + "szamla.dbf").value_or("");
    const std::size_t at = bytes.find("  1200");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 6, "  1?00");
    std::ofstream(folder + "szamla.dbf", std::ios::binary | std::ios::trunc) << bytes;
    // The task: a form whose button reads the amount; the test presses the button.
    static TaskDamage* self = nullptr;
    self = this;
    platform::registerFunction("URLAPMUNKA", 0, 0, 'U', false, [](const platform::Args&) {
      auto form = std::make_shared<vexa2::kvDialog>(gui::AppDesktop(), nullptr, gui::Point{50, 50}, gui::Size{300, 200});
      form->SetModal();
      form->create();
      auto button = std::make_shared<gui::VygPushButton>(form->drawingArea(), nullptr, gui::Point{20, 20}, gui::Size{100, 28});
      button->setCaption("&Rendben");
      button->create();
      button->on.activate = [](const platform::Args&) {
        db::DBUSEAREA(true, std::nullopt, self->folder + "szamla", "SZAMLA", true, false);
        ++self->reads;
        (void)db::fieldGetByName("OSSZEG");
        db::DBCLOSEAREA();
        return Value();
      };
      self->form = form;
      gui::PostAppEvent(gui::ev::Activate, {}, {}, button);
      return form->ShowModal();
    });
    platform::allowMenuTask("URLAPMUNKA");
  }
  void TearDown() override {
    if (auto f = form.lock(); f && f->Status() == 1) f->destroy();
    gui::harness::runUntilIdle();
    KernoTest::TearDown();
  }
  std::vector<std::string> errorLog() {
    std::vector<std::string> rows;
    if (!platform::sys::FILE(dir.path() + "errorlog.dbf")) return rows;
    const int previous = db::SELECT();
    db::DBSELECTAREA(0);
    db::DBUSEAREA(true, std::nullopt, dir.path() + "errorlog", "EL", true, true);
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) rows.push_back(platform::TRIM(db::fieldGetByName("HIBA").textOr()));
    db::DBCLOSEAREA();
    db::DBSELECTAREA(previous);
    return rows;
  }

  std::weak_ptr<vexa2::kvDialog> form;
  std::string folder;
  int reads = 0;
};

TEST_F(TaskDamage, TheFormWhoseButtonRanTheStoppedWorkIsClosedAndTheDamageLogged) {
  const Value command = kerno::rowCommand(1, "Számlák ~javítása", "urlapmunka()");
  EXPECT_NO_THROW((void)command.eval());
  ASSERT_EQ(reads, 1) << "the button's work ran";
  // Told once, as the table's damage.
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_NE(boxes->shown[0].text.find("sérült tábla"), std::string::npos) << boxes->shown[0].text;
  // The form is gone with its task.
  const auto f = form.lock();
  EXPECT_TRUE(!f || f->Status() != 1) << "the form left open after its task stopped";
  EXPECT_TRUE(gui::harness::findWindows([](const gui::Window& w) {
                return w.Status() == 1 && dynamic_cast<const vexa2::kvDialog*>(&w) != nullptr;
              }).empty());
  // On record: the task, the file and the cause, with the bytes found.
  const auto log = errorLog();
  std::string all, joined;
  for (const auto& l : log) all += l + "\n", joined += l;
  EXPECT_NE(all.find("Számlák javítása"), std::string::npos) << all;
  EXPECT_NE(joined.find(folder + "szamla.dbf"), std::string::npos) << all;
  EXPECT_NE(all.find("OSSZEG"), std::string::npos) << all;
  EXPECT_NE(all.find("1?00"), std::string::npos) << all;
  for (const auto& l : log) EXPECT_LE(platform::LEN(l), 76) << l;
}

}  // namespace

namespace {

// A sentence's own semicolon in what the describer tells (the words on the work or the way
// on) ends its sentence in the box: as a comma it would join the clause after it to the one
// before, and "végezze el újra; ha nem szól róla, megmaradt" would read as "do it again if it
// says nothing".
TEST(Describer, ASentencesOwnSemicolonEndsItsSentence) {
  const struct {
    std::string work, told;
  } cases[] = {
      {"Ha visszavonja, azt megmondja, és akkor végezze el újra; ha nem szól róla, a művelet megmaradt.",
       "Ha visszavonja, azt megmondja, és akkor végezze el újra. Ha nem szól róla, a művelet megmaradt."},
      {"A lépései megmaradtak; ő dönt róluk.", "A lépései megmaradtak. Ő dönt róluk."},
      {"Nem írtam semmit; (a fájl) marad.", "Nem írtam semmit. (a fájl) marad."},
  };
  for (const auto& c : cases) {
    kerno::FileFailure f;
    f.file = "adat/szamla.dbf";
    f.osCode = platform::os::DiskFull;
    f.work = c.work;
    const std::string text = kerno::failureForUser(f);
    EXPECT_NE(text.find(c.told), std::string::npos) << text;
    EXPECT_EQ(text.find("; "), std::string::npos) << text;
  }
}

}  // namespace
