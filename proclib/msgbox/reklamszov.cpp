/*
 * Animates a text in a static control from a worker thread, by scrolling or blinking. indul fills
 * unset fields and prepares the control in the caller's thread, then starts the thread, whose
 * execute picks one of two loops. Each round of a loop asks stopping, builds a caption under m_,
 * posts it through show and sleeps. kilep carries the stop request, while ending_, guarded by m_,
 * tells indul that the old run has already decided to leave.
 */
#include "proclib/msgbox/reklamszov.h"

#include <cmath>

#include <QtGui/QFontMetricsF>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/font.h"
#include "platform/text/strings.h"

namespace kerno {

namespace gui = platform::gui;

REKLAMSZOV::~REKLAMSZOV() {
  // The thread reads this object's members: it must end before they go.
  kilep = true;
  quit();
  synchronize();
}

// Positions count from 1. With n 5 and pad 3, "ABCDEF" gives three blanks and "AB"; once tart is 3
// it gives "CDEF".
std::string REKLAMSZOV::scrollCaption(const std::string& text, int n, int pad, int tart) {
  if (tart == 1) return platform::SPACE(pad) + platform::LEFT(text, n - pad);
  return platform::SUBSTR(text, tart, n);
}

// Uses up pad first, then moves tart. For "ABC" and n 2 the pairs (pad, tart) run (2,1), (1,1),
// (0,1), (0,2) and back to (2,1). An empty text wraps at once.
void REKLAMSZOV::scrollAdvance(const std::string& text, int n, int& pad, int& tart) {
  if (pad == 0) {
    ++tart;
    if (tart >= static_cast<int>(platform::LEN(text))) {
      tart = 1;
      pad = n;
    }
  } else {
    --pad;
  }
}

REKLAMSZOV& REKLAMSZOV::indul() {
  if (!betutip) betutip = "12.Courier New Bold";
  if (!szeles && kiiro) {
    gui::VygFont font(*betutip);
    font.fixed = true;
    const double charWidth = QFontMetricsF(font.qfont()).horizontalAdvance(QStringLiteral("W")) - 1;
    // A control 200 wide with 9 per character gives 22 whole characters, less one: 21.
    szeles = charWidth > 0 ? static_cast<int>(std::trunc(kiiro->currentSize().w / charWidth)) - 1 : 0;
  }
  if (!villog) villog = false;
  if (kiiro && eloter) kiiro->setColorFG(*eloter);
  if (*villog) {
    if (!vankes) vankes = 25;
    if (!nincskes) nincskes = 25;
  } else if (!kesleltet) {
    kesleltet = 12;
  }
  if (kiiro) {
    if (hatter) kiiro->setColorBG(*hatter);
    kiiro->setFontCompoundName(*betutip);
    kiiro->type = 1;
    kiiro->options = 0;
    kiiro->configure();
  }
  bool running;
  {
    std::lock_guard lock(m_);
    kilep = false;
    tart = 1;
    // Read under the lock that stopping takes: either the thread sees kilep cleared and carries
    // on, or ending_ is already set and a new run is needed.
    running = active() && !ending_;
    if (!running) ending_ = false;
  }
  if (!running) {
    // The old run may still be emptying the caption, so it is waited for before the restart.
    synchronize();
    start();
  }
  return *this;
}

REKLAMSZOV& REKLAMSZOV::leall() {
  kilep = true;
  return *this;
}

REKLAMSZOV& REKLAMSZOV::szovcsere(const std::string& text) {
  {
    std::lock_guard lock(m_);
    szoveg = text;
  }
  leall();
  return indul();
}

void REKLAMSZOV::show(const std::string& caption) {
  // The queued call holds neither this object nor a strong reference to the control, so either may
  // go before it runs.
  std::weak_ptr<gui::VygStatic> target = kiiro;
  gui::postToGui([target, caption] {
    if (auto k = target.lock(); k && k->Status() == 1) k->setCaption(caption);
  });
}

bool REKLAMSZOV::stopping() {
  std::lock_guard lock(m_);
  if (!kilep && !quitRequested()) return false;
  ending_ = true;
  return true;
}

platform::Value REKLAMSZOV::execute(const platform::Args&) {
  if (villog.value_or(false)) runBlink();
  else runScroll();
  show("");
  return {};
}

void REKLAMSZOV::runScroll() {
  const int n = szeles.value_or(0);
  int pad = n;
  for (;;) {
    if (stopping()) return;
    std::string line;
    int pause;
    {
      std::lock_guard lock(m_);
      line = scrollCaption(szoveg.value_or(""), n, pad, tart);
      pause = kesleltet.value_or(12);
    }
    show(line);
    // Slept without the lock, so that indul and szovcsere need not wait out the pause.
    sleep(pause);
    std::lock_guard lock(m_);
    scrollAdvance(szoveg.value_or(""), n, pad, tart);
  }
}

void REKLAMSZOV::runBlink() {
  bool shown = true;
  for (;;) {
    if (stopping()) return;
    std::string line;
    int pause;
    {
      std::lock_guard lock(m_);
      line = shown ? szoveg.value_or("") : std::string();
      pause = shown ? vankes.value_or(25) : nincskes.value_or(25);
    }
    show(line);
    sleep(pause);
    shown = !shown;
  }
}

}  // namespace kerno
