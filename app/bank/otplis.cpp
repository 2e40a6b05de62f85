#include "app/bank/returnfile.h"
#include "app/bank/otplis.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/bank/debitstate.h"
#include "app/bank/kisero.h"
#include "app/bank/otpcnev.h"
#include "app/bank/posting.h"
#include "app/bank/postinglist.h"
#include "app/shell/menutask.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/wait.h"
#include "proclib/table/nyit.h"
#include "proclib/textlist/document.h"

namespace dorvanw::bank {

namespace db = platform::db;
using platform::Value;
using Row = kerno::MyPreview::HeaderRow;

namespace {

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
std::string account(const Value& v) { return platform::TRANSFORM(v, "@R XXXXXXXX-XXXXXXXX-XXXXXXXX"); }

// One OTP item as the list shows it; reason is the trimmed reject text of a rejected item,
// empty when its code has none.
struct OtpItem {
  std::string payer, name, account;
  double amount = 0;
  bool accepted = false;
  std::string reason;
};

// The OTP items in name order; the return table is the selected area.
std::vector<OtpItem> otpItems() {
  struct Keyed {
    std::string key;
    OtpItem item;
  };
  std::vector<Keyed> all;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    OtpItem i;
    i.payer = text("OT6") + text("OT14");
    i.amount = db::fieldGetByName("OT3").numOr(0);
    i.accepted = db::fieldGetByName("OT11").numOr(0) == 1;
    const std::string acc = text("OT7"), id = text("OT6"), code = platform::STRZERO(db::fieldGetByName("OT12").numOr(0), 2);
    i.account = account(db::fieldGetByName("OT7"));
    const std::string key = text("OT8");
    db::DBSELECTAREA("ATORZS");
    i.name = db::DBSEEK(Value(acc + id)) ? text("NEV") : "Nem található a TÖRZS-ben";
    if (!i.accepted) {
      db::DBSELECTAREA("OTPHIBK");
      i.reason = db::DBSEEK(Value(code)) ? platform::TRIM(text("SESZOV")) : std::string();
    }
    db::DBSELECTAREA("OTP_VIT");
    all.push_back({key, i});
  }
  std::stable_sort(all.begin(), all.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  std::vector<OtpItem> items;
  for (auto& k : all) items.push_back(std::move(k.item));
  return items;
}

// The remark of an item: "OK", the reason, or " elutasítva" for a code without text.
std::string remark(const OtpItem& i) { return i.accepted ? "OK" : i.reason.empty() ? " elutasítva" : i.reason; }

void otpList(const std::string& date, const std::string& file, const std::vector<OtpItem>& items) {
  if (platform::pub<bool>("pub_graflist")) {
    kerno::Progress progress;
    kerno::GralistArgs args;
    args.title = kConfirmationTitle;
    const auto [list, normal, bold] = startBankList(args);
    if (!list) return;
    const std::vector<Row> heading{{false, {{kConfirmationTitle, 0, bold, 200}}},
                                   {false, {{" ", 0}}},
                                   {false, {{date, 0, normal, 200}}},
                                   {false, {{file, 0, normal, 200}}},
                                   {false, {{"Külső azonosító", 0}, {"Név", 600}}},
                                   {false, {{"Számlaszám", 350}, {"Összeg", 1100}, {"Megjegyzés", 1250}}},
                                   Row::Rule(),
                                   {false, {{" ", 0}}}};
    list->fejlec(heading, 200);
    list->lf();
    for (const OtpItem& i : items) {
      list->fejlec(heading, 200);
      list->print(i.payer, 0, std::nullopt, normal);
      list->eprint(i.name, 600, 0);
      list->eprint(i.account, 350);
      list->nprint(platform::STR(i.amount, 14), 1200, 0);
      list->eprint(remark(i), 1250, 0);
      list->lf();
    }
    progress.stop();
    kerno::GRALISTVEG(list, 0);
    return;
  }
  showBankTextList(kConfirmationTitle,
                   {platform::PADC(kConfirmationTitle, 77), " ", platform::PADC(date, 77), platform::PADC(file, 77), " ",
                    "Külső azonosító          Név", "        Számlaszám                         Összeg Megjegyzés"},
                   [&](kerno::DOCUMENT& doc) {
                     doc.addline(" ");
                     for (const OtpItem& i : items) {
                       doc.addline(i.payer + " <B+>" + i.name + "<B->");
                       const std::string r = remark(i);
                       doc.addline(std::string(8, ' ') + i.account + " " + platform::STR(i.amount, 14) +
                                   (r.starts_with(" ") ? r : " " + r));
                       doc.addline(" ");
                     }
                   });
}

// The giro items as rows of the list by site and meal group, accepted before rejected,
// rejected by code, then by name, and the date of the first; the return table is the
// selected area.
PostingRows giroRows(std::string* firstDate) {
  struct Keyed {
    std::string key, date;
    PostingRow row;
  };
  std::vector<Keyed> all;
  // A collected item is matched to its debit as the posting will match it, so that the list
  // shows one the bank collected in part with what the debit asked.
  const platform::Date answered = takenOverHead(false).fileDate;
  DebitsAtBank atBank;
  db::DBSELECTAREA("OTP_VIT");
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    PostingRow r;
    r.code = text("TAZON");
    r.name = text("TNEV");
    r.amount = keptBankNumber(text("TFT"), "TFT");
    r.site = text("TELEPH");
    r.group = text("IKOD");
    const std::string result = text("HIBAK");
    r.result = result;
    const std::string key = r.site + r.group + result + r.name, date = text("TNAP");
    db::DBSELECTAREA("ATORZS");
    const bool found = db::DBSEEK(Value(platform::TRIM(r.code)));
    r.account = account(found ? db::fieldGetByName("INKASZ") : Value(""));
    if (result == "00") {
      r.remark = "OK";
      db::DBSELECTAREA("OTP_VIT");
      const long serial = static_cast<long>(keptBankNumber(text("TSOR"), "TSOR"));
      if (found) {
        db::DBSELECTAREA("ATORZS");
        const ReturnedItem item{false, text("KOD"), r.amount, answered, serial};
        if (const auto part = atBank.takeCollected(item).part)
          if (const auto debit = debitItem(*part))
            r.remark = "részben beszedve, a(z) " + platform::ALLTRIM(platform::STR(debit->amount, 14)) +
                       " Ft-os terhelésből";
      }
    } else {
      // A code the table has no text for still says the bank refused the item, and which code
      // it gave, so that the clerk can look it up in the bank's list.
      db::DBSELECTAREA("GIR_HIBK");
      r.remark = db::DBSEEK(Value(result)) ? platform::TRIM(text("SESZOV")) : std::string();
      if (r.remark.empty()) r.remark = "elutasítva (" + platform::TRIM(result) + ")";
    }
    db::DBSELECTAREA("OTP_VIT");
    all.push_back({key, date, r});
  }
  std::stable_sort(all.begin(), all.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  *firstDate = all.empty() ? std::string() : all.front().date;
  PostingRows rows;
  for (auto& k : all) rows.push_back(std::move(k.row));
  return rows;
}

}  // namespace

void OTPLIS() {
  if (shell::MENUTILT()) return;
  const bool otp = otpFormat();
  kerno::NYIT(Value(0), "atorzs");
  db::DBSETORDER(otp ? 6 : 3);
  kerno::NYIT(Value(0), otp ? "otphibk" : "gir_hibk");
  kerno::NYIT(Value(0), otp ? "otp_vit" : "gir_vit", true, std::string("OTP_VIT"));
  db::DBSETORDER(0);
  db::DBGOTOP();
  if (db::DBEOF()) {
    kerno::HIBAUZ(kNothingTakenOver);
  } else if (otp) {
    // The file's date and name are on the first row taken over.
    const std::string date = platform::DTOC(db::fieldGetByName("ODAT").date());
    const std::string file = platform::TRIM(text("OVINEV"));
    otpList(date, file, otpItems());
  } else {
    PostingListHead head;
    head.otp = false;
    head.title = kConfirmationTitle;
    head.blankAfterDate = true;
    head.progressBeforeList = true;
    const auto rows = giroRows(&head.date);
    printPostingList(head, rows);
  }
  db::DBCLOSEALL();
  shell::MENUIR();
}

}  // namespace dorvanw::bank
