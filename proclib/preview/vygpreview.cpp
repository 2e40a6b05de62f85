/*
 * Shows one stored page of a list on a zoomable canvas, turns pages, marks search hits and copies
 * the whole list into graftar. A page turn changes akt_lapsz and goes through UjLapKi, which reads
 * the lines with wrkkeptolt, records them as a segment and leaves the drawing to the canvas's
 * paint handler. Zooming and scrolling meet in setOrigin, which turns the scroll positions into
 * aViewPort and asks for a repaint. The owner window, reached through the weak szulo, holds the
 * segment, the lines, the hits and the aktiv flag that keeps zoom and save from running inside
 * each other.
 */
#include "proclib/preview/vygpreview.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/drawable.h"
#include "platform/gui/events.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/preview/mypreview.h"
#include "proclib/preview/pagecmd.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace kerno {

namespace db = platform::db;
namespace gui = platform::gui;
namespace pr = platform::print;
using platform::Args;
using platform::Value;
using namespace preview;

namespace {
constexpr double kStrip = 16;
// STR pads the number with blanks to ten characters, so the padding is trimmed off for captions.
std::string plain(double n) { return platform::ALLTRIM(platform::STR(n, 10)); }
}  // namespace

// No child window exists until create() has run. setSizeView() and zoom() use the buttons and
// scroll bars without a null check, so neither may be called earlier.
VygPreview::VygPreview(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size)
    : VygStatic(std::move(parent), std::move(owner), pos, size) {
  type = 14;
  oPresSpace = std::make_shared<pr::PresSpace>();
  printer = std::make_shared<pr::Printer>();
  aCharAttr = Value::array(12);
  aAreaAttr = Value::array(5);
  aAreaAttr.items()[0] = Value(0);
}

// Builds the children, lays them out, sizes the presentation space from the printer's paper and
// ends with the first zoom. A second call on a created window returns at once. szulo must be set
// beforehand, or the owner's printer and orientation are not used.
gui::Window& VygPreview::create() {
  if (Status() == 1) return *this;
  VygStatic::create();
  auto self = std::static_pointer_cast<VygPreview>(shared_from_this());
  // The handlers hold the view weakly: the view owns these children, and a strong capture would
  // make a cycle that keeps both alive.
  std::weak_ptr<VygPreview> weak = self;
  auto o = owner();
  printer->create(o ? o->usedPrinter() : std::string(), o ? o->fekszik : 1);
  ojixodk = std::make_shared<gui::Window>(self, nullptr, gui::Point{0, kStrip}, gui::Size{1, 1});
  ojixodk->on.paint = [weak](const Args&) {
    if (auto v = weak.lock()) v->paintCanvas();
    return Value();
  };
  ojixodk->tabStop = true;
  ojixodk->create();
  auto pageButton = [&](const char* caption, const char* font) {
    auto b = std::make_shared<gui::VygPushButton>(self, nullptr, gui::Point{0, 0}, gui::Size{20, kStrip});
    b->setCaption(caption);
    b->setFontCompoundName(font);
    // The buttons do not take the focus on a click, and each handler hands it back to the canvas,
    // so the keyboard stays with the page.
    b->pointerFocus = false;
    b->create();
    return b;
  };
  g_GotoPage = pageButton("1/0", "8.Arial Bold");
  g_GotoPage->on.activate = [weak](const Args&) {
    if (auto v = weak.lock()) {
      v->gotoLap();
      v->ojixodk->setInputFocus();
    }
    return Value();
  };
  g_NextPage = pageButton("+", "9.Arial Bold");
  g_NextPage->on.activate = [weak](const Args&) {
    if (auto v = weak.lock()) {
      v->kovezkezLap();
      v->ojixodk->setInputFocus();
    }
    return Value();
  };
  g_PrevPage = pageButton("-", "9.Arial Bold");
  g_PrevPage->on.activate = [weak](const Args&) {
    if (auto v = weak.lock()) {
      // "E" is passed explicitly because the default "V" would mark the last search hit of the
      // page instead of the first.
      v->elozoLap(false, "E");
      v->ojixodk->setInputFocus();
    }
    return Value();
  };
  auto bar = [&](int kind) {
    auto s = std::make_shared<gui::VygScrollBar>(self, nullptr, gui::Point{0, 0}, gui::Size{kStrip, kStrip});
    s->type = kind;
    s->autoTrack = false;
    s->create();
    return s;
  };
  vScroll = bar(2);
  vScroll->on.scroll = [weak](const Args& a) {
    if (auto v = weak.lock()) v->vScrollEvent(a[0]);
    return Value();
  };
  hScroll = bar(1);
  hScroll->on.scroll = [weak](const Args& a) {
    if (auto v = weak.lock()) v->hScrollEvent(a[0]);
    return Value();
  };
  // Comes after all children are made, since it positions each of them, and before zoom(), which
  // needs the canvas size.
  setSizeView(currentSize());
  const pr::PaperSize paper = printer->paperSize();
  aPageSize = {paper.right - paper.left, paper.top - paper.bottom};
  infotmb = aPageSize;
  // There is no device yet; the space gets its page size in tenths of a millimetre, and
  // paintCanvas attaches a painter for each repaint.
  oPresSpace->create(static_cast<QPaintDevice*>(nullptr), pr::Size{aPageSize[0], aPageSize[1]}, pr::Unit::LoMetric);
  // A font set before create() is kept; the default applies just when none was chosen. destroy()
  // resets oFont, so a later create() comes through here again.
  if (oFont == pr::Font()) oFont = pr::Font("10.Times New Roman");
  oPresSpace->setAreaAttrs(pr::areaAttrsFromValue(aAreaAttr));
  oPresSpace->setFont(oFont);
  aViewPort = {0, 0, canvasW(), canvasH()};
  zoom();
  return *this;
}

