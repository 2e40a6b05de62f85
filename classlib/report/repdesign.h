#pragma once
// kvRepDesign, the page engine of the report window: the caller's report code lays its pages
// out through it (rows, cells, columns, lines, boxes and pictures in numbered fonts), and
// each page is recorded as one graphic segment of the drawing presentation space handed in.
// Nothing is drawn while the report runs; the pages are replayed later, one at a time, by
// DrawPage on whatever device the space is bound to then (the preview or the printer).
//
// Units: the page units of the drawing space (0.1 mm in the report window), x to the right
// and y upwards from the bottom of the page. Lengths given in characters are multiples of
// the width of a reference character ("W") in the cell's font. Every text width is taken on
// a measuring space of its own in page units, from the font's design metrics: a space with
// no device, so measuring never records anything on a page and never depends on a screen.
//
// Children (report tables) registered with the engine hear of every page change by name:
// EndPage() before the old page closes, NewPage(true) after the new one has opened.
//
// Callbacks (report code, end-page, new-page and row-step blocks) are code blocks called
// with the engine as their one argument.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/gui/font.h"
#include "platform/print/pres.h"

namespace vexa2 {

class kvProgress;
using RepFontPtr = std::shared_ptr<platform::gui::VygFont>;

class kvRepDesign : public platform::Object, public std::enable_shared_from_this<kvRepDesign> {
  PLATFORM_CLASS();

 public:
  // One entry of the font table: number, font, the widths of "0"-"9" and "A"-"Z" in page
  // units, and the font's average character width.
  struct FontEntry {
    double id = 0;
    RepFontPtr font;
    std::vector<std::pair<char, double>> refTable;
    double averageWidth = 0;
  };

  // The report window owning the engine, the drawing space (its page size already set), the
  // progress dialog's animation file and the printer's paper-size array (kept, never read).
  kvRepDesign(platform::ObjectPtr oRepDlg, std::shared_ptr<platform::print::PresSpace> oPS,
              std::string cAvi = {}, platform::Value aPrnPage = {});
  ~kvRepDesign() override;
  // Destroys the page segments and the fonts of the table; the drawing space stays.
  kvRepDesign& Destroy();

  // Code blocks taking the engine: a report or page block, and a row-step block answering
  // the height of one row.
  static platform::Value block(std::function<void(kvRepDesign&)> fn);
  static platform::Value stepBlock(std::function<double(kvRepDesign&)> fn);

  // ---- Geometry, borders, metrics ----
  platform::Size PageSize() const;
  double PageXSize() const { return PageSize().w; }
  double PageYSize() const { return PageSize().h; }
  double PageLeftBorder() const { return nXLBorder; }
  double PageRightBorder() const { return PageXSize() - nXRBorder; }
  double PageTopBorder() const { return PageYSize() - nXTBorder; }
  double PageBottomBorder() const { return nXBBorder; }
  double leftXBorder() const { return nXLBorder; }
  double rightXBorder() const { return nXRBorder; }
  double topXBorder() const { return nXTBorder; }
  double bottomXBorder() const { return nXBBorder; }
  // Borders in character units: the previous value; a number of 0 or more is taken.
  double leftBorder(const platform::Value& v = {});
  double rightBorder(const platform::Value& v = {});
  double topBorder(const platform::Value& v = {});
  double bottomBorder(const platform::Value& v = {});
  double XDistUnit() const { return nXDist; }
  double FirstRow() const { return nYFirstRow; }
  // The previous reference character; a text that is not blank is taken.
  std::string ReferenceChar(const platform::Value& v = {});
  double FontHeight() const;
  double FontWidth() const;
  platform::print::PresSpace& PresSpace() const { return *_oPS; }
  platform::print::PresSpace& CalcPS() const { return *oCalcPS; }
  // {width, height} of a text in the font current on the measuring space.
  std::pair<double, double> StringSize(const std::string& text) const;
  double StringWidth(const std::string& text) const;
  double StringHeight(const std::string& text) const;
  kvRepDesign& ResetAttribut();

  // ---- Pages ----
  kvRepDesign& StartReport();
  kvRepDesign& NewPage(bool lEnd = true, bool lNew = true, bool lChildEnd = true, bool lChildNew = true);
  kvRepDesign& EndReport(bool lEnd = true);
  kvRepDesign& ClosePage(bool lEnd = true) { return EndReport(lEnd); }
  // Replays page n (1 to PageCount; anything else draws nothing) on the drawing space.
  kvRepDesign& DrawPage(const platform::Value& nPage);
  std::vector<int> GetPages() const { return aPage; }
  int PageCount() const { return int(aPage.size()); }
  int currentPage() const { return PageCount(); }
  // Block properties: the previous block (NIL when none). A block is taken; one argument
  // that counts as empty installs a block that does nothing (RowStepBlock: clears it).
  platform::Value EndPageBlock(const platform::Args& a = {});
  platform::Value NewPageBlock(const platform::Args& a = {});
  platform::Value RowStepBlock(const platform::Args& a = {});

  // ---- Rows ----
  double RowHeight(const platform::Value& xFont = {});
  double NewRow(const platform::Value& xFont = {}, bool lNoBreak = false, double nRows = 1);
  double SetRowPos(const platform::Value& nPos, bool lNoBreak = false);
  // The row position before the call; a number is taken (and may break the page).
  double rowPos(const platform::Value& v = {});
  double currentRow() const { return nYPos; }

