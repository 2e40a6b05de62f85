// The text list engine as the user meets it: the print dialog of a document (title, page
// fields, range and refresh, printing on the PDF printer, the leave rules of the print
// modes, the grid's search), the manager of saved character lists, the manager of saved
// graphic lists with the compaction of its store (and a compaction that fails), saves from
// two processes at once, and the older list-file framework (file names, page headers, the
// line reader, the end as a document or as a graphic list). PrintDialogPicture saves a
// picture of the dialog when DORVAN_SHOTS names a directory (take it under xvfb-run -a with
// QT_QPA_PLATFORM=xcb).

#include <QtCore/QTimer>
#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "classlib/appsvc/msgbox.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/browse/kvbrowse.h"
#include "classlib/listbox/kvlistbox.h"
#include "classlib/sle/kvsle.h"
#include "classlib/sle/kvspinbutton.h"
#include "classlib/sysutil/inifile.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/sys/files.h"
#include "platform/sys/textout.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "pinnedday.h"
#include "previewtest.h"
#include "proclib/browse/abr.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"
#include "proclib/preview/pagecmd.h"
#include "proclib/table/nyit.h"
#include "proclib/textlist/document.h"
#include "proclib/textlist/listfile.h"
#include "proclib/textlist/managers.h"
#include "proclib/textlist/printchar.h"
#include "proclib/textlist/printgraph.h"
#include "writefault.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = gui::harness;
namespace fs = std::filesystem;
using kerno::DOCUMENT;
using platform::Value;

namespace {

std::string readAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Boxes recorded; a question gets the answer set here.
struct Answers : kerno::MessageBoxPresenter {
  std::vector<kerno::MessageBoxRequest> shown;
  int answer = 0;  // 0: the default button
  int show(const kerno::MessageBoxRequest& b) override {
    shown.push_back(b);
    return answer ? answer : b.defaultButton;
  }
  bool saw(const std::string& text) const {
    for (const auto& b : shown)
      if (b.text == text) return true;
    return false;
  }
};

class TextListUi : public kernotest::PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    kerno::PRINTCHAR::resetClassState();
    kerno::PRINTGRAPH::resetClassState();
    kerno::setMessageBoxPresenter(answers);
    previousBoxes = vexa2::setBoxPresenter([this](vexa2::BoxKind, const std::string& text, const std::string& title) {
      errors.push_back(title + ": " + text);
      return false;
    });
    platform::setPub("pub_tulaj", "Próba Kft.");
    platform::setPub("pub_lista", "DOCUMENT");
    platform::setPub("pub_listaut", dir.path());
    platform::setPub("pub_rilouser", false);
    platform::setPub("pub_rilograf", false);
    makeTable(dir.path() + "document", {{"ID", 'N', 8, 0}, {"TEXT", 'C', 30, 0}, {"OWNER", 'C', 20, 0},
                                        {"DATE", 'D', 8, 0}, {"TIME", 'C', 8, 0}, {"PAGE", 'N', 5, 0}});
  }
  void TearDown() override {
    kerno::setMessageBoxPresenter(nullptr);
    vexa2::setBoxPresenter(previousBoxes);
    platform::sys::TextChannel::instance().closeAll();
    PreviewTest::TearDown();
  }

  // A document of `pages` pages of 60 lines each, with a header and accented texts.
  static void fill(DOCUMENT& d, int pages) {
    d.Title = "Napi lista   ";
    d.HeaderWidth = 77;
    d.setheader({"Név                 Összeg"});
    for (int p = 1; p <= pages; ++p) {
      if (p > 1) d.NewPage();
      for (int i = 1; i <= 60; ++i)
        d.addline((i == 1 ? "<B+>LAP" + std::to_string(p) + "<B->" : std::string("Árvíztűrő ")) + " sor" +
                  std::to_string(i));
    }
  }

  std::shared_ptr<Answers> answers = std::make_shared<Answers>();
  vexa2::BoxPresenter previousBoxes;
  std::vector<std::string> errors;
};

// Runs the step from the program's event queue two reads later: a dialog that has just
// been shown handles the events pending then before its modal run begins, and the step
// must come within that run.
void inModalRun(std::function<void()> step) {
  static std::vector<std::shared_ptr<kernotest::GuiScript>> alive;
  auto s = kernotest::GuiScript::make();
  alive.push_back(s);
  s->then([] {}).then(std::move(step));
}

