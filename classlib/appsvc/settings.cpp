#include "classlib/appsvc/settings.h"

#include <atomic>
#include <mutex>

#include "classlib/status/eventdispatch.h"
#include "platform/core/settings.h"
#include "platform/gui/media.h"

namespace vexa2 {

using platform::ObjectPtr;

namespace {
// The platform's default font compound name.
constexpr const char* kDefaultFont = "8.Arial";

std::mutex g_mutex;
std::atomic<bool> g_focusFrame{true}, g_buttonFocusFrame{false}, g_recycling{false},
    g_keyUpValidate{false}, g_autoAccelerator{true}, g_insertQueried{false};
std::atomic<long> g_maxHistory{10}, g_contextKey{65657}, g_editContextKey{589945}, g_selectionKey{65659};
std::vector<long> g_frameColours{5, 7, -34};
std::vector<long> g_selectBitmaps{2064, 2065};
std::string g_editFont;
ObjectPtr g_errorFocus;
std::function<void()> g_insertNotify;

template <class T>
T setAfter(std::atomic<T>& slot, const std::optional<T>& v) {
  if (v) slot = *v;
  return slot;
}
template <class T>
T setBefore(std::atomic<T>& slot, const std::optional<T>& v) {
  return v ? slot.exchange(*v) : slot.load();
}
}  // namespace

// The switch lives in the GUI layer, whose TONE obeys it too.
bool ENABLEMESSAGEBEEP(std::optional<bool> on) { return platform::gui::messageBeeps(on); }
bool ENABLEFOCUSFRAME(std::optional<bool> on) { return setAfter(g_focusFrame, on); }
bool ENABLEBUTTONFOCUSFRAME(std::optional<bool> on) { return setAfter(g_buttonFocusFrame, on); }
long MAXHISTORY(std::optional<long> count) { return setAfter(g_maxHistory, count); }
bool SETRECRECYCLING(std::optional<bool> on) { return setAfter(g_recycling, on); }

std::vector<long> SETFRAMECOLOR(const std::optional<std::vector<long>>& colours) {
  std::lock_guard lock(g_mutex);
  if (colours)
    for (std::size_t i = 0; i < colours->size() && i < 3; ++i) g_frameColours[i] = (*colours)[i];
  return g_frameColours;
}

long CONTEXTMENUKEY(std::optional<long> key) { return setBefore(g_contextKey, key); }
long EDITCONTEXTMENUKEY(std::optional<long> key) { return setBefore(g_editContextKey, key); }
long SELECTIONKEY(std::optional<long> key) { return setBefore(g_selectionKey, key); }
bool SLEKEYUP_VALIDATE(std::optional<bool> on) { return setBefore(g_keyUpValidate, on); }
bool SETAUTOACCELERATOR(std::optional<bool> on) { return setBefore(g_autoAccelerator, on); }

std::string SETDEFAULTEDITFONT(const std::optional<std::string>& font) {
  std::lock_guard lock(g_mutex);
  if (g_editFont.empty()) g_editFont = kDefaultFont;
  std::string before = g_editFont;
  if (font) g_editFont = *font;
  return before;
}

std::vector<long> SETSELECTBITMAPS(const std::optional<std::vector<long>>& bitmaps) {
  std::lock_guard lock(g_mutex);
  std::vector<long> before = g_selectBitmaps;
  if (bitmaps && bitmaps->size() >= 2) g_selectBitmaps = *bitmaps;
  return before;
}

ObjectPtr FORCEERRORFOCUS() {
  std::lock_guard lock(g_mutex);
  return g_errorFocus;
}

ObjectPtr FORCEERRORFOCUS(ObjectPtr control) {
  std::lock_guard lock(g_mutex);
  if (control) g_errorFocus = std::move(control);
  return g_errorFocus;
}

void clearErrorFocus() {
  std::lock_guard lock(g_mutex);
  g_errorFocus = nullptr;
}

bool SETINSERTMODE(std::optional<bool> mode, std::function<void()> notify) {
  std::function<void()> callback;
  bool result;
  {
    std::lock_guard lock(g_mutex);
    if (notify) g_insertNotify = std::move(notify);
    auto& s = platform::settings();
    if (mode) {
      result = s.set(platform::set::Insert, *mode).logicalOr(false);
      callback = g_insertNotify;
    } else {
      if (!g_insertQueried.exchange(true)) s.set(platform::set::Insert, true);
      result = s.get(platform::set::Insert).logicalOr(false);
    }
  }
  if (callback) callback();
  return result;
}

bool ENABLETOOLTIP(std::optional<bool> on) {
  auto d = STARTDISPATCH();
  if (!d) return false;
  return on ? d->lTooltip.exchange(*on) : d->lTooltip.load();
}

std::vector<double> SETTOOLTIP(std::optional<double> sensitivityHs, std::optional<double> durationS,
                               std::optional<long> bgColour, std::optional<long> mode,
                               const std::optional<std::string>& font) {
  auto d = STARTDISPATCH();
  if (!d) return {};
  std::vector<double> before{d->nTipSensitivity.load(), d->nTipDuration.load(), double(d->nTipBgColor.load())};
  if (sensitivityHs) d->nTipSensitivity = *sensitivityHs / 100;
  if (durationS) d->nTipDuration = *durationS;
  if (bgColour) d->nTipBgColor = *bgColour;
  if (mode) d->nMode = *mode;
  if (font) d->setFont(*font);
  return before;
}

}  // namespace vexa2
