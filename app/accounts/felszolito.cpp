#include "app/accounts/felszolito.h"

#include <algorithm>

#include "app/accounts/accountparts.h"
#include "app/accounts/liskinem.h"
#include "app/bank/debitstate.h"
#include "app/letters/lettertexts.h"
#include "app/orderlists/listparts.h"
#include "app/shell/lookups.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/preview/gralist.h"

namespace dorvanw::accounts {

namespace db = platform::db;
namespace gui = platform::gui;
using orderlists::fieldNumber;
using orderlists::fieldText;
using platform::ALLTRIM;
using platform::Value;

std::vector<std::string> letterLines(const std::string& memo) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = memo.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(memo.substr(start, at - start));
  if (start < memo.size()) lines.push_back(memo.substr(start));
  return lines;
}

namespace {

constexpr double kIndent = 150;           // beljebb
constexpr double kWidth = 1650 - kIndent;  // szeles

struct LetterTexts {
  std::vector<std::string> opening, closing;
  std::string signer, position;
};

struct Letters {
  std::shared_ptr<kerno::MyPreview> obi;
  int regular = 0, bold = 0, italic = 0;

  // A text wrapped to the width, each piece on the next line at the indent; with the page
  // test a piece that reaches the page's foot moves on to a new page.
  void paragraphs(const std::vector<std::string>& lines, bool pageTest) {
    for (const std::string& line : lines) {
      if (line.empty()) {
        obi->lf();
        continue;
      }
      std::string text = line;
      while (!text.empty()) {
        const auto [used, piece] = obi->tordel(text, kWidth, regular, false);
        obi->print(piece, kIndent, std::nullopt, regular);
        text = ALLTRIM(platform::SUBSTR(text, used + 1));
        if (used <= 0) break;
        if (pageTest) obi->fejlec({}, 250);
      }
    }
  }
  void right(const std::string& text, double x) { obi->nprint(text, x, 0); }
};

}  // namespace

