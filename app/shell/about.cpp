/*
 * Builds the about box, runs it modally and takes it down again. ABOUT gathers the texts from
 * public variables and hands them to JIXABOUTBOX, which has makeAboutBox fill and lay out a
 * JIXABOUT and then calls Show. Show runs its own event loop, and the button, the keys, the close
 * event and the time limit do no more than set lExit, which ends that loop. Only then does Show
 * destroy the window. A click on a mail row goes to levelezo, which calls the mail routine by
 * name.
 */
#include "app/shell/about.h"

#include <cmath>
#include <ctime>

#include "app/shell/mailsend.h"
#include "app/shell/menutask.h"
#include "classlib/appsvc/app.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/multicell.h"
#include "platform/text/strings.h"

namespace dorvanw::shell {

namespace gui = platform::gui;
using platform::Args;
using platform::Value;

namespace {

constexpr const char* kBoldFont = "8.Arial Bold";
constexpr const char* kFont = "8.Arial";
constexpr int kCloseEvent = 1048632;

// A variable that does not exist gives "", so callers can join the result without a check.
std::string pubText(const char* name) {
  const auto v = platform::memvarGet(name);
  return v ? v->textOr() : std::string();
}

// Seconds since local midnight: 01:02:03 gives 3600 + 120 + 3 = 3723. Show compares two such
// readings for its time limit.
long secondsOfDay() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_hour * 3600L + tm.tm_min * 60L + tm.tm_sec;
}

// Only prepares the control; create() makes the windows later in one loop, after type and font are
// set. The y values count upward from the lower edge, so the heading has the largest.
std::shared_ptr<gui::VygStatic> text(const gui::WindowPtr& area, double y, double h, double w,
                                     const std::string& caption, int options) {
  auto s = std::make_shared<gui::VygStatic>(area, nullptr, gui::Point{15, y}, gui::Size{w, h});
  s->options = options;
  s->setCaption(caption);
  return s;
}

}  // namespace

// The whole code must match, blanks included: "RORO " is found with its trailing blank, "RORO"
// without it gives "".
std::string editionText(const std::string& edition) {
  if (edition == "QUELM") return "(Quelmor változata)";
  if (edition == "RORO ") return "(Tarvisk változata)";
  if (edition == "BELLO") return " (Bellomir változata)";
  if (edition == "OSTRA") return " (Ostrandi OSTRA változata)";
  if (edition == "MVROK") return " (MV ROK változata)";
  if (edition == "MURVA") return " (Murvasi ált. isk. változata)";
  return "";
}

std::string aboutVersionLine() { return "Ver: " + pubText("pub_ver") + " " + editionText(pubText("p_valtozat")); }

// Position and width are provisional: create() sets the width from the texts and Center() the
// position, while the height of 350 stays. The box starts hidden and appears in Show.
JIXABOUT::JIXABOUT() : VygDialog(gui::AppDesktop(), std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP()),
                                 gui::Point{0, 0}, gui::Size{250, 350}, Value(), false) {
  taskList = false;
  minButton = false;
  maxButton = false;
  border = 4;
}

