#pragma once
// KVCONFIRMBOX, the library's modal message-box engine: a dialog of the runtime's window
// classes with the text, an icon code, and buttons captioned from the system message table
// in the current language; it reads the program's event queue while it is up, so posted
// keys and clicks drive it like typed ones.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/gui/geometry.h"

namespace platform::gui {
class PresSpace;
}

namespace vexa2 {

// owner: the window that owns the box (nullptr: the active dialog, else the application
// object); a ";" in the text starts a new line; buttons and icon are the message-box style
// codes (0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel;
// icons 16, 32, 48, 64); defaultButton 1-based. Returns the chosen button's result code (1 OK,
// 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No), 0 when the box was closed without a
// choice (Esc, the close box). With restoreFocus the control registered by FORCEERRORFOCUS,
// else the control that had the focus, gets it back when the box has closed.
int KVCONFIRMBOX(platform::ObjectPtr owner, const std::string& text, const std::string& title = {},
                 int buttons = 0, int icon = 0, int defaultButton = 1, const std::string& font = "8.Helvetica",
                 int eighth = 1, bool restoreFocus = true, std::optional<bool> buttonFocusFrame = std::nullopt);

// The same box with the text and the buttons in their general form. text: a text as above
// (a carriage return also ends a line) or an array of line texts; anything else shows no
// line. buttons: a button-set code as above, or an array of entries, each a caption or
// {bitmap, caption, enabled}: a number as bitmap widens every button of the box, a third
// element .F. creates that button disabled. A caption marks its hot letter with "&" or "~".
// With an array of entries the result is the chosen button's number, 0 when closed.
int KVCONFIRMBOX(platform::ObjectPtr owner, const platform::Value& text, const std::string& title,
                 const platform::Value& buttons, int icon = 0, int defaultButton = 1,
                 const std::string& font = "8.Helvetica", int eighth = 1, bool restoreFocus = true,
                 std::optional<bool> buttonFocusFrame = std::nullopt);

// The lines a message text shows: split at ";" and carriage returns for a text, the
// elements for an array; an empty line is shown as one blank.
std::vector<std::string> confirmLines(const platform::Value& text);

// The text of a box, laid out once and drawn through a retained segment: the first paint
// records the lines, every later paint replays the recording.
class ConfirmText {
 public:
  ConfirmText(std::shared_ptr<platform::gui::PresSpace> ps, std::vector<std::string> lines);
  ~ConfirmText();
  ConfirmText(const ConfirmText&) = delete;
  ConfirmText& operator=(const ConfirmText&) = delete;

  // The size of the text block: the widest line, and every line's height plus 2.
  platform::gui::Size size() const { return size_; }
  // How far the lowest line reaches below its base line (the descenders of the font): the
  // room the text needs under its block.
  double descent() const { return descent_; }
  // Places the block with its lower-left corner at origin, each line centred in the block
  // or (left) at its left edge, the first line on top.
  void place(platform::gui::Point origin, bool left);
  void repaint();
  int segment() const { return segment_; }
  const std::vector<platform::gui::Point>& positions() const { return pos_; }

 private:
  std::shared_ptr<platform::gui::PresSpace> ps_;
  std::vector<std::string> lines_;
  std::vector<platform::gui::Size> sizes_;
  std::vector<platform::gui::Point> pos_;
  platform::gui::Size size_{0, 0};
  double descent_ = 0;
  int segment_ = 0;
};

// The short form for applications: icon type 1 information, 2 and 4 warning, 3 question,
// another number that icon code (a non-number counts as 2); with tone a beep of 880 Hz
// first. Owner, default button and font take their defaults.
int MESSAGEBOX(const platform::Value& iconType, const std::string& text, int buttons = 0, bool tone = false,
               const std::string& title = {});

// Where a box of that outer size stands: centred over its owner (on the desktop for a
// character-mode owner or none), kept inside the screen's free area.
platform::gui::Point MOVETOOWNER(const platform::ObjectPtr& owner, platform::gui::Size size);

// The caption row of the system message table for a button set.
int buttonCaptionRow(int buttons);

}  // namespace vexa2
