// The closing parts of an invoice: the forint VAT analysis and the postal cheque; the
// invoice fonts, the bitmaps and the installation rows the print relies on.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>

#include "app/invoiceprint/printstate.h"
#include "app/invoiceprint/szlaki.h"
#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/preview/mypreview.h"
#include "proclib/syssvc/betuszam.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::invoiceprint {

namespace db = platform::db;
using platform::Value;

void FTBLOKK(kerno::MyPreview& o, std::vector<VatRow>& rows, const InvoicePrintTask& task) {
  const InvoiceFonts& f = task.fonts;
  const InvoiceHead h = readInvoiceHead();
  const std::string layout = task.settings.pub_szkep.value_or("");
  const bool foreign = !platform::ALLTRIM(h.EDEVN).empty();
  const bool due = (!foreign && task.settings.pub_ftbl.value_or(false)) ||
                   (foreign && task.settings.pub_devbl.value_or(false) && h.EARF != 0) || inGroup(layout, "S");
  if (!due) {
    o.setfont(f.Ffej);
    return;
  }
  std::erase_if(rows, [](const VatRow& r) { return !r.used; });
  const double n = static_cast<double>(rows.size());
  // The rate in ten-thousandths, so that hundredths times rate is exact in millionths.
  const std::int64_t rate = foreign ? std::llround(h.EARF * 10000.0) : 10000;
  const std::string suffix = foreign ? "  (árfolyam: " + platform::STR(h.EARF, 9, 4) + " )" : "";
  const bool u = layout == "U";
  o.ypos -= 70;
  o.print((u ? "AFA analitika (forint)" : "ÁFA analitika (forint)") + suffix, 50, std::nullopt, f.Ftet);
  const double top = o.ypos - 5;
  const double w = 250 + (n + 1) * 190;
  const double height = h.FORDIT ? 120 : 180;
  o.box({0, top}, {w, top - height}, std::nullopt, 30, 30);
  o.line({0, top - 60}, {w, top - 60});
  if (!h.FORDIT) o.line({0, top - 120}, {w, top - 120});
  for (int k = 0; k <= static_cast<int>(n); ++k) o.line({210.0 + k * 190, top}, {210.0 + k * 190, top - height});
  o.print(u ? "AFA kulcs" : "ÁFA kulcs", 10, top - 54);
  o.print(u ? "AFA alap" : "ÁFA alap", 10, top - 114);
  if (!h.FORDIT) o.print(u ? "AFA érték" : "ÁFA érték", 10, top - 174);
  std::int64_t netTotal = 0, vatTotal = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double left = 210.0 + static_cast<double>(i) * 190, rightEdge = left + 190;
    o.print(rows[i].shortText, left, top - 54, std::nullopt, 200, rightEdge);
    const std::int64_t net = roundDiv(rows[i].net * rate, 1000000);
    o.print(platform::STR(static_cast<double>(net), 10), left, top - 114, std::nullopt, 300, rightEdge - 5);
    const std::int64_t vat = roundDiv(rows[i].vat * rate, 1000000);
    if (!h.FORDIT)
      o.print(platform::STR(static_cast<double>(vat), 10), left, top - 174, std::nullopt, 300, rightEdge - 5);
    netTotal += net;
    vatTotal += vat;
  }
  const double totalLeft = 210 + n * 190;
  o.print("Összesen:", totalLeft, top - 54, std::nullopt, 200, w);
  o.print(platform::STR(static_cast<double>(netTotal), 10), totalLeft, top - 114, std::nullopt, 300, w);
  if (!h.FORDIT)
    o.print(platform::STR(static_cast<double>(vatTotal), 10), totalLeft, top - 174, std::nullopt, 300, w);
  o.setfont(f.Ffej);
}

void CSEKGR1(kerno::MyPreview& o, const ChequeData& data, int large, int small) {
  const double x0 = 10 + platform::memvarGet("pub_cseb").value_or(Value(0.0)).numOr();
  const double y0 = platform::memvarGet("pub_csea").value_or(Value(0.0)).numOr();
  auto at = [&](const std::string& s, double x, double y, std::optional<int> font) {
    o.print(s, x0 + x, y0 + y, font);
  };
  // The cheque shows whole forints; a document with nothing to pay gets no amount on it.
  const std::int64_t whole = roundDiv(toCents(data.amount), 100);
  if (whole > 0) {
    std::string figures("***");
    figures.append(platform::ALLTRIM(platform::STR(static_cast<double>(whole), 12))).append("***");
    std::string words("*");
    words.append(kerno::BETUSZAM(static_cast<double>(whole))).append("*");
    std::string line1 = words, line2;
    if (o.grahossz(words) > 480) {
      const long hyphen = platform::AT("-", words);
      line1 = hyphen > 0 ? platform::LEFT(words, hyphen) : std::string();
      line2 = hyphen > 0 ? platform::SUBSTR(words, hyphen + 1) : words;
    }
    at(figures, 40, 930, large);
    at(line1, 50, 840, small);
    at(line2, 50, 780, std::nullopt);
    at(figures, 690, 930, large);
    at(line1, 700, 840, small);
    at(line2, 700, 780, std::nullopt);
  }
  auto reference = [&](const std::string& s, double y1, double y2) {
    const std::string t = platform::ALLTRIM(s);
    if (t.empty()) return;
    at(s, 380, y1, small);
    at(s, 1550, y2, platform::LEN(t) > 24 ? small : large);
  };
  reference(data.reference1, 670, 900);
  reference(data.reference2, 630, 860);
  const std::string payer = platform::ALLTRIM(data.payer);
  if (!payer.empty()) at(payer + payerCheckDigit(payer), 690, 590, large);
  for (std::size_t i = 0; i < data.address.size(); ++i) {
    if (platform::ALLTRIM(data.address[i]).empty()) continue;
    const double y = 450 - 40.0 * static_cast<double>(i);
    at(data.address[i], 50, y, large);
    at(data.address[i], 1410, y, large);
  }
}

