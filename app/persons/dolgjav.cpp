/*
 * Builds and runs the form on which one person is added, changed or deleted, or a group of persons
 * is added together. The constructor fills the fields from the current record of the selected area
 * and wires the handlers; create then adapts the form to mod, so mod has to be set between the
 * two. The PersonTask passed in supplies the combo choices and keeps the new code, the latest
 * dates and the lines of earlier data that the date fields show. Field checks go through ellenor
 * with a letter for the field, and both buttons as well as a confirmed deletion end in vege.
 */
#include "app/persons/dolgjav.h"

#include "app/common/codelookup.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/persons/felre.h"
#include "app/persons/scval.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/keys.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"

namespace dorvanw::persons {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Date;
using platform::Value;
using namespace layout;

namespace {

const char* const kBold = "10.System Bold";
constexpr int kBlue = 2;

// What the form shows a save writes back: a value its field cannot hold (a logical that is
// neither) is damage, told, never shown as one it is not.
Value field(const char* name) {
  // Reads from whichever area is selected at the call, so the order of area changes and calls to
  // this matters. No default is put in here; a caller that wants one adds textOr or numOr.
  return db::fieldGetByName(name);
}

// The items of a combo box: {text, value} pairs.
Value discountItems(const std::vector<DiscountChoice>& choices) {
  // The second element of each pair is what the box exchanges as its data under TransferType(2),
  // which is why the form can set it with a stored number such as 1 instead of the text.
  Value items = Value::array();
  for (const auto& c : choices) items.items().push_back(Value::array({Value(c.text), Value(c.value)}));
  return items;
}
Value deliveryItems(const std::vector<DeliveryChoice>& choices) {
  // The same pairing as for the discounts, but here the value is the text code of the delivery, so
  // the box is set with text such as "0".
  Value items = Value::array();
  for (const auto& c : choices) items.items().push_back(Value::array({Value(c.text), Value(c.code)}));
  return items;
}

// The committee discounts, lunch delivery and care belong to the care edition "RORO " only;
// an empty or shorter code is the standard edition, as every other code.
bool careEdition() {
  // PADR brings the code to exactly five characters before the comparison, cutting or filling it:
  // "RORO" and "RORO X" both become "RORO " and match. A missing or non-text memvar becomes five
  // blanks and does not match.
  const auto edition = platform::memvarGet("p_valtozat");
  const std::string code = edition && edition->isText() ? edition->text() : std::string();
  return platform::PADR(code, 5) == "RORO ";
}

}  // namespace

// ---------------------------------------------------------------- choices

std::vector<DiscountChoice> discountChoices() {
  // The number, not the percentage, is what the record's BIZKE and BIZEBED are matched against: 1
  // stands for no discount and 5 for 100%. Renumbering the entries would change the meaning of
  // stored records.
  return {{"0% nincs kedv.", 1}, {" 25% kedv.", 2}, {" 50% kedv.", 3}, {" 75% kedv.", 4}, {"100% kedv.", 5}};
}

std::vector<DeliveryChoice> deliveryChoices() {
  // Declared before kiszall so that it is destroyed after it: the caller's area selection is dealt
  // with last, once the table object is gone.
  shell::SelectedAreaGuard back;
  shell::UseTable kiszall("kiszall", true);
  // Code order: the first index of kiszall is keyed by the code.
  const int order = db::DBSETORDER(1);
  std::vector<DeliveryChoice> out;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    const std::string code = field("SEKUL").textOr();
    // Code "2", name "Helyi" and price 150 give "2 - Helyi (  150)", the price being right-aligned
    // in five characters. The bare code goes along as the value, so the text can change without
    // touching stored data.
    out.push_back({code + " - " + field("SESZOV").textOr() + " (" + platform::STR(field("AR").numOr(0), 5) + ")",
                   code});
  }
  db::DBSETORDER(order);
  return out;
}

// ---------------------------------------------------------------- layout

