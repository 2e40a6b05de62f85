/*
 * Lets the user choose one person after another and edit that person's correction items. KORIGAL
 * opens the tables, narrows the KORREK area to the chosen person with a scope and shows the form,
 * which takes its heading from the current ATORZS row. The form switches between control group 1
 * for browsing and group 2 for editing: mod() starts an edit, and ok() ends it once ellenor() has
 * passed the input or the user has dropped it. stabil() fills the fields from the current row and
 * renews the stamp by which ok() notices a change made elsewhere.
 */
#include "app/calendar/korrek.h"

#include "app/common/calendar.h"
#include "app/common/codelookup.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/groups/groupparts.h"
#include "app/persons/ember_val.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workarea.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/validhiba.h"
#include "proclib/msgbox/wait.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/recstamp.h"

namespace dorvanw::calendar {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

constexpr long kBlue = 2, kRed = 3;
constexpr std::size_t kLineText = 60;

std::string fieldText(const char* name) { return db::fieldGetByName(name).textOr(); }

// A missing variable counts as false. While it is true, ellenor() lets the input pass unchecked.
bool lookupRunning() { return platform::memvarGet("hlp_Key").value_or(Value(false)).logicalOr(false); }

}  // namespace

// ---------------------------------------------------------------- layout

_KORREK::_KORREK(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{301, 71}),
                      size.value_or(gui::Size{760, 532}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("korrek");
  cim = label({12, 480}, {72, 20}, "Figyelem!", kLeft, "10.System Bold");
  Static1 = label({88, 480}, {392, 20}, "A Help gombra, részletes információt olvashat ennek az ágnak a használatáról.",
                  kLeft);
  pbHelp = helpButton({492, 476});
  s_azon = label({12, 444}, {80, 20}, "Text", kLeft, "10.System Bold");
  s_nev = label({100, 444}, {296, 20}, "Text", kLeft, "10.System Bold");
  s_csop = label({432, 444}, {204, 20}, "Text", kLeft, "10.System Bold");
  broz = tableBrowse({8, 228}, {608, 204});
  Static11 = label({72, 172}, {68, 20}, "Időszak:");
  ev = entry({152, 172}, {48, 20});
  ho = entry({208, 172}, {24, 20});
  Static2 = label({72, 140}, {68, 20}, "Bruttó Ft:");
  ft = entry({152, 140}, {68, 20});
  Static21 = label({16, 108}, {100, 20}, "árú / szolgáltatás:");
  Static12 = label({120, 108}, {24, 20}, "F1", kRight, "10.System Bold");
  cikk = entry({152, 108}, {48, 20});
  s_cikk = label({208, 108}, {304, 20}, "Text", kLeft, {}, kBlue);
  Static3 = label({28, 76}, {116, 20}, "Tételsor szövege:");
  cikkn = entry({420, 76}, {252, 20});
  g_ren = button({56, 8}, {100, 24}, "~Rendben");
  g_meg = button({200, 8}, {100, 24}, "~Mégsem");
  g_fel = button({640, 320}, {100, 24}, "~Felvitel");
  g_del = button({640, 280}, {100, 24}, "~Törlés");
  g_mod = button({640, 224}, {100, 24}, "~Módosítás");
  g_kil = button({640, 144}, {100, 24}, "~Kilépés");
  cmegn = entry({152, 76}, {264, 20});
  Static4 = label({240, 160}, {368, 44},
                  "Itt azt az időszakot adja meg, amelyre később a <Terhelés véglegesítését> akarja futtatni!", 16,
                  "12.MS Sans Serif", kRed);
  Static5 = label({188, 48}, {436, 24}, "Figyelem!  A szövegben NE használjon * karaktert !", 5, {}, kRed);
}

gui::Window& _KORREK::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(
      *this, {cim,      Static1, pbHelp, s_azon,  s_nev, s_csop, broz,  Static11, ev,    ho,    Static2, ft,   Static21,
              Static12, cikk,    s_cikk, Static3, cikkn, g_ren,  g_meg, g_fel,    g_del, g_mod, g_kil,   cmegn});
  // Only the form fills the prefix of the line text.
  cmegn->Disable();
  vexa2::createOnDrawingArea(*this, {Static4, Static5});
  return *this;
}