void VygPreview::destroy() {
  VygStatic::destroy();
  aViewPort = {};
  aPageSize = {0, 0};
  oFont = pr::Font();
}

double VygPreview::canvasW() const { return ojixodk ? ojixodk->currentSize().w : 0; }
double VygPreview::canvasH() const { return ojixodk ? ojixodk->currentSize().h : 0; }

// Moves and sizes the windows but leaves scroll ranges and view port as they were; zoom() has to
// follow to fit the page to the new canvas. In a 600 x 400 view the canvas becomes 584 x 384 and
// the horizontal bar 438 wide. The lower bound of 1 keeps the sizes positive in a very small
// window.
VygPreview& VygPreview::setSizeView(gui::Size size) {
  setSize(size);
  const gui::Size s = currentSize();
  const double w = s.w, h = s.h;
  g_GotoPage->setPosAndSize({0, 0}, {100, kStrip});
  g_NextPage->setPosAndSize({102, 0}, {20, kStrip});
  g_PrevPage->setPosAndSize({124, 0}, {20, kStrip});
  hScroll->setPosAndSize({146, 0}, {std::max(1.0, w - kStrip - 146), kStrip});
  vScroll->setPosAndSize({w - kStrip, kStrip}, {kStrip, std::max(1.0, h - kStrip)});
  ojixodk->setPosAndSize({0, kStrip}, {std::max(1.0, w - kStrip), std::max(1.0, h - kStrip)});
  return *this;
}

// Height of the whole page in canvas units. At zoom 1 a landscape page fills the canvas height
// once and a portrait page twice, so on a canvas 400 high a portrait page is 800 high and needs
// scrolling; a portrait A5 page takes half of that, 400.
double VygPreview::zoomedHeight(bool forScroll) const {
  auto o = owner();
  const bool landscape = o && o->grafekvo;
  const bool a5 = o && o->a5;
  const double k = landscape ? 1 : 2;
  const double f = forScroll ? (a5 ? 0.5 : 1) : (a5 && !landscape ? 0.5 : 1);
  return canvasH() * (zoomFactor * k * f);
}

// Sets the ranges to the part of the page that does not fit the canvas. Must run before setOrigin
// when the zoom changes, and hBox and vBox also serve scrollStep as the length of a line step.
VygPreview& VygPreview::calcScrollBox() {
  const double W = canvasW(), H = canvasH();
  const double Wz = W * zoomFactor, Hs = zoomedHeight(true);
  hScroll->setRange(0, static_cast<int>(std::trunc(Wz - W)));
  // The box is the hidden width times the visible share. With W 600 and zoom 2, Wz is 1200, the
  // range 0 to 600 and the box 600 * 0.5 = 300. A page that fits gets a box as wide as the canvas.
  hBox = Wz > W ? (Wz - W) * (W / Wz) : W;
  hScroll->setScrollBoxSize(static_cast<int>(std::lround(hBox)));
  vScroll->setRange(0, static_cast<int>(std::trunc(Hs - H)));
  vBox = Hs > H ? (Hs - H) * (H / Hs) : H;
  vScroll->setScrollBoxSize(static_cast<int>(std::lround(vBox)));
  return *this;
}