// Runs the step once ready() holds (lists lay themselves out under a progress window that
// lets events through, so a step must wait for its window).
void when(std::function<bool()> ready, std::function<void()> step) {
  QTimer::singleShot(5, [ready = std::move(ready), step = std::move(step)]() mutable {
    if (ready())
      inModalRun(std::move(step));
    else
      when(std::move(ready), std::move(step));
  });
}

// Ends the dialog, again at each tick until it is gone: a dialog ended while it was still
// being shown, before its modal run began, would otherwise run on.
void keepClosing(std::weak_ptr<vexa2::kvDialog> dialog) {
  auto d = dialog.lock();
  if (!d || d->Status() != 1) return;
  d->EndDialog();
  QTimer::singleShot(20, [dialog] { keepClosing(dialog); });
}

// The dialog shown now whose title begins with the text (nullptr when none).
std::shared_ptr<vexa2::kvDialog> dialogTitled(const std::string& title) {
  auto found = harness::findWindows([&](const gui::Window& w) {
    auto* d = dynamic_cast<const vexa2::kvDialog*>(&w);
    return d && w.Status() == 1 && w.isVisible() && d->getTitle().rfind(title, 0) == 0;
  });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<vexa2::kvDialog>(found.back());
}

// The last window of that class shown now (nullptr when none).
template <class T>
std::shared_ptr<T> shownWindow(const std::string& className) {
  auto found = harness::findWindows(
      [&](const gui::Window& w) { return w.Status() == 1 && w.isVisible() && w.isDerivedFrom(className); });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<T>(found.back());
}

TEST_F(TextListUi, PrintDialogPicture) {
  DOCUMENT d;
  fill(d, 3);
  std::string prn, pdf;
  when([&] { auto w = d.dialog.lock(); return w && w->isVisible(); }, [&] {
    auto dlg = d.dialog.lock();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->getTitle(), "Napi lista - 3 oldal");
    EXPECT_EQ(d.oTol->GetValue().num(), 1);
    EXPECT_EQ(d.oIg->GetValue().num(), 3);
    EXPECT_EQ(d.oMasolat->GetValue().num(), 1);
    EXPECT_FALSE(d.oTol->isEnabled());
    EXPECT_FALSE(d.oIg->isEnabled());
    EXPECT_FALSE(d.oMod->GetValue());
    // The check boxes show their whole captions.
    for (const auto& box : {d.oMod, d.oInterv})
      EXPECT_LE(box->widget()->sizeHint().width(), box->widget()->width()) << box->caption();
    EXPECT_FALSE(d.printerShown().empty());
    // The grid shows the list as it prints: header, lines, page ends.
    const auto rows = d.previewRows();
    EXPECT_NE(rows[0].find("Próba Kft."), std::string::npos);
    EXPECT_NE(rows[0].find("1.lap"), std::string::npos);
    if (const std::string shots = kernotest::shotsDir(); !shots.empty()) {
      EXPECT_TRUE(harness::saveGrab(*dlg, shots + "proclib_textlist_printdialog.png"));
    }

    // A page range and the refresh: only those pages, the count in the title.
    d.oInterv->SetData(Value(true));
    d.oTol->SetData(Value(2));
    d.oIg->SetData(Value(2));
    d.frissit(dlg);
    EXPECT_EQ(dlg->getTitle(), "Napi lista - 1 oldal");
    std::string joined;
    for (const auto& r : d.previewRows()) joined += r + "\n";
    EXPECT_EQ(joined.find("LAP1"), std::string::npos);
    EXPECT_NE(joined.find("LAP2"), std::string::npos);
    EXPECT_EQ(joined.find("LAP3"), std::string::npos);
    // Without the range box the whole list again, whatever the fields hold.
    d.oInterv->SetData(Value(false));
    d.frissit(dlg);
    EXPECT_EQ(dlg->getTitle(), "Napi lista - 3 oldal");

    // The grid's search: the first 126 characters of the rows, from the current one on.
    d.broz->GoTop();
    for (char c : std::string("lap3")) d.broz->Keyboard(static_cast<unsigned char>(c));
    EXPECT_EQ(d.broz->SeekExp(), "LAP3");
    EXPECT_NE(d.previewRows().size(), 0u);

    // Character printing on the PDF printer: the job's bytes, and the PDF file made of them.
    const auto printers = platform::print::printerList();
    const auto at = std::find(printers.begin(), printers.end(), std::string(platform::print::kPdfPrinterName));
    ASSERT_NE(at, printers.end());
    d.oNyomtato->setData(std::vector<int>{int(at - printers.begin()) + 1});
    // A 0 typed into the copies field: told, nothing printed (the spin box itself keeps 1).
    QLineEdit* entry = d.oMasolat->widget()->findChild<QLineEdit*>();
    ASSERT_TRUE(entry);
    entry->selectAll();
    entry->insert("0");
    ASSERT_EQ(d.oMasolat->editText(), "0");
    // Enter, as the user presses it (the focus leaving for the print button does the same):
    // the field still shows the 0 the check then reads.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(d.oMasolat->widget(), &enter);
    ASSERT_EQ(d.oMasolat->editText(), "0");
    d.printhiv(dlg);
    EXPECT_FALSE(d.nyomtatva);
    EXPECT_EQ(d.PrintCopies, 0);
    EXPECT_TRUE(answers->saw("Hibás példányszám! Megadható: 1 - 999"));
    d.oMasolat->SetData(Value(1));
    EXPECT_EQ(d.oMasolat->editText(), "1");
    d.printhiv(dlg);
    EXPECT_TRUE(d.nyomtatva);
    EXPECT_EQ(d.PrintCopies, 1);
    EXPECT_EQ(d.eredetinyomtato, platform::print::kPdfPrinterName);
    prn = static_cast<kerno::PRINTCHAR&>(*d.Printer).JobBytes;
    pdf = static_cast<kerno::PRINTCHAR&>(*d.Printer).SpoolFile;
    d.kilep(dlg);
    keepClosing(dlg);
  });
  d.UserInterface(std::nullopt, std::nullopt, {}, true);
  EXPECT_TRUE(d.dialog.expired());
  ASSERT_FALSE(prn.empty());
  const std::string& job = prn;
  EXPECT_EQ(pdf.substr(pdf.size() - 4), ".pdf");
  EXPECT_EQ(job.substr(0, 7), std::string("\x1b%0\x1bt1\x12", 7));
  EXPECT_NE(job.find("LAP3"), std::string::npos);
  EXPECT_EQ(std::count(job.begin(), job.end(), '\f'), 3);  // two page breaks and the closing one
}