const platform::ClassInfo& _KORREK::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_KORREK", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

KORREK::KORREK(const std::string& person, platform::Date start, gui::WindowPtr parent, gui::WindowPtr owner,
               std::optional<gui::Point> pos, std::optional<gui::Size> size, Value presParam, bool visible)
    : _KORREK(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible),
      mszsz(person),
      kezd(start) {
  setTitle("Korrekciók megadása");
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  {
    // ATORZS must already stand on the chosen person. The guard limits its selection to this
    // block, whereas KORREK, selected after it, stays selected.
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA("ATORZS");
    s_azon->setCaption(fieldText("KOD"));
    s_nev->setCaption(fieldText("NEV"));
    const Value group = db::fieldGetByName("IKOD");
    s_csop->setCaption(group.textOr() + "  " + shell::JIXSEEKTEXT("igenylo", group, "NEV"));
  }
  db::DBSELECTAREA("KORREK");
  area_ = db::SELECT();
  broz->ConnectDb(area_);
  broz->EnableOrder(Value(false));
  broz->EnableSearch(Value(false));
  broz->type = 12;
  broz->hScroll = false;
  const Value none;
  // The blocks read the area selected at the moment the browse evaluates them, so they count on
  // that being KORREK. Year 2024 with month 3 shows as 2024.03, and the last column turns the
  // stored VAT code into its text from afa.
  broz->AddColumnDB(Value::array({
      Value::array({Value("Időszak"), Value::block([](const Args&) {
                      return Value(platform::STR(db::fieldGetByName("EV").numOr(0), 4) + "." +
                                   platform::STRZERO(db::fieldGetByName("HO").numOr(0), 2));
                    }),
                    none, Value(5)}),
      Value::array({Value("Megnevezés"), Value("CIKKN"), none, Value(35)}),
      Value::array({Value("Bruttó Ft"), Value::block([](const Args&) {
                      return Value(platform::TRANSFORM(db::fieldGetByName("FT"), "@R 999 999"));
                    }),
                    none, Value(7)}),
      Value::array({Value("ÁFA %"), Value::block([](const Args&) {
                      return Value(shell::JIXSEEKTEXT("afa", db::fieldGetByName("AFA"), "SZOV"));
                    }),
                    none, Value(7)}),
  }));
  broz->on.itemSelected = [this](const Args&) {
    mod(false);
    return Value();
  };
  broz->stableBlock = action([this] { stabil(); });
  ev->Picture(Value("@K 9999"));
  ho->Picture(Value("@K 99"));
  ft->Picture(Value("@KR 999 999"));
  cikk->Picture(Value("@K 9999"));
  cikkn->Picture(Value("@K !" + std::string(29, 'X')));
  ev->SetData(Value(0));
  ho->SetData(Value(0));
  ft->SetData(Value(0));
  cikk->SetData(Value(std::string(4, ' ')));
  cikkn->SetData(Value(std::string(30, ' ')));
  ev->on.validate = [this](const Args&) { return Value(ellenor("1")); };
  ho->on.validate = [this](const Args&) { return Value(ellenor("2")); };
  cikk->on.validate = [this](const Args&) { return Value(ellenor("3")); };
  // shared_from_this() is called when a key arrives, since no shared_ptr owns the form yet while
  // the constructor runs. F1KOD also gets the label and the prefix field that belong to the code.
  cikk->on.keyboard = [this](const Args& a) {
    auto form = std::dynamic_pointer_cast<vexa2::kvDialog>(shared_from_this());
    F1KOD(static_cast<int>(a[0].numOr(0)), cikk, "cikk", s_cikk, cmegn, 2, form, cikk);
    return Value();
  };
  g_ren->Activate(action([this] { ok(true); }));
  g_meg->Activate(action([this] { ok(false); }));
  g_fel->Activate(action([this] { mod(true); }));
  g_del->Activate(action([this] { torol(); }));
  g_mod->Activate(action([this] { mod(false); }));
  g_kil->Activate(action([this] { EndDialog(); }));
  // The help button is in neither group and stays usable in both states. The prefix field cmegn is
  // left out of group 2, so enabling the group does not open it for typing.
  AddCtrlGroup(Value(1), Value::array({Value(broz), Value(g_fel), Value(g_del), Value(g_mod), Value(g_kil)}));
  AddCtrlGroup(Value(2),
               Value::array({Value(ev), Value(ho), Value(g_ren), Value(g_meg), Value(ft), Value(cikk), Value(cikkn)}));
  pbHelp->mutat = "korrek";
}

