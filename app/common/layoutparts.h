#pragma once
// The controls the program's form layouts make over and over, with the settings the forms
// share: entry fields, list boxes and combo boxes on the entry-field background, push
// buttons in the system button colours, labels that clip their siblings, and the help
// button. Each is made with no owner and no window yet; the layout's create puts it on
// the dialog's drawing area (createOnDrawingArea).

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/controls/kvcombobox.h"
#include "classlib/listbox/kvlistbox.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/value.h"
#include "proclib/browse/abr.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::layout {

// System colours of the forms.
inline constexpr int kEntryBackground = -47;
inline constexpr int kButtonFace = -40;
inline constexpr int kButtonText = -58;

// Label alignments (static options): right and vertically centred, left and centred.
inline constexpr int kRight = 6;
inline constexpr int kLeft = 4;

// A presentation-parameter list from (code, value) pairs.
platform::Value pp(std::initializer_list<std::pair<int, platform::Value>> entries);

// An entry field with a tab stop.
std::shared_ptr<vexa2::kvSLE> entry(platform::gui::Point pos, platform::gui::Size size);
// A label: its caption, alignment options and optional font.
std::shared_ptr<vexa2::kvStatic> label(platform::gui::Point pos, platform::gui::Size size, const std::string& caption,
                                       int options = kRight, const std::string& font = {}, int textColour = 0);
// A separator line or bar of the given static type (12 raised bar, 16 raised line).
std::shared_ptr<vexa2::kvStatic> rule(platform::gui::Point pos, platform::gui::Size size, int type);
// A push button with a tab stop and an action that does nothing.
std::shared_ptr<vexa2::kvPushButton> button(platform::gui::Point pos, platform::gui::Size size,
                                            const std::string& caption);
// A drop-down list (no typed text) with a tab stop in the given font.
std::shared_ptr<vexa2::kvComboBox> dropDown(platform::gui::Point pos, platform::gui::Size size,
                                            const std::string& font);
// A check box with a tab stop.
std::shared_ptr<vexa2::kvCheckBox> checkBox(platform::gui::Point pos, platform::gui::Size size,
                                            const std::string& caption);
// A list box in the given font.
std::shared_ptr<vexa2::kvListBox> listBox(platform::gui::Point pos, platform::gui::Size size, const std::string& font);
// A table browse without caption, of the given window type; a list browse (type 2) clips its
// siblings.
std::shared_ptr<kerno::DBR> tableBrowse(platform::gui::Point pos, platform::gui::Size size, int type = 2);
// A button or callback action that runs f and answers NIL.
platform::Value action(std::function<void()> f);

// An array browse without caption of window type 2, clipping its siblings.
std::shared_ptr<kerno::ABR> arrayBrowse(platform::gui::Point pos, platform::gui::Size size);
// The 24 x 24 help button with a tab stop; its topic is the logic's to set.
std::shared_ptr<kerno::JIXHELP> helpButton(platform::gui::Point pos);

}  // namespace dorvanw::layout