_DOLGJAV::_DOLGJAV(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{415, 169}),
                      size.value_or(gui::Size{815, 514}), withFormFont(std::move(presParam)), visible) {
  // Only the control objects are made here; their windows come in create. Points count from the
  // lower left corner, so the rows with high y values are at the top and the buttons at y 8 at the
  // bottom.
  taskList = true;
  setTitle("dolgjav");
  s_let = label({4, 456}, {52, 20}, "Létszám:");
  s_kod = label({120, 456}, {80, 20}, "Azonosító:");
  s_nev = label({0, 428}, {56, 20}, "Neve:");
  Static2 = label({4, 396}, {80, 20}, "Étkezőcsoport:");
  Static3 = label({12, 368}, {72, 20}, "Fizetési mód:");
  Static4 = label({4, 292}, {148, 20}, "Étkezés térítés tipusa (alap):");
  Static8 = rule({8, 320}, {780, 4}, 12);
  Static5 = label({4, 332}, {80, 24}, "Számla címzett:");
  Static41 = label({192, 136}, {92, 20}, "Érvénytelen (*):");
  Static9 = rule({12, 112}, {780, 4}, 12);
  Static6 = label({12, 84}, {132, 20}, "Számlaszám:");
  Static61 = label({12, 56}, {132, 20}, "Külső azonosító:");
  Static21 = label({88, 396}, {20, 20}, "F1", kRight, kBold);
  Static31 = label({88, 368}, {20, 20}, "F1", kRight, kBold);
  Static51 = label({8, 264}, {20, 20}, "F1", kRight, kBold);
  Static62 = label({88, 332}, {20, 24}, "F1", kRight, kBold);
  s_ikod = label({168, 396}, {176, 20}, "...", kLeft, {}, kBlue);
  s_fkod = label({168, 364}, {176, 24}, "...", kLeft, {}, kBlue);
  s_tkod = label({64, 264}, {132, 20}, "...", kLeft, {}, kBlue);
  s_skod = label({168, 332}, {200, 24}, "...", kLeft, {}, kBlue);
  Static1 = label({200, 264}, {80, 20}, "Érvényes  TÓL");
  s_biztol = label({664, 264}, {56, 20}, "Érvényes:");
  sora2 = label({12, 224}, {84, 20}, "Ebéd kiszállítás:");
  s_bizke = label({460, 264}, {80, 20}, "bizottsági ked.:");
  s_eb = label({300, 224}, {60, 20}, "Érvényes: ");
  Static7 = rule({16, 252}, {776, 2}, 16);
  s_bizeb = label({460, 224}, {80, 20}, "bizottsági ked.:");
  s_bizebtol = label({664, 224}, {56, 20}, "Érvényes:");
  // Covers x 372 to 800 and y 300 to 472, across the rule at 320. The derived form hides it in
  // create and shows it when a date field asks for earlier data.
  elozmeny = listBox({372, 300}, {428, 172}, "8.Courier New");
  Static10 = rule({20, 212}, {772, 2}, 16);
  let = entry({60, 456}, {48, 20});
  kod = entry({204, 456}, {80, 20});
  nev = entry({60, 428}, {288, 20});
  ikod = entry({112, 396}, {36, 20});
  fkod = entry({112, 368}, {24, 20});
  skod = entry({112, 332}, {52, 24});
  tkod = entry({32, 264}, {24, 20});
  erv_tol = entry({284, 264}, {80, 20});
  // The height of a drop-down includes its opened list, so the point lies far below the visible
  // row: 184 + 100 = 284 is also the top edge of the label at y 264 with height 20. Changing the
  // height alone would move the box off its row.
  bizke = dropDown({544, 184}, {116, 100}, "8.Courier New");
  biztol = entry({724, 264}, {80, 20});
  ebedki = dropDown({100, 108}, {196, 136}, "8.MS Sans Serif");
  ebed_tol = entry({364, 224}, {80, 20});
  bizebed = dropDown({544, 144}, {116, 100}, "8.Courier New");
  bizebtol = entry({724, 224}, {80, 20});
  gondozas = checkBox({60, 180}, {164, 20}, "Gondozást igényel");
  simakiszall = checkBox({8, 136}, {148, 20}, "Szállítási költség ( 10 Ft )");
  torolt = entry({292, 136}, {24, 20});
  inkasz = entry({152, 84}, {200, 20});
  inkakod = entry({152, 56}, {200, 20});
  g_ren = button({208, 8}, {100, 24}, "~Rendben");
  g_meg = button({364, 8}, {100, 24}, "~Mégsem");
  pbHelp = helpButton({748, 8});
  Static11 = rule({24, 168}, {772, 4}, 16);
}