gui::Window& KORREK::create() {
  if (Status() == 1) return *this;
  _KORREK::create();
  if (Status() != 1) return *this;
  stabil();
  emptyRangeButtons();
  SendCtrlGroup(Value(2), Value("Disable"));
  return *this;
}

Value KORREK::self() { return Value(shared_from_this()); }

bool KORREK::atEnd() {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(area_);
  return db::DBEOF();
}

// Has to follow every enabling of group 1, which would switch both buttons back on.
void KORREK::emptyRangeButtons() {
  if (!atEnd()) return;
  g_del->Disable();
  g_mod->Disable();
}

void KORREK::stabil() {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(area_);
  using Stamp = vexa2::kvRecordStamp;
  // The article and the line text bring setters of their own: one also looks up the article's name
  // for the label, the other splits one stored text over two fields. The stamp is built anew for
  // each row, so a later comparison is with the row in view.
  stamp_ = Stamp({Stamp::Shown("EV", "Időszak (év)", ev), Stamp::Shown("HO", "Időszak (hónap)", ho),
                  Stamp::Shown("FT", "Bruttó Ft", ft),
                  {"CIKK", "Árú / szolgáltatás",
                   [this](const Value& article) {
                     cikk->SetData(article);
                     s_cikk->setCaption(shell::JIXSEEKTEXT("cikk", article, "CISZOV1"));
                   }},
                  {"CIKKN", "Tételsor szövege", [this](const Value& v) { showLineText(v.textOr()); }}});
  stamp_.Show();
  stamp_.Take();
}

// The last star divides the text: "ABC * RED" gives the prefix "ABC * " and the free text "RED",
// padded to 30. A star typed into the free text would move the split, "ABC * RED*BLUE" leaving
// only "BLUE" to edit, which is why the form asks for none.
void KORREK::showLineText(const std::string& text) {
  const std::size_t star = text.rfind('*');
  if (star != std::string::npos) {
    cmegn->SetData(Value(platform::TRIM(text.substr(0, star + 1)) + " "));
    cikkn->SetData(Value(platform::PADR(platform::ALLTRIM(text.substr(star + 1)), 30)));
  } else {
    // Without a prefix the whole text is free text; the prefix field is emptied, so a
    // change never stores the prefix of the row shown before.
    cmegn->SetData(Value(std::string()));
    cikkn->SetData(Value(platform::PADR(platform::ALLTRIM(text), 30)));
  }
}

// For a change the fields already hold the row through stabil(), so only the groups are switched.
// For a new item they are emptied and the period is proposed from kezd, the date handed to the
// form.
void KORREK::mod(bool add) {
  if (fut) return;
  if (add) {
    SendCtrlGroup(Value(1), Value("Disable"));
    SendCtrlGroup(Value(2), Value("Enable"));
    felvitel = true;
    ev->SetData(Value(kezd.year()));
    ho->SetData(Value(kezd.month()));
    ft->SetData(Value(0));
    cikk->SetData(Value(std::string(4, ' ')));
    cikkn->SetData(Value(std::string(30, ' ')));
    cmegn->SetData(Value(std::string(30, ' ')));
  } else {
    if (atEnd()) return;
    felvitel = false;
    SendCtrlGroup(Value(1), Value("Disable"));
    SendCtrlGroup(Value(2), Value("Enable"));
  }
  SetFocus(Value(ev));
  fut = true;
}

