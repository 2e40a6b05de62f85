#include "proclib/codetable/kodlist.h"

#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/sys/textout.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "proclib/codetable/kodfunc.h"
#include "proclib/codetable/kodstore.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/syssvc/formparts.h"
#include "proclib/textlist/document.h"
#include "proclib/textlist/listfile.h"

namespace kerno {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using Row = MyPreview::HeaderRow;
using Cell = MyPreview::Cell;

namespace {

// ---------------------------------------------------------------- where lists go

KodListOutput defaults() {
  return {[](DOCUMENT& doc) { doc.UserInterface(); },
          [](const std::shared_ptr<MyPreview>& list) { GRALISTVEG(list); },
          [](const std::string& file, const std::string& title) { LISTVEG({Value(file), Value(title)}); }};
}

KodListOutput& output() {
  static KodListOutput o = defaults();
  return o;
}

// ---------------------------------------------------------------- shared pieces

bool graphicLists() { return platform::memvarGet("pub_graflist").value_or(Value(true)).logicalOr(true); }
bool fixedLinesMode() { return platform::memvarGet("pub_kelpar").value_or(Value(53)).numOr(53) == 52; }

platform::sys::TextChannel& channel() { return platform::sys::TextChannel::instance(); }

std::string field(const char* name) { return db::fieldGetByName(name).textOr(); }
double number(const char* name) { return db::fieldGetByName(name).numOr(0); }
bool fixed() { return db::fieldGetByName("FIX").logicalOr(false); }

// The heading font of the lists: the platform's large face in bold.
std::string titleFont() { return gui::nationalText(128) + gui::nationalText(108); }

// A graphic list with its page head and footer, the rule under the header rows as asked.
std::shared_ptr<MyPreview> startGraphic(const std::string& title, bool rule) {
  GralistArgs a;
  a.title = title;
  a.saveMode = 1;
  a.header = true;
  a.rule = rule;
  a.footer = true;
  a.logo = true;
  auto list = GRALIST(a);
  if (list) list->max_xpos = 1800;
  return list;
}

// The optional columns from x 800: values right-aligned at x + 200, texts at x + 30. The
// headings stand at x + 140 over a value and at x + 30 over a text.
struct Optional {
  std::string erp, erp2;
  double e1h = 0, e2h = 0;
};

void optionalHeadings(MyPreview& list, const Optional& o) {
  double x = 800;
  if (!platform::ALLTRIM(o.erp).empty()) {
    list.eprint("érték 1", x + 140, 0);
    x += 200;
  }
  if (!platform::ALLTRIM(o.erp2).empty()) {
    list.eprint("érték 2", x + 140, 0);
    x += 200;
  }
  if (o.e1h > 0) {
    list.eprint("egyéb 1", x + 30, 0);
    x += 250;
  }
  if (o.e2h > 0) list.eprint("egyéb 2", x + 30, 0);
}

void optionalValues(MyPreview& list, const Optional& o, double v1, double v2, const std::string& other1,
                    const std::string& other2) {
  double x = 800;
  if (const std::string p = platform::ALLTRIM(o.erp); !p.empty()) {
    list.nprint(platform::TRANSFORM(Value(v1), p), x + 200, 0);
    x += 200;
  }
  if (const std::string p = platform::ALLTRIM(o.erp2); !p.empty()) {
    list.nprint(platform::TRANSFORM(Value(v2), p), x + 200, 0);
    x += 200;
  }
  if (o.e1h > 0) {
    list.eprint(platform::LEFT(other1, static_cast<long>(o.e1h)), x + 30, 0);
    x += 250;
  }
  if (o.e2h > 0) list.eprint(platform::LEFT(other2, static_cast<long>(o.e2h)), x + 30, 0);
}

// Runs body for every category row from the top, the code table left where it stood.
void eachCategory(const std::function<void()>& body) {
  const long at = db::RECNO();
  const std::string mark = kodCategoryMark();
  db::DBSEEK(Value(mark));
  while (!db::DBEOF() && field("VALKOD") == mark) {
    const long category = db::RECNO();
    body();
    db::DBGOTO(category);
    db::DBSKIP(1);
  }
  db::DBGOTO(at);
}

// Runs body for every item of the category the table stands on.
void eachItem(const std::function<void()>& body) {
  const std::string code = platform::TRIM(field("KOD"));
  db::DBSEEK(Value(code));
  for (; !db::DBEOF() && field("VALKOD") == code; db::DBSKIP(1)) body();
}

std::string fixedLetter(bool fix, const char* no) { return fix ? "I" : no; }

}  // namespace

KodListOutput setKodListOutput(KodListOutput o) {
  const KodListOutput d = defaults();
  if (!o.document) o.document = d.document;
  if (!o.graphic) o.graphic = d.graphic;
  if (!o.textFile) o.textFile = d.textFile;
  std::swap(output(), o);
  return o;
}

// ---------------------------------------------------------------- the category list

void kodCategoryList() {
  const std::string title = "Lista a választókódokról";
  if (graphicLists()) {
    auto list = startGraphic(title, true);
    if (!list) return;
    const int body = list->font(std::string("10.Times New Roman"));
    const int head = list->font(titleFont());
    const std::vector<Row> rows = {
        {false, {Cell{title, 0, head, 200}}},
        {false, {Cell{" ", 0, body}}},
        {false,
         {Cell{"Kód", 50, body}, Cell{"Megnevezés", 200}, Cell{"Kódhossz", 900}, Cell{"Megn.hossz", 1100},
          Cell{"Fix", 1350}}},
    };
    eachCategory([&] {
      list->fejlec(rows, 250);
      list->print(field("KOD"), 50, std::nullopt, body);
      list->eprint(field("MEGN"), 200, 0);
      list->nprint(platform::STR(number("KH"), 3), 1000, 0);
      list->nprint(platform::STR(number("MH"), 3), 1200, 0);
      list->eprint(fixedLetter(fixed(), " "), 1353, 0);
    });
    output().graphic(list);
    return;
  }
  DOCUMENT doc;
  if (!doc.ok()) return;  // refused with its message
  doc.Title = title;
  doc.setheader({platform::PADC(title, 78), " ",
                 "Választókód Megnevezés                     Kódhossz Megn. hossz Fix"});
  eachCategory([&] {
    doc.addline(platform::SPACE(4) + platform::LEFT(field("KOD"), 2) + platform::SPACE(6) +
                platform::PADR(field("MEGN"), 30) + platform::STR(number("KH"), 7) + platform::STR(number("MH"), 10) +
                platform::SPACE(7) + fixedLetter(fixed(), " "));
  });
  output().document(doc);
  doc.Destroy();
}

// ---------------------------------------------------------------- the full list

void kodFullList() {
  const std::string title = "Teljes lista a kódtárról";
  if (graphicLists()) {
    auto list = startGraphic(title, false);
    if (!list) return;
    const int normal = list->font(std::string("10.Times New Roman"));
    const int small = list->font(std::string("8.Times New Roman"));
    const int head = list->font(titleFont());
    const std::vector<Row> rows = {{false, {Cell{title, 0, head, 200}}}, {false, {Cell{" ", 0, normal}}}};
    list->fejlec(rows, 300);
    eachCategory([&] {
      list->print("Választókód: ", 0, std::nullopt, small);
      list->print(platform::LEFT(field("KOD"), 4) + platform::ALLTRIM(field("MEGN")), 150, 0, normal);
      list->print("Kódhossz: " + platform::STR(number("KH"), 2) + "  Megn.hossza: " + platform::STR(number("MH"), 2) +
                      "  Fix: " + fixedLetter(fixed(), "N"),
                  900, 0, small);
      list->line({0, list->ypos - 5}, {1400, list->ypos - 5}, 20);
      list->print("kód", 50, std::nullopt, small);
      list->eprint("megnevezés", 220, 0);
      optionalHeadings(*list, {field("ERP"), field("ERP2"), number("E1H"), number("E2H")});
      eachItem([&] {
        list->print(field("KOD"), 50, std::nullopt, small);
        list->eprint(platform::LEFT(field("MEGN"), 45), 220, 0);
        // An item carries its category's pictures and lengths as they were when it was written.
        optionalValues(*list, {field("ERP"), field("ERP2"), number("E1H"), number("E2H")}, number("ERTEK"),
                       number("ERTEK2"), field("EGYEB1"), field("EGYEB2"));
        list->fejlec(rows, 300);
      });
      list->lf();
    });
    output().graphic(list);
    return;
  }
  PROGRESSBE();
  const std::string head1 = platform::PADC(title, 78);
  const std::string head2 = "  Kód        Megnevezés                                   Érték1      Érték2";
  const std::string file = LISTIND(std::string("ktel"));
  int lines = 61;
  auto pageCheck = [&] {
    if (!fixedLinesMode()) {
      FEJLEC({head1, head2}, 60);
    } else if (lines > 60) {
      FEJLEC52(78, {head1});
      channel().QOut(head2);
      channel().QOut("");
      lines = 4;
    }
  };
  eachCategory([&] {
    pageCheck();
    channel().QOut("");
    channel().QOut("Választókód: " + platform::LEFT(field("KOD"), 2) + " " + platform::LEFT(field("MEGN"), 30) +
                   " Kódhossz: " + platform::STR(number("KH"), 2) + " Megnevezés hossza: " +
                   platform::STR(number("MH"), 2) + " Fix:" + fixedLetter(fixed(), "N"));
    lines += 2;
    eachItem([&] {
      pageCheck();
      channel().QOut("  " + field("KOD") + " " + platform::LEFT(field("MEGN"), 40) + " " +
                     platform::TRANSFORM(Value(number("ERTEK")), "9999999.999") + " " +
                     platform::TRANSFORM(Value(number("ERTEK2")), "9999999.999"));
      ++lines;
    });
  });
  PROGRESSKI();
  output().textFile(file, title);
}

// ---------------------------------------------------------------- the list of one category

void kodTetelLista(const KodContext& ctx) {
  const std::string title = "Kódtár lista kiválasztott kategóriáról";
  const std::string fix = ctx.pfix ? "X" : " ";
  if (graphicLists()) {
    auto list = startGraphic(title, false);
    if (!list) return;
    const int fsor = list->font(std::string("10.Times New Roman"));
    const int fsors = list->font(std::string("8.Times New Roman"));
    const int fsorl = list->font(titleFont());
    const std::vector<Row> rows = {
        {false, {Cell{title, 0, fsor}}},
        {false, {Cell{" ", 0, fsor}}},
        {false, {Cell{ctx.pvalkod + "  " + platform::ALLTRIM(ctx.pvmegn), 0, fsorl}}},
        {false,
         {Cell{"Kódhossz: " + platform::TRANSFORM(Value(ctx.pkh), "99") + "  Megn. hossz: " +
                   platform::TRANSFORM(Value(ctx.pmh), "99") + "  Fix: " + fix,
               0, fsors}}},
        {false, {Cell{" ", 0, fsor}}},
    };
    const Optional columns{ctx.perp, ctx.perp2, ctx.pe1h, ctx.pe2h};
    list->fejlec(rows, 300);
    list->print("kód", 50, std::nullopt, fsors);
    list->eprint("megnevezés", 220, 0);
    optionalHeadings(*list, columns);
    for (const Value& row : ctx.tetel.items()) {
      if (el(row, tet::Obsolete).logicalOr(false)) {
        list->print("**", 20, std::nullopt, fsors);
        list->eprint(el(row, tet::Code).textOr(), 50, 0);
      } else {
        list->print(el(row, tet::Code).textOr(), 50, std::nullopt, fsors);
      }
      list->eprint(platform::LEFT(el(row, tet::Name).textOr(), 45), 220, 0);
      optionalValues(*list, columns, el(row, tet::Value1).numOr(0), el(row, tet::Value2).numOr(0),
                     el(row, tet::Other1).textOr(), el(row, tet::Other2).textOr());
      list->fejlec(rows, 300);
    }
    output().graphic(list);
    return;
  }
  const std::vector<std::string> head = {
      platform::PADC(title, 78),
      platform::PADC("Választókód: " + ctx.pvalkod + " " + ctx.pvmegn, 78),
      platform::PADC(" Kódhossz: " + platform::TRANSFORM(Value(ctx.pkh), "99") + " Megn. hossz: " +
                         platform::TRANSFORM(Value(ctx.pmh), "99") + " Fix:" + fix,
                     78),
      "  Kód        Megnevezés                                   érték1      érték2"};
  const std::string file = LISTIND(std::string("kod"));
  int lines = 61;
  for (const Value& row : ctx.tetel.items()) {
    if (!fixedLinesMode()) {
      FEJLEC(head, 60);
    } else if (lines > 60) {
      FEJLEC52(78, {head[0], head[1], head[2]});
      channel().QOut(head[3]);
      channel().QOut("");
      lines = 6;
    }
    channel().QOut(std::string(el(row, tet::Obsolete).logicalOr(false) ? "**" : "  ") +
                   platform::PADR(el(row, tet::Code).textOr(), 10) + " " +
                   platform::PADR(el(row, tet::Name).textOr(), 40) + " " +
                   platform::TRANSFORM(el(row, tet::Value1), "99999999.999") + " " +
                   platform::TRANSFORM(el(row, tet::Value2), "99999999.999") + platform::SPACE(7) +
                   el(row, tet::Fixed).textOr());
    ++lines;
  }
  output().textFile(file, "Kódtár lista adott választókódról");
}

// ---------------------------------------------------------------- the choice of the list

_KATLIST::_KATLIST(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{521, 369}),
               size.value_or(gui::Size{164, 164}), form::withDesignerFont(std::move(presParam)),
               visible.value_or(false)) {
  editControls = Value::array();
  taskList = true;
  setTitle("katlist");
  renben = form::button({8, 8}, {68, 24}, "~Rendben");
  megsem = form::button({80, 8}, {68, 24}, "~Mégsem");
}

