#pragma once
// File and font dialogs: our own (not the desktop's), so the harness can answer them; a tab
// page window; the text-mode window.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/text/getengine.h"

namespace platform::gui {

// File open/save. Masks match case-insensitively ("*.DBF" finds "adat.dbf").
class VygFileDialog : public Object {
  PLATFORM_CLASS();

 public:
  std::string title;
  // {description, mask} pairs, e.g. {"TXT fájlok", "*.txt"}.
  std::vector<std::pair<std::string, std::string>> fileFilters;
  // Added to a chosen name without an extension ("TXT" -> ".txt" as the user typed case).
  std::string defExtension;
  bool center = true;

  // start: a folder, a file, or folder + mask ("/data/*.dbf"). The chosen path, or nothing.
  std::optional<std::string> open(const WindowPtr& owner, const std::string& start = {});
  std::optional<std::string> saveAs(const WindowPtr& owner, const std::string& start = {});
};

// Font selection: the chosen font as a compound name ("10.Liberation Sans Bold"), or nothing.
class VygFontDialog : public Object {
  PLATFORM_CLASS();

 public:
  std::string title;
  int displayMode = 2;
  std::string familyName;  // preset family (a face name the map knows, e.g. "Arial")
  double nominalPointSize = 10;
  std::optional<std::string> display(const WindowPtr& owner);
};

// Harness support: the next file or font dialog whose title or class name matches answers
// with the path/compound name (nothing: cancelled) as soon as it shows.
void scriptDialogText(const std::string& titleOrClass, std::optional<std::string> answer);

// A tab page: a plain window its program draws the tab on.
class VygTabPage : public Window {
  PLATFORM_CLASS();

 public:
  using Window::Window;
  // Fills the parent's drawing area.
  bool maximize();
};

// The text-mode window: a fixed grid of maxRow x maxCol character cells in a fixed-pitch
// font; rows count from the top; mouse events carry {row, col}.
class VygCrt;

// An entry field of a text-mode window's get list: the edit engine shown at a cell of the
// window. Every change of its buffer redraws it there; updateBuffer() reloads the value
// through the block and redraws.
class VygCrtGet : public GetEngine {
 public:
  VygCrtGet(std::weak_ptr<VygCrt> crt, int row, int col, Value block, std::string name = {},
            std::string picture = {});
  int row() const { return row_; }
  int col() const { return col_; }
  VygCrtGet& updateBuffer() {
    UpdateBuffer();
    return *this;
  }
  GetEngine& display() override;

 private:
  std::weak_ptr<VygCrt> crt_;
  int row_, col_;
  int shown_ = 0;  // characters the last display covered
};
using VygCrtGetPtr = std::shared_ptr<VygCrtGet>;

class VygCrt : public Window {
  PLATFORM_CLASS();

 public:
  VygCrt(WindowPtr parent = {}, WindowPtr owner = {}, Point pos = {}, int maxRow = 24, int maxCol = 79);
  int maxRow() const { return maxRow_; }
  int maxCol() const { return maxCol_; }
  int fontHeight = 16;
  int fontWidth = 8;
  bool closeAble = true;
  bool minMax = true;
  bool sysMenu = true;
  int cursorShape = 1;  // 0 hidden, 1 normal
  // Pixel size of the grid.
  int XSize() const { return (maxCol_ + 1) * fontWidth; }
  int YSize() const { return (maxRow_ + 1) * fontHeight; }
  void SetTitle(const std::string& t) { setCaption(t); }
  // Writes text at a cell (0-based, as the text screen counts); what falls outside is cut.
  bool dispOutAt(int row, int col, const std::string& text);
  std::string screenRow(int row) const;
  // The cell of a point of the window's coordinates.
  std::pair<int, int> cellAt(Point p) const;
  // The get list: entry fields at cells of the window, in the order they were added. A
  // new field shows its value at once.
  VygCrtGetPtr addGet(int row, int col, Value block, std::string name = {}, std::string picture = {});
  const std::vector<VygCrtGetPtr>& getList() const { return gets_; }
  void clearGetList() { gets_.clear(); }
  Window& create() override;
  void handleEvent(int code, const Value& mp1, const Value& mp2) override;
  void paintGrid(QWidget* w);

 protected:
  QWidget* makeWidget(QWidget* host) override;

 private:
  int maxRow_, maxCol_;
  std::vector<std::u32string> rows_;
  std::vector<VygCrtGetPtr> gets_;
};

}  // namespace platform::gui