// Turns scroll positions into the view port, clamped so that no gap opens beside a page larger
// than the canvas, then asks for a repaint. The signs of the arguments are ignored.
VygPreview& VygPreview::setOrigin(double nX, double nY) {
  const double W = canvasW(), H = canvasH();
  const double Wz = W * zoomFactor, Hv = zoomedHeight(false);
  double x1 = -std::fabs(nX);
  // With W 600 and Wz 1200 a request for 700 gives -700, which would pull the right edge into view
  // too far, so it is held at -600.
  if (Wz <= W) x1 = 0;
  else if (W - x1 >= Wz) x1 = W - Wz;
  // The page's y axis runs upwards while the scroll position counts from the top, hence the shift.
  // With H 400 and Hv 800, position 0 gives -400 and shows the top half, and position 400 gives 0
  // and shows the bottom half.
  double y1 = std::fabs(nY) - (Hv - H);
  if (y1 > 0 || Hv <= H) y1 = 0;
  else if (H - y1 >= Hv) y1 = H - Hv;
  aViewPort = {x1, y1, x1 + Wz, y1 + Hv};
  setViewPort(aViewPort);
  drawPage();
  return *this;
}

// Returns the view port that was in force before the call; without an argument it changes nothing
// and serves as a query.
pr::Rect VygPreview::setViewPort(const std::optional<pr::Rect>& r) {
  const pr::Rect before = oPresSpace->viewport();
  if (r) {
    aViewPort = *r;
    oPresSpace->setViewport(*r);
  }
  return before;
}

// Recomputes ranges and view port for a new factor, or for the current one when none is given, as
// after a resize. Factors below 1 are raised to 1. While the owner's aktiv flag is set, by save()
// for instance, the call does nothing and the factor is not remembered.
VygPreview& VygPreview::zoom(std::optional<double> factor) {
  auto o = owner();
  if (o && o->aktiv) return *this;
  if (o) o->aktiv = true;
  zoomFactor = std::max(1.0, factor.value_or(zoomFactor));
  calcScrollBox();
  setOrigin(hScroll->getData(), vScroll->getData());
  if (o) o->aktiv = false;
  return *this;
}

// Handles one scroll event, given as an array of position and event code. Returns false, without a
// repaint, when the event is malformed, unknown or would change nothing.
bool VygPreview::scrollStep(gui::VygScrollBar& bar, const Value& mp1) {
  const double p = mp1.isArray() && !mp1.items().empty() ? mp1.items()[0].numOr(0) : 0;
  const int c = mp1.isArray() && mp1.items().size() > 1 ? static_cast<int>(mp1.items()[1].numOr(0)) : 0;
  const double pos = bar.getData(), end = bar.range().second;
  const double box = &bar == hScroll.get() ? hBox : vBox;
  // Already at the end that the event asks for, so a repaint would show the same picture.
  if ((p == 0 && pos == 0) || (p == end && pos == end)) return false;
  // While the box is dragged, just the positions divisible by 10 move the page, which limits the
  // repaints: 120 is followed and 123 is not. EndTrack below then sets the exact final position.
  if (c == gui::VygScrollBar::Track && std::fmod(p, 10) == 0) bar.setData(static_cast<int>(p));
  else if (c == gui::VygScrollBar::LineBack) bar.setData(static_cast<int>(std::max(pos - box, 0.0)));
  else if (c == gui::VygScrollBar::LineForward) bar.setData(static_cast<int>(std::min(pos + box, end)));
  else if (c == gui::VygScrollBar::PageBack || c == gui::VygScrollBar::PageForward || c == gui::VygScrollBar::EndTrack)
    bar.setData(static_cast<int>(p));
  else return false;
  setOrigin(hScroll->getData(), vScroll->getData());
  return true;
}

VygPreview& VygPreview::hScrollEvent(const Value& mp1) {
  scrollStep(*hScroll, mp1);
  return *this;
}
VygPreview& VygPreview::vScrollEvent(const Value& mp1) {
  scrollStep(*vScroll, mp1);
  return *this;
}

