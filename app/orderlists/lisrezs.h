#pragma once
// The menu cost list LIS_REZS: for a period, a site range and a meal-group range, what the
// meals taken were worth at the full fee price and what was charged for them, with the
// overhead added to each menu. Each person's billing lines are gathered into entries (menu,
// unit price, fee type) and written as work rows; the walk prints one line per site, group,
// menu, fee type and price date, with totals per menu and group and summaries per menu for
// each site and the whole list. The VAT is a fixed 27 % of the gross, the net norm
// ROUND(gross x 0.7874). It draws on the graphic list only, whatever the text-list setting.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "proclib/preview/mypreview.h"

namespace dorvanw::orderlists {

// The state of one run, shared by the list, LAP_DOBO and VALTAS.
struct RezsRun {
  // The amounts of a line and its sums: 0 norm, 1 VAT, 2 fees charged, 3 discount,
  // 4 overhead, 5 never filled, 6 amount to invoice.
  using Sums = std::array<double, 7>;
  // The sums of one menu over a site or the whole list.
  struct MenuSums {
    std::string menu, name;
    Sums sums{};
  };

  std::string qfej, qfej3;
  std::shared_ptr<kerno::MyPreview> obi;
  int fsors = 0, fsorm = 0, fsormb = 0;
  std::vector<kerno::MyPreview::HeaderRow> fejt;
  std::string kulcs;  // site 2, group 3, menu 4, fee type 1, price date "yyyy.mm.dd"
  Sums sortmb{}, menutmb{}, csoptmb{};
  std::vector<MenuSums> teltmb, cegtmb;
  int xmenudb = 0;    // lines drawn for the current menu
  bool rezsi = true;  // pub_rezsi: the norm, VAT, overhead and to-invoice columns
};

// LAP_DOBO(mode, key): mode 1 builds the page header from the key's site and group, mode 2
// (a new site) sets both lines and begins a page, mode 3 (a new group) sets the group line
// and begins a page near the bottom or draws the group line. The work table stays selected.
int LAP_DOBO(RezsRun& run, int mode, const std::string& key);

// VALTAS(level): 1 the line of the key in kulcs, 2 the menu total, 3 the group total, 4 the
// site summary per menu, 5 the summary of the whole list; each carries its sums up and
// clears what it used. Any other level does nothing.
int VALTAS(RezsRun& run, int level);

// The work row of one entry of a person: its gross, norm, VAT, overhead, overhead VAT,
// amount to invoice, fees charged and discount, each as stored (whole forints).
struct CostRow {
  double norma, afa, rezsi, afa2, szamla, befiz, kedv;
};
CostRow costRow(double unitPrice, double lines, double charged, double overheadPercent);

// LIS_REZS(): the menu task. 0 after a list, NIL when it stopped early.
platform::Value LIS_REZS();

}  // namespace dorvanw::orderlists