TEST_F(TextListUi, TheDefaultPrinterComesFromTheSettingsObjectOfTheOptions) {
  // The options dialog leaves its settings-file object in oIni; the dialog reads it.
  std::ofstream(dir.path() + "beall.ini", std::ios::binary)
      << "[Printer]\r\nDefaultPrinter=" << platform::print::kPdfPrinterName << "\r\n";
  auto ini = std::make_shared<vexa2::kvInifile>();
  ini->Init(dir.path() + "beall.ini", nullptr, false);
  platform::setPub("oIni", Value(platform::ObjectPtr(ini)));
  DOCUMENT d;
  fill(d, 1);
  std::string shown;
  when([&] { auto w = d.dialog.lock(); return w && w->isVisible(); }, [&] {
    shown = d.eredetinyomtato;
    auto dlg = d.dialog.lock();
    d.kilep(dlg);
    keepClosing(dlg);
  });
  d.UserInterface(std::nullopt, std::nullopt, {}, true);
  platform::setPub("oIni", Value());
  EXPECT_EQ(shown, platform::print::kPdfPrinterName);
}

TEST_F(TextListUi, PrintModesDecideHowTheDialogIsLeft) {
  // Mode 2: not before a copy was printed. Mode 3: leaving prints the whole list once.
  DOCUMENT must(std::nullopt, std::nullopt, 0, 2);
  fill(must, 1);
  when([&] { auto w = must.dialog.lock(); return w && w->isVisible(); }, [&] {
    auto dlg = must.dialog.lock();
    ASSERT_TRUE(dlg);
    must.kilep(dlg);
    EXPECT_TRUE(answers->saw("Legalább egy példányba ki kell nyomtatni!"));
    EXPECT_FALSE(must.dialog.expired());
    must.printhiv(dlg);
    must.kilep(dlg);
    keepClosing(dlg);
  });
  must.UserInterface();
  EXPECT_EQ(must.PrintCopies, 1);

  DOCUMENT automatic(std::nullopt, std::nullopt, 0, 3);
  fill(automatic, 2);
  when([&] { auto w = automatic.dialog.lock(); return w && w->isVisible(); }, [&] {
    auto dlg = automatic.dialog.lock();
    ASSERT_TRUE(dlg);
    EXPECT_FALSE(automatic.oInterv->isEnabled());
    EXPECT_FALSE(automatic.oMasolat->isEnabled());
    automatic.kilep(dlg);
    keepClosing(dlg);
  });
  automatic.UserInterface();
  EXPECT_TRUE(automatic.voltlist);
  EXPECT_EQ(automatic.PrintCopies, 1);
  EXPECT_EQ(automatic.PageNo, 2);
}