// create passes exactly this list on, so a control added to the constructor must be added here
// too, or its window is not created.
std::vector<gui::WindowPtr> _DOLGJAV::controls() const {
  return {s_let,    s_kod,      s_nev,    Static2,  Static3,  Static4,     Static8,    Static5,  Static41,
          Static9,  Static6,    Static61, Static21, Static31, Static51,    Static62,   s_ikod,   s_fkod,
          s_tkod,   s_skod,     Static1,  s_biztol, sora2,    s_bizke,     s_eb,       Static7,  s_bizeb,
          s_bizebtol, elozmeny, Static10, let,      kod,      nev,         ikod,       fkod,     skod,
          tkod,     erv_tol,    bizke,    biztol,   ebedki,   ebed_tol,    bizebed,    bizebtol, gondozas,
          simakiszall, torolt,  inkasz,   inkakod,  g_ren,    g_meg,       pbHelp,     Static11};
}

gui::Window& _DOLGJAV::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, controls());
  return *this;
}

const platform::ClassInfo& _DOLGJAV::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_DOLGJAV", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

DOLGJAV::DOLGJAV(PersonTask& task, gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _DOLGJAV(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), task_(task) {
  // Closing the window is Cancel.
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));

  // These reads need the person table selected and standing on the wanted person. The add modes
  // blank most of the values again in create, and the modify and delete modes keep them.
  kod->SetData(field("KOD"));
  nev->SetData(field("NEV"));
  ikod->SetData(field("IKOD"));
  fkod->SetData(field("FKOD"));
  tkod->SetData(field("TKOD"));
  skod->SetData(field("SKOD"));
  torolt->SetData(field("TOROLT"));
  inkasz->SetData(field("INKASZ"));
  inkakod->SetData(field("INKAKOD"));
  simakiszall->SetData(field("SKISZALL"));
  gondozas->SetData(field("GONDOZAS"));
  // The dates start empty in every mode; for a change, create fills them with the latest dates
  // found by FELRE.
  for (const auto& f : {erv_tol, biztol, ebed_tol, bizebtol}) {
    f->Picture(Value("@KD"));
    f->SetData(Value(Date()));
  }
  // The choices are copied out of the task now, so bizktmb and ebedtmb must be filled before the
  // form is constructed. Items and transfer type are set before SetData, which has to find its
  // value among them.
  for (const auto& c : {bizke, bizebed}) {
    c->AddItem(discountItems(task_.bizktmb));
    c->TransferType(Value(2));
  }
  bizke->SetData(field("BIZKE"));
  bizebed->SetData(field("BIZEBED"));
  ebedki->AddItem(deliveryItems(task_.ebedtmb));
  ebedki->TransferType(Value(2));
  ebedki->SetData(Value(deliveryChoice(field("KISZALL").textOr())));

  // Group 1 gathers the controls that belong to the care edition, so create can hide them with one
  // message. A further control of that kind has to join the group.
  AddCtrlGroup(Value(1), Value::array({Value(bizke), Value(biztol), Value(s_bizke), Value(s_biztol), Value(ebedki),
                                       Value(sora2), Value(s_eb), Value(ebed_tol), Value(s_bizeb),
                                       Value(s_bizebtol), Value(bizebtol), Value(bizebed), Value(gondozas),
                                       Value(simakiszall)}));

  let->Picture(Value("@K 999"));
  kod->Picture(Value("@K 99999"));
  // One "!" for an upper-case first letter and 29 free characters make a name of 30, the same
  // width as the blank name of the group mode.
  nev->Picture(Value("@K !" + std::string(29, 'X')));
  ikod->Picture(Value("@K 999"));
  fkod->Picture(Value("@K 9"));
  tkod->Picture(Value("@K 9"));
  skod->Picture(Value("@K 99999"));
  torolt->Picture(Value("@K X"));
  // R keeps the dashes out of the data: the field shows 26 characters but holds 24 digits, which
  // is why blankForm sets 24 blanks.
  inkasz->Picture(Value("@KR 99999999-99999999-99999999"));
  inkakod->Picture(Value("@K " + std::string(24, 'X')));
  elozmeny->tabStop = false;

  // One row for each code field that has a name beside it: the entry, the table its code is looked
  // up in, the static for the name and the letter ellenor gets.
  struct Lookup {
    std::shared_ptr<vexa2::kvSLE> field;
    const char* table;
    std::shared_ptr<vexa2::kvStatic> name;
    const char* letter;
  };
  for (const Lookup& l : {Lookup{ikod, "igenylo", s_ikod, "1"}, Lookup{fkod, "fizmod", s_fkod, "2"},
                          Lookup{tkod, "terites", s_tkod, "3"}}) {
    auto entryField = l.field;
    auto name = l.name;
    const std::string table = l.table;
    // A copy, because the handler below captures it by value and runs long after this loop and its
    // rows are gone.
    const std::string letter = l.letter;
    setCodeLookup(*this, entryField, table, name);
    entryField->on.validate = [this, letter](const Args&) { return Value(ellenor(letter)); };
  }
  // The addressee has its own F1 handler instead of setCodeLookup, since it is picked through
  // chooseAddressee; its check still goes through ellenor, with "5".
  skod->on.keyboard = [this](const Args& a) {
    szcimval(static_cast<int>(a[0].numOr(0)));
    return Value();
  };
  skod->on.validate = [this](const Args&) { return Value(ellenor("5")); };

  // The lines are held as a pointer to member, not as a copy. The lists are filled later, in
  // create, and the handler then reads what the task holds at the moment the field is entered.
  struct Dated {
    std::shared_ptr<vexa2::kvSLE> field;
    std::vector<std::string> PersonTask::*lines;
    const char* letter;
  };
  for (const Dated& d : {Dated{erv_tol, &PersonTask::kor_etk, "4"}, Dated{biztol, &PersonTask::kor_etk_biz, "6"},
                         Dated{ebed_tol, &PersonTask::kor_ebe, "9"}, Dated{bizebtol, &PersonTask::kor_ebe_biz, "A"}}) {
    auto lines = d.lines;
    const std::string letter = d.letter;
    d.field->PreValidate(Args{Value::block([this, lines](const Args&) { return Value(korabbi(task_.*lines)); })});
    d.field->on.validate = [this, letter](const Args&) { return Value(ellenor(letter)); };
  }

  // Gives the codes of the loaded record their names at the start, in place of the "..." captions
  // from the layout.
  s_ikod->setCaption(shell::JIXSEEKTEXT("IGENYLO", field("IKOD"), "nev", 1));
  s_fkod->setCaption(shell::JIXSEEKTEXT("FIZMOD", field("FKOD"), "seszov", 1));
  s_tkod->setCaption(shell::JIXSEEKTEXT("TERITES", field("TKOD"), "seszov", 1));
  s_skod->setCaption(shell::JIXSEEKTEXT("SZAMLA", field("SKOD"), "seszov", 1));

  g_ren->Activate(Value::block([this](const Args&) {
    vege(true);
    return Value();
  }));
  g_meg->Activate(Value::block([this](const Args&) {
    vege(false);
    return Value();
  }));
  pbHelp->mutat = "dolgjav";
  takeStamp();
}

