#pragma once
// A font object as windows and presentation spaces of the screen use it: the settings of a
// compound name ("10.Arial Bold"), changeable while the font is in use, and its measures on
// the screen in pixels, which always follow the settings in force.

#include <string>

#include "platform/core/object.h"
#include "platform/print/font.h"

class QFont;

namespace platform::gui {

class VygFont : public Object {
  PLATFORM_CLASS();

 public:
  VygFont() = default;
  explicit VygFont(const std::string& compoundName) { create(compoundName); }

  // Takes the settings of a compound name (an empty name keeps those in force).
  VygFont& create(const std::string& compoundName = {});
  VygFont& configure(const std::string& compoundName = {}) { return create(compoundName); }
  std::string compoundName() const;

  // Face, size, bold, italic, underscore, strike-out; the code page is kept and ignored.
  print::Font settings;
  // A fixed-pitch face requested: the font is the fixed-pitch family whatever the face.
  bool fixed = false;

  std::string familyName() const { return settings.familyName(); }
  std::string generic() const;
  double nominalPointSize() const { return settings.nominalPointSize(); }

  // Pixels at the screen's resolution: the character cell's height, the distance from the
  // cell's bottom to the baseline, and the average character width.
  int Height() const;
  int baseLine() const;
  int width() const;

  QFont qfont() const;
};

}  // namespace platform::gui