TEST_F(TextListUi, SavedListsAreReopenedAndDeletedInTheManager) {
  {
    DOCUMENT d;
    fill(d, 1);
    ASSERT_TRUE(d.SaveDocument("Első lista", false)) << (errors.empty() ? "" : errors[0]);
    ASSERT_TRUE(d.SaveDocument("Második lista", false));
  }
  fs::remove(dir.path() + "L2.LST");
  db::DBCLOSEALL();
  std::shared_ptr<kerno::PRINTMAN> form;
  when([&] { return shownWindow<kerno::PRINTMAN>("PRINTMAN") != nullptr; }, [&] {
    form = shownWindow<kerno::PRINTMAN>("PRINTMAN");
    EXPECT_EQ(form->getTitle(), "Listakezelés");
    EXPECT_EQ(form->oBrowse->colCount(), 4);  // no maker column without owners
    EXPECT_FALSE(form->chkFilter->isVisible());
    EXPECT_FALSE(form->pbHelp->isVisible());
    // The first list opens in the print dialog, which is left again.
    when([&] { return dialogTitled("Első lista") != nullptr; },
         [&] {
           auto dlg = dialogTitled("Első lista");
           EXPECT_EQ(dlg->getTitle(), "Első lista - 1 oldal");
           keepClosing(dlg);
         });
    form->MyPrint();
    EXPECT_FALSE(form->fut);
    // The second one's file is gone: reported, the manager stays.
    db::DBSELECTAREA("document");
    db::DBGOBOTTOM();
    form->MyPrint();
    EXPECT_TRUE(answers->saw("A lista nem található!"));
    // "No" (the default) keeps it; "yes" deletes record and file.
    form->MyDelete();
    EXPECT_EQ(db::LASTREC(), 2);
    db::DBGOTOP();
    answers->answer = 1;
    form->MyDelete();
    EXPECT_FALSE(fs::exists(dir.path() + "L1.LST"));
    keepClosing(form);
  });
  kerno::NYOMTAT();
  db::DBUSEAREA(true, std::nullopt, dir.path() + "document", "CHK", true, true);
  long live = 0;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) live += !db::DELETED();
  EXPECT_EQ(live, 1);
  db::DBCLOSEAREA();
}

constexpr int kSavesEach = 15;

// The other workstation of the test below: run as a process of its own, it saves into the
// list directory it is given; skipped when run on its own.
TEST_F(TextListUi, SavesOfTheOtherProcess) {
  const char* into = std::getenv("DORVAN_SAVE_INTO");
  if (!into || !*into) GTEST_SKIP();
  waitHook = [](int hundredths) { ::usleep(useconds_t(hundredths) * 10000); };
  platform::setPub("pub_listaut", std::string(into));
  DOCUMENT d;
  d.addline("másik");
  for (int i = 0; i < kSavesEach; ++i) EXPECT_TRUE(d.SaveDocument("másik", false));
}

