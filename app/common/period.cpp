/*
 * Asks the user for a span of days in a modal dialog and puts the answer into the caller's
 * PeriodContext. FOZOSNAP loads the stored period, may move it to the current month, and runs a
 * DATUM over it. While fields are edited, ellenor recomputes the end date and the weekday names;
 * vege repeats the checks and writes both dates back. After an accepted answer FOZOSNAP walks the
 * open calendar day by day, and it stores the period last, so a cancelled dialog or a calendar gap
 * leaves the stored period as it was.
 */
#include "app/common/period.h"

#include "proclib/msgbox/mycenter.h"
#include "app/common/calendar.h"
#include "app/common/menuhint.h"
#include "app/common/formlayout.h"
#include "app/shell/lookups.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/apphelp.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"

namespace dorvanw {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Date;
using platform::Value;

namespace {

Value pp(std::initializer_list<std::pair<int, Value>> entries) {
  Value out = Value::array();
  for (const auto& [code, v] : entries) out.items().push_back(Value::array({Value(code), v}));
  return out;
}

// Made without parent or owner, as are the labels and buttons: _DATUM::create hands them all to
// createOnDrawingArea once the dialog itself exists.
std::shared_ptr<vexa2::kvSLE> entry(gui::Point pos, gui::Size size) {
  auto e = std::make_shared<vexa2::kvSLE>(nullptr, nullptr, pos, size, pp({{gui::pp::Bg, Value(-47)}}));
  e->tabStop = true;
  return e;
}

std::shared_ptr<vexa2::kvStatic> label(gui::Point pos, gui::Size size, const std::string& caption, int options) {
  auto s = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, pos, size, pp({{gui::pp::Font, Value("10.System Bold")}}));
  s->setCaption(caption);
  s->clipSiblings = true;
  s->options = options;
  return s;
}

std::shared_ptr<vexa2::kvPushButton> button(gui::Point pos, gui::Size size, const std::string& caption) {
  auto b = std::make_shared<vexa2::kvPushButton>(nullptr, nullptr, pos, size,
                                                 pp({{gui::pp::Bg, Value(-40)}, {gui::pp::Fg, Value(-58)}}));
  b->setCaption(caption);
  b->tabStop = true;
  // Does nothing until a real action replaces it: the _DATUM constructor does so for the help
  // button, the DATUM constructor for OK and Cancel.
  b->Activate(Value::block([](const Args&) { return Value(); }));
  return b;
}

// A data link over a value of the dialog.
Value linkTo(Value& v) {
  // The block keeps a reference, so the value must outlive it; the linked values are members of
  // the dialog. Called with 3 it stores and returns 3; called with nothing or nil it returns what
  // is stored, so nil cannot clear a value.
  return Value::block([&v](const Args& a) {
    if (a.count() > 0 && !a[0].isNil()) v = a[0];
    return v;
  });
}

// A missing pub_toki counts as off. When on, the month form may begin on a day other than the
// first.
bool tokiOn() {
  auto v = platform::memvarGet("pub_toki");
  return v && v->logicalOr(false);
}

// The last day of the calendar month only when the start is a first: 2024-03-01 gives 2024-03-31,
// but 2024-03-15 gives 2024-04-14.
Date monthEnd(Date start) { return platform::ADDMONTH(start, 1).plusDays(-1); }

std::string dayPart(Date d) {
  return std::to_string(platform::YEAR(d)) + ". " + shell::HONAPNEV(platform::MONTH(d)) + " " +
         platform::PADL(std::to_string(platform::DAY(d)), 2, "0") + ".";
}

}  // namespace

std::string periodHeading(Date from, Date to) { return dayPart(from) + " - " + dayPart(to); }

// ---------------------------------------------------------------- layout

