/*
 * Keeps the care hours of one person and prices them. GONDKARB filters roro, runs the dialog RORO
 * over the rows left and hands back the totals. In the dialog, mod fills the entry row from a new
 * or a stored record, szamol prices it through careAmounts, kis_ok checks and writes it, and
 * browseMode goes back to the list. These steps share the record position of the RORO work area
 * and the members walap, wsalap and wft, which szamol sets and kis_ok stores. The constructor
 * reads fields and connects the browse through the selected area, so roro must be selected,
 * filtered and positioned before it runs.
 */
#include "app/persons/roro.h"

#include <algorithm>
#include <cmath>

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/persons/persontask.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/recstamp.h"

namespace dorvanw::persons {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Date;
using platform::Value;
using namespace layout;

namespace {

// What the fields of roro hold.
constexpr double kMostHours = 999.99;
// Upper limit for the three amounts kis_ok stores; the amount pictures have six digits as well.
constexpr double kMostAmount = 999999;
const std::string kComboFont = "8.MS Sans Serif";

// A plain name is read from the selected work area; a name such as RORO->OBKOD is read from that
// area whichever one is selected.
std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }

// The discount fraction of a committee-discount code (1 none ... 5 all).
double discountFraction(int code) { return code >= 1 && code <= 5 ? (code - 1) * 0.25 : 0; }

// The codes are compared as whole strings, so a code with other padding is not found. The pointer
// goes into the vector given and holds only while that vector is unchanged; an unknown code gives
// null.
const CareRate* rateOf(const std::vector<CareRate>& rates, const std::string& code) {
  auto it = std::find_if(rates.begin(), rates.end(), [&](const CareRate& r) { return r.code == code; });
  return it == rates.end() ? nullptr : &*it;
}

}  // namespace

// Walks the table from its first record to its end and keeps the rate twice: as a number for
// pricing and inside the text for the combo box. An empty table gives an empty list, and kis_ok
// then refuses any code.
std::vector<CareRate> careRates() {
  std::vector<CareRate> out;
  shell::UseTable use("szocgond", true);
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    const double rate = db::fieldGetByName("ORABER").numOr(0);
    out.push_back({text("SEKUL") + " - " + text("SESZOV") + " (" + platform::STR(rate, 4) + "/óra )", text("SEKUL"),
                   rate});
  }
  return out;
}

// Example: 10 hours, code "1" at 800, own rate 400 and discount code 3 give halap 8000, hsima
// 4000, a discount of 4000 * 0.5 = 2000 and hbizott 2000. An unknown code prices at 0 and clears
// known instead of failing.
CareAmounts careAmounts(const std::vector<CareRate>& rates, double hours, const std::string& code, int discount) {
  CareAmounts a;
  const CareRate* own = rateOf(rates, code);
  // The full rate is the one under code "1" whatever code the row has; without such a row halap is
  // 0.
  const CareRate* full = rateOf(rates, "1");
  a.known = own != nullptr;
  a.halap = platform::ROUND(hours * (full ? full->rate : 0), 0);
  a.hsima = platform::ROUND(hours * (own ? own->rate : 0), 0);
  // The discount is taken from the rounded amount and rounded itself, so hsima, discount and
  // hbizott are whole and add up: 1001 with code 2 gives 250.25, rounded to 250, and 751 payable.
  const double off = platform::ROUND(a.hsima * discountFraction(discount), 0);
  a.hbizott = a.hsima - off;
  return a;
}

// ---------------------------------------------------------------- layout