// "1", "2" and "3" check one field each for its own validation; "0" checks all three for ok(). A
// running lookup passes at once, so the field is not refused while the user is still choosing.
// When several checks fail, *failed holds the last: with a bad year and a bad article it is the
// article field.
bool KORREK::ellenor(const std::string& which, std::shared_ptr<vexa2::kvSLE>* failed) {
  if (lookupRunning()) return true;
  const Value mode(which == "0" ? 1 : 2);
  bool result = true;
  kerno::VALIDHIBA();
  const Value owner = self();
  const platform::Date today = platform::DATE();
  const auto fail = [&](const std::string& text, const std::shared_ptr<vexa2::kvSLE>& control) {
    kerno::VALIDHIBA(Value(text), mode, {}, owner, {}, Value(control));
    if (failed) *failed = control;
    result = false;
  };
  if (which == "0" || which == "1") {
    const double year = ev->GetData().numOr(0);
    if (year < 2009 || year > today.year())
      fail("Év szám hiba!", ev);
    else
      kerno::VALIDHIBA(Value(ev));
  }
  if (which == "0" || which == "2") {
    const double month = ho->GetData().numOr(0);
    const double year = ev->GetData().numOr(0);
    // The limit depends on the year. In May 2024, 2024 with month 6 is refused, 2023 with 12
    // passes and 2023 with 13 is refused. A month accepted under 2023 may fail once the year
    // becomes 2024, so ok() checks both again. A future year is left to the year check.
    if (month < 1 || (year == today.year() && month > today.month()) || (year < today.year() && month > 12))
      fail("Hónap hiba!", ho);
    else
      kerno::VALIDHIBA(Value(ho));
  }
  if (which == "0" || which == "3") {
    // The seek does more than check: ok() afterwards reads the VAT code from the CIKK row it has
    // found, so nothing may move that area in between.
    if (!shell::JIXSEEK("cikk", cikk->GetData(), "Found()", 1).logicalOr(false))
      fail("Nem adott meg vagy hibás árú / szolgáltatás kód!", cikk);
    else
      kerno::VALIDHIBA(Value(cikk));
  }
  return result;
}

// fut is cleared at the start and set again on the two paths that keep the user editing, a failed
// check and a reread row. A dropped edit skips all writing and goes straight to the return to
// browsing.
void KORREK::ok(bool save) {
  fut = false;
  Value vat;
  if (save) {
    std::shared_ptr<vexa2::kvSLE> failed;
    if (!ellenor("0", &failed)) {
      fut = true;
      if (failed) SetFocus(Value(failed));
      return;
    }
    // The VAT code comes from the article the check has just found.
    vat = [] {
      shell::SelectedAreaGuard back;
      db::DBSELECTAREA("CIKK");
      return db::fieldGetByName("CAFASZ");
    }();
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(area_);
    if (felvitel) {
      kerno::ADD_REC();
      // The person's key places the new row inside the scope set by KORIGAL, so the browse can
      // show it after the refresh.
      db::fieldPutByName("AZON", Value(mszsz));
    } else {
      // Another workstation may have changed or deleted the item since it was shown.
      const auto outcome = kerno::RECSTAMP_LOCK(stamp_, self());
      if (outcome == vexa2::kvRecordStamp::Outcome::Reread) {
        fut = true;  // still editing
        return;
      }
      // With the row gone there is nothing to write over; clearing save skips the block below but
      // still returns the form to browsing.
      if (outcome == vexa2::kvRecordStamp::Outcome::Deleted) save = false;
    }
  }
  if (save) {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(area_);
    db::fieldPutByName("EV", ev->GetData());
    db::fieldPutByName("HO", ho->GetData());
    db::fieldPutByName("FT", ft->GetData());
    db::fieldPutByName("CIKK", cikk->GetData());
    // Prefix and free text are stored as one line, cut at 60 characters. If no prefix was chosen
    // for a new item, its 30 blanks come before the 30 of free text, and showLineText() trims them
    // off again.
    const std::string text = cmegn->GetData().textOr() + cikkn->GetData().textOr();
    db::fieldPutByName("CIKKN", Value(platform::LEFT(text, static_cast<long>(kLineText))));
    db::fieldPutByName("AFA", vat);
    db::DBCOMMIT();
    db::DBUNLOCK();
  }
  SendCtrlGroup(Value(2), Value("Disable"));
  SendCtrlGroup(Value(1), Value("Enable"));
  // Comes after group 1 is enabled, as it makes the exceptions for a person without items. The
  // closing stabil() puts the stored row back over the values of a dropped edit.
  emptyRangeButtons();
  broz->refreshall();
  SetFocus(Value(broz));
  stabil();
}