_DATUM::_DATUM(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
               std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{393, 184}),
                      size.value_or(gui::Size{272, 144}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("datum");
  // The three date parts cover nearly the same place as tol (x 24 to 104 against 28 to 104, all at
  // y 76). DATUM::create hides the set its mode does not use.
  ev = entry({24, 76}, {32, 20});
  ho = entry({60, 76}, {20, 20});
  nap = entry({84, 76}, {20, 20});
  tol = entry({28, 76}, {76, 20});
  ig = entry({132, 76}, {76, 20});
  Static1 = label({108, 76}, {20, 20}, "-", 5);
  s_tol = label({28, 48}, {80, 20}, "Text", 4);
  s_ig = label({132, 48}, {80, 20}, "Text", 4);
  g_ren = button({12, 12}, {100, 24}, "~Rendben");
  g_meg = button({128, 12}, {100, 24}, "~Mégsem");
  pbHelp = button({236, 12}, {24, 24}, "x");
  // The topic is read at the click, not here: DATUM sets helpTopic only after this constructor has
  // run.
  pbHelp->Activate(Value::block([this](const Args&) {
    if (auto help = vexa2::APPHELP(); help && help->hasMethod("ShowHelp")) help->send("ShowHelp", Args{Value(helpTopic)});
    return Value();
  }));
}

gui::Window& _DATUM::create() {
  // A second call must not hand the controls over again, and after a failed base create they are
  // not touched at all.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {ev, ho, nap, tol, ig, Static1, s_tol, s_ig, g_ren, g_meg, pbHelp});
  return *this;
}

const platform::ClassInfo& _DATUM::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_DATUM", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

DATUM::DATUM(int mode, const std::string& helpKey, PeriodContext& period, gui::WindowPtr parent,
             gui::WindowPtr owner, std::optional<gui::Point> pos, std::optional<gui::Size> size, Value presParam,
             bool visible)
    : _DATUM(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), mod(mode),
      period_(period) {
  setTitle("Időszak");
  SetQueryClose(Value::block([this](const Args&) {
    Result(Value(false), true);
    return Value(true);
  }));
  if (mod == 2) {
    // Without pub_toki a stored 15 March is pulled back to 1 March, and the end set below becomes
    // 31 March. Both dates go straight into the caller's context, before any answer, so they
    // remain there after a cancel.
    if (!tokiOn()) period_.kezd = platform::BOM(period_.kezd);
    vEv = Value(platform::YEAR(period_.kezd));
    vHo = Value(platform::MONTH(period_.kezd));
    vNap = Value(platform::DAY(period_.kezd));
    period_.veg = monthEnd(period_.kezd);
    vIg = Value(period_.veg);
    ev->Picture(Value("@K 9999"));
    ho->Picture(Value("@K 99"));
    nap->Picture(Value("@K 99"));
    ig->Picture(Value("@KD"));
    // A changed year moves the end date and the weekday names as a changed month does.
    ev->on.validate = [this](const Args&) { return Value(ellenor("1")); };
    ho->on.validate = [this](const Args&) { return Value(ellenor("1")); };
    // Without pub_toki the day field needs no check, as create disables it.
    if (tokiOn()) nap->on.validate = [this](const Args&) { return Value(ellenor("1")); };
  } else {
    vTol = Value(period_.kezd);
    vIg = Value(period_.veg);
    tol->Picture(Value("@KD"));
    ig->Picture(Value("@KD"));
    tol->on.validate = [this](const Args&) { return Value(ellenor("1")); };
    ig->on.validate = [this](const Args&) { return Value(ellenor("2")); };
  }
  // All five links are set whatever the mode, because create calls SetData on hidden fields too.
  ev->dataLink = linkTo(vEv);
  ho->dataLink = linkTo(vHo);
  nap->dataLink = linkTo(vNap);
  tol->dataLink = linkTo(vTol);
  ig->dataLink = linkTo(vIg);
  s_tol->setCaption(shell::MAGYARNAP(period_.kezd));
  s_ig->setCaption(shell::MAGYARNAP(period_.veg));
  g_ren->Activate(Value::block([this](const Args&) {
    vege();
    return Value();
  }));
  g_meg->Activate(Value::block([this](const Args&) {
    EndDialog(Value(false));
    return Value();
  }));
  helpTopic = helpKey;
}

gui::Window& DATUM::create() {
  if (Status() == 1) return *this;
  _DATUM::create();
  if (Status() != 1) return *this;
  for (const auto& f : {ev, ho, nap, tol, ig}) f->SetData();
  if (mod == 2) {
    // The month form has no separate start field, and its end is shown but disabled, since ellenor
    // derives it from the three parts.
    tol->Hide();
    if (!tokiOn()) nap->Disable();
    ig->Disable();
  } else {
    ev->Hide();
    ho->Hide();
    nap->Hide();
  }
  return *this;
}