// The object must already be held by a shared_ptr, because shared_from_this() is used for
// measuring.
gui::Window& JIXABOUT::create() {
  VygDialog::create();
  // The common width: the widest text, at least 200.
  {
    gui::PresSpace ps(std::static_pointer_cast<gui::Window>(shared_from_this()));
    // Distance between two opposite corners of the text box, rounded up, plus 2: 210.3 becomes
    // 213.
    auto measure = [&](const std::string& t) {
      const auto box = ps.queryTextBox(t);
      return std::ceil(box[2].x - box[0].x) + 2;
    };
    // The program name is measured in bold because it is also shown in bold; the other texts use
    // the plain font.
    ps.setFont(kBoldFont);
    nWidth = std::max(200.0, measure(cProgram));
    ps.setFont(kFont);
    for (const std::string* t : {&cVersion, &cDate, &cCegname, &cCim, &cTel, &cWeb})
      nWidth = std::max(nWidth, measure(*t));
  }
  // 15 pixels beside the texts and the frame: the box is laid out for that width; a title
  // that needs more widens the frame around it, with the content centred.
  const double width = nWidth + 40;
  setSize({width, currentSize().h});
  auto area = drawingArea();
  oProg = text(area, 284, 24, nWidth, cProgram, 5);
  oProg->setFontCompoundName(kBoldFont);
  oVer = text(area, 248, 20, nWidth, cVersion, 5);
  oDat = text(area, 220, 20, nWidth, cDate, 17);
  oName = text(area, 196, 20, nWidth, cCegname, 17);
  oLine = text(area, 188, 2, nWidth, "", 0);
  oLine->type = 16;
  oCim = text(area, 164, 16, nWidth, cCim, 17);
  oTel = text(area, 144, 16, nWidth, cTel, 17);
  oWeb = text(area, 124, 16, nWidth, cWeb, 17);
  oXx = text(area, 104, 16, nWidth, "e-mail cim(ek)", 17);
  const int n = static_cast<int>(aMail.size());
  // The list grows downward from a fixed top at 103, just below its label at 104. Two addresses
  // give y = 61 and height 42; none gives height 0, with maxrow still 1.
  oMail = std::make_shared<gui::VygMultiCellGroup>(area, nullptr, gui::Point{15, 103.0 - 21 * n},
                                                   gui::Size{nWidth, 21.0 * n});
  oMail->clipSiblings = true;
  oMail->maxrow = std::max(n, 1);
  oMail->maxcol = 1;
  oMail->rowHeight = 20;
  // The cell arrives as an array of row and column; any other shape is ignored. Capturing a shared
  // pointer to the box here would form a cycle, since the box owns oMail and oMail owns this
  // handler.
  oMail->on.itemMarked = [this](const Args& a) {
    const Value& cell = a[0];
    if (cell.isArray() && cell.items().size() >= 2)
      levelezo(static_cast<int>(cell.items()[0].numOr(0)), static_cast<int>(cell.items()[1].numOr(0)));
    return Value();
  };
  pbCancel = std::make_shared<gui::VygPushButton>(area, nullptr, gui::Point{std::floor(width / 2) - 45, 10},
                                                  gui::Size{80, 24});
  pbCancel->setCaption("Ok");
  pbCancel->tabStop = true;
  pbCancel->on.activate = [this](const Args&) {
    lExit = true;
    return Value();
  };
  // Enter and Esc arrive here while the button has the focus, which Show gives it at the start.
  pbCancel->on.keyboard = [this](const Args& a) {
    const int key = static_cast<int>(a[0].numOr(0));
    if (key == gui::key::Enter || key == gui::key::Esc) lExit = true;
    return Value();
  };
  // Must follow setSize, since the centring uses the final width.
  Center();
  for (auto& s : {oProg, oVer, oDat, oName, oLine, oCim, oTel, oWeb, oXx}) s->create();
  oMail->create();
  oMail->setAlignment(1, 5);
  // Grid rows count from 1, aMail from 0. The cells are filled after the grid has been created.
  for (int i = 0; i < n; ++i) {
    oMail->setCell(i + 1, 1, aMail[static_cast<std::size_t>(i)]);
    oMail->setCellColor(i + 1, 1, 2, -1);
  }
  oMail->setPointer({}, 2500, 1);
  pbCancel->create();
  // Comes last because it shifts the controls made above to clear room for the picture.
  if (nBitmap > 0) CalcBmpPos();
  return *this;
}

// The box's parent is the desktop, so the application's position and that of its drawing area are
// added up. With these at x = 100 and 4, an area 800 wide and a box 240 wide, x becomes 104 + 280
// = 384. Without an application dialog the position stays as it is.
void JIXABOUT::Center() {
  auto app = std::dynamic_pointer_cast<gui::VygDialog>(vexa2::GETAPP());
  if (!app) return;
  const gui::Point appPos = app->currentPos();
  gui::Point areaPos{};
  gui::Size areaSize = app->currentSize();
  if (auto area = app->drawingArea()) {
    areaPos = area->currentPos();
    areaSize = area->currentSize();
  }
  const gui::Size mine = currentSize();
  setPos({appPos.x + areaPos.x + std::floor((areaSize.w - mine.w) / 2),
          appPos.y + areaPos.y + std::floor((areaSize.h - mine.h) / 2)});
}

// Widens the box by 212 and moves it left by half of that, 106, so it stays centred. The texts
// move from x = 15 to 227, clear of the frame, which spans 12 to 216. The frame's top, 98 + 210 =
// 308, lines up with the top of the heading.
void JIXABOUT::CalcBmpPos() {
  auto area = drawingArea();
  const double added = 200 + 12;
  setPos({currentPos().x - added / 2, currentPos().y});
  setSize({currentSize().w + added, currentSize().h});
  ChangePos({added, 0});
  oFrame = std::make_shared<gui::VygStatic>(area, nullptr, gui::Point{12, 284.0 + 24 - 210}, gui::Size{204, 210});
  oFrame->type = 12;
  oFrame->create();
  oCanvas = std::make_shared<gui::VygStatic>(oFrame, nullptr, gui::Point{2, 2}, gui::Size{200, 206});
  oCanvas->type = 5;
  oCanvas->options = 5;
  oCanvas->setCaption(nBitmap);
  oCanvas->create();
}

// oFrame and oCanvas are not in the list: they are created after the shift, already at their final
// place.
void JIXABOUT::ChangePos(gui::Point delta) {
  for (const auto& w : std::initializer_list<gui::WindowPtr>{oProg, oVer, oDat, oName, oLine, oCim, oTel, oWeb, oXx,
                                                             oMail, pbCancel}) {
    if (!w) continue;
    const gui::Point p = w->currentPos();
    w->setPos({p.x + delta.x, p.y + delta.y});
  }
}

