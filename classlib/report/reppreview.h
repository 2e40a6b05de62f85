#pragma once
// The page preview of the report window. It shows one page of a finished report at a time:
// the report window's presentation space, shared with the page engine, is bound to the
// preview's view window, and the preview moves and scales the space's viewport so that the
// page is fitted, zoomed and scrolled inside the view. Around the view: a horizontal and a
// vertical scroll bar, a label with "page/count" and a filler square in the corner.
//
// Geometry is in window pixels, lower-left origin, y up. The scroll bars' data are offsets
// in pixels: how far the page is moved left, and how far down from the page's top the view
// has moved.
//
// XPagePos is the small label in the bottom-left corner: a raised frame with an inner text.

#include <array>
#include <memory>
#include <optional>

#include "classlib/statics/kvstatic.h"
#include "platform/print/pres.h"

namespace vexa2 {

class kvRepDesign;

class XPagePos : public platform::gui::VygStatic {
  PLATFORM_CLASS();

 public:
  XPagePos(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
           platform::gui::Size size = {}, platform::Value presParam = {});
  platform::gui::Window& create() override;
  // The inner text's caption.
  XPagePos& SetCaption(const std::string& text);
  std::string text() const;
  XPagePos& SetSize(platform::gui::Size size);
  bool SetFontCompoundName(const std::string& font);
  std::shared_ptr<platform::gui::VygStatic> Text() const { return oTxt; }

 private:
  std::shared_ptr<platform::gui::VygStatic> oTxt;
};

class kvRepPreview : public kvStatic {
  PLATFORM_CLASS();

 public:
  // The six control arguments; the preview's parent must be the report window's drawing
  // area, whose parent (the report window) receives the preview's requests.
  kvRepPreview(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
               platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
               bool visible = true);

  // Realises the preview over the shared presentation space, the page engine and the page
  // size in page units; shows page 1 at zoom 1.
  kvRepPreview& Create(std::shared_ptr<platform::print::PresSpace> ps, std::shared_ptr<kvRepDesign> engine,
                       platform::Size pageSize);
  void destroy() override;
  // The report window that receives the preview's requests.
  void ReportWindow(const platform::ObjectPtr& w) { oPrnDlg = w; }

  // Resizes and lays the parts out, then zooms as the frame-state hint asks.
  kvRepPreview& SetSize(platform::gui::Size size);
  void widgetResized(int oldW, int oldH, int newW, int newH) override;

  double zoom() const { return nZoom; }
  // Zooms (never below 0.5), redraws; base also records the factor as the base zoom.
  kvRepPreview& zoom(double factor, bool base = false);
  kvRepPreview& CalcViewPort(bool keepDiff = false);
  // The scroll-bar handlers: mp1 {position, command}.
  kvRepPreview& hScrollHandler(const platform::Value& mp1);
  kvRepPreview& vScrollHandler(const platform::Value& mp1);
  // The viewport in force before; an array {x1, y1, x2, y2} is stored and set.
  platform::print::Rect setViewPort(const std::optional<platform::print::Rect>& vp = std::nullopt);
  std::shared_ptr<platform::print::PresSpace> presSpace() const { return oPresSpace; }

  // ---- Keys, events and page drawing ----
  kvRepPreview& Keyboard(int key);
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  kvRepPreview& PassEvent(int event, const platform::Value& mp1, const platform::Value& mp2 = {},
                          const platform::ObjectPtr& receiver = nullptr);
  // Page n (nothing when it is the page shown); without a number the current page again.
  kvRepPreview& drawPage(std::optional<int> nPage = std::nullopt);
  kvRepPreview& drawNextPage(int skip = 1);
  kvRepPreview& drawPrevPage(int skip = -1);
  kvRepPreview& ClearPage();
  int pageCount() const;
  int currentPage() const { return nPagePos; }

  // Properties: the previous value; a value of the right type is taken.
  double SetZoom(std::optional<double> z = std::nullopt);
  bool Maximized(std::optional<bool> on = std::nullopt);
  platform::gui::WindowPtr drawingArea() const { return oView; }

  double nZoom = 1;
  std::optional<double> nBaseZoom;
  int nXFrameState = 0;
  std::shared_ptr<XPagePos> oPagePos;
  std::shared_ptr<platform::gui::VygScrollBar> hScroll, vScroll;

  // For tests and the report window.
  const platform::print::Rect& ViewPort() const { return aViewPort; }
  int hBoxSize() const { return hBox_; }
  int vBoxSize() const { return vBox_; }

 protected:
  kvRepPreview& setOrigin(double nX, double nY, bool paint = true);
  kvRepPreview& calcScrollBox();

 private:
  void layout();
  platform::gui::Size viewSize() const;
  // Begins drawing into the view: false when the space is not the view's now (printing, or
  // a report still being recorded).
  bool beginDraw();
  void endDraw();
  double bottomOffset() const;
  double rightOffset() const;
  void moveOrigin();

  std::weak_ptr<platform::Object> oPrnDlg;
  std::shared_ptr<platform::gui::Window> oView;
  std::shared_ptr<platform::gui::VygStatic> oSquare;
  std::shared_ptr<platform::print::PresSpace> oPresSpace;
  platform::print::Rect aViewPort;
  platform::Size aPageSize;
  int nPagePos = 1;
  std::shared_ptr<kvRepDesign> oPrnDesign;
  std::optional<double> nZDiff;
  bool lMax = false;
  int hBox_ = 0, vBox_ = 0;
  bool laying_ = false;
};

const platform::ClassInfo& KVREPPREVIEW();
const platform::ClassInfo& XPAGEPOS();

}  // namespace vexa2
