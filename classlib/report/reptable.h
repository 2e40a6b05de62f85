#pragma once
// kvReportTable: a table with columns printed on the pages of a report engine. A column is
// a heading text (";" splits it into an upper and a lower heading line), a value block
// called at the moment its row prints, and cell attribute arrays for its heading and body
// cells. Create measures the columns once and lays them out side by side; columns that do
// not fit the printable width wrap into column groups printed one under the other within
// the same row.
//
// The table is a child of its engine from Create to Destroy (normally through Close): the
// engine tells it EndPage before a page closes (the column separators of that page are
// drawn) and NewPage after the next has opened (the heading is repeated when notification
// is on). A row that fills a page makes the break pending; the next PrintRow opens the new
// page, so a table whose last row fills a page leaves no empty page behind.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/gui/font.h"

namespace vexa2 {

class kvRepDesign;

class kvReportTable : public platform::Object, public std::enable_shared_from_this<kvReportTable> {
  PLATFORM_CLASS();

 public:
  // The engine, headings (array of texts, or NIL for a table without), value blocks, row
  // step (block or number; NIL: the engine's row step), gap factor (0.5 of the engine's
  // character unit by default), head and row attributes, start x.
  kvReportTable(std::shared_ptr<kvRepDesign> engine, const platform::Value& aHeader, const platform::Value& aFBlock,
                const platform::Value& bYStep = {}, const platform::Value& nGap = {},
                const platform::Value& aHeadProperty = {}, const platform::Value& aRowProperty = {},
                const platform::Value& nXPos = {});

  // Lays the columns out and registers with the engine; every value block is called once.
  // spans, when given, receives the column spans {start x, end x}.
  kvReportTable& Create(const platform::Value& nXPos = {}, platform::Value* spans = nullptr);
  kvReportTable& Destroy();

  // ---- Printing ----
  // row: NIL or true a new row first; a number that row position; false the current one.
  kvReportTable& PrintHeader(const platform::Value& row = {});
  // One body row: a background colour, attributes for this row, a row position.
  kvReportTable& PrintRow(const platform::Value& color = {}, const platform::Value& attrs = {},
                          const platform::Value& row = {});
  kvReportTable& PrintLineH(const platform::Value& y = {}, const platform::Value& range = {},
                            const platform::Value& count = {}, const platform::Value& advance = {});
  kvReportTable& PrintHLine(const platform::Value& y = {});
  kvReportTable& EndPage();
  kvReportTable& NewPage(const platform::Value& unused = {});
  // The closing separators, then Destroy.
  kvReportTable& Close();
  kvReportTable& PrintColSep(bool closing = false);

  // ---- Settings (each the previous value; a value of the right kind is taken) ----
  kvReportTable& SuspendNotification() {
    lNotify = false;
    return *this;
  }
  kvReportTable& ResetNotification() {
    lNotify = true;
    return *this;
  }
  platform::Value HeadColorBG(const platform::Value& v = {});
  bool ColSep(const platform::Value& v = {});
  bool HeadColSep(const platform::Value& v = {});
  platform::Value HeadFont(const platform::Value& v = {});
  platform::Value BodyFont(const platform::Value& v = {});
  std::string HeadReferenceChar(const platform::Value& v = {});
  std::string BodyReferenceChar(const platform::Value& v = {});
  // {from x, to x} of column n relative to the left border; {0, 0} outside the columns.
  std::pair<double, double> ColPos(int n) const;
  kvReportTable& SetHeader(const platform::Value& headers);

  // ---- State for callers and tests ----
  int ColCount() const { return nColCount; }
  int ColBreak() const { return nColBreak; }
  bool TwoLineHeading() const { return l2Head; }
  bool Notify() const { return lNotify; }
  bool PendingBreak() const { return lNewPage; }
  double Gap() const { return nXDist; }
  const std::vector<std::pair<double, double>>& Columns() const { return aCol; }
  std::pair<double, double> Extent() const { return aXMax; }
  double HeadTop() const { return nYHeadStart; }
  double BodyTop() const { return nYStart; }

 private:
  double step();
  bool startsGroup(int i) const;  // 0-based column index
  void useFont(const platform::Value& font);

  platform::Value aHeader;
  platform::Value aFBlock;
  std::vector<std::pair<double, double>> aCol;
  platform::Value aRowProperty, aHeadProperty;
  std::pair<double, double> aXMax{0, 0};
  platform::Value bYStep;
  bool lNewPage = false, l2Head = false, lNotify = false;
  int nColCount = 0;
  double nYStart = 0;
  double nXDist = 0;
  int nColBreak = 0;
  double nXPos = 0;
  double nYHeadStart = 0;
  std::shared_ptr<kvRepDesign> oPrn;
  platform::Value oHeadFont, oBodyFont;
  platform::Value nHeadColorBG;
  bool lColSep = false, lHeadColSep = false;
  std::string cHeadRef = "W", cBodyRef = "W";
};

const platform::ClassInfo& KVREPORTTABLE();

}  // namespace vexa2
