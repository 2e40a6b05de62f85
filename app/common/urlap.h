#pragma once
// Paper for the kitchen over one period: the meal headcount enrolment form (a block per
// person with a day grid, one row of boxes per menu the person's group may order) and the
// meal tickets, for a site, a meal group or one person, chosen again and again until the
// user closes a choice without choosing.

#include <functional>
#include <string>
#include <vector>

#include "app/common/period.h"

namespace dorvanw {

// The working values of one run of the task.
struct UrlapContext {
  int mode = 0;
  PeriodContext period;
  std::string qfej, qfej1, qfej2;  // title, site line, group line
  std::string kulcs;               // the chosen site, group or person code
  std::string mtelep;              // the chosen site
  std::string mikod;               // the site's group codes, each followed by ","
  std::string mszsz;               // the chosen person
};

// The five rows of a person's day grid: a cooking day takes four columns, a run of other
// days two ("|*"). The box row has no lead: each menu line puts its label before it.
struct DayGrid {
  std::string days, weekdays, upperRule, boxes, lowerRule;
};
DayGrid buildDayGrid(const std::vector<PeriodDay>& days);
// A menu's label: the first ten characters of its name, " (", its meal letters in upper
// case, ")": 18 characters.
std::string menuLabel(const std::string& name, const std::string& rev);

// The enrolment form as the list engines receive it.
struct EnrolmentBlock {
  std::string nameLine;             // name "  (" code ")"
  std::vector<std::string> labels;  // the group's menu labels
  DayGrid grid;
};
struct EnrolmentPage {  // the blocks of one group, begun on a new page
  std::string groupLine;
  std::vector<EnrolmentBlock> blocks;
};
struct EnrolmentForm {
  std::string title;        // qfej
  std::string notice;       // the MVROK edition's notice, else ""
  std::string siteLine;     // mode 1
  bool withGroupLine = false;
  std::string periodLine;   // qfej3
  std::vector<EnrolmentPage> pages;
};

// The notice of the MVROK edition.
extern const char* const kMvrokNotice;

// The text list as the text list engine takes it (its header, lines and page breaks).
class TextListSink {
 public:
  virtual ~TextListSink() = default;
  virtual void setHeader(const std::vector<std::string>& lines) = 0;
  virtual void addline(const std::string& text) = 0;
  virtual void newpage() = 0;
};
// Writes the text form: header lines centred in 77 characters, each block kept on one page
// ("<BS> " ... "<BE>"), the name in bold, the grid condensed; each group on a new page.
void writeTextForm(const EnrolmentForm& form, TextListSink& out);

// What prints the documents; the list engines install them. Graphic: the form on a
// landscape page of the graphic list. Text: the text form. Tickets: the meal-ticket list
// for the mode 11 to 13 and the context.
struct UrlapPrinters {
  std::function<void(const EnrolmentForm&)> graphicForm;
  std::function<void(const EnrolmentForm&)> textForm;
  std::function<void(int mode, const UrlapContext&)> tickets;
};
UrlapPrinters setUrlapPrinters(UrlapPrinters printers);
// The graphic form: a landscape graphic list, each person's block kept on one page, each
// group on pages of its own; shown in the preview (the printer installed by default).
void drawGraphicForm(const EnrolmentForm& form);

// The text form: a character document with the form's lines, shown in its print dialog.
void printTextForm(const EnrolmentForm& form);

// Builds the enrolment form of the current choice from the open tables.
EnrolmentForm buildEnrolmentForm(const UrlapContext& ctx);

// URLAP(n): the menu task; n 1/2/3 the form for a site, a group or a person, 11/12/13 the
// tickets.
void URLAP(int n);

}  // namespace dorvanw