// Reads the fields themselves, not the linked values. A part that is not a number counts as 0, and
// ellenor relies on parts that make no day giving an empty date.
Date DATUM::monthStart() const {
  const auto number = [](const std::shared_ptr<vexa2::kvSLE>& f) {
    return static_cast<int>(f->GetData().numOr(0));
  };
  return Date::fromYmd(number(ev), number(ho), number(nap));
}

void DATUM::showWeekday(const std::shared_ptr<vexa2::kvStatic>& label, Date d) {
  label->setCaption(shell::MAGYARNAP(d));
}

// A field in error is framed in the error colour; a valid one gets its ordinary frame.
static void frameAs(const std::shared_ptr<vexa2::kvSLE>& field, bool error) {
  // Nothing is painted on a field that has not been created; an error without a numeric xerror_col
  // leaves the frame as it is.
  if (!field || field->Status() != 1) return;
  if (!error) {
    field->PaintXFocusFrame(Value(false));
    return;
  }
  if (auto colour = platform::memvarGet("xerror_col"); colour && colour->isNumber()) field->PaintXFocusFrame(*colour);
}

// Only the closing check opens a message box; checks made while editing write to the status bar.
// The box needs shared_from_this, so the dialog must be owned by a shared_ptr, as FOZOSNAP makes
// it.
void DATUM::report(const std::string& text, const std::string& selector, const std::shared_ptr<vexa2::kvSLE>& field) {
  frameAs(field, true);
  if (selector == "0") kerno::HIBAUZ(text, std::string("Adatbeviteli hiba!"), Value(shared_from_this()));
  else vexa2::SETSTATUSMESSAGE(text);
}

// Selector "0" runs both parts in this order, so an end recomputed from the start is the one the
// second part checks. The status message is cleared first, so an earlier error does not linger
// after a correction.
bool DATUM::ellenor(const std::string& selector, std::shared_ptr<vexa2::kvSLE>* failed) {
  bool ok = true;
  vexa2::SETSTATUSMESSAGE("");
  Date start;
  if (selector == "0" || selector == "1") {
    if (mod == 2) {
      start = monthStart();
      if (start.isEmpty()) {
        // Month 13 or 31 April: no period can be built from it.
        report("Hibás dátum!", selector, ho);
        if (failed) *failed = ho;
        return false;
      }
      showWeekday(s_tol, start);
      ig->SetData(Value(monthEnd(start)));
      showWeekday(s_ig, monthEnd(start));
    } else {
      // An unreadable start becomes an empty date and is no error yet under "1"; the second part
      // refuses it.
      start = tol->GetData().isDate() ? tol->GetData().date() : Date();
      frameAs(tol, false);
      showWeekday(s_tol, start);
      // Under "0" this runs again, so in mode 1 without pub_toki OK replaces an end typed by hand.
      if (mod == 1 && !tokiOn()) ig->SetData(Value(monthEnd(start)));
      const Value end = ig->GetData();
      showWeekday(s_ig, end.isDate() ? end.date() : Date());
    }
  }
  // The month form skips this part, its end having just been derived. Both ends count in the
  // length: 1 to 31 March is 30 + 1 = 31 days and passes, 1 March to 1 April is 32 and is refused.
  // Empty dates are sorted out before the two are compared.
  if ((selector == "0" || selector == "2") && mod != 2) {
    start = tol->GetData().isDate() ? tol->GetData().date() : Date();
    const Date end = ig->GetData().isDate() ? ig->GetData().date() : Date();
    std::string error;
    if (start.isEmpty() || end.isEmpty()) error = "Hibás dátum!";
    else if (end < start) error = "A vége dátum kisebb a kezdetnél!";
    else if (end.minus(start) + 1 > 31) error = "Az intervalum nemlehet 31 napnál több!";
    if (!error.empty()) {
      report(error, selector, ig);
      if (failed) *failed = ig;
      return false;
    }
    frameAs(ig, false);
    showWeekday(s_ig, end);
  }
  return ok;
}

void DATUM::vege() {
  std::shared_ptr<vexa2::kvSLE> failed;
  if (!ellenor("0", &failed)) {
    // Returning without EndDialog keeps the dialog open, with the focus on the refused field.
    if (failed) SetFocus(Value(failed));
    return;
  }
  // The checks have passed, so the fields hold real dates here; in the month form ellenor has just
  // filled ig.
  period_.kezd = mod == 2 ? monthStart() : tol->GetData().date();
  period_.veg = ig->GetData().date();
  EndDialog(Value(true));
}

