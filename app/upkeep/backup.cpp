#include "app/upkeep/backup.h"

#include <unistd.h>

#include <algorithm>

#include "app/common/formlayout.h"
#include "app/shell/eventlog.h"
#include "app/shell/menutask.h"
#include "app/upkeep/units.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/appwindow.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/syssvc/formparts.h"

namespace dorvanw::upkeep {

namespace gui = platform::gui;
namespace sys = platform::sys;
namespace path = platform::path;
using platform::Args;
using platform::Value;

std::string mentesNev(platform::Date day, const std::string& time) {
  std::string hhmm = time.substr(0, 5);
  hhmm.erase(std::remove(hhmm.begin(), hhmm.end(), ':'), hhmm.end());
  return pubSzoveg("pub_rendsz") + "_" + platform::DTOS(day) + "_" + hhmm;
}

MentesTartalom mentesTartalom() {
  MentesTartalom t;
  const std::string ut = pubSzoveg("pub_ut");
  t.mintak = {ut + "*.db*", ut + "*.ntx"};
  if (gulardKapcsolt()) {
    const std::string g = path::withSlash(path::normalize(platform::ALLTRIM(pubSzoveg("pub_gulardut"))));
    for (const char* p : {"menu.dbf", "igenylo.dbf", "telep.dbf", "menu1.NTX", "menu2.NTX"})
      if (sys::FILE(g + p)) t.mintak.push_back(g + p);  // a missing one is no reason to fail
    t.mintak.push_back(g + "igenylo*.NTX");
    t.mintak.push_back(g + "telep*.NTX");
    t.mappaval = true;
  }
  return t;
}

MentesEredmeny mentesKeszit(const std::string& target, const std::string& base,
                            const sys::ArchiveCallback& callback) {
  MentesEredmeny r;
  const MentesTartalom t = mentesTartalom();
  sys::ZIP zip;
  zip.span = 0;
  zip.includefiles = t.mintak;
  if (t.mappaval) zip.SaveStructure = 2;
  // The archive gets its own name only once it has been read back intact.
  const std::string work = target + "~" + base + "-" + std::to_string(::getpid()) + ".tmp";
  zip.archivename = work;
  zip.zipcallback = callback;
  if (!zip.dozip()) {
    r.error = zip.lastError();
    return r;
  }
  const std::string written = zip.archivePath();
  if (!sys::FILE(written)) {
    r.error = "Az archívum nem jött létre: " + written;
    return r;
  }
  if (!sys::testArchive(written, &r.error)) {
    sys::FERASE(written);
    return r;
  }
  // Under the very name the user is asked to note.
  const std::string shown = target + base + ".ZIP";
  if (sys::FRENAME(written, shown, sys::Naming::Outside) != 0) {
    r.error = "Az archívum nem tehető a helyére: " + path::forOutsideFile(shown);
    sys::FERASE(written);
    return r;
  }
  r.ok = true;
  r.archive = path::forOutsideFile(shown);
  return r;
}

Value MENTHIV() {
  if (shell::MENUTILT()) return {};
  if (!shell::TILTBE(true)) {
    shell::MENUIR();
    return {};
  }
  auto desktop = gui::AppDesktop();
  auto dlg = std::make_shared<MENT>(desktop, desktop);
  dlg->SetModal();
  dlg->create();
  kerno::MYCENTER(Value(vexa2::GETAPP()), dlg);
  dlg->vizsgal();
  const Value result = dlg->ShowModal();
  const std::string base = result.textOr();
  std::string event;
  if (base.empty()) {
    kerno::MYMSGBOX("A mentés nem történt meg");
    event = "Sikertelen mentés";
  } else if (base == kMentesHiba) {
    kerno::HIBAUZ(kMentesHiba);
    event = "Sikertelen mentés";
  } else {
    kerno::MYMSGBOX("Jegyezze fel a mentés nevét: " + base + ".ZIP", std::string("Mentés kész..."));
    event = "Sikeres mentés";
  }
  shell::ESEMIR(event);
  shell::TILTKI();
  shell::MENUIR();
  platform::db::DBCLOSEALL();
  return {};
}

// ---------------------------------------------------------------- layout

_MENT::_MENT(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
             std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{511, 266}),
               size.value_or(gui::Size{489, 239}),
               unitDialogColours(std::move(presParam)),
               visible.value_or(false)) {
  namespace form = kerno::form;
  editControls = Value::array();
  taskList = true;
  setTitle("ment");
  Static1 = form::label({52, 144}, {116, 16}, "Az elérhető egységek:", 6);
  lstegys = std::make_shared<vexa2::kvListBox>(nullptr, nullptr, gui::Point{48, 56}, gui::Size{168, 84},
                                               form::background(form::EntryBg));
  Static11 = form::label({228, 120}, {64, 16}, "Szabad hely:", 6);
  kiiro = form::entry({292, 116}, {104, 24});
  kiiro->setPresParam(gui::pp::Bg, Value(form::EntryBg));
  kiiro->setBufferLength(14);
  Static12 = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, gui::Point{224, 96}, gui::Size{192, 4});
  Static12->type = 2;
  Static12->clipSiblings = true;
  indit = form::button({224, 56}, {92, 24}, "~Indítás");
  kilep = form::button({324, 56}, {88, 24}, "~Kilépés");
  kilep->tabStop = false;
  broz = std::make_shared<kerno::ABR>(nullptr, nullptr, gui::Point{8, 8}, gui::Size{468, 198}, Value(), false);
  broz->clipSiblings = true;
  pbHelp = std::make_shared<kerno::JIXHELP>(nullptr, nullptr, gui::Point{448, 8}, gui::Size{24, 24});
  pbHelp->setPresParam(gui::pp::Bg, Value(form::ButtonBg));
  pbHelp->setPresParam(gui::pp::Fg, Value(form::ButtonFg));
  pbHelp->tabStop = true;
}

