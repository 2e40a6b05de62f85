#pragma once
// VygPreview, the page view of the preview window: one stored page at a time on a canvas,
// zoomed and scrolled, with a page-number button and next and previous buttons. The page is
// one retained segment of the view's presentation space (0.1 mm units, made for the list's
// printer, so the preview measures as the paper will); the canvas maps the page onto its
// view port. The view also reads pages from the page store (with the search marks), turns
// pages and saves the whole list into the saved lists table graftar.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/print/pres.h"
#include "platform/print/printer.h"

namespace kerno {

class MyPreview;

class VygPreview : public platform::gui::VygStatic {
  PLATFORM_CLASS();

 public:
  VygPreview(platform::gui::WindowPtr parent, platform::gui::WindowPtr owner, platform::gui::Point pos,
             platform::gui::Size size);
  platform::gui::Window& create() override;
  void destroy() override;

  // Geometry, scrolling and zoom.
  VygPreview& setSizeView(platform::gui::Size size);
  VygPreview& calcScrollBox();
  VygPreview& setOrigin(double x, double y);
  VygPreview& zoom(std::optional<double> factor = std::nullopt);
  VygPreview& hScrollEvent(const platform::Value& mp1);
  VygPreview& vScrollEvent(const platform::Value& mp1);
  platform::print::Rect setViewPort(const std::optional<platform::print::Rect>& r = std::nullopt);
  // Shows the page on the canvas (repaints it); a page outside 1..maxoldal: the outline only.
  VygPreview& drawPage(int page = 1);
  std::shared_ptr<platform::print::PresSpace> presSpace() const { return oPresSpace; }

  // Pages.
  std::vector<std::string> wrkkeptolt(int page, bool other = false, const std::string& alias = {},
                                      const std::string& direction = "E");
  void UjLapKi(bool fromEnd = false, const std::string& direction = "E");
  void kovezkezLap();
  void elozoLap(bool fromEnd = false, const std::string& direction = "V");
  void gotoLap(std::optional<int> page = std::nullopt);
  bool save(const std::optional<std::string>& name = std::nullopt);
  std::string gotoCaption() const;

  std::weak_ptr<MyPreview> szulo;
  std::string listnev;
  int akt_lapsz = 1;
  int maxoldal = 0;
  double zoomFactor = 1;
  platform::print::Font oFont;
  std::shared_ptr<platform::print::PresSpace> oPresSpace;
  std::shared_ptr<platform::print::Printer> printer;
  std::array<double, 2> aPageSize{0, 0};
  std::array<double, 2> infotmb{0, 0};
  platform::print::Rect aViewPort;
  platform::Value aCharAttr, aAreaAttr;
  std::shared_ptr<platform::gui::Window> ojixodk;
  std::shared_ptr<platform::gui::VygScrollBar> hScroll, vScroll;
  std::shared_ptr<platform::gui::VygPushButton> g_GotoPage, g_NextPage, g_PrevPage;
  // The scroll boxes' sizes (the visible extent of the page in scroll units).
  double hBox = 0, vBox = 0;
  // How often a page was drawn on the canvas (tests, benchmark).
  int paints = 0;

 private:
  void paintCanvas();
  std::shared_ptr<MyPreview> owner() const { return szulo.lock(); }
  double canvasW() const;
  double canvasH() const;
  double zoomedHeight(bool forScroll) const;
  bool scrollStep(platform::gui::VygScrollBar& bar, const platform::Value& mp1);
};

}  // namespace kerno
