#include "app/bank/postinglist.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <optional>

#include "app/bank/kisero.h"
#include "app/bank/otpcnev.h"
#include "app/common/codelookup.h"
#include "app/shell/lookups.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/nyit.h"
#include "proclib/textlist/document.h"

namespace dorvanw::bank {

namespace db = platform::db;
using platform::Value;
using Row = kerno::MyPreview::HeaderRow;

namespace {

bool executed(const PostingRow& r) { return collectedRow(r); }
std::string amount(double v, int width) { return platform::STR(v, width); }
// The person code trimmed, in parentheses; nothing on a row that only goes on with the one
// before it, which has no person and no amount of its own.
std::string codeInParens(const PostingRow& r) {
  if (continuationRow(r)) return " ";
  return std::string("(").append(platform::TRIM(r.code)).append(")");
}
// The amount cell; blank on such a row.
std::string amountCell(const PostingRow& r, int width) {
  return continuationRow(r) ? std::string(static_cast<std::size_t>(width), ' ') : amount(r.amount, width);
}
// The text list's preview shows the first 84 characters of a line side by side.
constexpr std::size_t kShownSideBySide = 84;
// The remark in lines of at most `width` characters, broken between words (a word longer
// than that stands whole on a line of its own).
std::vector<std::string> wrapped(const std::string& remark, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; at < remark.size();) {
    const std::size_t end = std::min(remark.find(' ', at), remark.size());
    const std::string word = remark.substr(at, end - at);
    if (!line.empty() && platform::LEN(line) + 1 + platform::LEN(word) > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!word.empty()) line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// Walks the giro rows by site and meal group: a block is a run of rows whose site (and
// group) cells are exactly equal. The subheading follows the block's first row and turns
// to "Elutasítva" once when a rejected row follows accepted ones.
struct GiroWalk {
  std::function<void(const std::string& site)> site;
  std::function<void(const std::string& group)> group;
  std::function<void(const std::string& subheading)> subheading;
  std::function<void(const PostingRow&)> row;
  std::function<void(int okCount, double okSum, int badCount, double badSum)> siteEnd;

  void run(const PostingRows& rows) const {
    for (size_t i = 0; i < rows.size();) {
      int okCount = 0, badCount = 0;
      double okSum = 0, badSum = 0;
      // Copied: the next row asked for may take the place of this one.
      const std::string s = rows[i].site;
      site(s);
      while (i < rows.size() && rows[i].site == s) {
        const std::string g = rows[i].group;
        group(g);
        std::string last = executed(rows[i]) ? "Elfogadott utalások" : "Elutasítva";
        subheading(last);
        while (i < rows.size() && rows[i].site == s && rows[i].group == g) {
          const PostingRow& r = rows[i];
          if (continuationRow(r)) {
          } else if (executed(r)) {
            ++okCount;
            okSum += r.amount;
          } else {
            ++badCount;
            badSum += r.amount;
          }
          row(r);
          ++i;
          if (last == "Elfogadott utalások" && i < rows.size() && rows[i].site == s && rows[i].group == g &&
              !executed(rows[i])) {
            last = "Elutasítva";
            subheading(last);
          }
        }
      }
      siteEnd(okCount, okSum, badCount, badSum);
    }
  }
};

std::string siteName(const std::string& code) { return shell::JIXSEEKTEXT("telep", Value(code), "NEV", 1); }
std::string groupName(const std::string& code) { return shell::JIXSEEKTEXT("igenylo", Value(code), "NEV", 1); }

void graphic(const PostingListHead& head, const PostingRows& rows) {
  kerno::GralistArgs args;
  args.title = head.title;
  std::optional<kerno::Progress> progress;
  if (head.progressBeforeList) progress.emplace();
  const auto [list, normal, bold] = startBankList(args);
  if (!list) return;
  if (!progress) progress.emplace();
  if (head.otp) {
    const std::vector<Row> heading{{false, {{head.title, 0, bold, 200}}},
                                   {false, {{" ", 0}}},
                                   {false, {{head.date, 0, normal, 200}}},
                                   {false, {{head.file, 0, normal, 200}}},
                                   {false, {{"Azonosító", 0}, {"Név", 200}}},
                                   {false, {{"Számlaszám", 200}, {"Összeg", 1100}, {"Megjegyzés", 1250}}},
                                   Row::Rule(),
                                   {false, {{" ", 0}}}};
    for (const PostingRow& r : rows) {
      list->fejlec(heading, 200);
      list->print(r.code, std::nullopt, std::nullopt, normal);
      list->eprint(r.name, 200, 0);
      list->eprint(r.account, 200);
      list->nprint(amountCell(r, 14), 1200, 0);
      list->printWrapped(r.remark, 1250, 0, [&] { list->fejlec(heading, 200); });
      list->lf();
    }
  } else {
    std::vector<Row> heading{{false, {{head.title, 0, bold, 200}}},
                             {false, {{" ", 0}}},
                             {false, {{head.date, 0, normal, 200}}},
                             {false, {{"Név", 50}, {"azonosító", 600}, {"Számlaszám", 800}, {"Összeg", 1400},
                                      {"Megjegyzés", 1540}}},
                             Row::Rule()};
    if (head.blankAfterDate) heading.insert(heading.begin() + 3, Row{false, {{" ", 0}}});
    list->fejlec(heading, 200);
    GiroWalk walk;
    walk.site = [&](const std::string& s) {
      list->lf();
      list->print("Telephely: " + siteName(s) + " (" + s + ")", std::nullopt, std::nullopt, bold);
    };
    walk.group = [&](const std::string& g) {
      list->lf();
      list->print("Étkezőcsoport: " + groupName(g) + " (" + g + ")", std::nullopt, std::nullopt, normal);
    };
    walk.subheading = [&](const std::string& t) { list->print(t, 50, std::nullopt, normal, 20); };
    walk.row = [&](const PostingRow& r) {
      list->print(platform::TRIM(r.name), 50, std::nullopt, normal);
      list->eprint(codeInParens(r), 650, 0);
      list->eprint(r.account, 800, 0);
      list->nprint(amountCell(r, 14), 1500, 0);
      list->printWrapped(r.remark, 1540, 0, [&] { list->fejlec(heading, 200); });
      list->fejlec(heading, 200);
    };
    walk.siteEnd = [&](int okCount, double okSum, int badCount, double badSum) {
      list->fejlec(heading, 200);
      list->lf();
      list->eprint("**** Telephely összesen");
      list->eprint("   elfogadva:", 400, 0);
      list->nprint(amount(okCount, 7), 700, 0);
      list->nprint(amount(okSum, 9), 900, 0);
      list->eprint("elutasítva:", 400);
      list->nprint(amount(badCount, 7), 700, 0);
      list->nprint(amount(badSum, 9), 900, 0);
    };
    walk.run(rows);
  }
  progress->stop();
  kerno::GRALISTVEG(list, 0);
}

void textBody(const PostingListHead& head, const PostingRows& rows, kerno::DOCUMENT& doc);

void text(const PostingListHead& head, const PostingRows& rows) {
  std::vector<std::string> heading{platform::PADC(head.title, 77), " ", platform::PADC(head.date, 77)};
  if (head.otp) {
    heading.insert(heading.end(), {platform::PADC(head.file, 77), " ", "Azonosító Név",
                                   std::string(10, ' ') + "Számlaszám" + std::string(24, ' ') + "Összeg Megjegyzés"});
  } else {
    // As the rows: a remark that would pass what the preview shows side by side stands below.
    heading.insert(heading.end(), {" ", "   <C+>Név                          azonosító  Számlaszám                     "
                                        "Összeg<C->",
                                   "   <C+>      Megjegyzés<C->"});
  }
  showBankTextList(head.title, heading, [&](kerno::DOCUMENT& doc) { textBody(head, rows, doc); });
}

void textBody(const PostingListHead& head, const PostingRows& rows, kerno::DOCUMENT& doc) {
  if (head.otp) {
    doc.addline(" ");
    for (const PostingRow& r : rows) {
      if (!continuationRow(r) || !platform::TRIM(r.name).empty())
        doc.addline(r.code + std::string(5, ' ') + "<B+>" + r.name + "<B->");
      // A remark that would run past what the preview shows stands below, in lines of that width.
      const std::string item = std::string(10, ' ') + r.account + amountCell(r, 14);
      if (platform::LEN(item) + 1 + platform::LEN(r.remark) <= kShownSideBySide) {
        doc.addline(item + " " + r.remark);
      } else {
        if (!platform::TRIM(item).empty()) doc.addline(item);
        for (const std::string& l : wrapped(r.remark, kShownSideBySide - 10)) doc.addline(std::string(10, ' ') + l);
      }
      doc.addline(" ");
    }
  } else {
    GiroWalk walk;
    walk.site = [&](const std::string& s) {
      doc.addline(" ");
      doc.addline("<B+>Telephely: " + siteName(s) + " (" + s + ")" + "<B->");
    };
    walk.group = [&](const std::string& g) {
      doc.addline(" ");
      doc.addline("Étkezőcsoport: " + groupName(g) + " (" + g + ")");
    };
    walk.subheading = [&](const std::string& t) { doc.addline("   " + t); };
    walk.row = [&](const PostingRow& r) {
      // The list's preview shows the first 84 characters of a line side by side: a remark
      // that would run past them (a refusal's reason) stands on lines of its own below.
      const std::string item = "   <C+>" + r.name + " " + codeInParens(r) + " " + r.account + amountCell(r, 10);
      if (platform::LEN(item) - 4 + 1 + platform::LEN(r.remark) <= kShownSideBySide) {
        doc.addline(item + " " + r.remark + "<C->");
      } else {
        if (!platform::TRIM(platform::SUBSTR(item, 8)).empty()) doc.addline(item + "<C->");
        for (const std::string& l : wrapped(r.remark, kShownSideBySide - 9))
          doc.addline("   <C+>" + std::string(6, ' ') + l + "<C->");
      }
    };
    walk.siteEnd = [&](int okCount, double okSum, int badCount, double badSum) {
      doc.addline(" ");
      doc.addline("**** Telephely összesen   elfogadva:" + amount(okCount, 5) + amount(okSum, 9));
      doc.addline("                         elutasítva:" + amount(badCount, 5) + amount(badSum, 9));
    };
    walk.run(rows);
  }
}

}  // namespace

PostingListHead postingListHead() {
  PostingListHead head;
  head.otp = otpFormat();
  kerno::NYIT(Value(0), head.otp ? "otp_vit" : "gir_vit", true, std::string("OTP_VIT"));
  db::DBSETORDER(0);
  db::DBGOTOP();
  if (head.otp) {
    head.date = platform::DTOC(db::fieldGetByName("ODAT").date());
    head.file = platform::TRIM(db::fieldGetByName("OVINEV").textOr());
  } else {
    head.date = db::fieldGetByName("TNAP").textOr();
  }
  db::DBCLOSEAREA();
  // A giro return is named by the file it came in, as the register keeps it (its last row).
  if (!head.otp) {
    shell::UseTable registered("vnyilv", true);
    db::DBGOBOTTOM();
    if (!db::DBEOF()) {
      const std::string file = platform::ALLTRIM(db::fieldGetByName("FAJL").textOr());
      head.file = file.empty() ? platform::ALLTRIM(db::fieldGetByName("NEV").textOr()) : file;
    }
  }
  return head;
}

void printPostingList(const PostingListHead& head, const PostingRows& posted) {
  // The giro list goes by site and meal group, as the bank's confirmation list: in each
  // group the accepted items first (those the list counts so: collected money booked or
  // kept), then the others by the bank's code, each by name; the items were posted in the
  // order of the return. The OTP list keeps that order.
  PostingRows sorted;
  if (!head.otp) {
    // A row that goes on with the row before it (of its site and group) stays after it.
    std::vector<std::vector<PostingRow>> all;
    all.reserve(posted.size());
    for (const PostingRow& r : posted) {
      if (continuationRow(r) && !all.empty() && all.back().front().site == r.site && all.back().front().group == r.group)
        all.back().push_back(r);
      else
        all.push_back({r});
    }
    std::stable_sort(all.begin(), all.end(), [](const std::vector<PostingRow>& x, const std::vector<PostingRow>& y) {
      const PostingRow &a = x.front(), &b = y.front();
      const bool aOther = !executed(a), bOther = !executed(b);
      return std::tie(a.site, a.group, aOther, a.result, a.name) < std::tie(b.site, b.group, bOther, b.result, b.name);
    });
    for (std::vector<PostingRow>& unit : all)
      for (PostingRow& r : unit) sorted.push_back(std::move(r));
  }
  const PostingRows& rows = head.otp ? posted : sorted;
  // The giro list names the sites and meal groups.
  if (!head.otp) {
    kerno::NYIT(Value(0), "telep", std::nullopt, std::nullopt, true);
    NYIT_EXTRA(Value(0), "igenylo", std::nullopt, std::nullopt, true);
  }
  if (platform::pub<bool>("pub_graflist"))
    graphic(head, rows);
  else
    text(head, rows);
  if (!head.otp)
    for (const char* alias : {"TELEP", "IGENYLO"}) {
      db::DBSELECTAREA(alias);
      db::DBCLOSEAREA();
    }
}

}  // namespace dorvanw::bank