// The next free code after the highest one (order 3 is by code); the record pointer stays
// on the last person.
static std::string nextCode() {
  // With "00417" as the highest code the result is "00418"; with no person yet the code reads as 0
  // and the result is "00001". It works on the selected area and puts the former order back, but
  // not the record position.
  const int order = db::DBSETORDER(3);
  db::DBGOBOTTOM();
  const double highest = platform::VAL(db::fieldGetByName("KOD").textOr()).numOr(0);
  db::DBSETORDER(order);
  return platform::STRZERO(highest + 1, 5);
}

gui::Window& DOLGJAV::create() {
  if (Status() == 1) return *this;
  _DOLGJAV::create();
  if (Status() != 1) return *this;
  // Comes after the base create, because the message goes to controls that must already exist.
  if (!careEdition()) SendCtrlGroup(Value(1), Value("Hide"));
  elozmeny->Hide();
  s_let->Hide();
  let->Hide();
  // The code cannot be typed in any mode: it comes from the record or from nextCode.
  kod->Disable();
  task_.xbiztol = Date();

  // The constructor has already loaded the current record, so without this an added person would
  // start with another person's codes. The blanks match the picture widths: 3, 1, 5 and 24. "0" is
  // what deliveryChoice gives for a blank code, and 1 is no discount.
  auto blankForm = [this] {
    ikod->SetData(Value(std::string(3, ' ')));
    for (const auto& f : {fkod, tkod, torolt}) f->SetData(Value(" "));
    skod->SetData(Value(std::string(5, ' ')));
    inkasz->SetData(Value(std::string(24, ' ')));
    ebedki->SetData(Value("0"));
    for (const auto& l : {s_ikod, s_fkod, s_tkod, s_skod}) l->setCaption("");
    bizke->SetData(Value(1));
    bizebed->SetData(Value(1));
  };

  switch (mod) {
    case ModeAdd:
      setTitle("Személyi adatok felvítele");
      task_.mszsz = nextCode();
      blankForm();
      kod->SetData(Value(task_.mszsz));
      nev->SetData(Value(std::string()));
      // A single new person gets the new code as the external identifier too; the group mode
      // leaves that field blank.
      inkakod->SetData(Value(task_.mszsz));
      s_nev->setCaption("Neve:");
      break;
    case ModeGroupAdd:
      setTitle("Személyi adatok csoportos felvítele");
      task_.mszsz = nextCode();
      s_let->Show();
      let->Show();
      kod->Hide();
      s_kod->Hide();
      blankForm();
      let->SetData(Value(0));
      nev->SetData(Value(std::string(30, ' ')));
      inkakod->SetData(Value(std::string(24, ' ')));
      s_nev->setCaption("Közös név:");
      break;
    case ModeModify: {
      setTitle("Személyi adatok javítása");
      SetFocus(Value(nev));
      // FELRE runs with the archive selected, and ATORZS is selected again after the loop, because
      // later field reads go to the selected area.
      db::DBSELECTAREA("ARCHIVT");
      // Pointers to members let one loop serve the four kinds of dated data, each with its own
      // field, stored date and list of lines in the task.
      struct Kind {
        const char* kind;
        const char* caption;
        std::shared_ptr<vexa2::kvSLE> field;
        Date PersonTask::*stored;
        std::vector<std::string> PersonTask::*lines;
      };
      for (const Kind& k :
           {Kind{kFeeType, "Étkezés térítési mód korábbi adatok", erv_tol, &PersonTask::xerv_tol, &PersonTask::kor_etk},
            Kind{kMealDiscount, "Étkezés bizottsági kedv. korábbi adatok", biztol, &PersonTask::xbiztol,
                 &PersonTask::kor_etk_biz},
            Kind{kDelivery, "Ebédszállítás korábbi adatok", ebed_tol, &PersonTask::xe_tol, &PersonTask::kor_ebe},
            Kind{kDeliveryDiscount, "Ebédszállítás bizottsági kedv. korábbi adatok", bizebtol, &PersonTask::xeb_tol,
                 &PersonTask::kor_ebe_biz}}) {
        // The latest date goes both into the field and into the task, so the starting value stays
        // known after the user edits the field. The lines are moved last, as earlier is not used
        // afterwards.
        EarlierData earlier = FELRE(k.kind, k.caption, task_);
        k.field->SetData(Value(earlier.latest));
        task_.*k.stored = earlier.latest;
        task_.*k.lines = std::move(earlier.lines);
      }
      db::DBSELECTAREA("ATORZS");
      break;
    }
    case ModeDelete:
      setTitle("Személyi adatok törlése");
      g_ren->Hide();
      g_meg->Hide();
      // Deletion has no buttons: the question is asked as soon as the name field gets the focus,
      // when the person's data is already on the screen.
      nev->on.setInputFocus = [this](const Args&) {
        kerdes();
        return Value();
      };
      break;
    default:
      break;
  }
  return *this;
}

