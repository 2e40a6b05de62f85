#pragma once
// Layer-private: colours and fonts as Qt objects.
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <string_view>

namespace platform::gui {
// Invalid for a number with no colour.
QColor qtColor(long color);
QFont qtFont(std::string_view compoundName);
}  // namespace platform::gui