JIXABOUT& JIXABOUT::Show(int seconds) {
  const long start = secondsOfDay();
  // Keeps the box alive through destroy() and the events handled after it, even if a handler drops
  // another reference.
  auto self = std::static_pointer_cast<JIXABOUT>(shared_from_this());
  const gui::WindowPtr focusBefore = gui::SetAppFocus();
  setModalState(2);
  show();
  if (pbCancel) pbCancel->setInputFocus();
  lExit = false;
  while (!lExit) {
    // The limit must be exceeded, not just reached: with 5 seconds the box closes at a difference
    // of 6. A pass without an event (code 0) still comes back to this test.
    if (seconds != 0 && secondsOfDay() - start > seconds) lExit = true;
    Value mp1, mp2;
    platform::ObjectPtr target;
    if (const int code = gui::AppEvent(mp1, mp2, target, 10); code != 0) gui::dispatchEvent(code, mp1, mp2, target);
    gui::rethrowCallbackError();
  }
  // Modality ends before the window goes, and the earlier focus is restored only after the waiting
  // events have been handled.
  setModalState(1);
  destroy();
  // The events waiting now go to their objects; those posted meanwhile wait for the loop.
  for (std::size_t n = gui::pendingEvents().size(); n > 0; --n) {
    Value mp1, mp2;
    platform::ObjectPtr target;
    const int code = gui::NextAppEvent(mp1, mp2, target);
    if (code == 0) break;
    gui::dispatchEvent(code, mp1, mp2, target);
  }
  if (focusBefore) gui::SetAppFocus(focusBefore);
  return *this;
}

// Sets the flag only; the window must still exist while Show's loop finishes its pass, and the
// base class still gets the event.
void JIXABOUT::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (code == kCloseEvent) lExit = true;
  VygDialog::handleEvent(code, mp1, mp2);
}

void JIXABOUT::destroy() {
  hide();
  VygDialog::destroy();
}

void JIXABOUT::levelezo(int row, int col) {
  // Only the existence of the variable counts, not its value.
  if (!platform::memvarExists("pub_van_socmapi")) {
    vexa2::SETSTATUSMESSAGE("Nincs betöltve a levelező programot hivó eljárás!");
    return;
  }
  const std::string address = platform::ALLTRIM(oMail->getCell(row, col));
  if (address.empty()) return;
  // The sender is looked up by its name at the moment of the click; the texts reach it as
  // values, never as part of the evaluated text.
  platform::PrivateFrame frame;
  // The frame must stay in scope until evalText returns, because the evaluated text refers to
  // these two variables by name. The first argument of MAIL_HIV is left empty.
  frame.declare("xaboutcim", Value(address));
  frame.declare("xaboutsubj", Value(pubText("pub_rendsz") + "-" + pubText("pub_ver")));
  platform::evalText("MAIL_HIV(, M->xaboutcim, M->xaboutsubj)");
}

std::shared_ptr<JIXABOUT> makeAboutBox(const AboutTexts& t) {
  auto box = std::make_shared<JIXABOUT>();
  box->setTitle(t.title);
  box->cProgram = t.program;
  box->cVersion = t.version;
  box->cDate = t.date;
  box->cCegname = t.firm;
  box->cCim = t.address;
  box->cTel = t.telephone;
  box->cWeb = t.web;
  box->aMail = t.mail;
  box->nBitmap = t.bitmap;
  box->nSec = t.seconds;
  // Has to come after the assignments: create() measures the texts and builds the mail rows from
  // them, so later changes to the members would not show.
  box->create();
  return box;
}

std::shared_ptr<JIXABOUT> JIXABOUTBOX(const AboutTexts& t) {
  auto box = makeAboutBox(t);
  box->Show(t.seconds);
  return box;
}

void ABOUT() {
  AboutTexts t;
  t.program = pubText("pub_rendsz");
  t.version = aboutVersionLine();
  t.date = "2015.03.16";
  // Replaces the single default address. Title and firm data keep their defaults, and bitmap and
  // seconds stay 0, so there is no picture and no time limit.
  t.mail = {"tavo@tavo.hu", "fejleszto@tavo.hu"};
  JIXABOUTBOX(t);
  platform::db::DBCLOSEALL();
  MENUIR();
}

const platform::ClassInfo& JIXABOUT::staticClassInfo() {
  // Registered once, on the first call; later calls return the same reference.
  static const platform::ClassInfo& info = platform::ClassDef("JIXABOUT", {&gui::VygDialog::staticClassInfo()}).done();
  return info;
}

void registerAboutProcedures() {
  platform::registerFunction("ABOUT", 0, 0, 'U', false, [](const Args&) {
    ABOUT();
    return Value();
  });
}

}  // namespace dorvanw::shell
