/*
 * Builds the VAT list and the address list in two forms, as lines of a text document or as drawing
 * calls on a preview object. Each builder walks the selected work area from its first record to
 * the end and ends there, so the caller selects the table beforehand. The address builders take a
 * flag that picks the field names, and it has to agree with the selected table. An empty table
 * gives a text document with a header and no lines, while the drawn list gets nothing, not even
 * its heading.
 */
#include "app/company/companylists.h"

#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "proclib/preview/gralist.h"

namespace dorvanw::company {

namespace db = platform::db;
using platform::Value;
using Row = kerno::MyPreview::HeaderRow;

namespace {

const char* const kVatTitle = "ÁFA százalékok lista";

// Returns the field with its padding, which the text lists use to keep their columns aligned;
// trimmed() is for parts joined into one running address.
std::string text(const char* name) { return db::fieldGetByName(name).textOr(); }
std::string trimmed(const char* name) { return platform::ALLTRIM(text(name)); }
double number(const char* name) { return db::fieldGetByName(name).numOr(0); }
// The stored number has no hyphens; the picture inserts them, so 12345678142 is printed as
// 12345678-1-42.
std::string taxNumber() { return platform::TRANSFORM(db::fieldGetByName("PADOSZ"), "@R 99999999-9-99"); }

}  // namespace

std::unique_ptr<kerno::DOCUMENT> vatTextList() {
  auto doc = std::make_unique<kerno::DOCUMENT>();
  doc->Title = kVatTitle;
  doc->setheader({platform::PADC(kVatTitle, 78), "",
                  "Kód  Sorrend  Szöveg   Teljes szöveg                  Százalék          "});
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    doc->addline("");
    // The gaps are laid out by hand to match the header line above, so the two have to change
    // together. STR pads on the left: a rate of 27 fills its eight places as "   27.00". A SORREND
    // over 99 does not fit in two places.
    std::string line(" ");
    for (const std::string& part : {text("KOD"), std::string(3, ' '), platform::STR(number("SORREND"), 2),
                                    std::string(4, ' '), text("SZOV"), std::string(2, ' '), text("SZOV2"),
                                    std::string(2, ' '), platform::STR(number("BSZ"), 8, 2),
                                    platform::STR(number("NSZ"), 8, 2)})
      line += part;
    doc->addline(line);
  }
  return doc;
}

void drawVatList(kerno::MyPreview& list) {
  const int fsor = list.font(platform::gui::nationalText(127));
  const std::vector<Row> heading{{false, {{kVatTitle, 0, std::nullopt, 200}}},
                                 {false, {{" ", 0, fsor}}},
                                 {false,
                                  {{"Kód", 0, fsor},
                                   {"Sorrend", 150},
                                   {"Szöveg", 350},
                                   {"Teljes szöveg", 650},
                                   {"Százalékok", 1600}}}};
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    // Called for each record, ahead of its first print, so the heading is prepared once before the
    // loop and an empty table never reaches it.
    list.fejlec(heading, 200);
    list.print(text("KOD"), std::nullopt, std::nullopt, fsor);
    list.print(platform::STR(number("SORREND"), 2), 180, 0);
    list.print(text("SZOV"), 350, 0);
    list.print(text("SZOV2"), 600, 0);
    // The two rates stand at 1500 and 1700, on either side of their common heading at 1600.
    list.print(platform::STR(number("BSZ"), 8, 2), 1500, 0);
    list.print(platform::STR(number("NSZ"), 8, 2), 1700, 0);
  }
}

std::string addressListTitle(bool addressees) { return addressees ? "Számla címzett adatok" : "Telephelyek"; }

// Code and name stay untrimmed so that the addresses begin in one column. The texts in p_condbe
// and p_condki enclose just the address part, so the switch made by the first is undone before the
// line ends; both variables must be set before the call.
std::unique_ptr<kerno::DOCUMENT> addressTextList(bool addressees) {
  auto doc = std::make_unique<kerno::DOCUMENT>();
  const std::string title = addressListTitle(addressees);
  doc->Title = title;
  doc->HeaderWidth = 77;
  doc->setheader({" ", platform::PADC(title, 77), " ", "  Kód Név                            Cím"});
  const std::string condOn = platform::pub<std::string>("p_condbe");
  const std::string condOff = platform::pub<std::string>("p_condki");
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    if (addressees)
      doc->addline(text("SEKUL") + " " + text("SESZOV") + " " + condOn + text("IRSZ") + " " + trimmed("VAROS") + " " +
                   trimmed("CIM") + "   " + taxNumber() + condOff);
    else
      doc->addline(text("KOD") + " " + text("NEV") + " " + condOn + trimmed("TCIM3") + " " + trimmed("TCIM1") + " " +
                   trimmed("TCIM2") + condOff);
  }
  return doc;
}

// Three fonts are requested up front: one for the code, one for the title and one for the address.
// The addressee rows also carry PAMEGJSZ, which the text list leaves out.
void drawAddressList(kerno::MyPreview& list, bool addressees) {
  const std::string base = platform::gui::nationalText(127);
  const int f1 = list.font(base);
  const int f2 = list.font(base + platform::gui::nationalText(108));
  const int f3 = list.font(platform::gui::nationalText(126));
  const std::vector<Row> heading{{false, {{" ", 0, f1}}},
                                 {false, {{addressListTitle(addressees), 0, f2, 200}}},
                                 {false, {{" ", 0, f1}}},
                                 {false, {{"Kód", 0}, {"Megnevezés", 130}, {"Cím", 700}}},
                                 Row::Rule()};
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    list.fejlec(heading, 200);
    if (addressees) {
      list.print(text("SEKUL"), std::nullopt, std::nullopt, f1);
      list.print(text("SESZOV"), 130, 0);
      list.print(text("IRSZ") + " " + trimmed("VAROS") + " " + trimmed("CIM") + "   " + taxNumber() + "  " +
                     text("PAMEGJSZ"),
                 700, 0, f3);
    } else {
      list.print(text("KOD"), std::nullopt, std::nullopt, f1);
      list.print(text("NEV"), 130, 0);
      list.print(trimmed("TCIM3") + " " + trimmed("TCIM1") + " " + trimmed("TCIM2"), 700, 0, f3);
    }
  }
}

}  // namespace dorvanw::company