void DOLGJAV::kerdes() {
  // Cleared before the question opens: the box takes the focus, and its return to the name field
  // would otherwise ask again.
  nev->on.setInputFocus = Value();
  if (kerno::DONTES("Ezt a személyt kivánja törölni?", std::nullopt, false, self())) vege(true);
  else EndDialog();
}

void DOLGJAV::szcimval(int key) {
  if (key != gui::key::F1) return;
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA("SZAMLA");
  // When nothing is chosen, both the code and the name stay as they were; a choice sets the two
  // together so that they cannot differ.
  if (const auto chosen = chooseAddressee(shared_from_this())) {
    skod->SetData(Value(chosen->first));
    s_skod->setCaption(chosen->second);
  }
}

bool DOLGJAV::korabbi(const std::vector<std::string>& lines) {
  // The four date fields share this one list box, so the lines of the field visited before are
  // removed first. The result is true in every case, so the history never bars entry to the field.
  elozmeny->Clear();
  for (const auto& l : lines) elozmeny->AddItem(Value(l));
  elozmeny->Show();
  return true;
}

std::string DOLGJAV::deliveryChoice(const std::string& stored) {
  // A blank stored code selects "0"; any other comes back as stored, without trimming, so it can
  // match the item values read from the table.
  return platform::ALLTRIM(stored).empty() ? std::string("0") : stored;
}

