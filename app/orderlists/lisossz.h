#pragma once
// The order summaries LIS_OSSZ(kind, title) over the day orders of a period: kind 1 counts
// per site, group, day and menu the persons who ordered the menu; kind 3 sums per site,
// group and fee type the fees and the portions of each meal slot; kind 2 (any other kind)
// lists per site, fee type, group, menu and payment mode the orders and their value. The
// filter dialog opens again after every list until it is cancelled.

#include <memory>
#include <string>
#include <vector>

#include "app/orderlists/listparts.h"
#include "proclib/preview/mypreview.h"

namespace dorvanw::orderlists {

// The output of one summary: the graphic list with its fonts and page heading, or the
// character document.
struct SummaryOutput {
  std::shared_ptr<kerno::MyPreview> obi;
  int fsorm = 0, fsormb = 0, fsorc = 0, fsorcb = 0;
  std::vector<kerno::MyPreview::HeaderRow> fejt;
  std::unique_ptr<TextListRun> text;

  bool graphic() const { return obi != nullptr; }
  // Starts the graphic list (its standard top header and page foot, no rule under the
  // heading) with the normal, bold and fixed-pitch fonts; false when it could not start.
  bool startGraphic(const std::string& title, const std::string& fixedFont);
  // Starts the graphic list or the document: the title lines centred, a blank line, the
  // column headings in the fixed-pitch font (after textLead in the document) and, on the
  // page, a rule.
  bool start(const std::string& qfej, const std::vector<std::string>& titleLines,
             const std::vector<std::string>& columns, const std::string& fixedFont,
             const std::string& textLead = {});
  // A title line centred across the page.
  kerno::MyPreview::HeaderRow centred(const std::string& text, bool bold = false) const;
  // A line without the page test: eprint on the page, addline in the document.
  void plain(const std::string& line);
  // A detail line: a page break with the heading when little room is left, and the column
  // font set again when asked or on a new page.
  // True when the line was printed in the column font (a new page or a reset).
  bool detail(const std::string& line, bool resetFont = false);
  // Hands the list to the user: the preview, or the document's print dialog.
  void finish();
};

// LIS_OSSZ(kind, title): the menu task.
void LIS_OSSZ(int tipus, const std::string& qfej);

// Kind 2 of one cycle: the tables are open and the filter confirmed.
void orderValueSummary(const std::string& qfej, const ListFilter& f);

}  // namespace dorvanw::orderlists