TEST_F(TextListUi, SavesFromTwoProcessesGetDistinctIdentifiers) {
  // Lock retries really wait here, as they do between two workstations.
  waitHook = [](int hundredths) { ::usleep(useconds_t(hundredths) * 10000); };
  const std::string exe = fs::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=TextListUi.SavesOfTheOtherProcess";
  const std::string env = "DORVAN_SAVE_INTO=" + dir.path();
  char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(filter.c_str()), nullptr};
  std::vector<char*> envp;
  // The child runs its one test whichever share of the suite this run is.
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("GTEST_", 0) != 0) envp.push_back(*e);
  envp.push_back(const_cast<char*>(env.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, exe.c_str(), &quiet, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  ASSERT_EQ(spawned, 0);
  int failed = 0;
  {
    DOCUMENT d;
    d.addline("szülő");
    for (int i = 0; i < kSavesEach; ++i) failed += !d.SaveDocument("szülő", false);
  }
  int status = 0;
  for (int i = 0; i < 600 && ::waitpid(child, &status, WNOHANG) == 0; ++i) ::usleep(100000);
  EXPECT_EQ(failed, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  db::DBCLOSEALL();
  db::DBUSEAREA(true, std::nullopt, dir.path() + "document", "CHK", true, true);
  std::set<long> ids;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) ids.insert(long(db::FIELDGET(1).num()));
  EXPECT_EQ(db::LASTREC(), 2 * kSavesEach);
  db::DBCLOSEAREA();
  EXPECT_EQ(ids.size(), std::size_t(2 * kSavesEach));
  for (long id : ids) EXPECT_TRUE(fs::exists(dir.path() + "L" + std::to_string(id) + ".LST")) << id;
}

// ---- saved graphic lists

class GraphicStore : public TextListUi {
 protected:
  // Stores a list of `pages` pages as the preview's save does: one record per page, each
  // page's drawing commands in the memo.
  void saveList(const std::string& title, int pages, bool landscape = false) {
    db::DBUSEAREA(true, std::nullopt, dir.path() + "graftar", "FILL", false);
    db::ORDLISTADD(dir.path() + "graftar1.ntx");
    db::DBGOBOTTOM();
    const double number = db::DBEOF() ? 1 : db::fieldGetByName("SOR").num() + 1;
    for (int p = 1; p <= pages; ++p) {
      db::DBAPPEND();
      db::fieldPutByName("SOR", Value(number));
      db::fieldPutByName("OLDAL", Value(p));
      db::fieldPutByName("MEGN", Value(platform::PADR(title, 50)));
      db::fieldPutByName("DATUM", Value(platform::DATE()));
      db::fieldPutByName("IDO", Value(platform::TIME()));
      db::fieldPutByName("LAPSZ", Value(pages));
      db::fieldPutByName("USER", Value("    "));
      db::fieldPutByName("FEKVO", Value(landscape));
      db::fieldPutByName("KEP", Value(std::string(3000, 'k') + title + std::to_string(p)));
    }
    db::DBCLOSEAREA();
  }
  // {SOR, OLDAL, MEGN trimmed, KEP length} of the records left, in record order.
  std::vector<std::string> store() {
    std::vector<std::string> out;
    db::DBUSEAREA(true, std::nullopt, dir.path() + "graftar", "CHK", true, true);
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP())
      out.push_back(std::to_string(long(db::fieldGetByName("SOR").num())) + "/" +
                    std::to_string(long(db::fieldGetByName("OLDAL").num())) + " " +
                    platform::TRIM(db::fieldGetByName("MEGN").text()) +
                    (db::fieldGetByName("KEP").textOr().empty() ? " empty" : " kep"));
    db::DBCLOSEAREA();
    return out;
  }
};

TEST_F(GraphicStore, ListsAreRenamedDeletedAndTheStoreCompacted) {
  saveList("Alfa", 2);
  saveList("Béta", 1);
  db::DBCLOSEALL();
  const auto sizeBefore = fs::file_size(dir.path() + "graftar.dbt");
  std::shared_ptr<kerno::GRAFLIST> form;
  when([&] { return shownWindow<kerno::GRAFLIST>("GRAFLIST") != nullptr; }, [&] {
    form = shownWindow<kerno::GRAFLIST>("GRAFLIST");
    EXPECT_EQ(form->getTitle(), "Grafikus listakezelés");
    ASSERT_EQ(form->mind.items().size(), 2u);  // one row per list, its page count
    EXPECT_EQ(form->mind.items()[0].items()[4].num(), 2);
    EXPECT_EQ(form->sajat.items().size(), 1u);  // owners off: only the placeholder
    EXPECT_EQ(form->sajat.items()[0].items()[1].text(), "Üres");
    EXPECT_FALSE(form->csak_sajat->isVisible());
    // Rename the first list: every page record gets the title.
    form->broz->recno(1);
    form->MyRename();
    EXPECT_TRUE(form->ujnev->isVisible());
    EXPECT_FALSE(form->pbrename->isVisible());
    form->ujnev->SetData(Value(platform::PADR("Gamma", 50)));
    form->Ok(true);
    EXPECT_FALSE(form->ujnev->isVisible());
    EXPECT_EQ(platform::TRIM(form->mind.items()[0].items()[1].text()), "Gamma");
    // Delete the second: "no" keeps it, "yes" marks its pages.
    form->broz->recno(2);
    form->MyDelete();
    EXPECT_FALSE(form->torles_volt);
    answers->answer = 1;
    form->MyDelete();
    EXPECT_TRUE(form->torles_volt);
    EXPECT_EQ(form->mind.items().size(), 1u);
    form->Vege();
    keepClosing(form);
  });
  kerno::GRAFTAR();
  EXPECT_EQ(store(), (std::vector<std::string>{"1/1 Gamma kep", "1/2 Gamma kep"}));
  EXPECT_LT(fs::file_size(dir.path() + "graftar.dbt"), sizeBefore);
  EXPECT_FALSE(fs::exists(dir.path() + "wrkgraf.dbf"));
  EXPECT_FALSE(fs::exists(dir.path() + "graftar.dbf.old"));
  // The index was rebuilt: the replay finds the list's pages.
  db::DBUSEAREA(true, std::nullopt, dir.path() + "graftar", "CHK", true, true);
  db::ORDLISTADD(dir.path() + "graftar1.ntx");
  EXPECT_TRUE(db::DBSEEK(Value(platform::STR(1, 6))));
  db::DBCLOSEAREA();
}