_RORO::_RORO(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos, std::optional<gui::Size> size,
             Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{278, -122}),
                      size.value_or(gui::Size{768, 507}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("roro");
  const std::string bold = "10.System Bold";
  Static1 = label({140, 456}, {40, 20}, "Név:");
  s_nev = label({184, 456}, {240, 20}, "Text", kLeft, bold);
  Static2 = label({432, 456}, {56, 20}, "Csoport:");
  s_csop = label({492, 456}, {248, 20}, "Text", kLeft, bold);
  broz = tableBrowse({8, 260}, {656, 184});
  s_ho = label({8, 140}, {32, 20}, "hó");
  s_o = label({76, 140}, {28, 20}, "óra");
  s_oft = label({116, 140}, {80, 20}, "normál ft/óra");
  s_nor = label({324, 140}, {80, 20}, "Ft");
  s_biz = label({448, 140}, {92, 20}, "bizottsági kedv.");
  s_bk = label({552, 140}, {80, 20}, "kedvezmény");
  s_bru = label({644, 140}, {80, 20}, "fizetemdő");
  ho = entry({12, 108}, {28, 20});
  ora = entry({52, 108}, {56, 20});
  // Vertical positions count from the bottom edge. The height of a drop-down includes its opened
  // list, so 8 + 120 puts its top edge at 128, level with the entry fields at 108 + 20; bizke gets
  // there with 20 + 108.
  gon_ora = dropDown({116, 8}, {196, 120}, kComboFont);
  aft = entry({324, 108}, {80, 20});
  bizke = dropDown({416, 20}, {128, 108}, kComboFont);
  bk = entry({552, 108}, {80, 20});
  ft = entry({644, 108}, {80, 20});
  o_ora = entry({80, 232}, {80, 20});
  o_ft = entry({556, 232}, {80, 20});
  o_aft = entry({312, 232}, {80, 20});
  g_fel = button({116, 200}, {100, 24}, "~Felvitel");
  g_del = button({228, 200}, {100, 24}, "~Törlés");
  g_mod = button({340, 200}, {100, 24}, "~Módosítás");
  gk_ren = button({492, 68}, {100, 24}, "~Rendben");
  gk_meg = button({620, 68}, {100, 24}, "~Mégsem");
  pbHelp = helpButton({724, 4});
  Static22 = label({4, 456}, {56, 20}, "Azonosító:");
  s_azon = label({64, 456}, {68, 20}, "Text", kLeft, bold);
  g_meg = button({584, 4}, {128, 24}, "~Vissza az igényekhez");
}

gui::Window& _RORO::create() {
  // Status 1 means created: a second call changes nothing, and if the base dialog was not created
  // the controls are left alone too.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {Static1, s_nev, Static2, s_csop, broz, s_ho, s_o, s_oft, s_nor, s_biz, s_bk,
                                     s_bru, ho, ora, gon_ora, aft, bizke, bk, ft, o_ora, o_ft, o_aft, g_fel,
                                     g_del, g_mod, gk_ren, gk_meg, pbHelp, Static22, s_azon, g_meg});
  return *this;
}

const platform::ClassInfo& _RORO::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_RORO", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

