// The drawing object as the preview window: its window and button row, showing and
// leaving, the keys, printing the stored pages and searching them.
#include <algorithm>
#include <cmath>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/printfile.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/sysutil/winapi.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/helpgomb.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/myconfirmbox.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/mypreview.h"
#include "proclib/preview/pagecmd.h"
#include "proclib/preview/prevdialogs.h"
#include "proclib/preview/vygpreview.h"

namespace kerno {

// True once the application wants to close or the session is ending. The loop of show tests it on
// each turn, and vege tests it before its questions, so a program that is ending leaves the
// preview without waiting for an answer.
bool programEnding() { return vexa2::appWantsToClose() || sessionEnding(); }
bool programEndingNow() { return vexa2::appWantsToClose() || platform::gui::sessionEndingNow(); }

namespace db = platform::db;
namespace gui = platform::gui;
namespace pr = platform::print;
namespace key = gui::key;
using platform::Args;
using platform::Value;
using namespace preview;

namespace {

// A public variable that is missing or holds something other than a logical value counts as false.
bool pubFlag(const char* name) {
  auto v = platform::memvarGet(name);
  return v && v->isLogical() && v->logical();
}

struct RowButton {
  std::shared_ptr<gui::VygPushButton> MyPreview::*field;
  const char* caption;
  double x, w;
};
constexpr double kButtonH = 24;

}  // namespace

// The event handlers hold the object through a weak pointer: the object owns the dialog and the
// dialog owns the handlers, so a shared pointer in them would keep all of it alive for good.
// weak_from_this also needs the object to be in a shared_ptr already, so this cannot run from a
// constructor.
void MyPreview::buildWindow() {
  std::weak_ptr<MyPreview> self = weak_from_this();
  odlg = std::make_shared<gui::VygDialog>(gui::AppDesktop(), gui::SetAppWindow(), gui::Point{odlgpos[0], odlgpos[1]},
                                          gui::Size{odlgsize[0], odlgsize[1]}, Value(), false);
  odlg->icon = 9999;
  odlg->border = 2;
  odlg->minButton = false;
  odlg->maxButton = true;
  odlg->taskList = true;
  odlg->on.close = [self](const Args&) {
    if (auto p = self.lock()) p->vege();
    return Value();
  };
  // Sizes reported before show sets lResize are ignored. The dialog is created before the view,
  // and resized uses oview without testing it.
  odlg->on.resize = [self](const Args&) {
    if (auto p = self.lock(); p && p->lResize && p->odlg) p->resized(p->odlg->currentSize());
    return Value();
  };
  odlg->create();
  const gui::WindowPtr area = odlg->drawingArea();
  area->setFontCompoundName("8.Helv");
  const gui::Size size = odlg->currentSize();
  odlgsize = {size.w, size.h};
  // The height kept free at the top for the button row. With a window 450 high and wgombpoz at 53,
  // the row stands at 397 and the view below it is 396 high.
  wgombpoz = static_cast<double>(vexa2::APIGETSYSTEMMETRICS(4)) + 34;
  oview = std::make_shared<VygPreview>(area, nullptr, gui::Point{0, 0},
                                       gui::Size{odlgsize[0] - 10, odlgsize[1] - wgombpoz - 1});
  oview->szulo = self;
  oview->create();
  oview->ojixodk->on.wheel = [self](const Args& a) {
    if (auto p = self.lock()) p->kerek(a[0], a[1], a[2]);
    return Value();
  };
  // Kept so that nyomtat can put the view's font back on ops after a print run.
  akt_font = oview->oFont;

  // Wraps an action into an event handler that does nothing once the object is gone.
  auto act = [self](auto fn) {
    return [self, fn](const Args&) {
      if (auto p = self.lock()) fn(*p);
      return Value();
    };
  };
  const double y = odlgsize[1] - wgombpoz;
  auto make = [&](const char* caption, double x, double w) {
    auto b = std::make_shared<gui::VygPushButton>(area, nullptr, gui::Point{x, y}, gui::Size{w, kButtonH});
    b->setCaption(caption);
    return b;
  };
  oxbpi = make("Infó", 5, 29);
  oxbpi->on.activate = act([](MyPreview& p) { p.info(); });
  oxbpi->create();
  oxbp1 = make("+ Nagyít", 40, 55);
  // The buttons zoom by 0.1, while the plus and minus keys in keyAction zoom by 1. The focus goes
  // back to the page, otherwise the next key would go to the button.
  oxbp1->on.activate = act([](MyPreview& p) {
    p.oview->zoom(p.oview->zoomFactor + 0.1);
    p.oview->ojixodk->setInputFocus();
  });
  oxbp1->create();
  oxbp2 = make("- Kicsinyít", 95, 60);
  oxbp2->on.activate = act([](MyPreview& p) {
    p.oview->zoom(p.oview->zoomFactor - 0.1);
    p.oview->ojixodk->setInputFocus();
  });
  oxbp2->create();
  c_keppel = std::make_shared<gui::VygCheckBox>(area, nullptr, gui::Point{160, y}, gui::Size{65, kButtonH});
  c_keppel->setCaption("Képekkel");
  c_keppel->clipSiblings = true;
  c_keppel->on.selected = act([](MyPreview& p) {
    p.oview->drawPage();
    p.oview->ojixodk->setInputFocus();
  });
  c_keppel->create();
  oxbpker = make("K~eresés", 230, 60);
  oxbpker->on.activate = act([](MyPreview& p) { p.keres(); });
  oxbpker->create();
  oxbptov = make("~Tovább", 293, 55);
  oxbptov->on.activate = act([](MyPreview& p) { p.kertovabb("T"); });
  oxbptov->create();
  oxbpvi = make("~Vissza", 350, 55);
  oxbpvi->on.activate = act([](MyPreview& p) { p.kertovabb("V"); });
  oxbpvi->create();
  oxbpn = make("~Nyomtatás", 410, 70);
  // With plist 3 the list may be printed once only, so the button goes dead after a successful
  // run. A failed or cancelled run leaves voltlist false and the button alive.
  oxbpn->on.activate = act([](MyPreview& p) {
    p.nyomtat();
    if (p.voltlist && p.plist == 3) p.oxbpn->disable();
    p.oview->ojixodk->setInputFocus();
  });
  oxbpn->create();
  oxbps = make("~Mentés", 485, 50);
  oxbps->on.activate = act([](MyPreview& p) {
    p.voltment = p.oview->save();
    if (p.voltment) p.oxbps->disable();
  });
  oxbps->create();
  oxbpk = make("&Kilépés", 540, 50);
  oxbpk->on.activate = act([](MyPreview& p) { p.vege(); });
  oxbpk->create();
  // Without the flag pbhelp stays null, which layoutRow allows for.
  if (pubFlag("pub_prevHelp")) {
    auto help = std::make_shared<JIXHELP>(area, nullptr, gui::Point{600, y}, gui::Size{24, kButtonH});
    help->setCaption("x");
    help->tabStop = true;
    help->create();
    help->mutat = "proc_prev";
    pbhelp = help;
  }
}

// Moves the row to a new window height. The x values repeat those given in buildWindow, so a
// button moved there has to be moved here too, or it jumps at the first resize.
void MyPreview::layoutRow(double height) {
  const double y = height - wgombpoz;
  const std::pair<gui::WindowPtr, double> row[] = {{oxbpi, 5},    {oxbp1, 40},   {oxbp2, 95},  {c_keppel, 160},
                                                   {oxbpker, 230}, {oxbptov, 293}, {oxbpvi, 350}, {oxbpn, 410},
                                                   {oxbps, 485},   {oxbpk, 540},   {pbhelp, 600}};
  for (const auto& [w, x] : row)
    if (w) w->setPos({x, y});
}

// The unchanged size is turned away first, because show calls this itself after maximising and the
// window may report the same size again. The view gets its size before the zoom is worked out from
// it, and a running search is repeated without its dialog.
void MyPreview::resized(gui::Size size) {
  if (size.w == odlgsize[0] && size.h == odlgsize[1]) return;
  layoutRow(size.h);
  oview->setSizeView({size.w - 10, size.h - wgombpoz - 1});
  oview->zoom();
  if (lmitkeres) keres(true);
  odlgsize = {size.w, size.h};
}

void MyPreview::hideSearchButtons() {
  if (oxbptov) oxbptov->hide();
  if (oxbpvi) oxbpvi->hide();
}

// ---- Showing and leaving -------------------------------------------------------------

std::array<bool, 2> MyPreview::show(int mode, const std::optional<std::string>& name) {
  // Remembered before the preview takes the focus, and given back at the end if that window still
  // reports status 1.
  const gui::WindowPtr focus = gui::SetAppFocus();
  bool printedDirect = true;
  // With another mode nothing is shown or printed: the preview window is only closed and the
  // result returned.
  if (mode == 0) {
    if (preview) {
      if (toltes != 0) oxbps->hide();
      if (!lmitkeres) hideSearchButtons();
      // The last page has had no page break yet, so it is still in ptmb and must be stored before
      // ptmb is cleared. A list with a toltes number is read from the store under that number and
      // adds no page.
      if (toltes == 0) wrkkepment(0, oldalszam, ptmb);
      ptmb.clear();
      oview->maxoldal = oldalmax;
      shown = oview->wrkkeptolt(1, false);
      // A segment still open from drawing the list is dropped; the first page is then replayed
      // from its stored lines into a new one, which becomes the picture the window shows.
      if (lSegOpened) ops->destroySegment(nsegment);
      nsegment = ops->openSegment();
      lSegOpened = true;
      mentfeld(shown);
      ops->closeSegment();
      lSegOpened = false;
      ops->setDrawMode(pr::DrawMode::DrawAndRecord);
      if (name) {
        voltment = oview->save(*name);
        if (voltment) oxbps->disable();  // a save that failed may be tried again
      }
      if (prevshow) {
        // The window system may report the maximised size at any moment, also before the
        // loop below runs: the layout listens before the window is maximised and follows
        // the size the window has once shown.
        lResize = true;
        odlg->setFrameState(2);
        odlg->show();
        resized(odlg->currentSize());
        oview->zoom();
        // The preview is the window the user works in now: active, with the focus on its page.
        gui::SetAppFocus(oview->ojixodk);
        kilep = false;
        // vege ends the loop by setting kilep; the window itself is destroyed only after the loop,
        // so no handler runs on a dialog already gone.
        while (!kilep && !programEnding()) {
          Value mp1, mp2;
          platform::ObjectPtr target;
          // A wait with a limit: the session's end is read outside any event of the list.
          const int event = gui::AppEvent(mp1, mp2, target, 50);
          if (!event) continue;
          // Set before handleevent, which passes the event on to oxbp.
          oxbp = target;
          handleevent(event, mp1, mp2);
        }
      } else {
        // A preview list that is not to be shown is printed from its stored pages by nyomtat,
        // without the print dialog.
        odlg->hide();
        nyomtat();
      }
    } else {
      if (toltes != 0) mentfeld(wrkkeptolt(1), ops.get());
      if (csprinter) {
        printedDirect = csprinter->endDoc();
        lastOutput = csprinter->outputFile();
        if (printedDirect) vexa2::reportPrintFile(lastOutput);
        if (printedDirect) tellPrinted();
        // A printer or job that failed printed nothing, as in the preview.
        else HIBAUZ("A nyomtatás nem sikerült!");
      }
    }
  }
  // Direct printing stores no page to save, so its first value is false; the second tells whether
  // the job was closed without error.
  std::array<bool, 2> result{false, printedDirect};
  if (preview) {
    result = {voltment, voltlist};
    if (hivo) hivo->enable();
    if (odlg) odlg->destroy();
  }
  if (focus && focus->Status() == 1) gui::SetAppFocus(focus);
  return result;
}

void MyPreview::tellPrinted() {
  if (!onPrinted) return;
  // Once: a print again from the preview puts no further original on paper.
  const std::function<void()> told = std::move(onPrinted);
  // Cleared before the call, so that a callback which leads to printing again does not run a
  // second time. The local copy keeps the function alive while it runs.
  onPrinted = nullptr;
  told();
}

// In preview mode the caller's window is usable again and the preview is closed; in direct
// printing the job is aborted, but only when a document has been started.
void MyPreview::discard() {
  if (preview) {
    if (hivo) hivo->enable();
    if (odlg) odlg->destroy();
  } else if (csprinter && csprinter->inDocument()) {
    csprinter->abortDoc();
  }
}

// Asks whether the preview may be left and answers through kilep alone. With plist 2 and no print
// the user may still confirm leaving, with plist 3 leaving is refused, and with pment 2 a missing
// save has to be confirmed. The refusals add up: with plist 3 unprinted, a yes to the save
// question still keeps the window open. aktiv stops a second call while a question is on the
// screen.
MyPreview& MyPreview::vege() {
  if (aktiv) return *this;
  aktiv = true;
  bool leaving = true;
  if (programEnding()) {
    kilep = true;
    aktiv = false;
    return *this;
  }
  if (plist == 2 && !voltlist && !DONTES("Biztos kilép?", std::string("Nyomtatás kötelező!"), false))
    leaving = false;
  if (plist == 3 && !voltlist) {
    odlg->disable();
    // While qqstop is set handleevent drops what it gets, so the preview does not react behind the
    // message box.
    qqstop = true;
    MYMSGBOX("Nyomtatás kötelező!", std::string("Nyomtatás"));
    qqstop = false;
    odlg->enable();
    leaving = false;
  }
  if (pment == 2 && !voltment && !DONTES("Biztos kilép?", std::string("Mentés kötelező!"), false)) leaving = false;
  kilep = leaving;
  aktiv = false;
  return *this;
}

void MyPreview::info() {
  auto d = std::make_shared<MYPREVINF>(gui::AppDesktop(), gui::AppDesktop());
  d->build();
  d->Static4->setCaption(platform::STR(platform::ROUND(oview->infotmb[0], 0), 5));
  d->Static5->setCaption(platform::STR(platform::ROUND(oview->infotmb[1], 0), 5));
  d->ShowModal();
  oview->ojixodk->setInputFocus();
}

// ---- Events -------------------------------------------------------------------------

bool MyPreview::keyAction(int k, bool& redraw) {
  // Carries out one key and returns false for a key it does not know. redraw is set where the zoom
  // or a scroll bar was changed; handleevent then moves the view to the new positions. Page turns,
  // searching, printing and leaving go to their own methods and leave redraw alone.
  auto& v = *oview;
  const bool altPlus = k == key::alt(key::Virtual + 107), altMinus = k == key::alt(key::Virtual + 109);
  if (k == '+' || altPlus) {
    v.zoom(v.zoomFactor + 1);
    redraw = true;
  } else if (k == '-' || altMinus) {
    v.zoom(v.zoomFactor - 1);
    redraw = true;
  } else if (k == key::altChar('E')) {
    keres();
  } else if (k == key::altChar('T')) {
    kertovabb("T");
  } else if (k == key::altChar('V')) {
    kertovabb("V");
  } else if (k == key::altChar('N')) {
    // plist 0 shuts printing off for the key, and plist 3 allows no second run.
    if (plist != 0) {
      if (!(voltlist && plist == 3)) nyomtat();
      if (voltlist && plist == 3) oxbpn->disable();
    }
  } else if (k == key::altChar('M')) {
    // Saving is for a list that did not come from the store, whose pment allows it and which has
    // not been saved yet.
    if (toltes == 0 && pment != 0 && !voltment) {
      voltment = v.save();
      if (voltment) oxbps->disable();
    }
  } else if (k == key::altChar('K') || k == key::Esc) {
    vege();
  } else if (k == key::alt(key::Down)) {
    // Steps of the ruler in 0.1 mm: 5, 50 and 200 are half a millimetre, 5 mm and 2 cm. Down is
    // negative because y counts upwards.
    vonalzo(-5);
  } else if (k == key::alt(key::Up)) {
    vonalzo(5);
  } else if (k == key::alt(key::PgDn)) {
    vonalzo(-50);
  } else if (k == key::alt(key::PgUp)) {
    vonalzo(50);
  } else if (k == key::alt(key::End)) {
    vonalzo(-200);
  } else if (k == key::alt(key::Home)) {
    vonalzo(200);
  } else if (k == key::altChar('O')) {
    v.gotoLap();
  } else if (k == key::ctrl(key::PgDn)) {
    v.kovezkezLap();
  } else if (k == key::ctrl(key::PgUp)) {
    v.elozoLap();
  } else if (k == key::ctrl(key::Home)) {
    v.gotoLap(1);
  } else if (k == key::ctrl(key::End)) {
    v.gotoLap(oldalmax);
  } else {
    gui::VygScrollBar& vs = *v.vScroll;
    gui::VygScrollBar& hs = *v.hScroll;
    const double pos = vs.getData(), end = vs.range().second, box = v.vBox;
    const double hpos = hs.getData(), hend = hs.range().second, hbox = v.hBox;
    if (k == key::Down) {
      // A step is a fifth of the visible height, cut at the end of the page; the page turns only
      // when the view already stood within a tenth of the end. With box 500 and end 1000, from 920
      // the bar goes to 1000, and from 960 the next page comes.
      const double n = pos + box / 5;
      if (n > end && pos > end - box / 10) {
        v.kovezkezLap();
      } else {
        vs.setData(static_cast<int>(std::lround(std::min(n, end))));
        redraw = true;
      }
    } else if (k == key::Up) {
      // The page turns back only from the very top. With box 500, from 60 the bar stops at 0 and
      // the next Up brings the previous page.
      const double n = pos - box / 5;
      if (n < 0 && pos == 0) {
        v.elozoLap(true);
      } else {
        vs.setData(static_cast<int>(std::lround(std::max(n, 0.0))));
        redraw = true;
      }
    } else if (k == key::Right) {
      hs.setData(static_cast<int>(std::lround(std::min(hpos + hbox / 5, hend))));
      redraw = true;
    } else if (k == key::Left) {
      hs.setData(static_cast<int>(std::lround(std::max(hpos - hbox / 5, 0.0))));
      redraw = true;
    } else if (k == key::PgDn) {
      // A whole view down. The slack of 3 matters because positions are rounded to whole numbers
      // and may stop just short of the end: with end 1000, any position from 997 on counts as the
      // bottom. A page that fits the view has end 0, so the key turns it at once.
      const double n = pos + box;
      if (n > end && pos >= end - 3) {
        v.kovezkezLap();
      } else {
        vs.setData(static_cast<int>(std::lround(std::min(n, end))));
        redraw = true;
      }
    } else if (k == key::PgUp) {
      // The same at the top, where positions below 4 count as the top.
      const double n = pos - box;
      if (n < 0 && pos < 4) {
        v.elozoLap(true);
      } else {
        vs.setData(static_cast<int>(std::lround(std::max(n, 0.0))));
        redraw = true;
      }
    } else if (k == key::End) {
      vs.setData(static_cast<int>(end));
      redraw = true;
    } else if (k == key::Home) {
      vs.setData(0);
      redraw = true;
    } else {
      return false;
    }
  }
  return true;
}

MyPreview& MyPreview::handleevent(int event, const Value& mp1, const Value& mp2) {
  // An open message box of this object holds back both the key actions and the window's own
  // processing.
  if (qqstop) return *this;
  bool redraw = false;
  if (event == gui::ev::Keyboard && oview) {
    keyAction(static_cast<int>(mp1.numOr(0)), redraw);
    // The key actions only set the scroll bars or the zoom; the view follows here, once for each
    // key.
    if (redraw) oview->setOrigin(oview->hScroll->getData(), oview->vScroll->getData());
  }
  // Every event also gets its window's own processing; a message box of an action may
  // have stopped it meanwhile.
  if (!qqstop && oxbp) gui::dispatchEvent(event, mp1, mp2, oxbp);
  return *this;
}

// Turns the wheel into an Up or Down key, so it scrolls and turns pages by the same rules. A
// positive second item means Up, anything else Down.
void MyPreview::kerek(const Value&, const Value& wheel, const Value&) {
  const double turn = wheel.isArray() && wheel.items().size() >= 2 ? wheel.items()[1].numOr(0) : 0;
  handleevent(gui::ev::Keyboard, Value(double(turn > 0 ? key::Up : key::Down)), Value());
}

// ---- Printing -----------------------------------------------------------------------

std::vector<int> printSequence(int from, int to, int copies, bool collate, bool reverse) {
  // For pages 2 to 4 in two copies: collated 2 3 4 2 3 4, not collated 2 2 3 3 4 4, collated in
  // reverse 4 3 2 4 3 2. No copies, or a range that ends before it begins, gives an empty list.
  std::vector<int> pages;
  const int outer = collate ? copies : to - from + 1;
  const int inner = collate ? to - from + 1 : copies;
  for (int a = 0; a < outer; ++a)
    for (int b = 0; b < inner; ++b) {
      const int p = from + (collate ? b : a);
      pages.push_back(reverse ? from + to - p : p);
    }
  return pages;
}

// Prints stored pages as a job of its own. It returns null only when another action is running;
// after a cancelled dialog or a failed job it returns the object as well, so callers must read
// voltlist to learn whether the list was printed.
MyPreview* MyPreview::nyomtat() {
  const int previous = db::SELECT();
  // The run loads other pages and rebuilds the font table for the printer, so the state of the
  // screen is set aside here and put back at the end.
  const std::vector<std::string> keptShown = shown;
  const std::vector<PreviewFont> keptFonts = fotmb;
  if (aktiv) return nullptr;
  aktiv = true;
  if (oldalmax == 0) {
    aktiv = false;
    return this;
  }
  int from = 1, to = oldalmax, copies = 1;
  bool reverse = false, collate = false;
  // The dialog comes only with a visible preview and plist below 3. Otherwise the whole list is
  // printed once, forwards.
  if (prevshow && plist < 3) {
    auto d = std::make_shared<MYPREVPRT>(gui::AppDesktop(), gui::AppDesktop());
    d->hivo = weak_from_this();
    d->start = 1;
    d->veg = oldalmax;
    d->aktualislap = oview ? oview->akt_lapsz : 1;
    d->create();
    const Value r = d->ShowModal();
    const auto item = [&](std::size_t i) { return r.isArray() && r.items().size() > i ? r.items()[i] : Value(); };
    const int choice = static_cast<int>(item(0).numOr(0));
    if (choice == 0) {
      aktiv = false;
      return this;
    }
    lmitkeres = false;
    hideSearchButtons();
    // Choice 2 takes the current page, choice 3 the range typed in; any other choice but 0 keeps
    // all pages.
    if (choice == 2) from = to = d->aktualislap;
    else if (choice == 3) {
      from = static_cast<int>(item(1).numOr(1));
      to = static_cast<int>(item(2).numOr(oldalmax));
    }
    reverse = item(3).logicalOr(false);
    copies = static_cast<int>(item(4).numOr(1));
    collate = item(5).logicalOr(false);
    platform::setPub("pub_prtvi", Value(reverse));
  } else {
    // Set here too, so that the value of an earlier reverse run does not stay behind.
    platform::setPub("pub_prtvi", Value(false));
  }
  nyomtatas = true;
  const std::vector<int> sequence = printSequence(from, to, copies, collate, reverse);
  // No copies asked for: nothing goes to the printer, and the list counts as printed.
  bool ok = true;
  csprinter = std::make_shared<pr::Printer>();
  auto space = std::make_shared<pr::PresSpace>();
  // Each step needs the one before it: the space takes its size from the opened printer, and the
  // document starts last. The first failure leaves ok false and skips the rest.
  if (!sequence.empty())
    ok = csprinter->create(usedPrinter(), fekszik) &&
         space->create(*csprinter, pr::Size{csprinter->pageWidth(), csprinter->pageHeight()}, pr::Unit::LoMetric) &&
         csprinter->startDoc(platform::ALLTRIM(listnev));
  lastOutput.clear();
  if (ok && !sequence.empty()) {
    // The fonts on the screen were made for ops. The commands of page 1 are replayed for their
    // fonts alone on the printer's space, so the fonts are there even when the range leaves page 1
    // out.
    fotmb.clear();
    mentfeld(oview ? oview->wrkkeptolt(1, false) : wrkkeptolt(1), space.get(), true);
    bool first = true;
    for (int p : sequence) {
      if (!ok) break;
      const std::vector<std::string> lines = oview ? oview->wrkkeptolt(p, false) : wrkkeptolt(p);
      db::DBSELECTAREA(munfile);
      if (!db::DBSEEK(Value(pageKey(toltes, p)))) continue;  // a page missing from the store
      // A new sheet is begun only before the second and later pages printed. first stays true over
      // a page that is skipped, so if page 1 is missing from the store, page 2 lands on the first
      // sheet and no blank one comes out.
      if (!first) ok = csprinter->newPage();
      first = false;
      mentfeld(lines, space.get());
    }
    db::DBSELECTAREA(previous);
    // The job is closed only if every page went through; otherwise it is aborted below.
    ok = ok && csprinter->endDoc();
    lastOutput = csprinter->outputFile();
    if (ok) vexa2::reportPrintFile(lastOutput);
  }
  if (!ok) csprinter->abortDoc();
  db::DBSELECTAREA(previous);
  nyomtatas = false;
  shown = keptShown;
  fotmb = keptFonts;
  // Gives the view's space back its font and attributes, so that the page is drawn on the screen
  // as before the run.
  if (oview) {
    ops->setFont(akt_font);
    ops->setAreaAttrs(pr::areaAttrsFromValue(oview->aAreaAttr));
    ops->setStringAttrs(pr::stringAttrsFromValue(oview->aCharAttr));
  }
  if (!ok) {
    // A printer or job that failed prints nothing: the list counts as not printed.
    HIBAUZ("A nyomtatás nem sikerült!");
    aktiv = false;
    return this;
  }
  // Set only after success. vege reads it to let the user leave, and show returns it as the
  // printed flag.
  voltlist = true;
  if (oxbpn) oxbpn->setCaption(voltlist ? "Újra ~nyomtat" : "~Nyomtatás");
  aktiv = false;
  // Comes after voltlist is set and aktiv released, so the callback finds the object in its
  // finished state.
  tellPrinted();
  return this;
}

// ---- Search -------------------------------------------------------------------------

namespace {
// AT returns a position counted from 1, or 0 for no match. Without case sensitivity both sides are
// put in upper case.
bool containsText(const std::string& text, const std::string& what, bool caseSensitive) {
  return caseSensitive ? platform::AT(what, text) > 0 : platform::AT(platform::UPPER(what), platform::UPPER(text)) > 0;
}
}  // namespace

// Goes through the stored pages from start, forwards or backwards by step, and returns the number
// of the first page with a match, or 0. The hit list is emptied in any case, so after a 0 the
// caller has to load a page again to get its hits back. A start page that is not in the store,
// such as the one after the last, also gives 0.
int MyPreview::scanPages(int start, int step) {
  const int previous = db::SELECT();
  int found = 0;
  atalal.clear();
  if (db::SELECT(munfile) == 0) return 0;
  db::DBSELECTAREA(munfile);
  const long rec = db::RECNO();
  if (db::DBSEEK(Value(pageKey(toltes, start)))) {
    // Records with another SOR belong to another list and end the walk.
    while (!db::DBEOF() && !db::BOF() && db::fieldGetByName("SOR").numOr(-1) == toltes && found == 0) {
      for (const auto& l : splitLines(db::fieldGetByName("KEP").textOr())) {
        // Only text commands are searched, and only from column 15 on, so the fields before the
        // text cannot match.
        if (code(l) == "SZOV" && containsText(platform::SUBSTR(l, 15), *mitkeres, kisnagy)) {
          found = static_cast<int>(db::fieldGetByName("OLDAL").numOr(0));
          break;
        }
      }
      if (found) break;
      db::DBSKIP(step);
      if (step < 0 && db::BOF()) break;
    }
  }
  // The record position and the work area are put back, since other code may be reading the same
  // store.
  db::DBGOTO(rec);
  db::DBSELECTAREA(previous);
  return found;
}

// Loads the page found with lmitkeres switched on for the load, and passes V or E for the hit to
// start from. utso_old keeps the page so that kertovabb can return to it when it finds nothing
// further.
void MyPreview::markFound(int page, bool last) {
  oview->akt_lapsz = page;
  const bool was = lmitkeres;
  lmitkeres = true;
  shown = oview->wrkkeptolt(page, false, {}, last ? "V" : "E");
  lmitkeres = was;
  utso_old = page;
}

// Replaces the recorded picture of the page by a replay of shown, then draws it. The old segment
// must go first, because nsegment holds only one number and the old one could no longer be
// released. lSegOpened is true only while the recording is open.
void MyPreview::redrawShown() {
  ops->destroySegment(nsegment);
  nsegment = ops->openSegment();
  lSegOpened = true;
  mentfeld(shown);
  ops->closeSegment();
  lSegOpened = false;
  oview->drawPage();
  if (oview->g_GotoPage) oview->g_GotoPage->setCaption(oview->gotoCaption());
}

// Scrolls to the third of the page where the active hit lies, by the same keys a user would press.
// ralul holds the third last shown, so the view stays still when the next hit is in the same one.
// The middle is reached from the top, by Home and then PgDn, whatever the position was before.
void MyPreview::bringIntoView(int third) {
  if (third == 1 && ralul != 1) {
    handleevent(gui::ev::Keyboard, Value(double(key::Home)), Value());
  } else if (third == 2 && ralul != 2) {
    handleevent(gui::ev::Keyboard, Value(double(key::Home)), Value());
    handleevent(gui::ev::Keyboard, Value(double(key::PgDn)), Value());
  } else if (third == 3 && ralul != 3) {
    handleevent(gui::ev::Keyboard, Value(double(key::End)), Value());
  }
  ralul = third;
}

namespace {
// Without an active hit the top third is taken.
int activeThird(const std::vector<SearchHit>& hits) {
  for (const auto& h : hits)
    if (h.mark == "A") return h.third;
  return 1;
}
}  // namespace

// Asks for the text and the direction and goes to the first page with a match. With again set the
// dialog is left out and the last text and direction are used, as resized needs it.
MyPreview* MyPreview::keres(bool again) {
  const int previous = db::SELECT();
  if (aktiv) return nullptr;
  aktiv = true;
  std::shared_ptr<STRUMOD> wait;
  if (!again) {
    auto d = std::make_shared<PREVKER>(gui::AppDesktop(), gui::AppDesktop());
    d->SetModal();
    d->create();
    // The field is filled up to 30 characters; the blanks are trimmed off again when the answer is
    // read.
    d->g_mitkeres->SetData(Value(platform::PADR(mitkeres.value_or(""), 30)));
    d->kisnagy->SetData(Value(kisnagy));
    if (odlg) MYCENTER(Value(platform::ObjectPtr(odlg)), d);
    const Value r = d->ShowModal();
    const auto item = [&](std::size_t i) { return r.isArray() && r.items().size() > i ? r.items()[i] : Value(); };
    keresirany = item(0).isNumber() ? std::optional<int>(static_cast<int>(item(0).num())) : std::nullopt;
    kisnagy = item(2).logicalOr(kisnagy);
    if (item(1).isText()) {
      mitkeres = platform::ALLTRIM(item(1).text());
      if (oldalmax > 15) wait = TUR(std::string("Egy pillanat, keresem az adatot."));
    } else {
      // No text came back from the dialog: the search is over, and with mitkeres empty kertovabb
      // refuses to go on.
      lmitkeres = false;
      mitkeres.reset();
      hideSearchButtons();
    }
  }
  if (mitkeres && keresirany) {
    const int dir = *keresirany;
    // Direction 1 searches forwards and 2 backwards from the current page, 3 forwards from the
    // first page and 4 backwards from the last.
    const int start = dir == 1 || dir == 2 ? oview->akt_lapsz : dir == 3 ? 1 : oldalmax;
    const int step = dir == 1 || dir == 3 ? 1 : -1;
    const int found = scanPages(start, step);
    if (wait) NTUR(wait);
    if (found) {
      lmitkeres = true;
      markFound(found, dir == 4);
      if (oxbptov) oxbptov->show();
      if (oxbpvi) oxbpvi->show();
    } else {
      if (odlg) odlg->disable();
      qqstop = true;
      MYMSGBOX("Nem található ez a szöveg ...", std::string("NINCS TALÁLAT"));
      qqstop = false;
      if (odlg) odlg->enable();
      if (lmitkeres) {
        // Nothing was found, so the FIN commands left by the former search are taken out of shown
        // and the redraw below no longer replays them.
        shown.erase(std::remove_if(shown.begin(), shown.end(), [](const std::string& l) { return platform::LEFT(l, 3) == "FIN"; }),
                    shown.end());
        hideSearchButtons();
        lmitkeres = false;
      }
    }
  }
  redrawShown();
  if (lmitkeres) bringIntoView(activeThird(atalal));
  aktiv = false;
  oview->ojixodk->setInputFocus();
  db::DBSELECTAREA(previous);
  return this;
}

// Goes to the next hit for "T" and to the previous one for any other direction: first among the
// hits of the page shown, then on the following pages. Without a running search it only gives the
// focus back.
MyPreview* MyPreview::kertovabb(const std::string& direction) {
  const int previous = db::SELECT();
  if (aktiv || !mitkeres || !keresirany || !lmitkeres || mitkeres->empty()) {
    lmitkeres = false;
    if (oview) oview->ojixodk->setInputFocus();
    return nullptr;
  }
  aktiv = true;
  const bool forward = direction == "T";
  const auto n = atalal.size();
  // The position of the active hit counted from 1, with 0 for none, hence the k - 1 in the
  // indexing.
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (atalal[i].mark == "A") k = i + 1;
  int third = 0;
  // With three hits and the second active, forwards activates the third and backwards the first.
  // From the third, forwards goes on to the search of the next pages.
  if (n > 0 && ((forward && k < n) || (!forward && k > 1))) {
    atalal[k - 1].mark = " ";
    const std::size_t next = forward ? k + 1 : k - 1;
    atalal[next - 1].mark = "A";
    third = atalal[next - 1].third;
  } else {
    std::shared_ptr<STRUMOD> wait;
    if (oldalmax > 15) wait = TUR(std::string("Egy pillanat, keresem az adatot."));
    // Starts beside the current page, as that page's own hits have been used up.
    const int found = scanPages(oview->akt_lapsz + (forward ? 1 : -1), forward ? 1 : -1);
    if (wait) NTUR(wait);
    if (found) {
      markFound(found, !forward);
    } else {
      if (odlg) odlg->disable();
      qqstop = true;
      MYMSGBOX("Nincs további találat erre a szövegre ...\r\r( ellenkező irányba, folytatható a keresés )",
               std::string("NINCS TALÁLAT"));
      qqstop = false;
      if (odlg) odlg->enable();
      // The scan has emptied the hit list, so the last page found is loaded again, with the start
      // at the end the search had reached; from there it can go on in the other direction. ralul 0
      // matches no third and makes bringIntoView scroll.
      oview->akt_lapsz = utso_old;
      shown = oview->wrkkeptolt(utso_old, false, {}, forward ? "V" : "E");
      ralul = 0;
    }
    third = activeThird(atalal);
  }
  redrawShown();
  if (lmitkeres) bringIntoView(third ? third : activeThird(atalal));
  aktiv = false;
  oview->ojixodk->setInputFocus();
  db::DBSELECTAREA(previous);
  return this;
}

// Moves the reading ruler and keeps it between 0 and max_ypos: with both at 2850, a step of 200
// changes nothing and one of -50 gives 2800.
void MyPreview::vonalzo(double step) {
  vonpos = std::max(0.0, std::min(max_ypos, vonpos + step));
  // The ruler is the last command of shown, so the former one is taken off before the new one is
  // added, or each step would leave a line behind. nyomtat reads its pages from the store, so the
  // ruler does not reach the paper.
  if (!shown.empty() && platform::LEFT(shown.back(), 4) == "LINE") shown.pop_back();
  shown.push_back("LINE" + num(0) + num(vonpos) + num(max_xpos * 1.5) + num(vonpos) + num(1) + num(2));
  if (oview) redrawShown();
}

}  // namespace kerno
