#include "proclib/preview/gralist.h"

#include <filesystem>

#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/window.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/preview/pagecmd.h"
#include "proclib/preview/vygpreview.h"
#include "proclib/syssvc/oini.h"
#include "proclib/table/wrkfile.h"

namespace kerno {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Value;

namespace {

Value pubValue(const char* name) { return platform::memvarGet(name).value_or(Value()); }

// The printer the INI file names for graphic lists; "" for the default printer.
std::string iniPrinter(bool a5) { return oIniEntry("Printer", a5 ? "DefaultPrinterA5" : "DefaultPrinter"); }

// The dialog that holds the input focus, climbing from the focused control.
gui::WindowPtr focusedDialog() {
  for (gui::WindowPtr w = gui::SetAppFocus(); w; w = w->parent())
    if (std::dynamic_pointer_cast<gui::VygDialog>(w)) return w;
  return nullptr;
}

// The page store lies in the process's own scratch directory unless pub_temput names one.
std::string storeDirectory() {
  const Value t = pubValue("pub_temput");
  const std::string dir = t.isText() ? platform::ALLTRIM(t.text()) : std::string();
  if (!dir.empty() && std::filesystem::is_directory(dir)) return dir.back() == '/' ? dir : dir + "/";
  return platform::sys::scratchDirectory();
}

// A list still open (a preview the user keeps on screen) holds its page store under the
// alias: the next list takes the first free alias of the same stem, so that lists never
// meet. Every routine of a list reaches its store through the list's own `munfile`.
std::string freeAlias(const std::string& alias) {
  if (db::SELECT(alias) == 0) return alias;
  for (int n = 2;; ++n) {
    const std::string next = alias + std::to_string(n);
    if (db::SELECT(next) == 0) return next;
  }
}

}  // namespace

std::shared_ptr<MyPreview> GRALIST(const GralistArgs& a) {
  const int selected = db::SELECT();
  ListSettings s;
  const double saved = a.saved.value_or(0);
  s.munfile = saved != 0 ? "graftar" : freeAlias(a.alias.value_or("wrklist"));
  const std::string title = platform::PADR(a.title.value_or(std::string()), 50);
  s.preview = a.preview ? *a.preview : pubValue("pub_prev").logicalOr(true);
  s.fekszik = a.landscape.value_or(false) ? 2 : 1;
  s.a5 = a.a5.value_or(false);
  s.prevshow = a.show ? *a.show : pubValue("pub_pshow").logicalOr(true);
  s.cAktPrinter = a.printer ? *a.printer : iniPrinter(s.a5);
  gui::WindowPtr hivo;
  if (s.preview) {
    hivo = focusedDialog();
    if (hivo) hivo->disable();
  }
  auto list = MyPreview::make(a.landscape.value_or(false), s);
  if (s.preview) {
    list->listnev = title;
    list->oview->listnev = title;
    list->odlg->setTitle(title);
    list->pment = a.saveMode.value_or(1);
    list->plist = a.printMode.value_or(1);
    if (list->pment == 0) list->oxbps->disable();
    if (list->plist == 0) list->oxbpn->disable();
    list->hivo = hivo;
    list->aktiv = false;
    list->c_keppel->setData(Value(false));
  }
  list->pfejl = {a.header.value_or(true), a.rule.value_or(true), a.footer.value_or(true)};
  list->lablogo = a.logo.value_or(true);
  list->toltes = saved;
  list->osel = selected;
  list->grafekvo = a.landscape.value_or(false);
  list->munfile = s.munfile;
  list->fekszik = s.fekszik;
  list->a5 = s.a5;
  // The list's date and time are read together when it begins.
  list->made = platform::DATE();
  if (pubValue("pub_lidokell").logicalOr(false)) platform::setPub("pub_lido", Value(platform::LEFT(platform::TIME(), 5)));
  if (saved == 0) {
    const std::string name = WRKFIGEN("wrkli", preview::pageStoreFields(), storeDirectory());
    bool open = !name.empty();
    if (open) {
      db::DBSELECTAREA(0);
      open = db::DBUSEAREA(false, std::nullopt, name + ".dbf", s.munfile, false);
      if (open) {
        db::DBCREATEINDEX(name + ".ntx", preview::kPageKey);
        db::ORDLISTCLEAR();
        db::ORDLISTADD(name + ".ntx");
      }
    }
    if (!open) {
      // Without a page store the list cannot be drawn: the caller gets no object.
      list->discard();
      for (const char* ext : {".dbf", ".dbt", ".ntx"})
        if (!name.empty()) (void)platform::sys::io::removeFile(name + ext);
      db::DBSELECTAREA(selected);
      return nullptr;
    }
    list->wrkfile = name;
  }
  db::DBSELECTAREA(selected);
  return list;
}

namespace {
void eraseStore(MyPreview& list) {
  if (list.toltes != 0 || list.wrkfile.empty()) return;
  if (db::SELECT(list.munfile) > 0) {
    db::DBSELECTAREA(list.munfile);
    db::DBCLOSEAREA();
  }
  for (const char* ext : {".dbf", ".dbt", ".ntx"}) (void)platform::sys::io::removeFile(list.wrkfile + ext);
}
}  // namespace

std::array<bool, 2> GRALISTVEG(const std::shared_ptr<MyPreview>& list, int mode,
                               const std::optional<std::string>& name) {
  if (!list) return {false, false};
  const std::array<bool, 2> result = list->show(mode, name);
  eraseStore(*list);
  db::DBSELECTAREA(list->osel);
  return result;
}

void GRALISTELDOB(const std::shared_ptr<MyPreview>& list) {
  if (!list) return;
  list->discard();
  eraseStore(*list);
  db::DBSELECTAREA(list->osel);
}

}  // namespace kerno
