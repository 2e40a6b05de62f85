// The checks of the person form: the codes must exist, and a changed dated setting needs a
// valid-from date later than the stored one, confirmed (fee type, committee discount) or
// refused (delivery, delivery discount) inside the person's finalised period.
#include "app/common/calendar.h"
#include "app/common/menuhint.h"
#include "app/persons/dolgjav.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/validhiba.h"

namespace dorvanw::persons {

namespace db = platform::db;
using platform::Date;
using platform::ObjectPtr;
using platform::Value;

namespace {

const char* const kCodeError = "Nem adott meg vagy hibás kód!";

// The texts of one dated setting.
struct SettingTexts {
  const char* noChange;
  const char* changed;        // step "give a new date"
  const char* changedClosed;  // refusal inside the finalised period
  const char* question;       // confirmation inside the finalised period; none: refused
};

const SettingTexts kFeeTypeTexts{"Nem változott a téritési mód!", "Változtatta a téritési módot!",
                                 "Változtatta a téritési módot!", "Változtatta a téritési módot!"};
const SettingTexts kMealDiscountTexts{"Nem változott a bizottsági kedvezmény!", "Változtatta a bizottsági kedvezményt!",
                                      "Változtatta a bizottsági kedvezményt!", "Változtatta a bizottsági kedvezmény!"};
const SettingTexts kDeliveryTexts{"Nem változott a ebédszállítás összege!", "Változtatta a ebédszállítás összegét!",
                                  "Változtatta a ebédszállítás összegét!", nullptr};
const SettingTexts kDeliveryDiscountTexts{"Nem változott a ebédszállítás bizottsági %-a!",
                                          "Változtatta a ebédszállítás bizottsági %-a!",
                                          "Változtatta a ebédszállítás bizottsági %-át!", nullptr};

// A variable that does not exist yet counts as no lookup running, so the checks then go ahead.
bool lookupRunning() {
  const auto v = platform::memvarGet("hlp_Key");
  return v && v->logicalOr(false);
}

// Brings a record field and a control's value to one text form, so that the two can be compared as
// strings. A fraction is cut off (2.7 gives "2"), and a value that is not a number gives "0".
std::string digit(const Value& v) { return std::to_string(static_cast<int>(v.numOr(0))); }

}  // namespace

// One row of the table built in ellenor. Both values must already be in the same text form,
// because checkDated compares them as plain strings.
struct DOLGJAV::DatedSetting {
  std::shared_ptr<vexa2::kvSLE> dateField;
  Date stored;
  std::string recordValue;
  std::string formValue;
  const SettingTexts& texts;
};

// The tests run from the mildest to the strictest, and each relies on those before it having
// returned. With 1 March stored and the period closed to 31 March, a changed value dated 1 March
// or earlier is refused, 20 March is asked about or refused, and 1 April passes at once.
bool DOLGJAV::checkDated(const DatedSetting& s) {
  const Date d = date(s.dateField);
  const bool changed = s.recordValue != s.formValue;
  auto refuse = [&](const std::string& message, const std::string& title) {
    kerno::HIBAUZ(message, title, self());
    SetFocus(Value(s.dateField));
    return false;
  };
  // An unchanged value passes whatever the date, since writeModify adds a history row only where
  // the values differ.
  if (!changed) {
    // The date alone was changed: nothing is written for it.
    if (d != s.stored)
      kerno::MYMSGBOX(std::string(s.texts.noChange) + "\r" + "Marad az eredeti dátum!", std::string("FIGYELEM"),
                      self(), std::nullopt, kerno::icon::Information);
    return true;
  }
  // Equality is tested apart from the next line only to ask for a new date instead of calling it
  // too early. It also catches a changed value whose date was left empty when none was stored.
  if (d == s.stored) return refuse(std::string(s.texts.changed) + "\r" + "Adja meg az új érvényességi dátumot!", "FIGYELEM");
  if (d <= s.stored) return refuse("Az új dátum csak nagyobb lehet!", "FIGYELEM");
  const Date closed = HATARIDO(task_.mszsz)[1];
  // The closing day itself still belongs to the finalised period, so only a later day passes
  // without a question.
  if (d > closed) return true;
  if (!s.texts.question)
    return refuse(std::string(s.texts.changedClosed) + "\r" + "A megadott dátum már lezárt időszakot is érint!", "HIBA!");
  const std::string question = std::string(s.texts.question) + "\r" + "A megadott dátum már lezárt időszakot is érint!" +
                               "\r" + "Átszámolásra kerülnek a zárt, véglegesitett adatok!" + "\r\r" + "Folytathatom?";
  // Both questions need a yes; a no to the first skips the second. A yes lets the save go on to
  // recalculate finalised lines.
  if (kerno::DONTES(question, std::string("Figyelem!"), false, self()) &&
      kerno::DONTES("Biztos? ", std::nullopt, false, self()))
    return true;
  SetFocus(Value(s.dateField));
  return false;
}

bool DOLGJAV::ellenor(const std::string& letter, ObjectPtr* failed) {
  if (lookupRunning() || task_.fut) return true;
  // The boxes below move the focus, which validates other fields: those pass meanwhile.
  task_.fut = true;
  // Clears the flag on every way out; left set, it would make all later checks pass untested.
  shell::ScopeExit guard([this] { task_.fut = false; });
  bool result = true;
  const Value mode(letter == "0" ? 1 : 2);
  kerno::VALIDHIBA();
  // The letters listed here match no row of the code table below, so a call with one of them only
  // hides the list and returns true.
  if (letter == "4" || letter == "6" || letter == "7" || letter == "8" || letter == "9" || letter == "A")
    elozmeny->Hide();

  struct CodeCheck {
    const char* letter;
    std::shared_ptr<vexa2::kvSLE> field;
    const char* table;
    const char* menu;  // where the codes of the table are made
  };
  for (const CodeCheck& c :
       {CodeCheck{"1", ikod, "IGENYLO", kMenuGroups}, CodeCheck{"2", fkod, "FIZMOD", kMenuPaymentModes},
        CodeCheck{"3", tkod, "TERITES", kMenuFeeTypes}, CodeCheck{"5", skod, "SZAMLA", kMenuAddressees}}) {
    // Stops at the first bad code, so the user gets one message and *failed names one field.
    if (!result) break;
    if (letter != "0" && letter != c.letter) continue;
    const Value code = c.field->GetData();
    if (shell::JIXSEEK(c.table, code, "Found()", 1).logicalOr(false)) {
      kerno::VALIDHIBA(Value(c.field));
    } else {
      kerno::VALIDHIBA(Value(withMenuHint(kCodeError, c.menu)), mode, Value(), self(), Value(), Value(c.field));
      // The caller sets the focus here, whereas checkDated sets it itself and leaves *failed
      // untouched.
      if (failed) *failed = c.field;
      result = false;
    }
    if (std::string(c.letter) == "5") s_skod->setCaption(shell::JIXSEEKTEXT("SZAMLA", code, "seszov", 1));
  }

  if (letter == "0" && mod == ModeModify) {
    // The lookups above may have left another table selected, and the field reads below use the
    // selected one.
    db::DBSELECTAREA("ATORZS");
    // Delivery goes through deliveryChoice on both sides, so a person without a code and a box
    // showing "0" compare as unchanged.
    const DatedSetting settings[] = {
        {erv_tol, task_.xerv_tol, db::fieldGetByName("TKOD").textOr(), text(tkod), kFeeTypeTexts},
        {biztol, task_.xbiztol, digit(db::fieldGetByName("BIZKE")), digit(bizke->GetData()), kMealDiscountTexts},
        {ebed_tol, task_.xe_tol, deliveryChoice(db::fieldGetByName("KISZALL").textOr()),
         deliveryChoice(ebedki->GetData().textOr()), kDeliveryTexts},
        {bizebtol, task_.xeb_tol, digit(db::fieldGetByName("BIZEBED")), digit(bizebed->GetData()),
         kDeliveryDiscountTexts},
    };
    for (const auto& s : settings) {
      // Tested before the first setting too, so a bad code skips all the date checks.
      if (!result) break;
      result = checkDated(s);
    }
  }
  return result;
}

}  // namespace dorvanw::persons