RORO::RORO(const std::string& mszsz, Date kezd, gui::WindowPtr parent, gui::WindowPtr owner,
           std::optional<gui::Point> pos, std::optional<gui::Size> size, Value presParam, bool visible)
    : _RORO(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible),
      gondtmb(careRates()),
      mszsz_(mszsz),
      kezd_(kezd) {
  setTitle("Gondozott órak megadása");
  // When the window is closed without vissza there is no result yet, so the totals are put in here
  // in the same order {hours, fee}. GONDKARB then reads one form of result for both ways out.
  SetQueryClose(Value::block([this](const Args&) {
    if (Result().isNil()) Result(Value::array({o_ora->GetData(), o_ft->GetData()}), true);
    return Value(true);
  }));
  {
    // The headings come from two other areas. The guard's scope ends before the combo boxes and
    // the browse are set up, because those use the selected area and need roro there again.
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA("ATORZS");
    s_azon->setCaption(platform::TRIM(text("KOD")));
    s_nev->setCaption(platform::TRIM(text("NEV")));
    db::DBSELECTAREA("IGENYLO");
    s_csop->setCaption(platform::TRIM(text("NEV")));
  }
  ho->Picture(Value("@K 99"));
  ho->SetData(Value(0));
  // This picture has room for four digits before the decimal point, more than kMostHours allows,
  // so kis_ok has to test the limit itself.
  ora->Picture(Value("@K 9 999.99"));
  ora->SetData(Value(0));
  aft->Picture(Value("@K 999 999"));
  bk->Picture(Value("@K 999 999"));
  ft->Picture(Value("@K 999 999"));
  o_ora->Picture(Value("@K 999 999.99"));
  o_ft->Picture(Value("@K 999 999"));
  o_aft->Picture(Value("@K 999 999"));
  for (const auto& f : {aft, bk, ft, o_ora, o_ft, o_aft}) f->SetData(Value(0));
  // szamol returns true for any input, so leaving the hours field reprices the row but never holds
  // the user there; the limits are tested in kis_ok.
  ora->on.validate = [this](const Args&) { return Value(szamol()); };

  Value rates = Value::array();
  // Each item is {text, code}, and transfer type 2 makes the second element the value of the combo
  // box. szamol and kis_ok rely on getting the code, not the text, from GetData.
  for (const auto& r : gondtmb) rates.items().push_back(Value::array({Value(r.text), Value(r.code)}));
  gon_ora->AddItem(rates);
  gon_ora->TransferType(Value(2));
  Value discounts = Value::array();
  for (const auto& c : discountChoices()) discounts.items().push_back(Value::array({Value(c.text), Value(c.value)}));
  bizke->AddItem(discounts);
  bizke->TransferType(Value(2));
  // Start values from the roro record GONDKARB stands on; mod overwrites both before the entry row
  // is shown.
  gon_ora->SetData(db::fieldGetByName("OBKOD"));
  bizke->SetData(db::fieldGetByName("BIZKE"));
  for (const auto& c : {gon_ora, bizke})
    c->on.itemSelected = [this](const Args&) { return Value(szamol()); };

  broz->ConnectDb(db::SELECT());
  broz->EnableSearch(Value(false));
  // Builds one column description: heading, a block giving the cell's value, an empty slot and the
  // width. The function is moved into the block, which therefore owns it after the constructor has
  // ended.
  auto column = [](const std::string& heading, std::function<Value()> f, int width) -> Value {
    return Value::array({Value(heading), Value::block([f = std::move(f)](const Args&) { return f(); }), Value(),
                         Value(width)});
  };
  // The alias is spelled out because the cell may be drawn while another area is selected. A blank
  // or unknown code gives an empty cell.
  auto shownRate = [this]() -> Value {
    const std::string code = text("RORO->OBKOD");
    const CareRate* r = platform::TRIM(code).empty() ? nullptr : rateOf(gondtmb, code);
    return Value(r ? r->text : std::string());
  };
  // Codes 1 to 5 are places 0 to 4 of the choices; anything else, such as the 0 of an empty field,
  // gives an empty cell instead of an index out of range.
  auto shownDiscount = []() -> Value {
    const int code = static_cast<int>(db::fieldGetByName("RORO->BIZKE").numOr(0));
    const auto choices = discountChoices();
    return Value(code >= 1 && code <= int(choices.size()) ? choices[size_t(code - 1)].text : std::string());
  };
  // Only the two pointers are kept in the returned function, so the field name and the picture
  // must be string literals or live as long as the browse.
  auto pictured = [](const char* f, const char* picture) {
    return [f, picture]() { return Value(platform::TRANSFORM(db::fieldGetByName(f), picture)); };
  };
  broz->AddColumnDB(Value::array({
      column("Dátum", [] { return Value(platform::DTOC(db::fieldGetByName("RORO->DATUM").date())); }, 6),
      column("Óra", pictured("RORO->HAVIORA", "@R 9 999.99"), 7),
      column("Óra/Ft", shownRate, 15),
      column(" ", pictured("RORO->HSIMA", "@R 999 999"), 7),
      column("Biz.kedv.", shownDiscount, 14),
      column("Fizetendő", pictured("RORO->HBIZOTT", "@R 999 999"), 8),
  }));
  broz->hScroll = false;
  broz->on.itemSelected = [this](const Args&) {
    mod(false);
    return Value();
  };

  auto act = [](const std::shared_ptr<vexa2::kvPushButton>& b, std::function<void()> f) {
    b->Activate(Value::block([f = std::move(f)](const Args&) {
      f();
      return Value();
    }));
  };
  act(g_fel, [this] { mod(true); });
  act(g_del, [this] { del(); });
  act(g_mod, [this] { mod(false); });
  act(gk_ren, [this] { kis_ok(true); });
  act(gk_meg, [this] { kis_ok(false); });
  act(g_meg, [this] { vissza(); });
  // Group 1 holds the buttons of the list, group 2 the entry row with its two buttons, group 3 the
  // computed amounts. Group 3 is a part of group 2, which is why mod first shows 2 and then
  // disables 3. A new entry control belongs in group 2, or it stays visible beside the list.
  AddCtrlGroup(Value(1), Value::array({Value(g_fel), Value(g_del), Value(g_mod), Value(g_meg)}));
  AddCtrlGroup(Value(2), Value::array({Value(gk_ren), Value(gk_meg), Value(ho), Value(ora), Value(aft), Value(bk),
                                       Value(ft), Value(gon_ora), Value(bizke)}));
  AddCtrlGroup(Value(3), Value::array({Value(aft), Value(bk), Value(ft)}));
  pbHelp->mutat = "roro";
}