// Does not paint by itself: it marks the canvas as invalid, and the drawing happens in
// paintCanvas. The page argument is ignored; akt_lapsz decides what is shown.
VygPreview& VygPreview::drawPage(int) {
  if (maxoldal == 0) return *this;
  // The page button always reads the page shown and the page count.
  if (g_GotoPage && g_GotoPage->caption() != gotoCaption()) g_GotoPage->setCaption(gotoCaption());
  if (ojixodk && ojixodk->Status() == 1) ojixodk->invalidateRect();
  return *this;
}

// The canvas paints the page: a white sheet with its outline, then the page shown, from its
// recorded segment or, with "Képekkel", replayed from its commands.
void VygPreview::paintCanvas() {
  auto* b = ojixodk ? ojixodk->backing(true) : nullptr;
  if (!b) return;
  b->pixmap.fill(QColor(128, 128, 128));
  if (maxoldal == 0) return;
  QPainter painter(&b->pixmap);
  oPresSpace->attach(&painter, pr::Size{aPageSize[0], aPageSize[1]}, pr::Unit::LoMetric);
  // Set again for this painter from the stored aViewPort, since the space is attached anew for
  // each repaint.
  oPresSpace->setViewport(aViewPort);
  const pr::DrawMode mode = oPresSpace->setDrawMode(pr::DrawMode::Draw);
  pr::AreaAttrs sheet;
  sheet.color = 0;
  // The sheet's fill is in force for the box alone; the previous attributes return before the page
  // is drawn, so its own shapes are not filled with the sheet's colour.
  const pr::AreaAttrs keptArea = oPresSpace->setAreaAttrs(sheet);
  oPresSpace->box({0, 0}, {aPageSize[0], aPageSize[1]}, 3);
  oPresSpace->setAreaAttrs(keptArea);
  auto o = owner();
  if (o && akt_lapsz >= 1 && akt_lapsz <= maxoldal) {
    if (o->c_keppel && o->c_keppel->getData().logicalOr(false)) o->mentfeld(o->shown);
    else oPresSpace->drawSegment(o->nsegment);
  }
  oPresSpace->setDrawMode(mode);
  // The space was given the address of the local painter, so it must let go of it before the
  // function ends. Configuring it without a device leaves it ready for measuring and recording
  // between repaints.
  oPresSpace->release();
  oPresSpace->configure(static_cast<QPaintDevice*>(nullptr));
  ++paints;
}

std::string VygPreview::gotoCaption() const { return plain(akt_lapsz) + "/" + plain(maxoldal); }

// ---- Pages --------------------------------------------------------------------------

