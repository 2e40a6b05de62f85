#include "classlib/appsvc/msgbox.h"

#include <cstdio>
#include <mutex>

#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/textsplit.h"
#include "classlib/appwin/confirmbox.h"
#include "platform/gui/events.h"
#include "platform/gui/media.h"
#include "platform/gui/modal.h"

namespace vexa2 {

using platform::Value;
namespace mb = platform::gui::mb;

namespace {
std::mutex g_mutex;
BoxPresenter g_presenter;
// The system beep: no tone generator to rely on, frequency and length are not reproduced.
ToneDevice g_tone = [](double, double) { platform::gui::beep(); };

struct BoxStyle {
  BoxKind kind;
  const char* title;
  int buttons;
  int icon;
};

// The engine's answer: a result code (6 Yes), 0 when closed without a choice.
int show(const BoxStyle& style, const std::string& text, const std::optional<std::string>& title, bool tone,
         std::optional<bool> restoreFocus, platform::ObjectPtr owner) {
  const std::string heading = title ? *title : style.title;
  if (tone) KVTONE(880);
  BoxPresenter p;
  {
    std::lock_guard lock(g_mutex);
    p = g_presenter;
  }
  if (p) {
    const bool yes = p(style.kind, text, heading);
    return style.buttons == mb::YesNo ? (yes ? mb::IdYes : mb::IdNo) : mb::IdOk;
  }
  if (platform::gui::APPTYPE() == 3 && platform::gui::isGuiThread())
    return KVCONFIRMBOX(std::move(owner), text, heading, style.buttons, style.icon, 1, "8.Helvetica", 1,
                        restoreFocus.value_or(true));
  std::string lines = text;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (isBoxLineBreak(text, i)) lines[i] = '\n';
  std::fprintf(stderr, "%s: %s\n", heading.c_str(), lines.c_str());
  return style.buttons == mb::YesNo ? mb::IdNo : mb::IdOk;
}
}  // namespace

BoxPresenter setBoxPresenter(BoxPresenter p) {
  std::lock_guard lock(g_mutex);
  BoxPresenter old = std::move(g_presenter);
  g_presenter = std::move(p);
  return old;
}

bool ERRORBOX(const std::string& text, const std::optional<std::string>& title, bool tone,
              std::optional<bool> restoreFocus, platform::ObjectPtr owner) {
  show({BoxKind::Error, "Error", mb::Ok, mb::IconWarning}, text, title, tone, restoreFocus, std::move(owner));
  return false;
}

void INFOBOX(const std::string& text, const std::optional<std::string>& title, bool tone,
             std::optional<bool> restoreFocus, platform::ObjectPtr owner) {
  show({BoxKind::Info, "Information", mb::Ok, mb::IconInformation}, text, title, tone, restoreFocus,
       std::move(owner));
}

void WARNINGBOX(const std::string& text, const std::optional<std::string>& title, bool tone,
                std::optional<bool> restoreFocus, platform::ObjectPtr owner) {
  show({BoxKind::Warning, "Warning", mb::Ok, mb::IconWarning}, text, title, tone, restoreFocus, std::move(owner));
}

int QUESTIONBOX(const std::string& text, const std::optional<std::string>& title, bool tone,
                std::optional<bool> restoreFocus, platform::ObjectPtr owner) {
  const int answer = show({BoxKind::YesNo, "Confirm", mb::YesNo, mb::IconQuestion}, text, title, tone,
                          restoreFocus, std::move(owner));
  return answer == mb::IdYes ? 1 : 2;
}

bool YN_BOX(const std::string& text, const std::optional<std::string>& title, bool tone,
            std::optional<bool> restoreFocus, platform::ObjectPtr owner) {
  return QUESTIONBOX(text, title, tone, restoreFocus, std::move(owner)) == 1;
}

ToneDevice setToneDevice(ToneDevice device) {
  std::lock_guard lock(g_mutex);
  ToneDevice old = std::move(g_tone);
  g_tone = std::move(device);
  return old;
}

namespace {
void tone(double frequency, double ticks) {
  ToneDevice d;
  {
    std::lock_guard lock(g_mutex);
    d = g_tone;
  }
  if (d) d(frequency, ticks);
}
}  // namespace

void KVTONE(std::optional<double> frequency, std::optional<double> ticks) {
  if (!ENABLEMESSAGEBEEP()) return;
  tone(frequency.value_or(440), ticks.value_or(1));
}

void KVSOUND(const Value& sequence, std::optional<double> ticks) {
  if (!sequence.isArray()) return;
  const double dflt = ticks.value_or(1);
  for (const Value& e : sequence.items()) {
    if (e.isNumber()) {
      tone(e.num(), dflt);
    } else if (e.isArray() && !e.items().empty()) {
      const auto& it = e.items();
      tone(it[0].numOr(440), it.size() >= 2 && it[1].isNumber() ? it[1].num() : dflt);
    }
  }
}

}  // namespace vexa2