gui::Window& RORO::create() {
  if (Status() == 1) return *this;
  _RORO::create();
  if (Status() != 1) return *this;
  for (const auto& f : {o_ora, o_ft, o_aft}) f->Disable();
  SendCtrlGroup(Value(2), Value("Hide"));
  // Must come before the end-of-file test: it leaves the area on the first row in the filter, so
  // being at the end then means there are no open rows.
  nagy_szamol();
  if (db::DBEOF()) {
    g_del->Disable();
    g_mod->Disable();
  }
  return *this;
}

// Switches from the list to the entry row. The controls are filled from defaults or from the
// record, and nothing is written to roro until kis_ok saves.
void RORO::mod(bool isNew) {
  if (!isNew) {
    db::DBSELECTAREA("RORO");
    if (db::DBEOF()) return;  // no open row to change
  }
  SendCtrlGroup(Value(1), Value("Hide"));
  SendCtrlGroup(Value(2), Value("Show"));
  // The amounts follow from hours, rate and discount, so the user may see but not type them.
  SendCtrlGroup(Value(3), Value("Disable"));
  felvitel = isNew;
  if (isNew) {
    // A new row starts in the month of the period, with no hours, at the full rate (code "1") and
    // without discount (code 1).
    ho->SetData(Value(kezd_.month()));
    ora->SetData(Value(0));
    gon_ora->SetData(Value("1"));
    bizke->SetData(Value(1));
  } else {
    editing_ = db::RECNO();
    // The row as the change starts from it: a save over another workstation's change of it asks.
    using Stamp = vexa2::kvRecordStamp;
    // Each entry names a field, its caption and the way its value gets into a control; a DATUM in
    // May puts 5 into ho. A field added to the entry row needs a line here too, or its stored
    // value is neither shown nor compared.
    stamp_ = Stamp({{"DATUM", "hó", [this](const Value& v) { ho->SetData(Value(v.date().month())); }},
                    {"HAVIORA", "óra", [this](const Value& v) { ora->SetData(Value(v.numOr(0))); }},
                    {"OBKOD", "gondozás", [this](const Value& v) { gon_ora->SetData(Value(v.textOr())); }},
                    {"BIZKE", "bizottsági kedv.", [this](const Value& v) { bizke->SetData(Value(v.numOr(0))); }}});
    stamp_.Show();
    stamp_.Take();
  }
  // The values above were set by the program and not typed, so the amounts are worked out here
  // explicitly.
  szamol();
  ho->SetFocus();
}

// Leaves the results in walap, wsalap and wft for kis_ok; walap has no field on the form and is
// only stored.
bool RORO::szamol() {
  const CareAmounts a = careAmounts(gondtmb, ora->GetData().numOr(0), gon_ora->GetData().textOr(),
                                    static_cast<int>(bizke->GetData().numOr(0)));
  walap = a.halap;
  wsalap = a.hsima;
  wft = a.hbizott;
  aft->SetData(Value(wsalap));
  // Shown as a negative amount, so the row reads as a sum: 4000 with half off shows 4000, -2000
  // and 2000.
  bk->SetData(Value(-(wsalap - wft)));
  ft->SetData(Value(wft));
  return true;
}