// A running edit or an empty range ends this at once. fut stays true while the question is open,
// so neither mod() nor a second delete can start.
void KORREK::torol() {
  if (fut || atEnd()) return;
  fut = true;
  SendCtrlGroup(Value(1), Value("Disable"));
  if (kerno::DONTES("Törölhető az elem?", std::nullopt, false, self())) {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(area_);
    kerno::REC_LOCK();
    // Out of the person's range at once; the next final charging run removes it.
    db::fieldPutByName("AZON", Value("xxxx"));
    db::DBDELETE();
    db::DBCOMMIT();
    db::DBUNLOCK();
    // The new key has just taken the row out of the scope, so the browse continues from the first
    // item the person still has.
    db::DBGOTOP();
  }
  SendCtrlGroup(Value(1), Value("Enable"));
  emptyRangeButtons();
  broz->refreshall();
  SetFocus(Value(broz));
  stabil();
  fut = false;
}

const platform::ClassInfo& KORREK::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("KORREK", {&_KORREK::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

Value KORIGAL() {
  if (platform::memvarGet("p_valtozat").value_or(Value(std::string())).textOr() != "RORO ") {
    kerno::MYMSGBOX("Nem jogosult ennek a menpontnak a használatára!");
    return Value();
  }
  if (shell::MENUTILT()) return Value();
  // Set up only after MENUTILT() has let the task through. Being declared before the other locals,
  // it runs after they are destroyed, so the tables close last.
  shell::ScopeExit end([] {
    db::DBCLOSEALL();
    shell::MENUIR();
  });
  // Runs while the tables open; the person chooser stops it.
  kerno::Progress progress;
  platform::Date kezd, veg;
  DATOLV(kezd, veg);
  NYIT_EXTRA(Value(0), "igenylo", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "afa");
  kerno::NYIT(Value(0), "cikk");
  // The block copies this string, because the filter stays on the area until DBCLOSEALL, when the
  // local is already gone. The text after the block states the same condition and has to change
  // together with it. An empty code is excluded separately, as find() would report it in any list.
  const std::string articles = kCorrectionArticles;
  db::DBSETFILTER(Value::block([articles](const Args&) {
                    const std::string code = db::fieldGetByName("CIKKSZ").textOr();
                    return Value(!code.empty() && articles.find(code) != std::string::npos);
                  }),
                  std::string("CIKKSZ $ \"") + kCorrectionArticles + "\"");
  // Setting a filter does not move the record; going to the top does, and lands on the first
  // article that passes.
  db::DBGOTOP();
  kerno::NYIT(Value(0), "korrek");
  kerno::NYIT(Value(0), "atorzs");
  std::string mszsz;
  // Runs until the chooser returns 0. A person marked with "*" is refused with an explanation, and
  // the chooser comes up again before any scope is set.
  while (persons::EMBER_VAL(2, mszsz) != 0) {
    db::DBSELECTAREA("ATORZS");
    if (db::fieldGetByName("TOROLT").textOr() == "*") {
      kerno::HIBAUZ(persons::markedInvalidText(db::fieldGetByName("NEV").textOr(), "korrekció nem rögzíthető neki",
                                               {}, "rögzítse itt a korrekciót",
                                               "ha mégis korrekció kell a kilépése előtti hónapjára"));
      continue;
    }
    mszsz = db::fieldGetByName("KOD").textOr();
    db::DBSELECTAREA("KORREK");
    // Top and bottom take the same key, so only this person's items are visible; the scope works
    // on the active order, which must therefore be the one by person. Going to the top moves the
    // record into the range, and the scope is cleared after the form so that the next person
    // starts from the whole table.
    db::DBSETSCOPE(platform::db::scope::Top, Value(mszsz));
    db::DBSETSCOPE(platform::db::scope::Bottom, Value(mszsz));
    db::DBGOTOP();
    groups::showCentred(std::make_shared<KORREK>(mszsz, kezd, groups::appWindow(), groups::appWindow()));
    db::DBSELECTAREA("KORREK");
    db::DBCLEARSCOPE();
  }
  return Value();
}

}  // namespace dorvanw::calendar
