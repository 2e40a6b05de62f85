// The viewer's whole-table commands: COUNT, DELETE, RECALL, REPLACE and SUM under a typed
// condition; building an index from a typed key, rebuilding the open one, PACK and ZAP
// under an exclusive open; COPY TO and APPEND FROM another table.
//
// Typed texts go only through the evaluator: checked with its side-effect-free TYPE and
// compiled once per command. Commands that replace files (PACK, ZAP, the reindex, an
// index written over an existing file) do it only while the table is open exclusively, so
// no other workstation reads an index or a table while it is rewritten.

#include "classlib/appsvc/textsplit.h"
#include "classlib/sle/kvsle.h"
#include "classlib/status/progress.h"
#include "platform/core/error.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/modal.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/reclock.h"
#include "proclib/tableview/brozer.h"
#include "proclib/tableview/repabl.h"
#include "proclib/tableview/tablecmds.h"

namespace kerno {

using platform::Args;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {

constexpr const char* Alias = "brozer_fil";
const char* const NotLogical = "Hibás kifejezés. A kifejezésnek logikai típusúnak kell lennie!";
const char* const NotCharacter = "Hibás kifejezés. A kifejezésnek karakteres típusúnak kell lennie!";
const char* const NoFileLock = "A fájlt nem tudtam zárolni!   Valaki szintén használja.";
const char* const CountPicture = "@R 999 999 999";

// A typed text compiled once when TYPE gives it the wanted type; nothing otherwise.
std::optional<platform::Expr> typedExpr(const std::string& text, const char* type) {
  if (platform::typeOf(text) != type) return std::nullopt;
  try {
    return platform::compile(text);
  } catch (const platform::RuntimeError&) {
    return std::nullopt;
  }
}

bool truthy(const Value& v) { return v.isLogical() && v.logical(); }

bool endsWithNoCase(const std::string& name, const std::string& ext) {
  return name.size() >= ext.size() && platform::UPPER(name.substr(name.size() - ext.size())) == ext;
}

// Closes the progress window even when an evaluation error leaves the scan early.
struct ProgressGuard {
  BROZER& v;
  ~ProgressGuard() { v.closeProgress(); }
};

// The progress line of a scan: on every matching record of a small table, on every
// hundredth examined one of a large table.
void progressLine(BROZER& v, long records, long limit, long examined, const std::string& text) {
  if (v.oProgress && (records <= limit || examined % 100 == 0))
    v.oProgress->SetMessage(2, text + std::to_string(examined));
}

// The scope of a COPY or APPEND from the condition typed (empty: every record); the text
// is remembered first. Nothing when the input was cancelled or the condition refused.
std::optional<db::Scope> conditionScope(const Value& answer, std::string& remembered) {
  if (!answer.isText()) return std::nullopt;
  remembered = platform::ALLTRIM(answer.text());
  db::Scope scope;
  if (remembered.empty()) return scope;
  const auto cond = typedExpr(remembered, "L");
  if (!cond) {
    HIBAUZ(NotLogical);
    return std::nullopt;
  }
  scope.forBlock = platform::toBlock(*cond);
  return scope;
}

Value asOwner(BROZER& v) { return Value(platform::ObjectPtr(v.shared_from_this())); }

void closeViewerArea() {
  if (db::SELECT(Alias) > 0) {
    db::DBSELECTAREA(Alias);
    db::DBCLOSEAREA();
  }
  db::DBSELECTAREA(0);
}

// The table could not be opened again: the viewer forgets it and shows no rows, as at a
// start without a table, and offers the table-open dialog (Cancel there closes the viewer).
void lostTable(BROZER& v) {
  v.closeProgress();
  closeViewerArea();
  v.dbffile.clear();
  v.ntxfile.clear();
  v.indexkulcs = Value(std::string());
  v.reksorsz->SetData(Value("Rekord:   0/0"));
  v.indnev->SetData(Value(" "));
  v.kulcs->SetData(Value(" "));
  v.setTitle("DEDOROZ");
  v.dbfnyit();
}

// Opens the table again for shared use in place, with its index and filter; false when the
// table could not be opened (the viewer is then left without one).
bool reopenShared(BROZER& v) {
  closeViewerArea();
  if (!v.dbfnyit(v.dbffile, false, true).logicalOr(false)) {
    lostTable(v);
    return false;
  }
  if (!v.ntxfile.empty()) v.indnyit(v.ntxfile);
  const std::string filter = platform::pub<std::string>("filterkif");
  if (!filter.empty()) v.applyFilter(filter);
  if (auto* w = v.area()) w->goTop();
  v.obrowse->GoTop();
  return true;
}

// The table of the viewer open exclusively in place (after closing the shared area);
// refused, `dbfnyit` has said so.
bool reopenExclusive(BROZER& v) {
  closeViewerArea();
  return v.dbfnyit(v.dbffile, true, true).logicalOr(false);
}

std::string fileDialog(BROZER& v, const std::string& title, const std::string& mask, const std::string& start,
                       bool save) {
  gui::VygFileDialog dlg;
  dlg.title = title;
  dlg.fileFilters = {{platform::UPPER(mask.substr(2)), mask}};
  dlg.center = true;
  auto self = std::static_pointer_cast<gui::Window>(v.shared_from_this());
  const auto name = save ? dlg.saveAs(self, start) : dlg.open(self, start);
  return name.value_or(std::string());
}

}  // namespace

std::pair<bool, std::string> sumText(const std::string& expression, double sum, const Value& exact,
                                     const std::vector<db::FieldSpec>& structure) {
  for (const db::FieldSpec& f : structure) {
    if (platform::ALLTRIM(f.name) != platform::ALLTRIM(expression)) continue;
    std::string picture = "@R 999 999 999 999 999 999 999";
    if (f.dec > 0) picture.append(1, '.').append(size_t(f.dec), '9');
    return {true, "Összeg = " + platform::ALLTRIM(platform::TRANSFORM(Value(sum), picture)) + "  "};
  }
  return {false, "Összeg = " + platform::ALLTRIM(platform::numToText(exact))};
}

// ---------------------------------------------------------------- conditional operations

long countFor(db::WorkArea& area, const platform::Expr& condition) {
  long count = 0;
  db::Scope scope;
  scope.forBlock = platform::toBlock(condition);
  area.evalEach(Value::block([&count](const Args&) {
                  ++count;
                  return Value();
                }),
                scope);
  return count;
}

long replaceFor(BROZER& v, const std::string& field, const std::string& with, const std::string& condition) {
  auto* w = v.area();
  if (!w) return 0;
  const int pos = w->fieldPos(field);
  const platform::Expr value = platform::compile(with);
  const platform::Expr cond = platform::compile(condition);
  // The matching records are collected first, in the order the viewer shows them: a
  // replaced value that moves a record within the controlling index can then neither
  // bring it round again nor let another one be passed over.
  const long records = w->lastRec();
  std::vector<std::pair<long, long>> matches;  // record number, examined count
  long examined = 0;
  w->goTop();
  while (!w->eof()) {
    ++examined;
    if (truthy(platform::eval(cond))) matches.emplace_back(w->recNo(), examined);
    w->skip(1);
  }
  for (const auto& [recno, seen] : matches) {
    w->goTo(recno);
    progressLine(v, records, 8000, seen, "Replace: ");
    REC_LOCK();
    w->fieldPut(pos, platform::eval(value));
  }
  w->unlock();
  return long(matches.size());
}

void BROZER::countol() {
  command([&] {
    auto* w = area();
    if (!w) return;
    const Value v = ask("Kérem a COUNT adatot", "COUNT FOR:", countkif);
    if (v.isText()) {
      const std::string text = platform::ALLTRIM(v.text());
      if (text.empty()) {
        obrowse->RefreshAll();
        countkif.clear();
      } else if (const auto cond = typedExpr(text, "L"); !cond) {
        HIBAUZ(NotLogical);
      } else {
        spectur("seekany.avi");
        const long keep = w->recNo();
        long count = 0;
        {
          ProgressGuard guard{*this};
          count = countFor(*w, *cond);
          w->goTo(keep);
        }
        MYMSGBOX("Count = " + platform::ALLTRIM(platform::TRANSFORM(Value(double(count)), CountPicture)) + "  ",
                 std::nullopt, asOwner(*this), std::nullopt, icon::Information);
        obrowse->RefreshAll();
        countkif = text;
      }
    }
    stabil();
  });
}

namespace {

// DELETE FOR and RECALL FOR share their run: the condition typed (empty: every record)
// checked and remembered, the table locked as a whole, then every record the scan meets
// that matches marked or unmarked. Nothing happens when the input is cancelled, the
// condition refused (then nothing is remembered) or the lock refused. The number of records
// marked or unmarked, nothing when nothing ran.
struct MarkRun {
  const char* animation;
  long progressLimit;
  const char* progressText;
  void (db::WorkArea::*mark)();
};

std::optional<long> markFor(BROZER& v, db::WorkArea& w, const Value& answer, std::string& remembered,
                            const MarkRun& run) {
  if (!answer.isText()) return std::nullopt;
  const std::string text = platform::ALLTRIM(answer.text());
  const auto cond = typedExpr(text, "L");
  if (!text.empty() && !cond) {
    HIBAUZ(NotLogical);
    return std::nullopt;
  }
  remembered = text;
  if (!FIL_LOCK(2)) {
    HIBAUZ(NoFileLock);
    return std::nullopt;
  }
  v.spectur(run.animation);
  ProgressGuard guard{v};
  long examined = 0, marked = 0;
  const long records = w.lastRec();
  w.goTop();
  while (!w.eof()) {
    ++examined;
    if (!cond || truthy(platform::eval(*cond))) {
      ++marked;
      progressLine(v, records, run.progressLimit, examined, run.progressText);
      (w.*run.mark)();
    }
    w.skip(1);
  }
  w.unlock();
  return marked;
}

}  // namespace

void BROZER::Deletel() {
  command([&] {
    auto* w = area();
    if (!w) return;
    const Value v = ask("Kérem a For kifejezést (Üres: ALL)", "Delete FOR:", delkif);
    const auto deleted = markFor(*this, *w, v, delkif, {"Delete.avi", 8000, "Törölt rekord: ", &db::WorkArea::deleteRecord});
    if (!deleted) return;
    MYMSGBOX(platform::TRANSFORM(Value(double(*deleted)), CountPicture) + "  rekord törölve", std::nullopt,
             asOwner(*this), std::nullopt, icon::Information);
    w->goTop();
    stabil();
    obrowse->RefreshAll();
  });
}

void BROZER::unDeletel() {
  command([&] {
    auto* w = area();
    if (!w) return;
    const Value v = ask("Kérem a For kifejezést (Üres: ALL)", "RECALL FOR:", undelkif);
    const long keep = w->recNo();
    std::optional<long> recalled;
    {
      // The scan must meet the deleted records; they are hidden again afterwards when the
      // viewer hides them, also when an evaluation error ends the scan early.
      struct DeletedShown {
        bool hide;
        ~DeletedShown() { platform::settings().set(platform::set::Deleted, Value(hide)); }
      } shown{checked};
      platform::settings().set(platform::set::Deleted, Value(false));
      recalled = markFor(*this, *w, v, undelkif, {"seekin.avi", 10000, "Recall: ", &db::WorkArea::recall});
    }
    if (!recalled) return;
    MYMSGBOX(platform::TRANSFORM(Value(double(*recalled)), CountPicture) + "  rekord helyreállítva", std::nullopt,
             asOwner(*this), std::nullopt, icon::Information);
    w->goTo(keep);
    obrowse->RefreshAll();
    stabil();
  });
}

void BROZER::replacel() {
  command([&] {
    auto* w = area();
    if (!w) return;
    auto self = std::static_pointer_cast<gui::Window>(shared_from_this());
    auto dlg = std::make_shared<REPABL>(self, self);
    dlg->SetModal();
    dlg->Center(self);
    dlg->create();
    dlg->wmit->SetData(Value(platform::PADR(repmit.textOr(), 10)));
    dlg->wmire->SetData(Value(platform::PADR(repmire.textOr(), 250)));
    dlg->wfor->SetData(Value(platform::PADR(repfor.textOr(), 250)));
    const Value result = dlg->ShowModal();
    if (!result.isArray() || result.items().size() != 3) return;
    const long keep = w->recNo();
    repmit = Value(platform::ALLTRIM(result.items()[0].textOr()));
    repmire = Value(platform::ALLTRIM(result.items()[1].textOr()));
    repfor = Value(platform::ALLTRIM(result.items()[2].textOr()));
    spectur("seekany.avi");
    {
      ProgressGuard guard{*this};
      replaceFor(*this, repmit.text(), repmire.text(), repfor.text());
    }
    w->goTo(keep);
    obrowse->RefreshAll();
    stabil();
  });
}

void BROZER::sumol() {
  command([&] {
    auto* w = area();
    if (!w) return;
    auto self = std::static_pointer_cast<gui::Window>(shared_from_this());
    auto dlg = std::make_shared<SUMABL>(self, self);
    dlg->SetModal();
    dlg->Center(self);
    dlg->create();
    dlg->wmit->SetData(Value(platform::PADR(sumit, 100)));
    dlg->wfor->SetData(Value(platform::PADR(sufor, 250)));
    const Value result = dlg->ShowModal();
    if (!result.isArray() || result.items().size() != 2) return;
    spectur("seekany.avi");
    const long keep = w->recNo();
    sumit = platform::ALLTRIM(result.items()[0].textOr());
    sufor = platform::ALLTRIM(result.items()[1].textOr());
    const platform::Expr expression = platform::compile(sumit);
    db::Scope scope;
    scope.forBlock = platform::toBlock(platform::compile(sufor));
    Value sum(0.0);
    {
      ProgressGuard guard{*this};
      w->evalEach(Value::block([&](const Args&) {
                    const Value v = platform::eval(expression);
                    sum = platform::numberResult(sum.numOr() + v.numOr(), sum, v, '+');
                    return Value();
                  }),
                  scope);
      w->goTo(keep);
    }
    obrowse->RefreshAll();
    stabil();
    const auto [picture, text] = sumText(sumit, sum.numOr(), sum, astruct);
    if (picture)
      MYMSGBOX(text, std::nullopt, asOwner(*this), std::nullopt, icon::Information);
    else
      gui::MsgBox(text);
  });
}

// ---------------------------------------------------------------- table maintenance

void BROZER::indgen() {
  command([&] {
    auto* w = area();
    if (!w) return;
    const auto parts = vexa2::SPLITPATH(dbffile);
    std::string file = fileDialog(*this, "INDEX " + parts.name + parts.extension + " TO:", "*.ntx",
                                  parts.drive + parts.directory + "*.ntx", true);
    if (file.empty()) return;
    if (!endsWithNoCase(file, ".NTX")) file += ".ntx";
    const bool replaces = platform::sys::FILE(file);
    if (replaces && !DONTES(file + " már létezik. Felülírhatom?", std::nullopt, false, asOwner(*this))) return;
    const Value v = ADATBE(Value("INDEX To " + file), Value("ON: "), Value(std::string(40, ' ')),
                           Value(std::string(255, 'X')), Value(40), Value(), Value(), Value(true), Value(), Value(),
                           Value(), asOwner(*this));
    if (!v.isText()) return;
    const std::string key = platform::ALLTRIM(v.text());
    if (key.empty()) {
      HIBAUZ("Nincs indexkulcs, indexelés nem történt!");
      return;
    }
    const auto keyExpr = typedExpr(key, "C");
    if (!keyExpr) {
      HIBAUZ(NotCharacter);
      return;
    }
    const auto build = [&](db::WorkArea& a) {
      spectur("copy.avi");
      ProgressGuard guard{*this};
      a.createIndex(file, key, platform::toBlock(*keyExpr), false);
      ntxfile = file;
      indexkulcs = Value(a.indexKey(0));
      const auto ip = vexa2::SPLITPATH(ntxfile);
      indnev->SetData(Value("Index: " + platform::UPPER(ip.name + ip.extension)));
      kulcs->SetData(Value("Kulcs: " + indexkulcs.textOr()));
    };
    if (!replaces) {
      // A new file nobody else can have open: the table's file lock keeps the records still
      // while the keys are read.
      if (FIL_LOCK(2)) build(*w);
      else HIBAUZ(NoFileLock);
      w->unlock();
    } else {
      // Rewriting an index file another workstation may be reading needs the table for
      // ourselves; held elsewhere, nothing is written and the table comes back as it was.
      closeViewerArea();
      bool alone = false;
      try {
        db::NETERR(false);
        alone = db::DBUSEAREA(false, std::nullopt, dbffile, Alias, false, false);
      } catch (const platform::RuntimeError&) {
        alone = false;  // held by another workstation
      }
      if (alone) {
        build(*area());
      } else {
        HIBAUZ(NoFileLock);
      }
      if (!reopenShared(*this)) return;
    }
    stabil();
    obrowse->RefreshAll();
  });
}

void BROZER::reindel() {
  command([&] {
    if (ntxfile.empty()) {
      HIBAUZ("Nincs Index nyitva!");
      return;
    }
    if (!DONTES("Indulhat az újraindexelés?", std::nullopt, false, asOwner(*this))) return;
    closeViewerArea();
    spectur("seekany.avi");
    if (!reopenExclusive(*this)) {
      lostTable(*this);
      return;
    }
    indnyit(ntxfile);
    if (auto* w = area()) w->reindex();
    if (!reopenShared(*this)) return;
    closeProgress();
    MYMSGBOX("Újraindexelés OK!", std::nullopt, asOwner(*this), std::nullopt, icon::Information);
    stabil();
    obrowse->RefreshAll();
  });
}

namespace {

// PACK and ZAP: the table exclusively for the removal, with its index attached first so
// that the removal keeps it in step (PACK rebuilds the open orders, ZAP empties them; an
// index attached after a PACK would name records the table no longer holds), then back to
// shared use with its index and filter (also when the exclusive open was refused and
// nothing was removed).
void removeRecords(BROZER& v, bool all) {
  if (reopenExclusive(v)) {
    v.spectur("remove.avi");
    ProgressGuard guard{v};
    if (!v.ntxfile.empty()) v.indnyit(v.ntxfile);
    auto* w = v.area();
    if (all) w->zap();
    else w->pack();
  }
  if (!reopenShared(v)) return;
  v.stabil();
  v.obrowse->RefreshAll();
}

}  // namespace

void BROZER::packol() {
  command([&] {
    if (!DONTES("Mehet a Pack?", std::nullopt, false, asOwner(*this))) return;
    removeRecords(*this, false);
  });
}

void BROZER::zapol() {
  command([&] {
    if (!DONTES("Mehet a Zap?", std::nullopt, false, asOwner(*this))) return;
    if (!DONTES("Az összes adat törlödik a fájlból! \r\rBiztos induhat a Zap?", std::string("FIGYELEM!"), false,
                asOwner(*this)))
      return;
    removeRecords(*this, true);
  });
}

// ---------------------------------------------------------------- copy and append

void BROZER::copyz() {
  command([&] {
    auto* w = area();
    if (!w) return;
    const auto parts = vexa2::SPLITPATH(dbffile);
    std::string file = fileDialog(*this, "COPY TO:", "*.dbf", parts.drive + parts.directory + "*.dbf", true);
    if (file.empty()) return;
    if (!endsWithNoCase(file, ".DBF")) file += ".dbf";
    // The file the copy would write, compared with the open table as a file: another path
    // to it (another case, a link) is still the same table.
    if (platform::path::sameFile(db::newFilePath(file, ".dbf"), w->path())) {
      HIBAUZ("Nem lehet önmagára másolni a fájlt!");
      return;
    }
    if (platform::sys::FILE(file) &&
        !DONTES(file + " már létezik. Felülírhatom?", std::nullopt, false, asOwner(*this)))
      return;
    const Value v = ask("COPY " + dbffile + " To " + file, "FOR", copykif);
    // Remembered before the check, so that a refused condition is offered again.
    const auto scope = conditionScope(v, copykif);
    if (!scope) return;
    spectur("copy.avi");
    {
      ProgressGuard guard{*this};
      w->suspendNotifications();
      const long keep = w->recNo();
      struct Resume {
        db::WorkArea& a;
        long rec;
        ~Resume() {
          a.goTo(rec);
          a.resetNotifications();
        }
      } resume{*w, keep};
      w->copyTo(file, {}, *scope);
    }
    stabil();
    obrowse->RefreshAll();
  });
}

void BROZER::appendel() {
  command([&] {
    auto* w = area();
    if (!w) return;
    std::string file = fileDialog(*this, "APPEND FROM:", "*.dbf", std::string(), false);
    if (file.empty()) return;
    if (!endsWithNoCase(file, ".DBF")) file += ".dbf";
    const std::string source = db::existingPath(file, ".dbf");
    if (platform::path::sameFile(source, w->path())) {
      HIBAUZ("Nem lehet önmagából Appendelni!");
      return;
    }
    if (!platform::sys::FILE(source)) {
      HIBAUZ("Nem található a megadott fájl!");
      return;
    }
    const Value v = ask("APPEND " + dbffile + " From " + file, "FOR", appendkif);
    // Checked against the viewed table; the block then runs on the source's records.
    const auto scope = conditionScope(v, appendkif);
    if (!scope) return;
    spectur("copy.avi");
    {
      ProgressGuard guard{*this};
      w->appendFrom(source, {}, *scope);
    }
    stabil();
    obrowse->RefreshAll();
  });
}

}  // namespace kerno