InvoiceFonts makeInvoiceFonts(kerno::MyPreview& ops) {
  InvoiceFonts f;
  f.Fszfej = ops.font("14.Times New Roman Bold");
  f.Ffej = ops.font("10.Arial");
  f.Fbianko = ops.font("8.Arial");
  f.Ftet = ops.font("10.Times New Roman");
  f.Ftetb = ops.font("10.Times New Roman Bold");
  f.Ftetc = ops.font("8.Arial");
  const std::string large = platform::memvarGet("pub_fontcsekk").value_or(Value("")).textOr("12.Arial");
  const std::string small = platform::memvarGet("pub_fontkcsekk").value_or(Value("")).textOr("8.Arial");
  f.Fsor = ops.font(large.empty() ? "12.Arial" : large);
  f.Fsork = ops.font(small.empty() ? "8.Arial" : small);
  return f;
}

std::string invoiceBitmapDirectory() {
  const std::string ini = platform::memvarGet("inifi").value_or(Value("")).textOr();
  if (!ini.empty()) return platform::path::withSlash(platform::path::parentDir(ini));
  return platform::sys::currentDirectory();
}

std::string invoiceBitmap(const std::string& name) { return invoiceBitmapDirectory() + name; }

namespace {

// A row of the installation file: ANEV|ASORSZ|AMEGN|AERT|ATIP|AKAR|ATIZ.
std::vector<std::string> splitRow(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = line.find('|', start);
    out.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

}  // namespace

std::vector<std::string> seedInvoicePrintData(const std::string& installDir) {
  std::vector<std::string> added;
  std::ifstream in(installDir + "fixmem_print.txt");
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    auto r = splitRow(line);
    if (r.size() == 7) rows.push_back(std::move(r));
  }
  if (!rows.empty()) {
    const int previous = db::SELECT();
    if (kerno::NYIT(Value(0), "fixmem", false, std::string("FIXSEED"))) {
      std::vector<std::string> present;
      // Records an earlier start appended and could not fill (killed, or stopped by a full
      // disk between the append and the fields): no row of the table is blank otherwise,
      // and each is filled now instead of a new one appended beside it.
      std::vector<long> unfilled;
      db::DBSETORDER(0);
      for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
        present.push_back(platform::ALLTRIM(db::fieldGetByName("ANEV").textOr()));
        bool blank = true;
        for (int i = 1; i <= db::FCOUNT() && blank; ++i) blank = platform::isEmptyValue(db::FIELDGET(i));
        if (blank) unfilled.push_back(db::RECNO());
      }
      for (const auto& r : rows) {
        if (std::find(present.begin(), present.end(), r[0]) != present.end()) continue;
        if (!unfilled.empty()) {
          db::DBGOTO(unfilled.front());
          unfilled.erase(unfilled.begin());
          kerno::REC_LOCK();
        } else if (!kerno::ADD_REC()) {
          break;
        }
        db::fieldPutByName("ANEV", Value(r[0]));
        db::fieldPutByName("ASORSZ", Value(platform::valNumber(r[1])));
        db::fieldPutByName("AMEGN", Value(r[2]));
        db::fieldPutByName("AERT", Value(r[3]));
        db::fieldPutByName("ATIP", Value(r[4]));
        db::fieldPutByName("AKAR", Value(platform::valNumber(r[5])));
        db::fieldPutByName("ATIZ", Value(platform::valNumber(r[6])));
        db::DBRUNLOCK();
        added.push_back(r[0]);
      }
      // The rows added reach the disk together: a row lost with them is added again by the
      // next start, which looks for every one.
      db::DBCOMMIT();
      db::DBCLOSEAREA();
    }
    db::DBSELECTAREA(previous);
  }
  const std::string dir = invoiceBitmapDirectory();
  for (const char* mark : {"minta.bmp", "sztorno.bmp"}) {
    if (platform::sys::FILE(dir + mark) || !platform::sys::FILE(installDir + mark)) continue;
    // Written afresh rather than copied, so the file gets the installation's permissions;
    // under a temporary name and on the disk whole before it takes its own: a copy that
    // fails leaves no mark cut short, and the next start copies it again.
    const std::optional<std::string> bytes = platform::sys::readFile(installDir + mark);
    if (bytes && platform::sys::writeFile(dir + mark, *bytes)) {
      added.push_back(mark);
      continue;
    }
    // The installation's copy that cannot be read is named, else the one that cannot be written.
    kerno::HIBAUZ(kerno::failureForUser(kerno::fileFailure(
        "A számlák vízjele (" + std::string(mark) + ") nem másolható a(z) " + dir + " mappába",
        bytes ? dir + mark : installDir + mark, platform::sys::FERROR(),
        "A számlák vízjel nélkül készülnek, amíg a vízjel nincs a helyén; más nem változott.",
        "indítsa újra a programot: a vízjelet újra átmásolja",
        bytes ? kerno::FileFailure::Write : kerno::FileFailure::Read)));
  }
  return added;
}

}  // namespace dorvanw::invoiceprint