  // ---- Fonts ----
  // A font from a compound name, an array {family, style} or a font object (as it is).
  RepFontPtr CreateFont(const platform::Value& fontDef);
  RepFontPtr AddFont(const platform::Value& nID, const platform::Value& fontDef);
  RepFontPtr GetFont(const platform::Value& nID = {}) const;
  // Makes a font (by number or object; the standard font for anything else) current in both
  // spaces; the font current on the drawing space before.
  RepFontPtr SelectFont(const platform::Value& x = {});
  RepFontPtr StandardFont() const { return oDefFont; }
  RepFontPtr StandardFont(const platform::Value& fontDef);
  // The font chosen in the font dialog, or nullptr when cancelled.
  RepFontPtr FontSelectDialog();
  std::pair<std::vector<std::pair<char, double>>, double> CreateCharRef(const RepFontPtr& font);
  double GetRefCharWidth(const platform::Value& c = {}) const;
  const std::vector<FontEntry>& FontTable() const { return aFont; }
  // The font current on the drawing space.
  RepFontPtr CurrentFont() const { return curPS_; }

  // ---- Output ----
  double _PrintRow(const platform::Value& pos, double y, const platform::Value& value, platform::Value attrs,
                   bool print = true, std::optional<double> width = std::nullopt, double gap = 0,
                   bool exact = false, int align = 0);
  double PrintRow(const platform::Value& pos = {}, const platform::Value& y = {}, platform::Value values = {},
                  const platform::Value& attrs = {}, double gap = 0, const platform::Value& align = {},
                  bool print = true, platform::Value positions = {}, bool exact = false);
  double PrintText(const platform::Value& pos = {}, const platform::Value& y = {}, const platform::Value& values = {},
                   const platform::Value& attrs = {}, const platform::Value& align = {}, bool print = true,
                   const platform::Value& positions = {}) {
    return PrintRow(pos, y, values, attrs, 0, align, print, positions);
  }
  double PrintColumn(const platform::Value& pos, const platform::Value& y = {}, const platform::Value& step = {},
                     platform::Value values = {}, const platform::Value& attrs = {}, double gap = 0,
                     const platform::Value& align = {}, bool print = true, platform::Value positions = {});
  std::string WordCut(std::string text, double width, const platform::Value& type = {},
                      const platform::Value& refChar = {}) const;
  kvRepDesign& PrintLine(const platform::Value& start = {}, const platform::Value& end = {});
  kvRepDesign& PrintBox(platform::Point p1, platform::Point p2, const platform::Value& color = {},
                        const platform::Value& pattern = {}, const platform::Value& mode = {});
  // A picture file (BMP, JPEG, GIF, TIFF) or resource number into {x1, y1, x2, y2}; the
  // rectangle array is narrowed in place when the proportions are kept.
  bool PrintImage(const platform::Value& picture, platform::Value rect, const platform::Value& module = {},
                  bool keepProportions = true);

  // ---- Run ----
  // Runs the report code under the progress dialog; returns when it has finished.
  kvRepDesign& MakeReport(const platform::Value& bReport);
  kvRepDesign& DoReport(const platform::Value& bReport);
  // Cancelled (or ended) while a run is in progress; false outside a run.
  bool Terminated();
  std::shared_ptr<kvProgress> Progress() const { return oProgress; }
  std::string AviFile(const platform::Value& v = {});
  // The report window's result before the call; a value that is not NIL replaces it.
  platform::Value Result(const platform::Value& v = {});
  kvRepDesign& RegisterChild(const platform::ObjectPtr& child);
  kvRepDesign& UnRegisterChild(const platform::ObjectPtr& child);
  const std::vector<platform::ObjectPtr>& Children() const { return aChilds; }

  // Tables made on this engine: start x, headings, value blocks, row step, gap factor, head
  // and row attributes (defined with kvReportTable).
  std::shared_ptr<class kvReportTable> CreateTable(const platform::Value& nXPos = {}, const platform::Value& aHeader = {},
                                                   const platform::Value& aFBlock = {}, const platform::Value& bYStep = {},
                                                   const platform::Value& nGap = {}, const platform::Value& aHeadProperty = {},
                                                   const platform::Value& aRowProperty = {});

  platform::Value Cargo;

 private:
  void makeCurrent(const RepFontPtr& f);
  double rowStep();
  // Chooses the font of a row step, computes it and gives the previous font back.
  double stepIn(const platform::Value& xFont, double rows);
  void breakTest(bool lNoBreak);
  void setBorder(double& store, double& pageUnits, double v, char which);
  void notifyChildren(const char* method, bool withArg);

  std::shared_ptr<platform::print::PresSpace> _oPS;
  std::shared_ptr<kvProgress> oProgress;
  RepFontPtr oDefFont;
  std::unique_ptr<platform::print::PresSpace> oCalcPS;
  std::weak_ptr<platform::Object> oRepDlg;
  std::vector<int> aPage;
  std::vector<FontEntry> aFont;
  platform::print::StringAttrs aSAttr, aDefSAttr;
  platform::print::AreaAttrs aAAttr, aDefAAttr;
  platform::Value aPrnPage;
  std::vector<platform::ObjectPtr> aChilds;
  std::string cAvi;
  std::string cRefChar = "W";
  double nYPos = 0, nYFirstRow = 0;
  double nLBorder = 0, nTBorder = 0, nRBorder = 0, nBBorder = 0;
  double nXLBorder = 0, nXTBorder = 0, nXRBorder = 0, nXBBorder = 0;
  double nXDist = 0;
  platform::Value bNewPage, bEndPage, bYStep;
  bool lInitPage = true;
  bool lEndPage = false;
  RepFontPtr curPS_, curCalc_;
};

// Whether a value counts as empty for the engine: NIL, false, 0, a blank text or an empty
// array.
bool repEmpty(const platform::Value& v);

const platform::ClassInfo& KVREPDESIGN();

}  // namespace vexa2
