#pragma once
// What the status bar asks of each of its items: the text items and the bitmap and
// progress items all offer it. The bar lays the items out right-aligned by their declared
// widths, finds them by symbolic name and creates them itself when there is room.

#include <memory>
#include <string>

#include "platform/core/value.h"
#include "platform/gui/geometry.h"
#include "platform/gui/window.h"

namespace vexa2 {

class kvStatusBar;

// The item styles the bar knows: 4 keeps the item's room free but never creates or
// shows it.
inline constexpr int kItemPlaceholder = 4;

class kvStatusItem {
 public:
  virtual ~kvStatusItem() = default;

  // The declared width in pixels.
  virtual double Width() const = 0;
  virtual int Style() const = 0;
  // Stored upper-cased and trimmed; empty when none.
  virtual std::string SymName() const = 0;
  virtual std::shared_ptr<kvStatusBar> Statusbar() const = 0;
  virtual void setStatusbar(const std::shared_ptr<kvStatusBar>& bar) = 0;
  // Creates the item's window as a child of the bar (the bar's layout calls it).
  virtual void createItem(const platform::gui::WindowPtr& bar, platform::gui::Point pos, platform::gui::Size size,
                          const platform::Value& presParam) = 0;

  // Set by the bar when it stretches the item as the message area, cleared when it gives
  // the item its declared width again; the item never reads it.
  bool lResize = false;
};

// The name as items store it and the bar compares it: upper-cased, without blanks around.
std::string itemSymName(const std::string& name);

}  // namespace vexa2
