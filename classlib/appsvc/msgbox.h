#pragma once
// The standard message boxes of the class library. The boxes themselves belong to the GUI
// layer, which installs its presenter at start; until one is installed (a program without
// windows, the tests) a box is written to the standard error stream and answered with
// OK / No, so a caller never blocks on a box nobody can see.

#include <functional>
#include <string>

namespace vexa2 {

enum class BoxKind { Error, YesNo };
// Shows the box modally and returns true for Yes (an error box's answer is ignored).
// A ";" in the text starts a new line.
using BoxPresenter = std::function<bool(BoxKind kind, const std::string& text, const std::string& title)>;
// Installs the presenter; returns the previous one (empty for the built-in one).
BoxPresenter setBoxPresenter(BoxPresenter presenter);

// Modal error box with one OK button; returns false after it is closed.
bool ERRORBOX(const std::string& text, const std::string& title = "Error", bool tone = false);
// Modal yes/no question; true for Yes.
bool YN_BOX(const std::string& text, const std::string& title = "Confirm", bool tone = false);

}  // namespace vexa2
