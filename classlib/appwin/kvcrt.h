#pragma once
// Character-mode windows: kvCrt, a text-mode window that remembers the modal state it was
// given, and the functions around it. OPENCRT opens one at a placement code as the
// runtime's application window (modal unless asked otherwise) and hands back the window
// that was current; CLOSECRT closes it and makes that window current again. COL2X and ROW2X
// turn columns and rows into pixels; MOUSEINTB and MOUSEINXBP are the hit tests of a
// text-mode browse's view area and of a control; GETREFRESH redisplays a get list;
// BUILDBROWSE binds a browse's navigation to a work area.
//
// Rows and columns are counted as the window has them: Rows() x Cols() cells (the platform
// window's maxRow and maxCol are the last cell's indexes).

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/browse.h"
#include "platform/gui/dialogs.h"

namespace vexa2 {

class kvCrt : public platform::gui::VygCrt {
  PLATFORM_CLASS();

 public:
  kvCrt(platform::gui::WindowPtr parent, platform::gui::WindowPtr owner, platform::gui::Point pos, int rows,
        int cols, const std::string& title = {});
  ~kvCrt() override;
  int Rows() const { return maxRow() + 1; }
  int Cols() const { return maxCol() + 1; }
  // 1 modeless, 2 application-modal (every other window of the desktop disabled until 1).
  kvCrt& SetModalState(int state);
  int GetModalState() const { return nModalState; }
  void destroy() override;
  // When CLOSECRT closes this window, an application-modal previous window becomes modeless.
  bool lAutoModal = false;

 private:
  int nModalState = 1;
  std::vector<platform::gui::WindowPtr> aDisabled;
};

// The pixels of a placement: expected size of a window of rows x cols and its position for a
// placement code (0/5 centred, 1/6 top left, 2/7 bottom left, 3/8 top right, 4 bottom right,
// 9 bottom right raised by the border; 0-4 on the desktop, 5-9 on the application window;
// another code (0, 0)). ref: the reference area's size and origin, border: its frame width.
platform::gui::Size crtExpectedSize(int rows, int cols);
platform::gui::Point crtPlacement(int code, platform::gui::Size window, platform::gui::Size refSize,
                                  platform::gui::Point refOrigin, double border);

// title, previous application window (out), placement code, rows (NIL 25), columns (NIL 80),
// auto-modal flag, modal flag (NIL: modal). The window is kept inside the screen's free area.
std::shared_ptr<kvCrt> OPENCRT(const platform::Value& title, platform::gui::WindowPtr* previous,
                               const platform::Value& code = {}, const platform::Value& rows = {},
                               const platform::Value& cols = {}, const platform::Value& autoModal = {},
                               const platform::Value& modal = {});
void CLOSECRT(const platform::ObjectPtr& crt, const platform::ObjectPtr& previous);
int COL2X(const platform::gui::VygCrt& crt, double col);
int ROW2X(const platform::gui::VygCrt& crt, double row);
// view: {top, left, bottom, right} (or an object answering viewArea); pos: {row, col}.
bool MOUSEINTB(const platform::Value& view, const platform::Value& pos);
bool MOUSEINXBP(const platform::gui::Window& control, const platform::Value& pos);
void GETREFRESH(const std::vector<platform::gui::VygCrtGetPtr>& gets);
// Navigation of the browse over the work area of that alias, selected for each call.
void BUILDBROWSE(platform::gui::VygBrowse& browse, const std::string& alias);

const platform::ClassInfo& KVCRT();

}  // namespace vexa2
