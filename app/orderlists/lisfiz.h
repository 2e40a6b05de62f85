#pragma once
// The amounts payable list LIS_FIZ: for a period, a site range and a meal-group range, person
// by person, the portions of each menu ordered and what they cost, with subtotals above the
// person and head counts by payment mode. Mode 1 lists by site, group and person; mode 2 by
// site, invoice addressee and person; mode 3 by site, payment mode, group and person. The
// day orders are gathered into a work table and walked with control breaks; LAPDOBO makes
// the page header, SZAMOL counts one menu of a day order, FOKOZAT closes one break level.
// Every line is 84 characters of fixed-width text, drawn in a fixed-pitch font on the
// graphic list or written to the character document (pub_graflist).

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "proclib/preview/mypreview.h"

namespace kerno {
class DOCUMENT;
}

namespace dorvanw::orderlists {

// The state of one list run, shared by the list and its header, counting and break
// routines.
struct FizRun {
  int tipus = 1;       // the mode
  std::string qfej;    // the title
  std::string qfej3;   // the period text
  std::array<std::string, 4> fmodnev{};  // the names of payment modes "1" to "4"

  // The menus in code order, their names (20 characters) and per menu the figures of the
  // current person {count, unit fee, amount} and of the upper levels {count, amount}.
  struct PersonFigure {
    double count = 0, fee = 0, amount = 0;
  };
  struct Figure {
    double count = 0, amount = 0;
  };
  // A menu the current person ordered at a fee other than the one held in egy.
  struct Extra {
    std::string menu, name;
    double count = 0, fee = 0, amount = 0;
  };
  std::vector<std::string> menutmb, megntmb;
  std::vector<PersonFigure> egy;
  std::vector<Figure> ig, tel, ceg, vev;
  std::vector<Extra> bovit;

  std::string kulcs;    // the break key of the person being accumulated
  std::string mnev;     // that person's name (30 characters)
  std::string mfizmod;  // that person's payment-mode letter: K, U, C, J or 0
  int fokp = 0, fout = 0, focs = 0, fojo = 0, fo0 = 0;  // head counts by that letter
  int tetelsor = 0;     // person lines since the last level-2 close
  bool elso = true;     // the next line printed opens a block and carries its label

  // Graphic output: the list object, its fonts and header; text output: the document and
  // its header.
  std::shared_ptr<kerno::MyPreview> obi;
  int fsors = 0, fsorm = 0, fsormb = 0, fsorc = 0;
  std::vector<kerno::MyPreview::HeaderRow> fejt;
  kerno::DOCUMENT* lista1 = nullptr;
  std::vector<std::string> fejtText;

  std::size_t db() const { return menutmb.size(); }
  bool graphic() const { return obi != nullptr; }
};

// LAPDOBO(level, key): level 1 builds the header from the block that key opens; level 2 (a
// new site, or payment mode in mode 3) builds it anew and starts a page; level 3 (a new
// group or addressee) changes the header's group line and announces the group in the
// running text, or starts a page when little room is left. The work table stays selected.
int LAPDOBO(FizRun& run, int level, const std::string& key);

// SZAMOL(menu, fee): counts one portion of the menu at the fee for the current person; a
// further fee of the same menu goes into a supplementary line. A menu the menu table lacks
// is not counted.
int SZAMOL(FizRun& run, const std::string& menu, double fee);

// FOKOZAT(level): prints the menu lines and total of one break level (1 person, 2 group or
// addressee, 3 site or payment mode, 4 site in mode 3, 5 the whole list), adds its figures
// into the next level up and clears them. Any other level does nothing.
int FOKOZAT(FizRun& run, int level);

// LIS_FIZ(mode): the menu task; the filter dialog opens again after every list until it
// is cancelled.
void LIS_FIZ(int tipus);

}  // namespace dorvanw::orderlists