const platform::ClassInfo& DATUM::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("DATUM", {&_DATUM::staticClassInfo()})
          .method("vege", platform::MessageFn([](platform::Object& o, const Args&) {
                    dynamic_cast<DATUM&>(o).vege();
                    return Value();
                  }))
          .method("ellenor", platform::MessageFn([](platform::Object& o, const Args& a) {
                    // A selector that is not a text runs the full closing check.
                    return Value(dynamic_cast<DATUM&>(o).ellenor(a[0].textOr("0")));
                  }))
          .done();
  return info;
}

// ---------------------------------------------------------------- FOZOSNAP

bool FOZOSNAP(int mode, PeriodContext& period, const std::optional<std::string>& helpKey, PeriodUse use) {
  const std::string topic = helpKey.value_or(mode == 1 ? "datum1" : "datum");
  DATOLV(period.kezd, period.veg);
  const Date thisMonth = platform::BOM(platform::DATE());
  // The stored period ended in the month just before this one. A charging task keeps it:
  // the month just ended is charged, or charged again after a storno, early in the next.
  // An ordering task works in the new month. A period further back was chosen on purpose.
  const bool lastMonth = use == PeriodUse::Ordering && !period.veg.isEmpty() && period.veg < thisMonth &&
                         period.veg >= platform::ADDMONTH(thisMonth, -1);
  // On 10 April 2024 a stored end of 31 March moves an ordering task to April, while an end of 29
  // February is kept. For a charging task only an empty start brings in the current month.
  if (period.kezd.isEmpty() || lastMonth) {
    // Or nothing chosen yet on this data directory (a new installation): the current month
    // rather than a year 0 the user would have to notice and retype.
    period.kezd = thisMonth;
    period.veg = monthEnd(period.kezd);
  }

  auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
  // The dialog keeps a reference to period and writes the answer through it, so period must live
  // as long as the dialog.
  auto dlg = std::make_shared<DATUM>(mode, topic, period, gui::AppDesktop(), app);
  dlg->SetModal();
  dlg->create();
  kerno::MYCENTER(Value(vexa2::GETAPP()), dlg);
  const Value answer = dlg->ShowModal(Value::block([dlg, mode](const Args&) {
    if (mode == 2) dlg->SetFocus(Value(dlg->ho));
    return Value();
  }));
  if (!answer.logicalOr(false)) return false;

  // With the calendar not open, qfej3 and tnapok keep what they held and the period is still
  // stored.
  if (db::SELECT("BNAP") != 0) {
    const int previous = db::SELECT();
    db::DBSELECTAREA("BNAP");
    period.qfej3 = periodHeading(period.kezd, period.veg);
    period.tnapok.clear();
    // No year and month number equals this text, so the first day always looks up its month.
    std::string mreh = "eeeehh";
    for (Date d = period.kezd; d <= period.veg; d = d.plusDays(1)) {
      // March 2024 gives 202403. The calendar is searched only when this key changes: 15 March to
      // 14 April takes two searches.
      const std::string key = std::to_string(platform::YEAR(d) * 100 + platform::MONTH(d));
      if (key != mreh) {
        if (!shell::seekKey(Value(key))) {
          // The caller's work area is selected again on this exit too. The chosen dates and the
          // days gathered so far stay in period, but DATIR is not reached.
          db::DBSELECTAREA(previous);
          kerno::HIBAUZ(withMenuHint("Hiányos a naptár file!", kMenuCalendar));
          return false;
        }
        mreh = key;
      }
      // STNAP holds one character per day of the month, so 7 March reads the seventh. A blank or a
      // text too short for the day leaves the day out.
      const std::string letter = platform::SUBSTR(db::fieldGetByName("STNAP").textOr(), platform::DAY(d), 1);
      if (letter.empty() || letter == " ") continue;
      period.tnapok.push_back({letter == "." ? "." : "N", platform::LEFT(shell::MAGYARNAP(d), 1), d});
    }
    db::DBSELECTAREA(previous);
  }
  // Comes after the heading and the day table, which therefore cover the span as typed; a start of
  // 15 March is stored with the end 14 April.
  if (mode == 1 && tokiOn()) period.veg = monthEnd(period.kezd);
  DATIR(period.kezd, period.veg);
  return true;
}

}  // namespace dorvanw
