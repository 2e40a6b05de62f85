#pragma once
// VygGet, the picture entry field that edits one grid cell in place. The platform field only
// shows the text; the editing (cursor, picture positions, insert and overstrike, decimal
// position, date check) is done by an InvisibleGet whose variable is the field's `value`.
// After every key the field shows the Get's buffer and lets the Get assign it to `value`.
//
// The field never decides alone about its value or the focus: it works for a controller
// (the editable column) that it asks before taking and giving up the focus and that gets
// every key the field does not handle. The data link is called only by Create, SetData
// and GetData: the controller decides when a value is written.
//
// Marked ranges are {from, to}, 1-based, `to` excluded; `from` is the anchor. In overstrike
// mode the character under the cursor is always marked, as a block cursor.

#include <memory>
#include <string>
#include <utility>

#include "classlib/sle/invisibleget.h"
#include "platform/gui/controls.h"

namespace platform::gui {
class VygMenu;
}

namespace kerno {

// The library's one Get class, under the name KERNO exports it by as well.
using vexa2::InvisibleGet;
using vexa2::INVISIBLEGET;

class VygGet;

// What the field asks of whoever runs it.
class VygGetController {
 public:
  virtual ~VygGetController() = default;
  virtual bool preValidate(VygGet& field) = 0;   // false: the field is not to be entered
  virtual bool postValidate(VygGet& field) = 0;  // false: the field is not to be left
  virtual bool keyBoard(int key) = 0;            // the field ignores the result
  bool setHome = true;                           // the field reads it and sets it false
};

class VygGet : public platform::gui::VygSLE {
  PLATFORM_CLASS();

 public:
  VygGet(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
         platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);

  // The context menu's items (separators count).
  enum MenuItem { Validate = 1, UndoItem = 2, Cut = 4, Copy = 5, Paste = 6, Delete = 7, SelectAll = 9 };

  // The one popup menu of the class, and its items enabled for a field.
  static std::shared_ptr<platform::gui::VygMenu> contextMenu();
  static void enableMenuItems(VygGet& field);

  // The data link must be set before: value and original become its value, the Get is made
  // and the buffer length becomes the length of the formatted value.
  platform::gui::Window& create() override;
  void destroy() override;

  VygGet& SetData(const platform::Value& v, bool given);
  platform::Value SetData(const platform::Value& v = {}) override {
    SetData(v, !v.isNil());
    return value;
  }
  // Writes the value through the data link; with reset, original follows it.
  platform::Value GetData(bool reset);
  platform::Value GetData() override { return GetData(true); }
  VygGet& Undo();
  VygGet& SetEditBuffer(const std::string& text);
  bool Clear();
  VygGet& home();
  void Keyboard(int key);
  void keyboard(int key) override { Keyboard(key); }
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

  void setInputFocus();
  void killInputFocus();
  bool preValidate();
  bool postValidate();
  bool badDate() const;

  bool DeleteMarked();
  bool CutMarked();
  bool PasteMarked();
  VygGet& itemSelected(int item);

  const std::string& picture() const { return Picture; }
  void picture(const platform::Value& p);

  // The field's edit engine (nullptr before Create).
  const std::shared_ptr<vexa2::InvisibleGet>& get() const { return Get; }

  platform::Value value;
  platform::Value original;
  platform::Value preBlock, postBlock;
  VygGetController* controller = nullptr;

 private:
  void setCursorMarking();
  void sync();
  void markRight(std::pair<int, int>& m);
  void markLeft(std::pair<int, int>& m);
  std::string formatted(const platform::Value& v) const;
  void lbUp(const platform::Value& mp1, const platform::Value& mp2);
  void rbDown(const platform::Value& mp1, const platform::Value& mp2);
  void rbUp(const platform::Value& mp1, const platform::Value& mp2);
  void typeChar(int key, std::pair<int, int> m);

  std::shared_ptr<vexa2::InvisibleGet> Get;
  std::string Picture;
};

// Whether typing inserts (the one switch of the process that every entry field shares).
bool insertMode();
void setInsertMode(bool on);

}  // namespace kerno