gui::Window& _MENT::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(15);
  vexa2::createOnDrawingArea(*this, {Static1, lstegys, Static11, kiiro, Static12, indit, kilep, broz, pbHelp});
  return *this;
}

// ---------------------------------------------------------------- the dialog

MENT::MENT(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos, std::optional<gui::Size> size,
           Value presParam, std::optional<bool> visible, std::optional<std::vector<vexa2::DriveInfo>> drives)
    : _MENT(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  on.close = [this](const Args&) {
    kilep(Value(""));
    return Value();
  };
  ujsor = true;
  adat = Value::array({Value::array({Value(platform::DTOC(platform::DATE()) + "  " + platform::TIME()), Value(0),
                                     Value(0)})});
  setTitle("Mentési egység választás");
  _MENT::kilep->Activate(Value::block([this](const Args&) {
    MENT::kilep(Value(""));
    return Value();
  }));
  _MENT::indit->Activate(Value::block([this](const Args&) {
    MENT::indit();
    return Value();
  }));
  kiiro->Picture(Value("99 999 999 999"));
  kiiro->tabStop = false;
  kiiro->editAble = false;
  lstegys->AddItem(mentesiEgysegek(drives ? *drives : vexa2::GETDRIVES()));
  lstegys->on.itemMarked = [this](const Args&) {
    vizsgal();
    return Value();
  };
  lstegys->SelectItem(Value(1));
  broz->connectarray(adat);
  broz->enableorder(false);
  broz->enablesearch(false);
  broz->addcolumna(Value::array({1, "File", "C", 40, 0, 24}));
  broz->addcolumna(Value::array({2, "méret", "N", 12, 0}));
  broz->addcolumna(Value::array({3, " ", "N", 5, 0}));
  if (auto c = broz->GetColumn(2)) c->picture = "@R 999 999 999 999";
  broz->cursorMode = 1;
  broz->hScroll = false;
}

gui::Window& MENT::create() {
  if (Status() == 1) return *this;
  _MENT::create();
  if (Status() != 1) return *this;
  broz->hide();
  lstegys->SetFocus();
  pbHelp->mutat = "kozosmentes";
  return *this;
}

void MENT::vizsgal() { kiiro->SetData(Value(0)); }

void MENT::kilep(const Value& result) { endUnitDialog(*this, result); }

void MENT::indit() {
  const std::string caption = lstegys->GetData().textOr();
  const std::string target = egysegMappa(caption);
  if (!kerno::DONTES("Mentés " + target + " útvonalra indulhat?")) return;
  const std::string base = mentesNev(platform::DATE(), platform::TIME());
  const std::string mentut = pubSzoveg("pub_mentut");
  if (!mentut.empty() && !sys::isDirectory(mentut)) sys::DIRMAKE(mentut);
  this->mentut = target;
  mentfile = base;
  setTitle("mentés ...");
  broz->show();
  const MentesEredmeny r = mentesKeszit(target, base, [this](int msg, const Value& info, const std::string& text) {
    callback(msg, info, text);
    return Value();
  });
  kilep(Value(r.ok ? base : std::string(kMentesHiba)));
}

void MENT::callback(int nmsgnum, const Value& tmb, const std::string&) {
  auto item = [&tmb](std::size_t n) { return tmb.isArray() && n <= tmb.items().size() ? tmb.items()[n - 1] : Value(); };
  if (nmsgnum == platform::sys::zipmsg::NextDisk) {
    const int next = static_cast<int>(platform::VAL(item(2).textOr()).numOr(0)) + 1;
    kerno::MYMSGBOX("Kérem a következő lemezt! (" + std::to_string(next) + ")",
                    item(1).textOr() + " következő lemez");
  } else if (nmsgnum == platform::sys::zipmsg::Compressing && ujsor) {
    adat.items().push_back(Value::array({item(2), platform::VAL(item(3).textOr()), item(5)}));
    broz->connectarray(adat);
    broz->GoBottom();
    broz->RefreshAll();
    ujsor = false;
  } else if (nmsgnum == platform::sys::zipmsg::Compressing) {
    const int row = broz->recno();
    if (row >= 1 && row <= static_cast<int>(adat.items().size())) {
      Value r = adat.items()[row - 1];
      if (r.isArray() && r.items().size() >= 3) r.items()[2] = item(5);
    }
    broz->refreshcurrent();
  } else if (nmsgnum == platform::sys::zipmsg::FileDone) {
    ujsor = true;
  }
}

const platform::ClassInfo& _MENT::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_ment", {&kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& MENT::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("ment", {&_MENT::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::upkeep