TEST_F(GraphicStore, AFailedCompactionKeepsTheStoreAndIsReported) {
  saveList("Alfa", 2);
  saveList("Béta", 1);
  db::DBCLOSEALL();
  kerno::NYIT(Value(0), "GRAFTAR", true, std::string("graftar"));
  db::DBGOTOP();
  db::DBDELETE();
  // The memo file cannot be put in place: an I/O error at its rename, after the table's.
  {
    testfault::WriteFault fault({1, EIO, false, platform::sys::WriteOp::Rename, dir.path() + "graftar.dbt"});
    EXPECT_FALSE(kerno::compactGraftar());
    EXPECT_EQ(testfault::WriteFault::failed(), 1);
  }
  EXPECT_TRUE(answers->saw("A grafikus listatár tömörítése nem sikerült;a listatár változatlan maradt."));
  EXPECT_EQ(db::ALIAS(), "GRAFTAR");
  db::DBCLOSEALL();
  // Table and memo are the old ones, whole (the deleted record packed away), and readable.
  EXPECT_EQ(store(), (std::vector<std::string>{"1/2 Alfa kep", "2/1 Béta kep"}));
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".graftar-"), std::string::npos) << "no work folder stays: " << e.path();
}

// ---- the list-file framework

TEST_F(TextListUi, ListFilesAreNamedAndHeadedPageByPage) {
  const std::string scratch = platform::sys::scratchDirectory();
  // The names are the first free ones, so lists a run before this one left behind go first.
  for (const auto& e : fs::directory_iterator(scratch)) {
    const std::string n = e.path().filename().string();
    if (n.ends_with(".lst") && (n.starts_with("ktel") || n.starts_with("abcdef") || n.starts_with("wlista")))
      fs::remove(e.path());
  }
  { std::ofstream(scratch + "ktel1.lst") << "x"; }
  const std::string k = kerno::LISTIND(std::string("ktel"));
  EXPECT_EQ(k, scratch + "ktel2.lst");
  platform::sys::TextChannel::instance().closeAll();
  EXPECT_EQ(kerno::LISTIND(std::string("abcdefgh")), scratch + "abcdef1.lst");
  platform::sys::TextChannel::instance().closeAll();
  // Begun a minute before midnight, its second page made after it: both carry the day begun.
  struct Back {
    ~Back() { PinnedDay::restore(); }
  } back;
  platform::setClock(platform::Date::fromYmd(2026, 12, 17), 23 * 3600 + 59 * 60);
  const std::string w = kerno::LISTIND();
  EXPECT_EQ(w, scratch + "wlista00.lst");

  auto& ch = platform::sys::TextChannel::instance();
  EXPECT_EQ(ch.PROW(), 0);
  EXPECT_TRUE(kerno::FEJLEC({"Kód  Név"}, 60));
  EXPECT_FALSE(kerno::FEJLEC({"Kód  Név"}, 60));
  for (int i = 0; i < 60; ++i) ch.QOut("sor");
  platform::setClock(platform::Date::fromYmd(2026, 12, 18), 30);
  EXPECT_TRUE(kerno::FEJLEC({"Kód  Név"}, 60));
  EXPECT_EQ(ch.PROW(), 5);  // counted again from the form feed on
  ch.closeAll();
  const std::string text = readAll(w);
  EXPECT_EQ(text.substr(0, 2), "\r\n");
  const auto cp = [](const std::string& t) { return platform::cp852::encodeLossy(t); };
  EXPECT_NE(text.find(cp("\r\n<C->Készült:2026.12.17<B+>")), std::string::npos);
  EXPECT_NE(text.find("    1.lap\r\n"), std::string::npos);
  EXPECT_NE(text.find(cp("\r\n\f<C->Készült:2026.12.17<B+>")), std::string::npos);
  EXPECT_EQ(text.find("2026.12.18"), std::string::npos);
  EXPECT_NE(text.find("    2.lap\r\n"), std::string::npos);
  EXPECT_NE(text.find(platform::cp852::encodeLossy(platform::REPLICATE("═", 78))), std::string::npos);

  // The line reader: CR LF ends a line whatever its length; the last needs none.
  { std::ofstream(scratch + "sor.txt", std::ios::binary) << "\r\nabc\r\n" << std::string(1200, 'y') << "\r\ndef"; }
  std::FILE* f = std::fopen((scratch + "sor.txt").c_str(), "rb");
  ASSERT_TRUE(f);
  std::vector<std::string> lines;
  for (std::string l; (l = kerno::SEQFILSOR(f)) != "\x1a";) lines.push_back(l);
  std::fclose(f);
  EXPECT_EQ(lines, (std::vector<std::string>{"", "abc", std::string(1200, 'y'), "def"}));
}

