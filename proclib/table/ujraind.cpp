#include "proclib/table/ujraind.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/sys/checkedio.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dberror.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/inflight.h"
#include "platform/gui/presparam.h"
#include "platform/sys/files.h"
#include "platform/sys/writefault.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/wait.h"
#include "proclib/syssvc/formparts.h"
#include "proclib/table/indexgen.h"
#include "proclib/table/neterr.h"
#include "proclib/table/nyit.h"
#include "proclib/table/pastcount.h"
#include "proclib/table/pathutil.h"
#include "proclib/table/rectrans.h"
#include "proclib/table/replacement.h"
#include "proclib/table/staleindex.h"

namespace kerno {

namespace gui = platform::gui;
namespace db = platform::db;
namespace sys = platform::sys;
namespace path = platform::path;
using platform::ALLTRIM;
using platform::Args;
using platform::UPPER;
using platform::Value;

namespace {

constexpr int kCatalogueArea = 202;

std::string pubText(const char* name) {
  auto v = platform::memvarGet(name);
  return v && v->isText() ? v->text() : std::string();
}

std::string cataloguePath() { return pubText("pub_ntxut") + ALLTRIM(pubText("pub_ntx")); }

// The catalogue open shared and read-only in its area with its index, unless it is open.
bool openCatalogue() {
  if (db::SELECT("ntx") != 0) return true;
  db::DBSELECTAREA(kCatalogueArea);
  const std::string cat = cataloguePath();
  return INXNYIT(cat, cat, false, std::string("ntx"), true);
}

// The catalogue let go (the window holds nothing between its runs), the selected area kept.
void closeCatalogue() {
  const int selected = db::SELECT();
  if (db::SELECT("ntx") != 0) {
    db::DBSELECTAREA(std::string_view("ntx"));
    db::DBCLOSEAREA();
  }
  db::DBSELECTAREA(selected);
}

ReindexRun& currentRun() {
  static ReindexRun run;
  return run;
}

// What the table file itself tells: its size, and from its header the record count and
// the header and record lengths; all 0 when it cannot be read (`read` false when the
// header could not be).
struct FileFigures {
  double size = 0, count = 0, header = 0, record = 0;
  bool read = false;
};

FileFigures fileFigures(const std::string& file) {
  FileFigures f;
  const int h = sys::FOPEN(file, sys::fo::Read | sys::fo::DenyNone);
  if (h < 0) return f;
  f.size = static_cast<double>(sys::FSEEK(h, 0, 2));
  std::string head(12, '\0');
  sys::FSEEK(h, 0, 0);
  f.read = sys::FREAD(h, head, 12) == 12;
  sys::FCLOSE(h);
  if (!f.read) return f;
  const db::DbfHead figures = db::dbfHeadOf(head);
  f.count = figures.count;
  f.header = figures.headerLen;
  f.record = figures.recordLen;
  return f;
}

Value& cell(Value& row, std::size_t n) { return row.items()[n - 1]; }

// The size test of a run, from the table file's own header (its header and record lengths)
// and the record count the list read: a file more than 5 bytes longer or shorter than
// header + records + end mark is physically damaged, told as the table's damage (why), ""
// when it is not. A missing file is left to the open, which reports it.
std::string sizeOff(const std::string& file, double recordCount) {
  if (!sys::FILE(file)) return {};
  const FileFigures f = fileFigures(file);
  if (!f.read) return "a fejléce nem olvasható";
  const double expected = f.header + f.record * recordCount + 1;
  if (KOZOTT(Value(expected - 5), Value(f.size), Value(expected + 5))) return {};
  return "a fájl " + std::to_string(static_cast<long long>(f.size)) + " bájt, de a fejléce szerint " +
         std::to_string(static_cast<long long>(expected)) + " bájtnak kellene lennie";
}

// A table whose contents the engine refuses (its header promises records the file does not
// hold, broken field descriptors, ...): the open would go to the error handler, so it is
// tried here first. A missing or unreadable file is not damage: the open reports it.
// The engine's refusal of a damaged table (its header not the records'), or nullopt.
std::optional<platform::ErrorObject> engineRefusal(const std::string& table) {
  try {
    db::DbfFile::open(db::existingPath(table, ".dbf"));
    return std::nullopt;
  } catch (const platform::RuntimeError& e) {
    if (detail::damagedTable(e.error())) return e.error();
    return std::nullopt;
  }
}

// Damage the engine finds while it works on an open table (a record or memo block that is
// not there, a value its field cannot hold), thrown rather than handed to the error handler.
bool isDamage(const platform::RuntimeError& e) { return detail::damagedTable(e.error()); }

// What the clerk reads of a damaged table the run met: the file, the cause, what of the
// table stands (work) and the restore, which alone mends it; the run goes on.
std::string damageText(const platform::ErrorObject& e, const std::string& work) {
  FileFailure f = fileFailureOf(e).value_or(fileFailure({}, e.fileName, 0, {}, {}, FileFailure::Open));
  f.kind = FileFailure::Open;
  f.work = work + " A sorban utána következő táblák indexelése folytatódik.";
  f.again = "indítsa újra az újraindexelést";
  return failureForUser(f);
}

}  // namespace

Value indTablaLista() {
  Value list = Value::array();
  const int previous = db::SELECT();
  db::DBSELECTAREA(std::string_view("ntx"));
  const int cat = db::SELECT();
  const bool packtilt = VANMEZO("ntx", "PACKTILT");
  db::DBGOTOP();
  while (!db::DBEOF()) {
    const std::string name = UPPER(detail::fieldText("DBF"));
    const bool noPack = packtilt && db::fieldGetByName("PACKTILT").logicalOr(false);
    int rows = 0;
    while (!db::DBEOF() && UPPER(detail::fieldText("DBF")) == name) {
      ++rows;
      db::DBSKIP(1);
    }
    const std::string table = tableDirectory(name) + name;
    const FileFigures file = fileFigures(table + ".DBF");
    const bool memo = sys::FILE(table + ".dbt");
    list.items().push_back(Value::array(
        {Value(name), Value(file.size), Value(file.count), Value(rows), Value(" "), Value(memo), Value(noPack)}));
    db::DBSELECTAREA(cat);
  }
  db::DBSELECTAREA(previous);
  return list;
}

void UJRAIND(std::optional<bool> progress, std::optional<bool> help) {
  const std::string cat = cataloguePath();
  db::DBSELECTAREA(kCatalogueArea);
  if (!indexUsable(cat + ".ntx")) {
    if (!INXNYIT(cat, "", true, std::string("ntx"))) return;
    INDEXGEN("dbf+ntx", cat);
    db::DBCLOSEAREA();
  }
  if (!INXNYIT(cat, cat, false, std::string("ntx"), true)) return;
  auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
  auto form = std::make_shared<INDFORM>(gui::AppDesktop(), app);
  form->kellcsik = progress.value_or(true);
  form->taskList = true;
  form->SetModal();
  form->Create(help.value_or(false));
  MYCENTER(Value(vexa2::GETAPP()), form);
  // The list is read: the window waits for the user holding nothing.
  closeCatalogue();
  form->ShowModal();
  db::DBCLOSEALL();
}

const ReindexRun& reindexRun() { return currentRun(); }

ReindexRunBracket::ReindexRunBracket(ReindexRun run) : previous_(std::exchange(currentRun(), std::move(run))) {}
ReindexRunBracket::~ReindexRunBracket() { currentRun() = std::move(previous_); }

void registerReindexProcedures() {
  if (platform::isRegistered("UJRAIND")) return;
  platform::registerFunction("UJRAIND", 0, 2, 'U', false, [](const Args& a) {
    auto flag = [&a](std::size_t i) { return a[i].isLogical() ? std::optional<bool>(a[i].logical()) : std::nullopt; };
    UJRAIND(flag(0), flag(1));
    return Value();
  });
}

// ---------------------------------------------------------------- layout

_INDFORM::_INDFORM(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{428, 297}),
               size.value_or(gui::Size{534, 392}), [&] {
                 Value pp = form::withDesignerFont(std::move(presParam));
                 pp.items().push_back(Value::array({Value(gui::pp::Bg), Value(-2)}));
                 return pp;
               }(),
               visible.value_or(false)) {
  editControls = Value::array();
  taskList = true;
  setTitle("indform");
  obrowse = std::make_shared<ABR>(nullptr, nullptr, gui::Point{8, 16}, gui::Size{400, 332});
  obrowse->clipSiblings = true;
  obrowse->type = 2;
  tomkell = std::make_shared<vexa2::kvCheckBox>(nullptr, nullptr, gui::Point{416, 328}, gui::Size{100, 24});
  tomkell->setCaption("Tömörítés kell");
  tomkell->tabStop = true;
  jelol = form::button({416, 256}, {100, 24}, "~Jelöli");
  mind = form::button({416, 220}, {100, 24}, "~Mindet jelöli");
  egysem = form::button({416, 184}, {100, 24}, "~Egyiket sem jelöli");
  indul = form::button({416, 152}, {100, 24}, "~Indexelés indul");
  kilep = form::button({416, 48}, {100, 24}, "~Kilépés");
  pbHelp = std::make_shared<JIXHELP>(nullptr, nullptr, gui::Point{496, 4}, gui::Size{24, 24},
                                     Value::array({Value::array({gui::pp::Bg, form::ButtonBg}),
                                                   Value::array({gui::pp::Fg, form::ButtonFg})}));
  pbHelp->tabStop = true;
}

