#include "app/letters/felszob.h"

#include <cmath>

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/company/formrun.h"
#include "app/journal/journalunit.h"
#include "app/shell/menutask.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/recstamp.h"

namespace dorvanw::letters {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

constexpr int kWrapped = 16;
constexpr int kLetterRecords = 8;
const std::string kSignerPicture = "@K !" + std::string(39, 'X');

std::shared_ptr<vexa2::kvMLE> memoEdit(gui::Point pos, gui::Size size) {
  auto m = std::make_shared<vexa2::kvMLE>(
      nullptr, nullptr, pos, size,
      pp({{gui::pp::Bg, Value(kEntryBackground)}, {gui::pp::Font, Value("12.MS Sans Serif")}}));
  m->horizScroll = false;
  m->tabStop = true;
  return m;
}

// A whole number as the INI file keeps it: its digits without blanks.
Value wholeNumber(double v) { return Value(std::to_string(static_cast<long long>(std::llround(v)))); }

long visibleRecords() {
  long n = 0;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) ++n;
  return n;
}

}  // namespace

// ---------------------------------------------------------------- layout

_FELSZOBE::_FELSZOBE(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                     std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{338, 75}),
                      size.value_or(gui::Size{805, 531}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("felszobe");
  Static1 = label({8, 464}, {168, 32}, "A tisztelt cím és az adat rész közé kirandó szöveg:", kWrapped);
  fej = memoEdit({180, 340}, {608, 156});
  Static11 = label({4, 292}, {168, 32}, "Az adatok alá kiirandó szöveg:", kWrapped);
  lab = memoEdit({180, 172}, {608, 156});
  Static12 = label({92, 140}, {80, 20}, "Aláiró:");
  alair = entry({180, 140}, {436, 20});
  Static2 = label({92, 112}, {80, 20}, "Beosztás:");
  beo = entry({180, 112}, {436, 20});
  // As wide as its text: nothing stands to its right on the form.
  Static3 = label({8, 84}, {560, 20},
                  "Címzett adatainak a boriték ablakoz állítása (a boritékon az abblak a jobboldalon!!!!)", kLeft);
  Static21 = label({12, 60}, {124, 20}, "Vizszintes beállítás:");
  xpoz = entry({140, 60}, {56, 20});
  Static5 = label({204, 48}, {300, 32},
                  "Az érték növelése jobbra tolja, csökkentése a bal margóhoz közeliti a kiirást.", kWrapped);
  Static4 = label({12, 20}, {124, 20}, "Függőleges beállítás");
  ypoz = entry({140, 20}, {56, 20});
  Static51 = label({204, 8}, {300, 32},
                   "A csökkenő érték lefelé, míg a növekvő érték felfelé mozgatja a kiirást.", kWrapped);
  g_ren = button({520, 4}, {100, 24}, "~Rendben");
  g_meg = button({648, 4}, {100, 24}, "~Mégsem");
  pbHelp = helpButton({764, 4});
}

gui::Window& _FELSZOBE::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {Static1, fej, Static11, lab, Static12, alair, Static2, beo, Static3, Static21,
                                     xpoz, Static5, Static4, ypoz, Static51, g_ren, g_meg, pbHelp});
  return *this;
}

const platform::ClassInfo& _FELSZOBE::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_FELSZOBE", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

