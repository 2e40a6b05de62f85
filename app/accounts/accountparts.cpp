/*
 * Supplies the building blocks of the account lists: a temporary table, the walk over persons, the
 * filter form's controls and the output. ListOutput::run calls start, which picks the engine, then
 * a callback that writes the lines, then finish or drop. After start, a set obi means the graphic
 * list and a null one the character document in text, and each line method branches on that. The
 * database calls act on the selected work area, so the code selects an area before it uses one.
 */
#include "app/accounts/accountparts.h"

#include "app/common/codelookup.h"
#include "app/common/layoutparts.h"
#include "classlib/appsvc/app.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "platform/gui/presparam.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/textlist/document.h"
#include "proclib/table/wrkfile.h"

namespace dorvanw::accounts {

namespace db = platform::db;

bool openWorkTable(const std::vector<db::FieldSpec>& fields, const std::string& alias) {
  // The path comes back without an extension, so .dbf is added when the table is opened; an empty
  // path means failure.
  const std::string path = kerno::WRKFIGEN("work", fields);
  if (path.empty()) return false;
  // Area 0 stands for a free work area, so the open below does not replace a table that is already
  // in use.
  db::DBSELECTAREA(0);
  return db::DBUSEAREA(false, std::nullopt, path + ".dbf", alias, false);
}

void closeWorkTable(const std::string& alias) {
  platform::db::WorkArea* area = db::Workspace::current().area(alias);
  if (!area || area->path().empty()) return;
  // The path is copied while the area is still open, because the erase has to wait until the table
  // is closed.
  const std::string file = area->path();
  db::DBSELECTAREA(alias);
  db::DBCLOSEAREA();
  if (!file.empty()) platform::sys::FERASE(file);
}

std::vector<std::string> centredHeader(std::vector<std::string> lines) {
  // Written as i + 1 < size() so that an empty vector skips the loop; size() - 1 would wrap around
  // to a huge number.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) lines[i] = platform::PADC(lines[i], 77);
  return lines;
}

platform::Date fieldDate(const std::shared_ptr<vexa2::kvSLE>& field) {
  const platform::Value v = field->GetData();
  return v.isDate() ? v.date() : platform::Date();
}

void startCodeFields(vexa2::kvDialog& form, const std::shared_ptr<vexa2::kvSLE>& partner,
                     const std::shared_ptr<vexa2::kvStatic>& nev, const std::shared_ptr<vexa2::kvSLE>& csoptol,
                     const std::shared_ptr<vexa2::kvStatic>& s_ct, const std::shared_ptr<vexa2::kvSLE>& csopig,
                     const std::shared_ptr<vexa2::kvStatic>& s_ci) {
  using platform::Value;
  partner->SetData(Value(platform::SPACE(5)));
  partner->Picture(Value("@K 99999"));
  setCodeLookup(form, partner, "atorzs", nev);
  // Both ends of the range look up the same table, and the three blanks match the width of the
  // three-digit picture.
  for (const auto& [field, name] : {std::pair{csoptol, s_ct}, std::pair{csopig, s_ci}}) {
    field->SetData(Value(platform::SPACE(3)));
    field->Picture(Value("@K 999"));
    setCodeLookup(form, field, "igenylo", name);
  }
}

void walkListPersons(const std::string& code, const std::string& itol, const std::string& iig,
                     const std::function<void(const std::string& previous, const std::string& group)>& group,
                     const std::function<void(const std::string& group)>& person) {
  using orderlists::fieldText;
  using platform::Value;
  // A person code takes precedence: the group range is then ignored and the group callback is not
  // called.
  const bool onePerson = !platform::ALLTRIM(code).empty();
  const std::string last = platform::ALLTRIM(iig).empty() ? std::string("999") : iig;
  db::DBSELECTAREA("ATORZS");
  if (onePerson) {
    db::DBSETORDER(3);
    // The field is compared again after the seek, so a key that merely begins with the code is not
    // accepted. When nobody matches, person is not called.
    if (db::DBSEEK(Value(code)) && fieldText("KOD") == code) person(fieldText("IKOD"));
    return;
  }
  db::DBSETORDER(2);
  db::DBGOTOP();
  // A soft seek: when no key equals itol, it stops at the next higher one. With a blank itol the
  // walk starts from the top.
  if (!platform::ALLTRIM(itol).empty()) db::DBSEEK(Value(itol), true);
  std::string previous = "xxx";
  // The callbacks may leave another area selected, so atorzs is selected again before the skip;
  // continue passes through this step too.
  for (; !db::DBEOF(); db::DBSELECTAREA("ATORZS"), db::DBSKIP(1)) {
    const std::string ikod = fieldText("IKOD");
    // Codes compare as strings, which works because they have equal width: with itol 010 and iig
    // 020, 015 is taken and 021 is passed over.
    if (ikod < itol || ikod > last) continue;
    // Relies on the group order of the index. Groups 010, 010, 020 give group(xxx, 010), two
    // persons, group(010, 020), one person.
    if (ikod != previous) {
      group(previous, ikod);
      previous = ikod;
    }
    person(ikod);
  }
}

bool ListOutput::start(const std::string& qfej, const std::vector<std::string>& header, std::size_t columnRows) {
  namespace gui = platform::gui;
  if (!orderlists::graphicLists()) {
    text = std::make_unique<orderlists::TextListRun>(qfej, centredHeader(header));
    return true;
  }
  // obi is assigned before the test, so after a failed start it stays null and there is nothing to
  // drop.
  obi = orderlists::startGraphicList(qfej);
  if (!obi) return false;
  const std::string font = gui::nationalText(127);
  listFont = obi->font(font);
  titleFont = obi->font(font + gui::nationalText(108));
  courier = obi->font(std::string("10.Courier New"));
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (i + columnRows >= header.size()) fejt.push_back({false, {{header[i], 0, courier}}});
    else fejt.push_back({false, {{header[i], 0, i == 0 ? titleFont : listFont, 200}}});
  }
  fejt.push_back(kerno::MyPreview::HeaderRow::Rule());
  return true;
}

