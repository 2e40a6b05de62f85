#pragma once
// What the fee and order lists share: the work table of one run, the date-ordered pass over
// the day orders, the range test of the filter, the title lines and the character document
// of the text form.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/orderlists/szurok2.h"
#include "platform/db/dbf.h"
#include "platform/time/date.h"

namespace kerno {
class CSIKBOX;
class DOCUMENT;
class MyPreview;
}  // namespace kerno

namespace dorvanw::orderlists {

// The message of a selection without rows.
extern const char* const kNothingSelected;

// pub_graflist: lists are drawn graphically (true when the setting is missing).
bool graphicLists();

// Starts the graphic list of a list: the engine's top header and page foot, no rule under
// the list's own header lines, portrait; nullptr when it could not start.
std::shared_ptr<kerno::MyPreview> startGraphicList(const std::string& title);
// The list fonts made on it: the national small and normal list fonts and the bold form
// of the normal one.
struct ListFonts {
  int small = 0, normal = 0, bold = 0;
};
ListFonts makeListFonts(kerno::MyPreview& list);

// Creates the run's work table in the process's scratch directory (never the shared current
// directory), opens it exclusively under the alias WORK and indexes it on the key; the work
// area stays selected. False when it could not be made (the table layer said why).
bool createWorkTable(const std::vector<platform::db::FieldSpec>& fields, const std::string& key);

// Closes every table and erases the run's work files.
void closeListTables();

// A site and a group code within the filter's ranges (text comparisons, bounds included; a
// blank site by the rule of siteInRange).
bool inRanges(const ListFilter& f, const std::string& site, const std::string& group);

// The title lines of the order summaries: "Időszak: <from> - <to>", the site range
// (" Telep:   00 - 99", empty when the lowest site is blank) and the group range.
std::string periodLine(const ListFilter& f);
std::string siteRangeLine(const ListFilter& f);
std::string groupRangeLine(const ListFilter& f);

// Reads the day orders igtorzs (open) in their date order from the period's first day to
// its last, moving the progress bar (started here on the table's record count with the
// title) for every record read; each record dated within the period is handed to take with
// igtorzs selected. The caller's bar stays open.
void forEachDayOrder(const ListFilter& f, kerno::CSIKBOX& bar, const std::string& title,
                     const std::function<void()>& take);

// The day orders of the period (forEachDayOrder) under a progress window of their own;
// then the work table is selected on its first row. False, after the message, when the
// work table stayed empty.
bool gatherDayOrders(const ListFilter& f, const std::string& title, const std::function<void()>& take);

// Every meal slot of the selected day order whose menu was not met before in that order,
// with the slot number (1 to 5) and the menu code: a menu standing in several slots of one
// day is one order, at the fee of its first slot.
void forEachOrderedMenu(const std::function<void(int slot, const std::string& menu)>& fn);

// The cycle of a menu list: the task bracket, then the filter dialog over the list's title
// again and again (each time starting from the values last confirmed) until it is
// cancelled; after each confirmation make builds one list, and its tables and work files
// are dropped. The filter starts at every site and group and the working period.
void runListCycles(const std::string& title, const std::function<void(const ListFilter&)>& make);

// A field of the selected area: its text, and its number.
std::string fieldText(const char* name);
double fieldNumber(const char* name);

// The character document of a text list: while it lives the version text pub_ver is empty
// (it must not stand in the page feet); the paper orientation is checked first (LAPALL);
// the header is set, the title given and the heading width 77. show() hands the document to
// the user.
class TextListRun {
 public:
  TextListRun(const std::string& title, const std::vector<std::string>& header);
  ~TextListRun();
  TextListRun(const TextListRun&) = delete;
  TextListRun& operator=(const TextListRun&) = delete;
  kerno::DOCUMENT& doc() { return *doc_; }
  void show();

 private:
  platform::Value version_;
  std::unique_ptr<kerno::DOCUMENT> doc_;
};

}  // namespace dorvanw::orderlists
