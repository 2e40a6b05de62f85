#include "proclib/codetable/kodhelp.h"

#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/core/object.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/strings.h"
#include "proclib/codetable/kodfunc.h"
#include "proclib/codetable/kodstore.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/syssvc/formparts.h"
#include "proclib/table/nyit.h"

namespace kerno {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;

namespace {

bool lookupRunning() { return platform::memvarGet("pub_hlpKey").value_or(Value()).logicalOr(false); }

}  // namespace

std::optional<std::string> KODHELP(const std::string& category, const std::optional<std::string>& currentIn,
                                   const std::optional<std::string>& titleIn, CaptionTarget* label,
                                   std::optional<int> sortColumn, const std::string& alias, bool help) {
  (void)help;  // the add function of the dialog would show its help button by it
  if (lookupRunning()) return std::nullopt;
  platform::setPub("pub_hlpKey", Value(true));
  const int caller = db::SELECT();
  const bool opened = db::SELECT("kodtar") == 0;
  if (opened) NYIT(Value(0), "kodtar");
  auto finish = [&] {
    if (opened) {
      db::DBSELECTAREA("kodtar");
      db::DBCLOSEAREA();
    }
    db::DBSELECTAREA(caller);
    platform::setPub("pub_hlpKey", Value(false));
  };
  db::DBSELECTAREA(alias);
  const std::string current = currentIn.value_or("  ");
  const bool obsoleteFlag = VANMEZO(alias, "ELAVULT");
  if (!db::DBSEEK(Value(kodCategoryMark() + platform::PADR(category, 10)))) {
    HIBAUZ("Nincs ilyen kódtári kategória: " + category);
    finish();
    return current;
  }
  const std::string title = titleIn.value_or(platform::ALLTRIM(db::fieldGetByName("MEGN").textOr()));
  KodCategory values;
  values.wvalkod = platform::LEFT(db::fieldGetByName("KOD").textOr(), 2);
  values.wfix = db::fieldGetByName("FIX").logicalOr(false);
  values.wkh = db::fieldGetByName("KH").numOr(0);
  values.wmh = db::fieldGetByName("MH").numOr(0);
  values.wrmh = db::fieldGetByName("RMH").numOr(0);
  values.we1h = db::fieldGetByName("E1H").numOr(0);
  values.we2h = db::fieldGetByName("E2H").numOr(0);
  values.werp = db::fieldGetByName("ERP").textOr();
  values.werp2 = db::fieldGetByName("ERP2").textOr();
  Value rows = Value::array();
  db::DBSEEK(Value(category));
  for (; !db::DBEOF() && db::fieldGetByName("VALKOD").textOr() == category; db::DBSKIP(1)) {
    if (obsoleteFlag && db::fieldGetByName("ELAVULT").logicalOr(false)) continue;
    rows.items().push_back(
        Value::array({Value(platform::LEFT(db::fieldGetByName("KOD").textOr(), static_cast<long>(values.wkh))),
                      Value(platform::LEFT(db::fieldGetByName("MEGN").textOr(), static_cast<long>(values.wmh)))}));
  }
  if (rows.items().empty()) {
    HIBAUZ("Nincsenek kiválasztható kódok!", title);
    rows.items().push_back(Value::array({Value(std::string()), Value(std::string())}));
  }
  const std::string result = KODHELP2(category, title, current, sortColumn, rows, values);
  if (label) {
    db::DBSELECTAREA(alias);
    if (db::DBSEEK(Value(category + platform::PADR(result, 10))))
      label->setCaption(platform::LEFT(db::fieldGetByName("MEGN").textOr(), static_cast<long>(values.wmh)));
  }
  finish();
  return result;
}

std::string KODHELP2(const std::string& category, const std::string& title, const std::string& current,
                     std::optional<int> sortColumn, const Value& rows, const KodCategory& values) {
  (void)category;
  auto dialog = std::make_shared<KODVAL>(rows, gui::AppDesktop(), gui::AppDesktop());
  if (!title.empty()) dialog->setTitle(title + " választás");
  dialog->values = values;
  if (sortColumn) dialog->kodbrow->indsor(*sortColumn);
  dialog->SetModal();
  dialog->create();
  const auto& items = rows.items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (el(items[i], 1).textOr() == current) {
      dialog->kodbrow->recno(static_cast<int>(i) + 1);
      dialog->kodbrow->refreshall();
      break;
    }
  }
  const Value chosen = dialog->ShowModal();
  dialog->destroy();
  const std::string code = chosen.textOr();
  return platform::ALLTRIM(code).empty() ? current : code;
}

void registerCodeLookups() {
  platform::registerFunction("KODHELP", 1, 7, 'U', false, [](const Args& a) {
    std::optional<ObjectCaption> label;
    if (a[3].isObject()) label.emplace(a[3]);
    auto text = [&a](std::size_t i) { return a[i].isText() ? std::optional<std::string>(a[i].textOr()) : std::nullopt; };
    const auto got = KODHELP(a[0].textOr(), text(1), text(2), label ? &*label : nullptr,
                             a[4].isNumber() ? std::optional<int>(static_cast<int>(a[4].num())) : std::nullopt,
                             a[5].isText() ? a[5].textOr() : "kodtar", a[6].logicalOr(false));
    return got ? Value(*got) : Value();
  });
}

KODVAL::KODVAL(const Value& rows, gui::WindowPtr parent, gui::WindowPtr owner)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), gui::Point{300, 100}, gui::Size{460, 380},
               Value::array({Value::array({Value(gui::pp::Font), Value("8.Arial")})}), false),
      rows_(rows) {
  setTitle("Kód választás");
  kodbrow = std::make_shared<ABR>(nullptr, nullptr, gui::Point{8, 44}, gui::Size{436, 296});
  kodbrow->clipSiblings = true;
  kodbrow->connectarray(rows_);
  kodbrow->addcolumna(Value::array({1, "Kód", "C", 10, 0}));
  kodbrow->addcolumna(Value::array({2, "Megnevezés", "C", 40, 0}));
  kodbrow->on.itemSelected = [this](const Args&) {
    valaszt();
    return Value();
  };
  rendben = form::button({8, 12}, {100, 24}, "~Rendben");
  megsem = form::button({116, 12}, {100, 24}, "~Mégsem");
  rendben->Activate(Value::block([this](const Args&) {
    valaszt();
    return Value();
  }));
  megsem->Activate(Value::block([this](const Args&) {
    EndDialog(Value(std::string()));
    return Value();
  }));
}

gui::Window& KODVAL::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {kodbrow, rendben, megsem});
  return *this;
}

void KODVAL::valaszt() {
  const auto& items = rows_.items();
  const int n = kodbrow->recno();
  EndDialog(n >= 1 && n <= static_cast<int>(items.size()) ? el(items[static_cast<std::size_t>(n - 1)], 1)
                                                          : Value(std::string()));
}

const platform::ClassInfo& KODVAL::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kodval", {&kvDialog::staticClassInfo()}).done();
  return info;
}

}  // namespace kerno