gui::Window& _KATLIST::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {renben, megsem});
  const gui::WindowPtr area = drawingArea();
  radiogroup = std::make_shared<vexa2::kvSettingGroup>(area, nullptr, gui::Point{8, 40}, gui::Size{140, 84});
  radiogroup->setCaption("A lista típusa");
  radiogroup->clipSiblings = true;
  radio1 = std::make_shared<vexa2::kvRadiobutton>(radiogroup, nullptr, gui::Point{8, 42}, gui::Size{128, 20});
  radio1->setCaption("~Csak a választókódok");
  radio2 = std::make_shared<vexa2::kvRadiobutton>(radiogroup, nullptr, gui::Point{8, 14}, gui::Size{128, 20});
  radio2->setCaption("~Teljes kódlista");
  radiogroup->Create();
  radio1->create();
  radio2->create();
  radiogroup->SetData(Value(1));
  return *this;
}

KATLIST::KATLIST(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : _KATLIST(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle("A lista típusa:");
  renben->Activate(Value::block([this](const Args&) {
    indul();
    return Value();
  }));
  megsem->Activate(Value::block([this](const Args&) { return Value(bezar()); }));
  on.close = [this](const Args&) { return Value(bezar()); };
}

void KATLIST::indul() {
  if (radiogroup->GetSelectedItem() == 1) kodCategoryList();
  else kodFullList();
  bezar();
}

bool KATLIST::bezar() {
  EndDialog();
  return true;
}

const platform::ClassInfo& _KATLIST::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_katlist", {&kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KATLIST::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("katlist", {&_KATLIST::staticClassInfo()}).done();
  return info;
}

}  // namespace kerno