gui::Window& _INDFORM::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(-2);
  vexa2::createOnDrawingArea(*this, {obrowse, tomkell, jelol, mind, egysem, indul, kilep, pbHelp});
  return *this;
}

// ---------------------------------------------------------------- the window

INDFORM::INDFORM(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : _INDFORM(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  taskList = true;
  setTitle("Újraindexelés");
  auto action = [](std::function<void()> f) {
    return Value::block([f = std::move(f)](const Args&) {
      f();
      return Value();
    });
  };
  _INDFORM::jelol->Activate(action([this] { jelol(); }));
  _INDFORM::indul->Activate(action([this] { indul(); }));
  _INDFORM::egysem->Activate(action([this] { egysem(); }));
  _INDFORM::mind->Activate(action([this] { mind(); }));
  kilep->Activate(action([this] { bezar(); }));
  run = currentRun();
  tmb = indTablaLista();
  th = static_cast<int>(tmb.items().size());
  obrowse->connectarray(tmb);
  obrowse->addcolumna(Value::array({1, "Név", "C", 8, 0, 9}));
  obrowse->addcolumna(Value::array({2, "Méret", "N", 8, 0, 8}));
  obrowse->addcolumna(Value::array({3, "Rekordszám", "N", 8, 0, 7}));
  obrowse->addcolumna(Value::array({4, "Index db.", "N", 2, 0, 3}));
  obrowse->addcolumna(Value::array({5, "Jelölve", "C", 1, 0, 4}));
  const char* pictures[] = {nullptr, "@KR 999 999 999 999 ", "@KR  999 999 999 ", "@KR 999 "};
  for (int c = 2; c <= 4; ++c)
    if (auto col = obrowse->GetColumn(c)) col->picture = pictures[c - 1];
  obrowse->hScroll = false;
  obrowse->enablesearch(true);
  obrowse->enableorder(true);
  obrowse->on.itemSelected = [this](const Args&) {
    jelol();
    return Value();
  };
}

INDFORM& INDFORM::Create(bool help) {
  create();
  if (Status() != 1) return *this;
  if (help) pbHelp->mutat = "proc_indexel";
  else pbHelp->hide();
  return *this;
}

bool INDFORM::jelol() {
  const int row = obrowse->recno();
  if (row >= 1 && row <= th) {
    Value r = tmb.items()[static_cast<std::size_t>(row - 1)];
    cell(r, 5) = Value(cell(r, 5).textOr() == "*" ? " " : "*");
    if (row < th) obrowse->Down();
  }
  obrowse->RefreshAll();
  obrowse->setInputFocus();
  return true;
}

void INDFORM::markAll(const char* mark) {
  for (Value r : tmb.items()) cell(r, 5) = Value(mark);
  obrowse->RefreshAll();
  obrowse->setInputFocus();
}

bool INDFORM::mind() {
  markAll("*");
  return true;
}

bool INDFORM::egysem() {
  markAll(" ");
  return true;
}

bool INDFORM::bezar() {
  EndDialog(Value(true));
  return true;
}

bool INDFORM::csik_von(CSIKBOX* window) {
  if (window) window->halad(static_cast<double>(db::RECNO()));
  return true;
}

bool INDFORM::indul() {
  const Value self(std::static_pointer_cast<platform::Object>(shared_from_this()));
  const bool marked = std::any_of(tmb.items().begin(), tmb.items().end(),
                                  [](const Value& row) { return row.items()[4].textOr() == "*"; });
  // A run works alone on what it needs; refused, nothing is begun and the marks stay.
  if (marked && run.begin && !run.begin()) return false;
  int count = 0;
  // The marked tables whose indexes the run did not build whole (each told as it was met):
  // the closing box counts only what was built, and names these.
  std::vector<std::string> notBuilt;
  // Whatever way the run ends, the window lets go of what the run held (the table it was at,
  // the catalogue) and the run is recorded, now that it is done.
  struct RunEnd {
    INDFORM& form;
    int& count;
    bool begun;
    void now() {
      closeCatalogue();
      if (std::exchange(begun, false) && form.run.end) form.run.end(count);
    }
    ~RunEnd() { now(); }
  } runEnd{*this, count, marked};
  std::unique_ptr<CSIKBOX> window;
  if (kellcsik) {
    window = std::make_unique<CSIKBOX>(self, self);
    window->create();
  }
  CSIKBOX* win = window.get();
  disable();
  PROGRESSBE();
  // Every index built in this run waits in one work folder of its directory.
  MunkaMappakEgyutt workFolders;
  const std::string catName = UPPER(ALLTRIM(pubText("pub_ntx")));
  auto earlyEnd = [&](const std::string& text) {
    runEnd.now();
    HIBAUZ(text, std::nullopt, self);
    if (win) win->bezar();
    PROGRESSKI();
    enable();
    return false;
  };
  // A table the run cannot open ends it, told with the file, the cause and what stands.
  std::optional<FileFailure> openFailed;
  auto quietly = [&](const std::function<bool()>& open) {
    QuietOpen quiet;
    const bool ok = open();
    openFailed = quiet.failure();
    return ok;
  };
  auto cannotOpen = [&](const std::string& table, const std::string& work) {
    FileFailure f = openFailed.value_or(fileFailure({}, table + ".DBF", 0, {}, {}, FileFailure::Open));
    if (f.cause.empty() && f.osCode == 0) f.cause = "a fájl nem nyitható meg";
    f.work = (count > 1 ? "Az előtte sorra került táblák indexei elkészültek. " : "") + work;
    f.again = "indítsa újra az újraindexelést";
    return earlyEnd(table + " nem nyitható!;" + failureForUser(f));
  };
  const std::string notBegun = "Ez a tábla és a sorban utána következők kimaradtak, az adataik nem változtak.";

  for (Value row : tmb.items()) {
    if (cell(row, 5).textOr() != "*") continue;
    ++count;
    const std::string name = cell(row, 1).textOr();
    const std::string dir = tableDirectory(name);
    const std::string table = dir + name;

    // The catalogue's rows of the table, read before it is opened: the catalogue's own
    // table is given up by the window for its turn.
    if (!quietly(openCatalogue)) return cannotOpen(table, notBegun);
    db::DBSELECTAREA(std::string_view("ntx"));
    if (!db::DBSEEK(Value(platform::PADR(name, 8)))) return earlyEnd("Nincs ilyen dbf!  ( " + name + " )");
    std::vector<std::pair<std::string, std::string>> orders;  // index file, key
    for (; !db::DBEOF() && UPPER(detail::fieldText("DBF")) == name; db::DBSKIP(1))
      orders.emplace_back(detail::fieldText("NTX"), detail::fieldText("KULCS"));
    if (name == catName) db::DBCLOSEAREA();

    // A table the engine cannot open gets its verdict before the open, and a damaged
    // table never reaches the error handler. Each is told once, as every damaged table is,
    // with the restore: no rebuild mends it.
    bool reported = false;
    auto damaged = [&](const platform::ErrorObject& e, const std::string& work) {
      cell(row, 7) = Value(true);
      if (!reported) HIBAUZ(damageText(e, work), std::nullopt, self);
      reported = true;
    };
    const std::string untouched = "A tábla adatain nem változott semmi, az indexei a régiek maradtak.";
    // A key of the catalogue that is not the installation's is no key to build on: the
    // catalogue's damage, told as every damaged table is; the table's indexes stay as they are.
    std::string foreign;
    for (const auto& [ntx, key] : orders)
      if (foreign.empty() && !key.empty()) foreign = foreignCatalogueKey(ntx, key);
    if (!foreign.empty()) {
      // The file named is the catalogue's: the table whose indexes stay is named by itself.
      damaged(catalogueKeyDamage(foreign),
              "A(z) " + name + " tábla adatain nem változott semmi, az indexei a régiek maradtak.");
      notBuilt.push_back(name);
      continue;
    }
    if (const auto refused = engineRefusal(table)) {
      damaged(*refused, untouched);
      notBuilt.push_back(name);
      continue;
    }

    auto open = [&] {
      db::DBSELECTAREA(0);
      return INXNYIT(table, "", true, name) ? db::SELECT() : 0;
    };
    int area = 0;
    quietly([&] { return (area = open()) != 0; });
    if (area == 0) return cannotOpen(table, notBegun);
    // The size is weighed against the count only now that the table is held alone: the
    // list's count was read earlier, and a record another workstation appended since (or
    // was appending then) is no damage. Whole records past the count are told as such,
    // which no pack may cut off.
    cell(row, 3) = Value(static_cast<double>(db::LASTREC()));
    if (const std::string past = szamonTuliRekordok(db::existingPath(table, ".dbf")); !past.empty()) {
      cell(row, 7) = Value(true);
      HIBAUZ(past, std::nullopt, self);
    } else if (const std::string off = sizeOff(db::existingPath(table, ".dbf"), cell(row, 3).numOr(0)); !off.empty()) {
      const std::string file = db::existingPath(table, ".dbf");
      damaged(db::makeError(platform::gen::OpenError, file + ": " + db::kDamagedTable + off, file, 0, "PACK"),
              "A program a tábla indexeit újraépíti, de a táblát nem tömöríti: az adatain nem változik semmi.");
    }

    bool packed = false;
    try {
      if (tomkell->GetValue() && !cell(row, 7).logicalOr(false)) {
        db::DBPACK();
        packed = true;
        if (cell(row, 6).logicalOr(false)) {
          db::DBGOTOP();
          if (win) win->indul(static_cast<double>(db::LASTREC()), std::string("Memo fájl tömöritése  %"));
          // The compacted copy and the table's old files are exchanged as one unit: a kill
          // between the table's rename and its memo file's is finished or undone by the next
          // start, so the records never point into another memo file.
          CsereEgyseg csere("tomorites", dir);
          std::string why = csere.mappaHiba();
          if (!csere.mappa().empty()) {
            const std::string work = csere.mappa() + "workmemo";
            db::Scope all;
            all.forBlock = Value::block([this, win](const Args&) {
              csik_von(win);
              return Value(true);
            });
            db::DBCOPYTO(work, {}, all);
            db::DBSELECTAREA(area);
            db::DBCLOSEAREA();
            csere.hozzaad(db::existingPath(table, ".dbf"), db::existingPath(work, ".dbf"));
            csere.hozzaad(db::existingPath(table, ".dbt"), db::existingPath(work, ".dbt"));
            why = csere.vegrehajt();
          } else {
            db::DBSELECTAREA(area);
            db::DBCLOSEAREA();
          }
          if (!why.empty()) HIBAUZ("A megjegyzésfájl tömörítése nem sikerült: " + table + ".;" + why, std::nullopt, self);
          quietly([&] { return (area = open()) != 0; });
          if (area == 0)
            return cannotOpen(table, "A tábla tömörítése elkészült, az indexei nem épültek újra; a sorban utána "
                                     "következő táblák kimaradtak, az adataik nem változtak.");
        }
      }

      bool everyIndex = true;
      for (const auto& [ntx, key] : orders) {
        if (key.empty()) continue;
        if (!path::isPlainName(ntx)) {
          HIBAUZ(dir + ntx + " index fájl nincs meg!", std::nullopt, self);
          everyIndex = false;
          continue;
        }
        db::DBSELECTAREA(area);
        INDEXGEN(key, dir + ntx, win);
      }
      // Still held alone: a killed writer's mark is answered by the indexes just built.
      if (everyIndex) {
        db::forgetInFlight(db::existingPath(table, ".dbf"));
        detail::indexesRebuilt(table);
      } else {
        notBuilt.push_back(name);
      }
    } catch (const platform::RuntimeError& e) {
      if (!isDamage(e)) {
        // A write, sync or rename the disk refused: told in the words of every task, the
        // file, the cause and the way on; the tables not reached yet stay as they were.
        const platform::ErrorObject& err = e.error();
        if (err.osCode == 0) throw;
        try {
          db::DBSELECTAREA(area);
          db::DBCLOSEAREA();
        } catch (const platform::RuntimeError&) {
          // Its failure is the same disk's: the first one is told.
        }
        // The file as the user sees it; a link or a FIFO standing under its name is told as
        // such, not as a fault of the disk.
        const std::string file = err.fileName.empty() ? table : sys::shownPath(err.fileName);
        struct stat st;
        const int code = !err.fileName.empty() && platform::sys::io::lookAt(err.fileName, st) == 0 && !S_ISREG(st.st_mode) &&
                                 !S_ISDIR(st.st_mode)
                             ? platform::os::NotRegularFile
                             : err.osCode;
        return earlyEnd(failureForUser(fileFailure("Az újraindexelés megszakadt (" + table + ")", file, code,
                                                   "A tábla adatai nem sérültek; a még sorra nem került táblák a "
                                                   "régiek maradtak.",
                                                   "indítsa újra az újraindexelést")));
      }
      notBuilt.push_back(name);
      damaged(e.error(), packed ? "A tábla tömörítése elkészült, a megjegyzésfájlja a régi maradt, az "
                                         "indexeit a program következő indítása újraépíti."
                                : untouched);
    }
    db::DBSELECTAREA(area);
    db::DBCLOSEAREA();
  }

  PROGRESSKI();
  if (win) win->bezar();
  enable();
  runEnd.now();
  if (count != 0) {
    const int built = count - static_cast<int>(notBuilt.size());
    std::string text = platform::PADL(std::to_string(built), 4) + " db. file indexelése kész.";
    if (!notBuilt.empty()) {
      std::string names;
      for (const std::string& n : notBuilt) names += (names.empty() ? "" : ", ") + UPPER(n);
      text += ";Nem készült el " + std::to_string(notBuilt.size()) + " tábla indexelése: " + names +
              ". Az okát és a teendőt a futás közben megjelent üzenet írta le.";
    }
    MYMSGBOX(text, std::string("Indexelés elkészült!"), self, std::nullopt,
             notBuilt.empty() ? icon::Information : icon::Warning);
  } else {
    HIBAUZ("Nem volt egy file sem kijelölve", std::string("Figyelem!"), self);
    obrowse->setInputFocus();
  }
  markAll(" ");
  return true;
}

const platform::ClassInfo& _INDFORM::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_indform", {&kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& INDFORM::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("indform", {&_INDFORM::staticClassInfo()}).done();
  return info;
}

}  // namespace kerno