void FELSZOLITO(kerno::CSIKBOX& doboz) {
  db::DBSELECTAREA(kUnpaidWorkAlias);
  doboz.indul(static_cast<double>(db::RECCOUNT()), "Felszólító levél készítés %");
  double db_ = 0;
  const letters::LetterSettings settings = letters::readLetterSettings(letters::LetterKind::Reminder);
  const double xpos = settings.xpos, ypos = settings.ypos;
  const LetterTexts texts{letterLines(settings.opening), letterLines(settings.closing), settings.signer,
                          settings.position};
  for (const char* t : {"otp_cnev", "cnev", "szamla"}) shell::MYSELECT(t);
  db::DBSELECTAREA(kUnpaidWorkAlias);
  db::DBGOTOP();

  kerno::GralistArgs a;
  a.title = "Felszólító levél nyomtatása";
  a.header = false;
  a.rule = false;
  a.footer = false;
  Letters l;
  l.obi = kerno::GRALIST(a);
  if (!l.obi) {
    doboz.bezar();
    return closeWorkTable(kUnpaidWorkAlias);
  }
  kerno::MyPreview& obi = *l.obi;
  const std::string font = gui::nationalText(127);
  l.regular = obi.font(font);
  l.bold = obi.font(font + gui::nationalText(108));
  l.italic = obi.font(font + gui::nationalText(109));
  auto company = [](const char* field) { return fieldText((std::string("CNEV->") + field).c_str()); };
  auto bank = [](const char* field) { return fieldText((std::string("OTP_CNEV->") + field).c_str()); };

  // What the direct debit brings of each invoice's debt, and what the bank refused that is
  // left to cash: a parent is not asked to pay by hand what the bank will take.
  const auto outlook = bank::debitOutlook();
  db::DBSELECTAREA(kUnpaidWorkAlias);
  const auto outlookOfRow = [&outlook]() -> bank::DebitOutlook {
    const auto o = outlook.find(ALLTRIM(platform::STR(fieldNumber("SZLASZ"), 10)) + "/" + fieldText("EVSZAM"));
    if (o == outlook.end() || fieldNumber("EJEL") == 3 || fieldNumber("HATRALEK") <= 0) return {};
    const double owed = fieldNumber("HATRALEK");
    const double toBank = std::min(o->second.toBank, owed);
    return {toBank, std::min(o->second.leftToCash, owed - toBank)};
  };
  while (!db::DBEOF()) {
    const std::string azon = fieldText("AZON");
    // A person whose credits (a refund of a correcting invoice, an overpayment, a payment on a
    // cancelled invoice) cover the listed debts owes nothing and gets no letter; the list
    // before the letters still shows them.
    const long first = db::RECNO();
    double owes = 0, byBank = 0;
    int ofPerson = 0, credits = 0;
    for (; !db::DBEOF() && fieldText("AZON") == azon; db::DBSKIP(1), ++ofPerson) {
      owes += fieldNumber("HATRALEK");
      byBank += outlookOfRow().toBank;
      if (fieldNumber("HATRALEK") < 0) ++credits;
    }
    if (owes - byBank <= 0) {
      doboz.halad(db_ += ofPerson);
      continue;
    }
    db::DBGOTO(first);
    obi.fejlec();
    obi.lf();
    obi.print("F e l s z ó l í t ó   l e v é l", 0, std::nullopt, l.bold);
    obi.lf();
    obi.print("Feladó:", 100, std::nullopt, l.regular);
    obi.print(company("CEGNEV"), 100);
    obi.lf();
    obi.print(company("CIRSZ") + " " + company("CVAROS"), 100);
    obi.print(company("CEGCIM"), 100);
    obi.print("Adóigazgatási szám: " + platform::TRANSFORM(Value(company("CEGSZM")), "@R 99999999-9-99"), 100);
    obi.print("Bank: " + bank("BANKNEV"), 100);
    obi.print("Bankszla: " + platform::TRANSFORM(Value(bank("LKPFJSZ")), "@R 99999999-99999999-99999999"), 100);
    for (int i = 0; i < 6; ++i) obi.lf();

    // The address window: wherever it stands, the letter goes on below the sender.
    shell::JIXSEEK("szamla", Value(fieldText("PART")), "Found()", 1);
    const double ff_ypos = obi.ypos;
    obi.ypos = ypos;
    auto addressee = [](const char* field) { return fieldText((std::string("SZAMLA->") + field).c_str()); };
    obi.print(addressee("SESZOV"), xpos);
    obi.lf();
    obi.print(addressee("VAROS"), xpos);
    obi.print(addressee("CIM"), xpos);
    obi.print(addressee("IRSZ"), xpos);
    obi.ypos = ff_ypos;

    obi.print("Tisztelt " + ALLTRIM(addressee("SESZOV")) + "!", 100);
    obi.lf();
    l.paragraphs(texts.opening, false);
    obi.lf();
    obi.nprint("számlaszám", 400);
    obi.print("dátum", 420, 0);
    obi.print("határidő", 650, 0);
    l.right("nap", 1000);
    l.right("összeg", 1250);
    l.right("befizetés", 1450);
    l.right("hátralék", 1650);
    obi.line({200, obi.ypos - 20}, {1650, obi.ypos - 20}, 20);
    obi.print(fieldText("NEV"), 150, std::nullopt, l.italic);

    // The unpaid invoices first; the person's credits after them, under their own line, as
    // what is taken off the debt: a credit is not an unpaid invoice.
    double total = 0;
    int rows = 0;
    auto row = [&] {
      doboz.halad(++db_);
      obi.fejlec({}, 250);
      const bool cancelled = fieldNumber("EJEL") == 3;
      obi.nprint(ALLTRIM(platform::STR(fieldNumber("SZLASZ"), 10) + "/" + fieldText("EVSZAM")), 400);
      obi.print(platform::DTOC(db::fieldGetByName("UTDAT").date()), 420, 0);
      obi.print(cancelled ? std::string("Sztornozva") : platform::DTOC(db::fieldGetByName("FIHAT").date()), 650, 0);
      if (!cancelled) l.right(shell::CSTF(fieldNumber("NAPOK"), 5), 1000);
      l.right(shell::CSTF(fieldNumber("SZOSSZ"), 9), 1250);
      l.right(shell::CSTF(fieldNumber("FOSSZ"), 9), 1450);
      l.right(shell::CSTF(fieldNumber("HATRALEK"), 9), 1650);
      total += fieldNumber("HATRALEK");
      ++rows;
      // What becomes of the invoice's direct debit, in the words the parent reads.
      const bank::DebitOutlook o = outlookOfRow();
      if (o.toBank > 0)
        obi.print("ebből " + ALLTRIM(shell::CSTF(o.toBank, 9)) +
                      " Ft-ot banki terheléssel szedünk be: ezt ne fizesse be külön",
                  200);
      if (o.leftToCash > 0)
        obi.print("a bank " + ALLTRIM(shell::CSTF(o.leftToCash, 9)) +
                      " Ft-os terhelését elutasította, nem küldjük újra: kérjük, fizesse be",
                  200);
    };
    for (; !db::DBEOF() && fieldText("AZON") == azon; db::DBSKIP(1))
      if (fieldNumber("HATRALEK") >= 0) row();
    // Each walk of the person's rows ends on the next person's first.
    if (credits > 0) {
      obi.fejlec({}, 250);
      obi.print("Jóváírás, a hátralékból levonva:", 150, std::nullopt, l.italic);
      for (db::DBGOTO(first); !db::DBEOF() && fieldText("AZON") == azon; db::DBSKIP(1))
        if (fieldNumber("HATRALEK") < 0) row();
    }
    if (rows > 1 || byBank > 0) {
      obi.line({1450, obi.ypos - 20}, {1650, obi.ypos - 20}, 20);
      obi.nprint("Összes hátralék:", 1450);
      l.right(shell::CSTF(total, 9), 1650);
    }
    if (byBank > 0) {
      obi.nprint("Ebből banki terheléssel:", 1450);
      l.right(shell::CSTF(byBank, 9), 1650);
      obi.nprint("Befizetendő:", 1450);
      l.right(shell::CSTF(total - byBank, 9), 1650);
    }
    obi.print(" ", 10, std::nullopt, l.regular);
    l.paragraphs(texts.closing, true);
    obi.lf();
    obi.print(ALLTRIM(company("CVAROS")) + ", " + platform::DTOC(platform::DATE()), 100);
    obi.print(texts.signer, 1000, 0, std::nullopt, 200, 1500);
    obi.print(texts.position, 1000, std::nullopt, std::nullopt, 200, 1500);
    db::DBSELECTAREA(kUnpaidWorkAlias);
  }
  doboz.bezar();
  kerno::GRALISTVEG(l.obi);
  closeWorkTable(kUnpaidWorkAlias);
}

}  // namespace dorvanw::accounts
