// The viewer's tables and indexes: opening a table with its columns, opening and closing
// one NTX index, the table's figures and the structure change.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "classlib/sle/kvsle.h"
#include "platform/core/error.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"
#include "platform/gui/dialogs.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "platform/text/utf8.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/strupd.h"
#include "proclib/tableview/brozer.h"
#include "proclib/tableview/brozer1.h"

namespace kerno {

using platform::Args;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {

constexpr const char* Alias = "brozer_fil";

// Field types the grid has no column for.
bool hidden(char type) { return std::string("BOVTXY").find(type) != std::string::npos; }

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nameAndExt(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The key expression an NTX file carries in its header (offset 22, the first 255 of 300
// bytes read, blanks trimmed and NULs dropped); nothing when the file cannot be read that far.
std::optional<std::string> ntxKeyText(const std::string& file) {
  // Through the file layer: beneath the data folder the start holds, never through a link.
  int fd = -1;
  if (platform::sys::io::openExisting(file, O_RDONLY, fd) != 0) return std::nullopt;
  std::string buf(300, '\0');
  std::size_t got = 0;
  const int err = platform::sys::io::readAllAt(fd, buf.data(), buf.size(), 22, file, got);
  ::close(fd);
  if (err != 0 || got < 300) return std::nullopt;
  std::string key = buf.substr(0, 255);
  std::string out;
  for (char c : key)
    if (c != '\0') out += c;
  return platform::ALLTRIM(out);
}

}  // namespace

void BROZER::buildColumns() {
  auto* w = area();
  astruct = w ? w->structure() : std::vector<db::FieldSpec>{};
  int pos = 0;
  for (const db::FieldSpec& f : astruct) {
    ++pos;
    if (hidden(f.type)) continue;
    gui::ColumnPtr column;
    if (csakolv || f.type == 'M') {
      const bool memo = f.type == 'M';
      Value link = Value::block([this, pos, memo](const Args&) -> Value {
        auto* a = area();
        if (!a) return {};
        Value v = a->fieldGet(pos);
        if (memo) return Value(std::string(platform::utf8::sub(v.textOr(), 0, 20)));
        return v;
      });
      column = std::make_shared<gui::VygColumn>(link, 0, f.name);
    } else {
      auto c = std::make_shared<VygGetColumn>(obrowse, f.name);
      c->dataLink = editblock(f.name);
      c->create();
      column = c;
    }
    obrowse->addColumn(column);
  }
  // Deleted records in pink, in every column.
  const Value color = Value::block([this](const Args&) -> Value {
    auto* a = area();
    return a && a->deleted() ? Value::array({3, Value()}) : Value::array({Value(), Value()});
  });
  for (int i = 1; i <= obrowse->colCount(); ++i) obrowse->GetColumn(i)->colorBlock = color;
}

Value BROZER::dbfnyit(const std::optional<std::string>& file, bool exclusive, bool direct) {
  const auto openTable = [&](const std::string& path) {
    try {
      db::NETERR(false);
      return db::DBUSEAREA(false, std::nullopt, path, Alias, !exclusive, csakolv);
    } catch (const platform::RuntimeError&) {
      return false;  // a file that is no table is refused like one in use
    }
  };
  const std::string refused = exclusive ? "Nem tudom megnyitni a fájlt exkluzív módon!" : "Nem tudom megnyitni a fájlt!";
  auto self = Value(platform::ObjectPtr(shared_from_this()));
  if (direct) {
    fris_mehet = false;
    const bool ok = openTable(file.value_or(dbffile));
    if (!ok) HIBAUZ(refused, std::nullopt, self);
    fris_mehet = true;
    return Value(ok);
  }
  fris_mehet = false;
  std::optional<std::string> name = file;
  for (;;) {
    if (!name || platform::ALLTRIM(*name).empty()) {
      if (obrowse->isVisible()) obrowse->hide();
      gui::VygFileDialog dlg;
      dlg.title = "DBF fájl választás";
      dlg.fileFilters = {{"DBF", "*.DBF"}};
      dlg.center = true;
      name = dlg.open(std::static_pointer_cast<gui::Window>(shared_from_this()), folderOf(dbffile));
    }
    if (!name) {
      if (dbffile.empty()) {
        if (db::SELECT(Alias) > 0) {
          db::AreaSelect sel(Alias);
          db::DBCLOSEAREA();
        }
        bezar();
        return {};
      }
      obrowse->show();
      focusGrid();
      fris_mehet = true;
      return Value(true);
    }
    spectur("seekany.avi");
    obrowse->hide();
    while (obrowse->colCount() > 0) {
      if (auto c = std::dynamic_pointer_cast<VygGetColumn>(obrowse->GetColumn(obrowse->colCount()))) c->destroy();
      obrowse->delColumn(obrowse->colCount());
    }
    if (db::SELECT(Alias) > 0) {
      db::DBSELECTAREA(Alias);
      db::DBCLOSEAREA();
    }
    db::DBSELECTAREA(0);
    if (!openTable(*name)) {
      closeProgress();
      HIBAUZ(refused, std::nullopt, self);
      dbffile.clear();
      setTitle("DEDOROZ");
      clearStatus();
      name.reset();
      continue;
    }
    break;
  }
  auto* w = area();
  w->goTop();
  filterExpr = {};
  locateExpr = {};
  buildColumns();
  setTitle(*name + "   " + (csakolv ? "(Csak olvasható)" : ""));
  // The path stays as chosen: reopening and the next proposals use it unchanged.
  dbffile = *name;
  if (!elso) focusGrid();
  elso = false;
  closeProgress();
  w->clearFilter();
  w->goTop();
  platform::setPub("filterkif", Value(std::string()));
  filterki->SetData(Value(std::string()));
  indnev->SetData(Value(" "));
  kulcs->SetData(Value(" "));
  ntxfile.clear();
  indexkulcs = Value(std::string());
  obrowse->GoTop();
  obrowse->RefreshAll();
  obrowse->show();
  stabil();
  focusGrid();
  fris_mehet = true;
  return Value(true);
}

void BROZER::indnyit(const std::optional<std::string>& file) {
  auto* w = area();
  if (!w) {
    focusGrid();
    return;
  }
  command([&] {
    std::optional<std::string> name = file;
    if (!name || name->empty()) {
      gui::VygFileDialog dlg;
      dlg.title = "Index fájl választás";
      dlg.fileFilters = {{"NTX", "*.ntx"}};
      dlg.center = false;
      name = dlg.open(std::static_pointer_cast<gui::Window>(shared_from_this()),
                      folderOf(ntxfile.empty() ? dbffile : ntxfile));
    }
    if (!name) return;
    if (platform::UPPER(name->size() >= 4 ? name->substr(name->size() - 4) : *name) != ".NTX") *name += ".ntx";
    // An index is found in any case of its name, like every table and index of the program;
    // a name that matches no file is told, not passed over as if no index had been asked for.
    *name = platform::path::resolve(*name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*name, ec)) {
      HIBAUZ("\"" + *name + "\" nem található!", std::nullopt, Value(platform::ObjectPtr(shared_from_this())));
      stabil();
      return;
    }
    const auto keyText = ntxKeyText(*name);
    if (!keyText) return;  // no index file, or too short to hold a header
    if (platform::typeOf(*keyText) != "C") {
      HIBAUZ("Ez az Index nem jó a DBF-hez!", std::nullopt, Value(platform::ObjectPtr(shared_from_this())));
      stabil();
      return;
    }
    const std::string before = ntxfile;
    bool ok = false;
    try {
      w->orderListClear();
      ok = w->orderListAdd(*name);
    } catch (const platform::RuntimeError&) {
      ok = false;
    }
    if (!ok) {
      // A damaged index file: the one open before comes back.
      try {
        w->orderListClear();
        if (!before.empty()) w->orderListAdd(before);
      } catch (const platform::RuntimeError&) {
        ntxfile.clear();
      }
      HIBAUZ("Ez az Index nem jó a DBF-hez!", std::nullopt, Value(platform::ObjectPtr(shared_from_this())));
      stabil();
      return;
    }
    w->goTop();
    obrowse->GoTop();
    ntxfile = *name;
    indexkulcs = Value(w->indexKey(0));
    indnev->SetData(Value("Index: " + platform::UPPER(nameAndExt(ntxfile))));
    kulcs->SetData(Value("Kulcs: " + indexkulcs.textOr()));
    stabil();
    obrowse->RefreshAll();
  });
}

void BROZER::indzar() {
  auto* w = area();
  if (!w) return;
  w->orderListClear();
  w->goTop();
  ntxfile.clear();
  indexkulcs = Value(std::string());
  indnev->SetData(Value(" "));
  kulcs->SetData(Value(" "));
  stabil();
  obrowse->GoTop();
  obrowse->RefreshAll();
  focusGrid();
}

void BROZER::struki(bool modify) {
  if (!area()) {
    focusGrid();
    return;
  }
  command([&] {
    auto* w = area();
    auto self = std::static_pointer_cast<gui::Window>(shared_from_this());
    auto dlg = std::make_shared<BROZER1>(modify, self, self);
    dlg->tablePath = dbffile;
    dlg->Center();
    dlg->taskList = true;
    dlg->setModalState(2);
    dlg->EnableChildResize(true);
    // The figures go in once the window has made its fields.
    dlg->create();
    dlg->filenev->SetData(Value(dbffile));
    dlg->filenev->SetFirstChar(1);  // the path from its start, not its padded end
    dlg->headerhossz->SetData(Value(double(w->headerLen())));
    dlg->rekmeret->SetData(Value(double(w->recordLen())));
    dlg->mezoszam->SetData(Value(double(w->fieldCount())));
    dlg->rekszam->SetData(Value(double(w->lastRec())));
    const Value result = dlg->ShowModal();
    if (modify) applyStructure(result);
  });
}

void BROZER::applyStructure(const Value& result) {
  if (!area() || !result.isArray() || result.items().size() < 2) return;
  command([&] {
    const Value rows = result.items()[0];
    const Value touched = result.items()[1];
    std::vector<db::FieldSpec> structure;
    for (const Value& r : rows.items()) {
      const auto& f = r.items();
      structure.push_back({platform::ALLTRIM(f[1].textOr()), f[2].textOr("C").empty() ? 'C' : f[2].textOr("C")[0],
                           int(f[3].numOr()), int(f[4].numOr())});
    }
    spectur("copy.avi");
    obrowse->hide();
    const std::string index = ntxfile;
    const std::string key = platform::UPPER(indexkulcs.textOr());
    const std::string r_filter = platform::pub<std::string>("filterkif");
    db::DBSELECTAREA(Alias);
    db::DBCLOSEAREA();
    const std::string base = dbffile.size() > 4 ? dbffile.substr(0, dbffile.size() - 4) : dbffile;
    // A table held by another workstation cannot be rebuilt: STRUPD says so itself, and the
    // viewer then reports no change.
    const bool rebuilt = STRUPD(base, structure, nullptr, true, std::nullopt, false);
    closeProgress();
    db::DBSELECTAREA(0);
    dbfnyit(dbffile);
    fris_mehet = false;
    std::string addition;
    if (!index.empty()) {
      bool hit = false;
      const std::size_t count = rebuilt && touched.isArray() ? touched.items().size() : 0;
      for (std::size_t i = 0; i < count && !hit; ++i) {
        const std::string name = platform::UPPER(touched.items()[i].textOr());
        hit = !name.empty() && key.find(name) != std::string::npos;
      }
      if (hit) {
        addition = "\rA módosítás az index kulcsot is érinti. Ezért az indexet bezártam!\raz index kulcsot javítani kell!";
      } else {
        indnyit(index);
        fris_mehet = false;
      }
    }
    if (!r_filter.empty() && applyFilter(r_filter)) {
      platform::setPub("filterkif", Value(r_filter));
      filterki->SetData(Value("FILTER!"));
      if (auto* a = area()) a->goTop();
      obrowse->GoTop();
    }
    stabil();
    if (rebuilt)
      MYMSGBOX("Változások átvezetve!" + addition, std::nullopt, Value(platform::ObjectPtr(shared_from_this())),
             std::nullopt, 11);
    obrowse->RefreshAll();
  });
}

}  // namespace kerno