// Checks run first, then the row is locked and written. False does not always mean that entry mode
// stays: when the row was deleted or invoiced meanwhile, the list is already back.
bool RORO::kis_ok(bool save) {
  if (save) {
    const auto self = Value(shared_from_this());
    const int month = static_cast<int>(ho->GetData().numOr(0));
    const double hours = ora->GetData().numOr(0);
    const std::string code = gon_ora->GetData().textOr();
    // Shows the message, puts the cursor into the field at fault and returns false, so that a
    // check can leave in one statement. A null field leaves the focus where it is.
    auto refuse = [&](const std::string& message, const std::shared_ptr<vexa2::kvSLE>& field) {
      kerno::HIBAUZ(message, std::nullopt, self);
      if (field) field->SetFocus();
      return false;
    };
    // An empty field counts as 0 and is refused too; the date written below needs a month from 1
    // to 12.
    if (month < 1 || month > 12) return refuse("Hibás hónap", ho);
    if (hours > kMostHours) return refuse("Túl nagy óraszám!", ora);
    if (!rateOf(gondtmb, code)) return refuse("Ismeretlen gondozási kód!", nullptr);
    // Negative hours are accepted once the user confirms them, and they give negative amounts.
    if (hours < 0 && !kerno::DONTES("Biztos negatív óra számot akart adni?", std::nullopt, false, self)) {
      ora->SetFocus();
      return false;
    }
    // This is advice only: after the message the save goes on.
    if (hours > 0 && code == "0")
      kerno::HIBAUZ(std::string("Ha 0-s Nem gondozott a beállitás felesleges Órát megadni.") + "\r" +
                        "Javasoljuk törölje a téttelt.",
                    std::nullopt, self);
    // The amounts are worked out afresh from the values just checked, as these members are what
    // gets stored. The limit matters even for permitted hours: 999.99 hours at 1200 would be 1 199
    // 988.
    szamol();
    if (std::max({walap, wsalap, wft}) > kMostAmount) return refuse("Túl nagy összeg!", ora);

    db::DBSELECTAREA("RORO");
    if (felvitel) {
      // The person's code is written for a new row only, and the filter on IG_KOD needs it to show
      // the row in this list.
      kerno::ADD_REC();
      db::fieldPutByName("IG_KOD", Value(mszsz_));
    } else {
      // Any outcome not handled below goes on to the write. After a reread the controls have new
      // values, so the row is repriced and the user decides again; a deleted row leaves nothing to
      // edit.
      const auto outcome = kerno::RECSTAMP_LOCK(stamp_, self);
      if (outcome == vexa2::kvRecordStamp::Outcome::Reread) {
        szamol();
        return false;  // still editing
      }
      if (outcome == vexa2::kvRecordStamp::Outcome::Deleted) {
        browseMode();
        return false;
      }
      // A charging run on another workstation may have invoiced the row meanwhile.
      if (text("ZARVA") == "*") {
        // Unlocked before the message, so other workstations need not wait until the user has
        // answered it.
        db::DBRUNLOCK(db::RECNO());
        kerno::HIBAUZ("A tétel közben számlázásra került!", std::nullopt, self);
        browseMode();
        return false;
      }
    }
    // The user gives only a month; the year is that of the period and the day is 1. Month 3 in a
    // 2024 period is stored as 1 March 2024.
    db::fieldPutByName("DATUM", Value(Date::fromYmd(kezd_.year(), month, 1)));
    db::fieldPutByName("OBKOD", Value(code));
    db::fieldPutByName("HAVIORA", Value(hours));
    db::fieldPutByName("HALAP", Value(walap));
    db::fieldPutByName("HSIMA", Value(wsalap));
    db::fieldPutByName("HBIZOTT", Value(wft));
    db::fieldPutByName("BIZKE", bizke->GetData());
    // The lock is given up only after the last field, so no other workstation can change the row
    // between two of these writes.
    db::DBRUNLOCK(db::RECNO());
  }
  // A dropped entry comes straight here: only the controls were changed, so there is nothing to
  // undo in the table.
  browseMode();
  return true;
}