std::vector<std::string> VygPreview::wrkkeptolt(int page, bool other, const std::string& alias,
                                                const std::string& direction) {
  // Reads one page's lines and, during a search, adds a FIND line after the text line for each hit
  // and rebuilds the owner's atalal. With other set, the first record of alias is read and page is
  // ignored. A page not found gives no lines. The selected work area is restored at the end.
  auto o = owner();
  std::vector<std::string> out;
  if (!o) return out;
  const int previous = db::SELECT();
  std::string memo;
  if (other) {
    if (db::SELECT(alias) > 0) {
      db::DBSELECTAREA(alias);
      db::DBGOTOP();
      if (!db::DBEOF()) memo = db::fieldGetByName("KEP").textOr();
    }
  } else if (db::SELECT(o->munfile) > 0) {
    db::DBSELECTAREA(o->munfile);
    if (db::DBSEEK(Value(pageKey(o->toltes, page)))) memo = db::fieldGetByName("KEP").textOr();
  }
  o->atalal.clear();
  const std::string what = o->mitkeres.value_or("");
  const bool marking = o->lmitkeres && !what.empty();
  const long whatLen = static_cast<long>(platform::LEN(what));
  for (const std::string& l : splitLines(memo)) {
    out.push_back(l);
    if (!marking) continue;
    const std::string c = code(l);
    if (c == "FOVA") {
      // The font number counts from 1. The font is selected here because textWidth below must
      // measure with the font the text is drawn in.
      const int n = static_cast<int>(field(l, 5, 3));
      if (n >= 1 && n <= static_cast<int>(o->fotmb.size())) oPresSpace->setFont(o->fotmb[static_cast<std::size_t>(n - 1)].font);
    } else if (c == "SZOV") {
      const double x = field(l, 5, 5), y = field(l, 10, 5);
      const std::string text = platform::SUBSTR(l, 15);
      const std::string hay = o->kisnagy ? text : platform::UPPER(text);
      const std::string needle = o->kisnagy ? what : platform::UPPER(what);
      // The search goes on one character after each hit, so overlapping hits count too: "AA" is
      // found in "AAA" at 1 and 2.
      for (long p = platform::AT(needle, hay); p > 0; p = platform::AT(needle, hay, p + 1)) {
        int third = 1;
        // Y grows upwards, so a small y lies in the bottom third, number 3. Landscape pages are
        // not divided and keep 1.
        if (!o->grafekvo) third = y < o->max_ypos / 3 ? 3 : (y < o->max_ypos * 2 / 3 ? 2 : 1);
        const std::string id = "X" + platform::STRZERO(double(o->atalal.size() + 1), 5);
        if (p == 1) {
          // A hit at the start of the text shares its position, so the ten position characters are
          // copied as they stand.
          out.push_back("FIND" + platform::SUBSTR(l, 5, 10) + platform::LEFT(text, whatLen) + id);
          o->atalal.push_back({id, " ", platform::SUBSTR(l, 10, 5), num(5000 - x), third});
        } else {
          // A later hit starts where the text before it ends, so the width of that part is added
          // to x.
          const double w = oPresSpace->textWidth(platform::LEFT(text, p - 1));
          out.push_back("FIND" + num(x + w) + num(y) + platform::SUBSTR(text, p, whatLen) + id);
          o->atalal.push_back({id, " ", num(y), num(5000 - (x + w)), third});
        }
      }
    }
  }
  if (!o->atalal.empty()) {
    // Sorting downwards puts the highest y first, and 5000 - x makes the leftmost hit of a row
    // come first: x 200 gives 4800 and x 900 gives 4100. The keys are compared as text, so they
    // must be equally wide.
    std::stable_sort(o->atalal.begin(), o->atalal.end(),
                     [](const SearchHit& a, const SearchHit& b) { return a.yKey + a.xKey > b.yKey + b.xKey; });
    (direction == "E" ? o->atalal.front() : o->atalal.back()).mark = "A";
  }
  db::DBSELECTAREA(previous);
  return out;
}

// Shows page akt_lapsz, which the caller has already set within range. fromEnd starts at the
// bottom of the page; direction "E" marks the first search hit and any other value the last.
void VygPreview::UjLapKi(bool fromEnd, const std::string& direction) {
  auto o = owner();
  if (!o) return;
  o->ralul = direction == "V" ? 3 : 1;
  o->shown = wrkkeptolt(akt_lapsz, false, {}, direction);
  oPresSpace->destroySegment(o->nsegment);
  vScroll->setData(fromEnd ? vScroll->range().second : 0);
  setOrigin(hScroll->getData(), vScroll->getData());
  // The lines are recorded between openSegment and closeSegment, with lSegOpened set for exactly
  // that time, so that repaints can replay the page without reading the store again.
  o->nsegment = oPresSpace->openSegment();
  o->lSegOpened = true;
  o->mentfeld(o->shown);
  oPresSpace->closeSegment();
  o->lSegOpened = false;
  g_GotoPage->setCaption(gotoCaption());
}

void VygPreview::kovezkezLap() {
  if (akt_lapsz + 1 > maxoldal) return;
  ++akt_lapsz;
  UjLapKi();
}

void VygPreview::elozoLap(bool fromEnd, const std::string& direction) {
  if (akt_lapsz - 1 <= 0) return;
  --akt_lapsz;
  UjLapKi(fromEnd, direction);
}

// A given page above the last one goes to the last, so 99 in a list of 12 shows page 12. Without
// an argument the user is asked. A cancelled prompt or a number below 1 leaves the current page.
void VygPreview::gotoLap(std::optional<int> page) {
  std::optional<int> target;
  if (page) {
    target = std::min(maxoldal, *page);
  } else {
    const int max = maxoldal;
    const Value valid = Value::block([max](const Args& a) {
      const double n = a[0].isObject() ? a[0].object()->send("GetData").numOr(0) : 0;
      return Value(n > 0 && n <= max);
    });
    const Value r = ADATBE(Value("Kérem az oldalszámot"), Value("Oldalszám:"), Value(double(akt_lapsz)),
                           Value("@KR 9 999"), Value(4), valid, {}, {}, {}, {}, Value("Érvénytelen lapszám"));
    if (r.isNumber()) target = static_cast<int>(r.num());
  }
  if (!target || *target < 1) return;
  akt_lapsz = *target;
  UjLapKi();
}

