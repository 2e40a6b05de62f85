#pragma once
// The standard message boxes of the class library and the message tone. Each box fixes a
// default title, a button set and an icon and hands the text to the box engine KVCONFIRMBOX
// (a ";" in the text starts a new line). Without a GUI thread (a program without windows,
// a worker thread) the box is written to the standard error stream and answered with OK /
// No, so a caller never blocks on a box nobody can see. A presenter installed by a test or
// an embedding program takes every box instead.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace vexa2 {

enum class BoxKind { Error, YesNo, Info, Warning };
// Shows the box and returns true for Yes (the answer of the other kinds is ignored).
using BoxPresenter = std::function<bool(BoxKind kind, const std::string& text, const std::string& title)>;
// Installs the presenter; returns the previous one (empty: the box engine).
BoxPresenter setBoxPresenter(BoxPresenter presenter);

// Arguments of every box: text, title (default per box), tone flag (sounds 880 Hz first),
// restore-focus flag for the engine, owner window.
// Error box with one OK button; always false.
bool ERRORBOX(const std::string& text = {}, const std::optional<std::string>& title = std::nullopt, bool tone = false,
              std::optional<bool> restoreFocus = std::nullopt, platform::ObjectPtr owner = nullptr);
void INFOBOX(const std::string& text = {}, const std::optional<std::string>& title = std::nullopt, bool tone = false,
             std::optional<bool> restoreFocus = std::nullopt, platform::ObjectPtr owner = nullptr);
void WARNINGBOX(const std::string& text = {}, const std::optional<std::string>& title = std::nullopt,
                bool tone = false, std::optional<bool> restoreFocus = std::nullopt,
                platform::ObjectPtr owner = nullptr);
// Yes/No question: 1 for Yes, 2 otherwise (No, Esc, the close box).
int QUESTIONBOX(const std::string& text = {}, const std::optional<std::string>& title = std::nullopt,
                bool tone = false, std::optional<bool> restoreFocus = std::nullopt, platform::ObjectPtr owner = nullptr);
// True exactly when QUESTIONBOX answers 1.
bool YN_BOX(const std::string& text = {}, const std::optional<std::string>& title = std::nullopt, bool tone = false,
            std::optional<bool> restoreFocus = std::nullopt, platform::ObjectPtr owner = nullptr);

// One tone (Hz, clock ticks of about 1/18 s) while message tones are on (ENABLEMESSAGEBEEP).
void KVTONE(std::optional<double> frequency = std::nullopt, std::optional<double> ticks = std::nullopt);
// Plays the tones of the sequence one after another whatever the tone switch says: a number
// is a frequency for the given duration (default 1 tick); an array {frequency, ticks} or
// {frequency}.
void KVSOUND(const platform::Value& sequence, std::optional<double> ticks = std::nullopt);
// The sound device: plays one tone synchronously. The default is the system beep (a Linux
// desktop has no tone generator to rely on); a program or test may install its own.
using ToneDevice = std::function<void(double frequency, double ticks)>;
ToneDevice setToneDevice(ToneDevice device);

}  // namespace vexa2