std::string DOLGJAV::text(const std::shared_ptr<vexa2::kvSLE>& f) const { return f->GetData().textOr(); }

Date DOLGJAV::date(const std::shared_ptr<vexa2::kvSLE>& f) const {
  const Value v = f->GetData();
  // Anything that is not a date comes back as the empty date, so callers need not test the type.
  return v.isDate() ? v.date() : Date();
}

// Needs the form to be owned by a shared_ptr already, so it cannot be used in the constructor; the
// handlers run after that.
Value DOLGJAV::self() { return Value(shared_from_this()); }

const platform::ClassInfo& DOLGJAV::staticClassInfo() {
  // Makes the three methods callable by name. An argument to vege that is not a logical counts as
  // false, the same as Cancel, and ellenor falls back to "0" when it gets no text.
  static const platform::ClassInfo& info =
      platform::ClassDef("DOLGJAV", {&_DOLGJAV::staticClassInfo()})
          .method("vege", platform::MessageFn([](platform::Object& o, const Args& a) {
                    dynamic_cast<DOLGJAV&>(o).vege(a[0].logicalOr(false));
                    return Value();
                  }))
          .method("kerdes", platform::MessageFn([](platform::Object& o, const Args&) {
                    dynamic_cast<DOLGJAV&>(o).kerdes();
                    return Value();
                  }))
          .method("ellenor", platform::MessageFn([](platform::Object& o, const Args& a) {
                    return Value(dynamic_cast<DOLGJAV&>(o).ellenor(a[0].textOr("0")));
                  }))
          .done();
  return info;
}

}  // namespace dorvanw::persons