// Copies all pages of the list into graftar under one new list number and returns whether that
// succeeded. Without a name the user is asked, and cancelling returns false. aktiv is held
// throughout, so zoom() does nothing meanwhile.
bool VygPreview::save(const std::optional<std::string>& nameIn) {
  auto o = owner();
  if (!o || o->aktiv) return false;
  o->aktiv = true;
  bool result = false;
  std::optional<std::string> name = nameIn;
  if (o->oldalmax > 0 && !name) {
    const Value r = ADATBE(Value("Lista mentés"), Value("Lista neve:"), Value(platform::PADR(listnev, 50)),
                           Value("@K " + std::string(50, 'X')), Value(50));
    if (r.isText()) name = r.text();
  }
  if (o->oldalmax > 0 && name) {
    listnev = *name;
    const int previous = db::SELECT();
    // A table that was already open is left open at the end; one opened here is closed again.
    const bool wasOpen = db::SELECT("graftar") > 0;
    auto glista = platform::memvarGet("pub_glista");
    const std::string table = glista && glista->isText() && !glista->text().empty() ? glista->text() : "graftar";
    if (!wasOpen) NYIT(Value(0), table, false, std::string("graftar"));
    if (db::SELECT("graftar") > 0) {
      db::DBSELECTAREA("graftar");
      // The list number is taken and the pages appended under one file lock, so two
      // workstations saving at once never share a number.
      FIL_LOCK();
      db::DBGOBOTTOM();
      // The next number is one above that of the bottom record, which counts as the highest in the
      // table; an empty table starts at 1.
      const double sor = db::DBEOF() ? 1 : db::fieldGetByName("SOR").numOr(0) + 1;
      std::vector<long> written;
      bool ok = true;
      db::DBSELECTAREA(o->munfile);
      db::DBGOTOP();
      while (ok && !db::DBEOF()) {
        // Both values are read before the area changes, because field access works on the selected
        // table.
        const Value oldal = db::fieldGetByName("OLDAL"), kep = db::fieldGetByName("KEP");
        db::DBSELECTAREA("graftar");
        try {
          ok = ADD_REC();
          if (ok) {
            // Noted before the fields are filled, so a record whose filling fails is removed as
            // well.
            written.push_back(db::RECNO());
            ok = db::fieldPutByName("SOR", Value(sor)) && db::fieldPutByName("OLDAL", oldal) &&
                 db::fieldPutByName("KEP", kep) &&
                 db::fieldPutByName("USER", platform::memvarGet("pub_userid").value_or(Value(std::string()))) &&
                 db::fieldPutByName("DATUM", Value(platform::DATE())) &&
                 db::fieldPutByName("IDO", Value(platform::TIME())) &&
                 db::fieldPutByName("LAPSZ", Value(double(maxoldal))) &&
                 db::fieldPutByName("MEGN", Value(platform::PADR(listnev, 50))) &&
                 db::fieldPutByName("FEKVO", Value(o->grafekvo));
            db::DBCOMMIT();
          }
        } catch (const std::exception&) {
          ok = false;
        }
        db::DBSELECTAREA(o->munfile);
        db::DBSKIP(1);
      }
      db::DBSELECTAREA("graftar");
      if (!ok) {
        // A save that could not be completed leaves no part of the list behind.
        for (long rec : written) {
          db::DBGOTO(rec);
          // Each deletion has its own try, so one that fails does not stop the removal of the
          // rest.
          try {
            db::DBDELETE();
          } catch (const std::exception&) {
          }
        }
        db::DBCOMMIT();
      }
      // The lock is released after the commit, so the next workstation reads a bottom record that
      // includes this list.
      db::DBUNLOCK();
      if (!wasOpen) db::DBCLOSEAREA();
      if (!ok) HIBAUZ("A lista mentése nem sikerült!");
      result = ok;
    }
    db::DBSELECTAREA(previous);
  }
  o->aktiv = false;
  if (ojixodk) ojixodk->setInputFocus();
  return result;
}

const platform::ClassInfo& VygPreview::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("VygPreview", {&gui::VygStatic::staticClassInfo()}).done();
  return info;
}

}  // namespace kerno