// Ends entry mode and puts the list back on its first row, not on the row just saved.
void RORO::browseMode() {
  db::DBSELECTAREA("RORO");
  db::DBGOTOP();
  // The two buttons may have been disabled over an empty list; the first row saved brings them
  // back.
  if (!db::DBEOF()) {
    g_del->Enable();
    g_mod->Enable();
  }
  nagy_szamol();
  SendCtrlGroup(Value(2), Value("Hide"));
  SendCtrlGroup(Value(1), Value("Show"));
  broz->refreshall();
  SetFocus(Value(broz));
}

// The totals are taken from the fields, where nagy_szamol put them after the last change.
void RORO::vissza() { EndDialog(Value::array({o_ora->GetData(), o_ft->GetData()})); }

// On an empty list the question is not asked. Record lock, deletion and unlocking must stay in
// this order.
void RORO::del() {
  db::DBSELECTAREA("RORO");
  if (!db::DBEOF() && kerno::DONTES("Törölhető az elem?", std::nullopt, false, Value(shared_from_this()))) {
    kerno::REC_LOCK();
    db::DBDELETE();
    db::DBRUNLOCK(db::RECNO());
    // Leaves the deleted record for the first one in the filter, so the test below tells whether
    // the list still has a row.
    db::DBGOTOP();
  }
  if (db::DBEOF()) {
    g_del->Disable();
    g_mod->Disable();
  }
  broz->refreshall();
  SetFocus(Value(broz));
  nagy_szamol();
}

// The sums cover what the filter lets through, that is the person's rows with ZARVA empty. The
// pass moves the record position, so a caller that needs the current row must not call this in
// between.
void RORO::nagy_szamol() {
  db::DBSELECTAREA("RORO");
  double hours = 0, own = 0, payable = 0;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    hours += db::fieldGetByName("HAVIORA").numOr(0);
    own += db::fieldGetByName("HSIMA").numOr(0);
    payable += db::fieldGetByName("HBIZOTT").numOr(0);
  }
  o_ora->SetData(Value(hours));
  o_aft->SetData(Value(own));
  o_ft->SetData(Value(payable));
  // The loop ends past the last row; create and browseMode count on a position at the top.
  db::DBGOTOP();
}

const platform::ClassInfo& RORO::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("RORO", {&_RORO::staticClassInfo()}).done();
  return info;
}

std::array<double, 2> GONDKARB(const gui::WindowPtr& form, const std::string& mszsz, Date kezd) {
  // roro has to be the selected area before the filter is set, because the filter applies to that
  // area.
  shell::MYSELECT("roro");
  // The filter block keeps its own copy of the code, as the filter is not removed here and may be
  // evaluated after the caller's string has gone.
  const std::string person = mszsz;
  db::DBSETFILTER(Value::block([person](const Args&) {
                    return Value(db::fieldGetByName("IG_KOD").textOr() == person &&
                                 platform::TRIM(db::fieldGetByName("ZARVA").textOr()).empty());
                  }),
                  "IG_KOD== mszsz .And. Empty( ZARVA )");
  // Setting a filter does not move the record position; this goes to the first matching row, from
  // which the constructor reads.
  db::DBGOTOP();
  auto dialog = std::make_shared<RORO>(mszsz, kezd, form, form);
  dialog->SetModal();
  dialog->create();
  kerno::MYCENTER(Value(vexa2::GETAPP()), dialog);
  const Value result = dialog->ShowModal();
  if (dialog->Status() == 1) dialog->destroy();
  // Actions in the dialog can select other areas, so the caller gets roro selected again, with the
  // filter still on.
  db::DBSELECTAREA("RORO");
  // A result of another form counts as no hours and no fee.
  if (!result.isArray() || result.items().size() < 2) return {0, 0};
  return {result.items()[0].numOr(0), result.items()[1].numOr(0)};
}

}  // namespace dorvanw::persons
