/*
 * Asks for the production date and the debit date of a bank file in a modal dialog, proposing a
 * debit date two working days on. The two answers travel separately: askFileDates returns the
 * production date, while the debit date is left in the memory variable "terhel" for the caller to
 * read. The proposal and the final check share one working-day test, so they judge a day by the
 * same calendar.
 */
#include "app/bank/otpnek.h"

#include "app/common/calendar.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"

namespace dorvanw::bank {

namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {
constexpr int kCentred = 5;
constexpr int kWrapped = 16;
const char* const kBold = "10.System Bold";

// The rule of the debit date, as the note under the field tells it and a refusal repeats it.
const char* const kDebitRule =
    "A terhelés dátuma=  az előállítás +2 munkanap, feltéve hogy az nem esik szombatra, vasárnapra vagy ünnepnapra.";

// A working day by the bank-day calendar; in a month the calendar lacks, every day but
// Saturday and Sunday (the holidays are not known there).
bool workingDay(platform::Date day) {
  // DOW counts from Sunday as 1 to Saturday as 7. The weekday decides only when bankDay has no
  // answer; a Saturday the calendar marks as worked is accepted.
  const int dow = platform::DOW(day);
  return bankDay(day).value_or(dow != 1 && dow != 7);
}
}  // namespace

// The file date itself is not counted. Without holidays a Thursday file counts Friday, passes over
// Saturday and Sunday, and gets Monday; if that Friday is a holiday, it gets Tuesday.
platform::Date debitDateFor(platform::Date fileDate) {
  // The calendar stays open over the days looked at.
  shell::SelectedAreaGuard back;
  // Declared after the guard, so it is destroyed first: the calendar is finished with before the
  // caller's area is selected again.
  shell::UseTable bnap("bnap", true);
  platform::Date day = fileDate;
  // A calendar without two working days in two months offers no more than the two days on.
  for (int counted = 0, looked = 0; counted < 2; ++looked) {
    // looked holds the number of days already tested, so the 62nd day after fileDate is the last
    // one tried.
    if (looked == 62) return fileDate.plusDays(2);
    day = day.plusDays(1);
    if (workingDay(day)) ++counted;
  }
  return day;
}

_OTP_NEK::_OTP_NEK(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{311, 172}),
                      size.value_or(gui::Size{435, 258}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("otp_nek");
  s_qfej = label({8, 192}, {408, 20}, "Banknak átadandó adathordozó előállítása", kCentred, kBold);
  Static1 = label({16, 144}, {216, 20}, "Adathordozó előállítási dátuma:", kRight, kBold);
  Static2 = label({16, 112}, {216, 20}, "Terhelés dátuma:", kRight, kBold);
  Static3 = label({20, 68}, {304, 36}, std::string("( ") + kDebitRule + " )", kWrapped);
  keszit = entry({244, 144}, {80, 20});
  terhel = entry({244, 112}, {80, 20});
  g_ren = button({100, 16}, {100, 24}, "~Rendben");
  g_meg = button({232, 16}, {100, 24}, "~Mégsem");
  // The text is a filler until OTP_NEK::create() has napir() put the weekday of the debit date
  // here.
  s_nap = label({336, 112}, {80, 20}, "Text", kLeft);
  pbHelp = helpButton({396, 16});
}

gui::Window& _OTP_NEK::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  // Tab follows this order: the production date, the debit date, then the buttons.
  vexa2::createOnDrawingArea(*this,
                             {s_qfej, Static1, Static2, Static3, keszit, terhel, g_ren, g_meg, s_nap, pbHelp});
  return *this;
}

const platform::ClassInfo& _OTP_NEK::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_OTP_NEK", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

OTP_NEK::OTP_NEK(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _OTP_NEK(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle("Adathordozó készítés");
  // Closing the window is the cancel button: the dialog ends with no value.
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  keszit->SetData(Value(platform::DATE()));
  // Worked out once from today's date; a different date typed into keszit does not move it.
  terhel->SetData(Value(debitDateFor(platform::DATE())));
  keszit->Picture(Value("@D"));
  terhel->Picture(Value("@D"));
  // napir() returns true for whatever was typed, so leaving the field is not blocked; the date is
  // judged in rend().
  terhel->on.validate = [this](const Args&) { return Value(napir()); };
  g_ren->Activate(action([this] { rend(true); }));
  g_meg->Activate(action([this] { rend(false); }));
  pbHelp->mutat = "o_nek";
}

// napir() runs here so that the proposed date has its weekday beside it from the first showing.
OTP_NEK& OTP_NEK::create(bool hideHelp) {
  _OTP_NEK::create();
  napir();
  if (hideHelp) pbHelp->hide();
  return *this;
}

bool OTP_NEK::napir() {
  const Value debit = terhel->GetData();
  // A value that is not a date clears the weekday, so the name of an earlier date does not linger.
  s_nap->setCaption(debit.isDate() ? shell::MAGYARNAP(debit.date()) : std::string());
  return true;
}

void OTP_NEK::rend(bool ok) {
  if (!ok) {
    EndDialog();
    return;
  }
  const Value file = keszit->GetData();
  const Value debit = terhel->GetData();
  // Stored before the checks, so a refused date stays in the variable even if the user then
  // cancels. Callers should read it only after askFileDates has returned a date.
  platform::memvarSet("terhel", debit);
  napir();
  // Tested first, because the comparisons below call date() on both values. Each refusal returns
  // without EndDialog, which leaves the form open for correction.
  const auto empty = [](const Value& v) { return !v.isDate() || v.date().isEmpty(); };
  if (empty(file) || empty(debit)) {
    kerno::HIBAUZ("A dátumokat kötelező megadni!", std::nullopt, Value(shared_from_this()));
    return;
  }
  if (debit.date() < file.date()) {
    kerno::HIBAUZ("A terhels dátumának nagyobbnak kell lenni!", std::nullopt, Value(shared_from_this()));
    return;
  }
  // The bank debits only on a working day.
  if (!workingDay(debit.date())) {
    kerno::HIBAUZ(kDebitRule, std::nullopt, Value(shared_from_this()));
    return;
  }
  // The production date is the dialog's result; cancelling ends it without one, and askFileDates
  // tells the two apart by that.
  EndDialog(file);
}

const platform::ClassInfo& OTP_NEK::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("OTP_NEK", {&_OTP_NEK::staticClassInfo()}).done();
  return info;
}

std::optional<platform::Date> askFileDates(bool hideHelp) {
  auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
  auto dialog = std::make_shared<OTP_NEK>(gui::AppDesktop(), app);
  dialog->SetModal();
  // Created before it is centred and shown, since create() also fills the weekday and hides the
  // help button when asked.
  dialog->create(hideHelp);
  kerno::MYCENTER(Value(vexa2::GETAPP()), dialog);
  const Value result = dialog->ShowModal();
  // Cancelling yields no date, which reaches the caller as nullopt.
  if (!result.isDate() || result.date().isEmpty()) return std::nullopt;
  return result.date();
}

}  // namespace dorvanw::bank