// Uses obi unchecked, so it may be called for a graphic list only; the line methods test graphic()
// first.
void ListOutput::page() { obi->fejlec(fejt, 250); }

void ListOutput::group(const std::string& line) {
  if (!graphic()) return text->doc().addline(line);
  page();
  obi->print(line, 0, std::nullopt, titleFont);
}

void ListOutput::person(const std::string& name) {
  if (!graphic()) return text->doc().addline(platform::SPACE(3) + name);
  page();
  obi->print(name, 50, std::nullopt, listFont);
}

// Makes no page check of its own, unlike group and person.
void ListOutput::columns(const std::string& line) {
  if (!graphic()) return text->doc().addline(line);
  obi->print(line, 0, std::nullopt, courier);
}

void ListOutput::remarkRow(const std::string& line, std::size_t remarkColumn, std::size_t hangColumn) {
  if (!graphic()) return text->doc().addline(line);
  page();
  // grahossz is given no font, so courier is set first for the widths measured here and below.
  obi->setfont(courier);
  if (obi->grahossz(line) <= obi->max_xpos) {
    obi->print(line, 0, std::nullopt, courier);
    return;
  }
  // Turns the 1-based column into a count of characters before it: remarkColumn 61 gives 60, so
  // LEFT takes columns 1 to 60 and SUBSTR starts at 61.
  const long cut = static_cast<long>(remarkColumn) - 1;
  obi->print(platform::RTRIM(platform::LEFT(line, cut)), 0, std::nullopt, courier);
  // The indent is the printed width of the characters before hangColumn, so the continued text
  // lines up with that column.
  const double x = obi->grahossz(platform::LEFT(line, static_cast<long>(hangColumn) - 1));
  std::string rest = platform::ALLTRIM(platform::SUBSTR(line, cut + 1));
  while (!rest.empty()) {
    page();
    auto [taken, piece] = obi->tordel(rest, obi->max_xpos - x, courier);
    // A word wider than the room is cut, never left to loop.
    if (taken <= 0) taken = 1, piece = platform::LEFT(rest, 1);
    obi->print(piece, x, std::nullopt, courier);
    // Drops what was printed and the blanks at the break. Each pass removes at least one
    // character, so the loop ends.
    rest = platform::ALLTRIM(platform::SUBSTR(rest, taken + 1));
  }
}

void ListOutput::drop() {
  if (graphic()) kerno::GRALISTELDOB(obi);
  text.reset();
}

void ListOutput::finish() {
  if (graphic()) kerno::GRALISTVEG(obi, 0);
  else text->show();
  text.reset();
}

// The walk must answer true if it wrote anything, since a false answer discards the whole output.
// progress lives until the return, so it covers the walk as well as the showing.
void ListOutput::run(const std::string& qfej, const std::vector<std::string>& header, vexa2::kvDialog& form,
                     const std::function<bool()>& walk) {
  kerno::Progress progress;
  // The 1 marks the last header line as the column heading, the same line that centredHeader
  // leaves uncentred.
  if (!start(qfej, header, 1)) return;
  if (!walk()) {
    drop();
    kerno::HIBAUZ("Nincs listázandó tétel!", std::nullopt, platform::Value(form.shared_from_this()));
    return;
  }
  finish();
}

void showFilterForm(const std::shared_ptr<vexa2::kvDialog>& form) {
  // The order matters: the window has to exist before it can be centred, and it is centred before
  // it is shown.
  form->SetModal();
  form->create();
  kerno::MYCENTER(platform::Value(vexa2::GETAPP()), form);
  form->ShowModal();
}

std::shared_ptr<vexa2::kvSettingGroup> radioGroup(platform::gui::Point pos, platform::gui::Size size,
                                                  const std::string& caption) {
  // Made without a parent; the form places the box when it creates its controls, while spacers and
  // buttons take the box as their parent.
  auto g = std::make_shared<vexa2::kvSettingGroup>(nullptr, nullptr, pos, size);
  g->setCaption(caption);
  g->type = 2;
  g->clipSiblings = true;
  return g;
}

std::shared_ptr<vexa2::kvStatic> groupSpacer(const std::shared_ptr<vexa2::kvSettingGroup>& in,
                                             platform::gui::Point pos, platform::gui::Size size) {
  using platform::Value;
  auto s = std::make_shared<vexa2::kvStatic>(in, nullptr, pos, size,
                                             layout::pp({{platform::gui::pp::Font, Value("10.System Bold")}}));
  s->options = 5;  // centred both ways
  s->clipSiblings = true;
  return s;
}

std::shared_ptr<vexa2::kvRadiobutton> groupRadio(const std::shared_ptr<vexa2::kvSettingGroup>& in,
                                                 platform::gui::Point pos, platform::gui::Size size,
                                                 const std::string& caption, bool on) {
  using platform::Value;
  auto r = std::make_shared<vexa2::kvRadiobutton>(in, nullptr, pos, size);
  r->setCaption(caption);
  r->selection = Value(on);
  r->tabStop = true;
  r->on.selected = [](const platform::Args&) { return Value(); };
  return r;
}

}  // namespace dorvanw::accounts
