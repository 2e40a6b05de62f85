/*
 * Prints the cover sheet through the graphic list engine or as text lines, and holds the helpers
 * that start such lists. KISERO has body() read the tables and build the label and value pairs,
 * then pub_graflist picks the form, so both show the same rows. The graphic way goes through
 * startBankList, fejlec, the rows and GRALISTVEG in that order; the text way hands
 * showBankTextList a callback that adds the lines.
 */
#include "app/bank/kisero.h"

#include <utility>
#include <vector>

#include "app/common/printparams.h"
#include "app/common/textlistshow.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/nyit.h"
#include "proclib/textlist/document.h"

namespace dorvanw::bank {

namespace db = platform::db;
using platform::Value;
using Row = kerno::MyPreview::HeaderRow;

namespace {

const char* const kTitle = "Kisérő lap";

// The label and value rows of the sheet; an empty label stands for an empty line.
std::vector<std::pair<std::string, std::string>> body(const std::string& fileName, platform::Date fileDate,
                                                      double count, double total) {
  // The fields are copied into strings before each DBCLOSEAREA, because they cannot be read once
  // their table is closed.
  kerno::NYIT(Value(0), "cnev");
  const std::string contact = db::fieldGetByName("OTPKAPCS").textOr();
  const std::string phone = db::fieldGetByName("TELEFON").textOr();
  db::DBCLOSEAREA();
  kerno::NYIT(Value(0), "otp_cnev");
  const std::string sender = db::fieldGetByName("TEPFJSZ").textOr();
  db::DBCLOSEAREA();
  return {{"Adatküldő azonosítója:", sender},
          {"", ""},
          {"Átadó cég neve:", platform::memvarGet("pub_tulaj").value_or(Value("")).textOr()},
          {"Kapcsolattartó neve:", contact},
          {"Telefon száma:", phone},
          {"", ""},
          {"File neve:", fileName},
          {"Előállítási dátum:", platform::DTOC(fileDate)},
          {"", ""},
          {"Terhelések darabszáma:", platform::STR(count, 14)},
          {"Terhelések   összesen:", platform::STR(total, 14)}};
}

}  // namespace

BankList startBankList(kerno::GralistArgs args) {
  // These three settings replace whatever the caller put into args.
  args.header = true;
  args.rule = false;
  args.footer = true;
  BankList out;
  out.list = kerno::GRALIST(args);
  // Both fonts are still 0 here, so callers must test list before using them.
  if (!out.list) return out;
  const std::string base = platform::gui::nationalText(127);
  out.normal = out.list->font(base);
  out.bold = out.list->font(base + platform::gui::nationalText(108));
  return out;
}

void showBankTextList(const std::string& title, const std::vector<std::string>& heading,
                      const std::function<void(kerno::DOCUMENT&)>& fill) {
  // Read before pub_ver is blanked for fill and the print dialog; an unset pub_ver ends up as an
  // empty text.
  const Value version = platform::memvarGet("pub_ver").value_or(Value(""));
  LAPALL();
  kerno::DOCUMENT doc;
  doc.Title = title;
  doc.HeaderWidth = 77;
  doc.setheader(heading);
  platform::setPub("pub_ver", Value(""));
  fill(doc);
  showTextList(doc);
  doc.Destroy();
  platform::setPub("pub_ver", version);
}

void KISERO(const std::string& fileName, platform::Date fileDate, double count, double total) {
  const auto rows = body(fileName, fileDate, count, total);
  if (platform::pub<bool>("pub_graflist")) {
    kerno::GralistArgs args;
    args.title = kTitle;
    args.saveMode = 0;
    args.printMode = 0;
    const auto [list, normal, bold] = startBankList(args);
    // Nothing is printed then; there is no fall back to the text list.
    if (!list) return;
    list->fejlec({{false, {{" ", 0}}}, {false, {{kTitle, 0, bold, 200}}}, Row::Rule(), {false, {{" ", 0, normal}}}},
                 200);
    list->lf();
    list->lf();
    bool first = true;
    for (const auto& [label, value] : rows) {
      if (label.empty()) {
        list->lf();
        continue;
      }
      // Only the first label names the font; the later calls pass none.
      if (first)
        list->print(label, 400, std::nullopt, normal);
      else
        list->eprint(label, 400);
      first = false;
      list->eprint(value, 900, 0);
    }
    kerno::GRALISTVEG(list, 0);
    return;
  }
  showBankTextList(kTitle, {}, [&](kerno::DOCUMENT& doc) {
    doc.addline(" ");
    doc.addline(" ");
    // The longest labels have 22 characters, so with the blank they just fill 23. "File neve:"
    // makes 11 and gets 12 blanks in front; after the indent of 10, each value starts behind 33
    // characters.
    for (const auto& [label, value] : rows)
      doc.addline(label.empty() ? std::string(" ") : std::string(10, ' ') + platform::PADL(label + " ", 23) + value);
  });
}

}  // namespace dorvanw::bank