FELSZOBE::FELSZOBE(LetterKind kind, std::shared_ptr<vexa2::kvInifile> ini, double xpos, double ypos,
                   gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : _FELSZOBE(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible),
      kind_(kind),
      ini_(std::move(ini)),
      area_(db::SELECT()) {
  setTitle(kind == LetterKind::Reminder ? "Felszólitó levél beállításai" : "Egyenlegközlő levél beállításai");
  on.close = [this](const Args&) {
    EndDialog();
    return Value();
  };
  alair->Picture(Value(kSignerPicture));
  beo->Picture(Value(kSignerPicture));
  xpoz->SetData(Value(xpos));
  xpoz->Picture(Value("@K 9999"));
  ypoz->SetData(Value(ypos));
  ypoz->Picture(Value("@K 9999"));
  g_ren->Activate(action([this] { ok(); }));
  g_meg->Activate(action([this] { EndDialog(); }));
  pbHelp->mutat = "felszbe";
}

void FELSZOBE::firstRecord() {
  db::DBSELECTAREA(area_);
  db::DBGOTOP();
  db::DBSKIP(firstTextRecord(kind_) - 1);
}

gui::Window& FELSZOBE::create() {
  _FELSZOBE::create();
  if (Status() != 1) return *this;
  firstRecord();
  // Each text is a record of its own, stamped as read: a save writes over a text only as
  // the form showed it.
  using Stamp = vexa2::kvRecordStamp;
  auto trimmedIn = [](std::shared_ptr<vexa2::kvSLE> c) {
    return [c](const Value& v) { c->SetData(Value(platform::ALLTRIM(v.textOr()))); };
  };
  stamps_[0] = Stamp({Stamp::Shown("MEMSZOV", "A tisztelt cím és az adat rész közé kirandó szöveg", fej)});
  stamps_[1] = Stamp({Stamp::Shown("MEMSZOV", "Az adatok alá kiirandó szöveg", lab)});
  stamps_[2] = Stamp({{"ADAT", "Aláiró", trimmedIn(alair)}});
  stamps_[3] = Stamp({{"ADAT", "Beosztás", trimmedIn(beo)}});
  for (std::size_t i = 0; i < stamps_.size(); ++i) {
    if (i > 0) db::DBSKIP();
    stamps_[i].Show();
    stamps_[i].Take();
  }
  db::DBCOMMIT();
  db::DBUNLOCK();
  db::DBGOTOP();
  return *this;
}

void FELSZOBE::ok() {
  // The locks last until the task closes its tables right after the form. A text another
  // workstation saved meanwhile is asked about; kept, the form shows it and the save stops
  // there (the texts before it are written).
  const Value writes[] = {Value::memo(fej->GetData()), Value::memo(lab->GetData()), alair->GetData(),
                          beo->GetData()};
  const char* fields[] = {"MEMSZOV", "MEMSZOV", "ADAT", "ADAT"};
  // The print positions first: a settings file that cannot be put in place and on the disk
  // (its folder synced) stops the save, told by its box, before any text changes; the form
  // stays open for the retry.
  const std::string section = letterSection(kind_);
  ini_->SetEntry(section, Value("xpos"), wholeNumber(xpoz->GetData().numOr(0)));
  ini_->SetEntry(section, Value("ypos"), wholeNumber(ypoz->GetData().numOr(0)));
  long written = 0;
  ini_->Write({}, &written);
  if (written < 0) return;
  // The texts saved are one unit: broken off anywhere, the next start puts every text back
  // as it was, memo blocks included.
  journal::JournalUnit unit;
  unit.begin(kind_ == LetterKind::Reminder ? "felszoveg" : "egyszoveg");
  for (std::size_t i = 0; i < stamps_.size(); ++i) {
    db::DBSELECTAREA(area_);
    const auto outcome = kerno::RECSTAMP_LOCK(stamps_[i], Value(shared_from_this()));
    if (outcome == vexa2::kvRecordStamp::Outcome::Reread) return unit.done();  // still editing
    if (outcome == vexa2::kvRecordStamp::Outcome::Deleted) continue;
    unit.changeLocked([&] { db::fieldPutByName(fields[i], writes[i]); });
    stamps_[i].Take();
  }
  unit.done();
  EndDialog();
}

const platform::ClassInfo& FELSZOBE::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("FELSZOBE", {&_FELSZOBE::staticClassInfo()}).done();
  return info;
}

void ensureLetterRecords() {
  if (visibleRecords() >= kLetterRecords) return;
  kerno::FIL_LOCK();
  // Counted again under the lock: another workstation may have added them meanwhile.
  for (long n = visibleRecords(); n < kLetterRecords; ++n) db::DBAPPEND(false);
  db::DBCOMMIT();
  db::DBUNLOCK();
  db::DBGOTOP();
}

void FELSZOB(const std::string& which) {
  if (shell::MENUTILT()) return;
  const LetterKind kind = which == "FEL" ? LetterKind::Reminder : LetterKind::Balance;
  double xpos = 0, ypos = 0;
  readLetterPosition(kind, xpos, ypos);
  auto ini = vexa2::READINI(platform::pub<std::string>("inifi"));
  kerno::NYIT(Value(0), "szov");
  ensureLetterRecords();
  {
    auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
    auto form = std::make_shared<FELSZOBE>(kind, ini, xpos, ypos, app, app);
    company::runCentred(form, Value(-2), Value(-2), Value(true));
  }
  db::DBCLOSEALL();
  shell::MENUIR();
}

}  // namespace dorvanw::letters