TEST_F(TextListUi, ListFileEndsAsADocument) {
  platform::setPub("pub_graflist", false);
  const std::string file = kerno::LISTIND(std::string("kod"));
  kerno::FEJLEC({"Kód  Név"}, 60);
  auto& ch = platform::sys::TextChannel::instance();
  ch.QOut("A1   Első<B+>kiemelt<B->");
  ch.QOut("\fÚj lap fej");
  ch.QOut("x\n\ny");
  when([&] { return dialogTitled("Kódtár") != nullptr; }, [&] {
    auto dlg = dialogTitled("Kódtár");
    EXPECT_EQ(dlg->getTitle(), "Kódtár - 2 oldal");
    keepClosing(dlg);
  });
  kerno::LISTVEG({Value(file), Value("Kódtár")});
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(ch.printer());
}

TEST_F(TextListUi, ListFileEndsAsAGraphicListWithStrokes) {
  platform::setPub("pub_graflist", true);
  platform::setPub("pub_prev", false);
  platform::setPub("pub_pshow", false);
  const std::string file = kerno::LISTIND(std::string("ktel"));
  kerno::FEJLEC({"Kód  Név"}, 60);
  auto& ch = platform::sys::TextChannel::instance();
  ch.QOut("┌──┐");
  ch.QOut("│ab│");
  ch.QOut("AB<B+>CD<B->EF");
  ch.QOut("\fMásodik");
  kerno::GralistArgs a;
  a.title = "Kódtár";
  a.printer = std::string(platform::print::kPdfPrinterName);
  a.preview = false;
  a.show = false;
  Value args = Value::array({Value("Kódtár"), Value(1), Value(1), Value(false), Value(false), Value(true),
                             Value(true), Value(false), Value(), Value(platform::print::kPdfPrinterName),
                             Value(false)});
  kerno::LISTVEG({Value(file), args});
  EXPECT_FALSE(fs::exists(file));
  std::string pdf;
  for (const auto& e : fs::directory_iterator(dir.path() + "pdf/"))
    if (e.path().extension() == ".pdf") pdf = e.path().string();
  ASSERT_FALSE(pdf.empty());
  const std::string text = pdfText(pdf);
  for (const char* want : {"Kód", "Név", "ab", "CD", "EF", "Második", "Próba Kft."})
    EXPECT_NE(text.find(want), std::string::npos) << want;
  // Box-drawing characters are strokes, not letters.
  EXPECT_EQ(text.find("│"), std::string::npos);
  EXPECT_EQ(text.find("┌"), std::string::npos);
}

}  // namespace
