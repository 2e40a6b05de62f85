#pragma once
// The library-wide settings: one function each reads the setting and, given a value of the
// accepted type, changes it. Controls copy most of them when they are created, so a change
// reaches the controls made afterwards; the keys, the tone switch, the insert mode, the
// recycling switch, the selection bitmaps and the error-focus register are read when used.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace vexa2 {

// Each returns the value after the call.
bool ENABLEMESSAGEBEEP(std::optional<bool> on = std::nullopt);
bool ENABLEFOCUSFRAME(std::optional<bool> on = std::nullopt);
bool ENABLEBUTTONFOCUSFRAME(std::optional<bool> on = std::nullopt);
long MAXHISTORY(std::optional<long> count = std::nullopt);
bool SETRECRECYCLING(std::optional<bool> on = std::nullopt);
// Focus, required-field and default colours: entries 1 to 3 of the array replace the stored
// ones as far as it reaches; a copy of the three after the call.
std::vector<long> SETFRAMECOLOR(const std::optional<std::vector<long>>& colours = std::nullopt);

// Each returns the value before the call.
long CONTEXTMENUKEY(std::optional<long> key = std::nullopt);
long EDITCONTEXTMENUKEY(std::optional<long> key = std::nullopt);
long SELECTIONKEY(std::optional<long> key = std::nullopt);
bool SLEKEYUP_VALIDATE(std::optional<bool> on = std::nullopt);
bool SETAUTOACCELERATOR(std::optional<bool> on = std::nullopt);
// The font compound name; the platform's default font until one is set.
std::string SETDEFAULTEDITFONT(const std::optional<std::string>& font = std::nullopt);
// The two bitmaps of the selection mark column; an array shorter than two is ignored.
std::vector<long> SETSELECTBITMAPS(const std::optional<std::vector<long>>& bitmaps = std::nullopt);

// The control that gets the focus back after a failed validation: an object registers it,
// clear() empties the register; the value after the call.
platform::ObjectPtr FORCEERRORFOCUS();
platform::ObjectPtr FORCEERRORFOCUS(platform::ObjectPtr control);
void clearErrorFocus();

// The insert mode (the runtime's insert setting). A mode given sets it, calls the notify
// callback and returns the mode before; without one the first query of the run switches it
// on, and the current mode is returned. A callback given replaces the notify callback.
bool SETINSERTMODE(std::optional<bool> mode = std::nullopt, std::function<void()> notify = {});

// Tooltips, held by the tooltip and hover dispatcher (started by the first call). The
// switch before the call.
bool ENABLETOOLTIP(std::optional<bool> on = std::nullopt);
// {sensitivity in seconds, duration in seconds, background colour} before the call;
// sensitivity is given in hundredths of a second.
std::vector<double> SETTOOLTIP(std::optional<double> sensitivityHs = std::nullopt,
                               std::optional<double> durationS = std::nullopt,
                               std::optional<long> bgColour = std::nullopt, std::optional<long> mode = std::nullopt,
                               const std::optional<std::string>& font = std::nullopt);

}  // namespace vexa2
