/*
 * Shows message boxes through the shared presenter and turns the answer into a button code.
 * confirmBox expands a button-set code into button codes, captions them, and maps the position the
 * presenter returns back to a code; plainBox is its one-button case.
 */
#include "proclib/syssvc/sysboxes.h"

#include "platform/gui/modal.h"
#include "proclib/msgbox/msgbox.h"

namespace kerno {

namespace {

const char* captionOf(int code) {
  switch (code) {
    case 1: return "OK";
    case 2: return "Mégse";
    case 3: return "Megszakítás";
    case 4: return "Újra";
    case 5: return "Kihagyás";
    case 6: return "Igen";
    case 7: return "Nem";
    default: return "";
  }
}

// Only bits 4 to 7 choose the icon: style 36 masks to 32, a question; 0 or 64 falls to
// information.
int iconOf(int style) {
  switch (style & 0xF0) {
    case 16: return icon::Error;
    case 32: return icon::Question;
    case 48: return icon::Warning;
    default: return icon::Information;
  }
}

}  // namespace

int confirmBox(const std::string& text, const std::string& title, int buttonSet, int style, int defaultButton) {
  const std::vector<int> codes = platform::gui::confirmButtons(buttonSet);
  MessageBoxRequest box;
  box.routine = "ConfirmBox";
  box.text = text;
  box.title = title;
  box.style = iconOf(style);
  box.buttons.clear();
  for (int code : codes) box.buttons.push_back(captionOf(code));
  box.defaultButton = defaultButton;
  const int chosen = messageBoxPresenter()->show(box);
  // The presenter answers with a 1-based position: with Yes/No, 2 picks the second code, 7. A
  // position outside the set gives 0.
  return chosen >= 1 && chosen <= static_cast<int>(codes.size()) ? codes[static_cast<std::size_t>(chosen - 1)] : 0;
}

void plainBox(const std::string& text) { confirmBox(text, "", platform::gui::mb::Ok, 0); }

}  // namespace kerno
