#include "app/invoices/invoicedoc.h"

#include "app/invoices/tasks.h"
#include "app/shell/lookups.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/mypreview.h"
#include "proclib/table/wrkfile.h"

namespace dorvanw::invoices {

namespace db = platform::db;
using platform::Value;

std::string invoiceRef(double number, const std::string& year) { return platform::STR(number, 10) + "/" + year; }

std::string copyCaption(int copy, int copies, int stated) {
  const std::string text =
      stated == 0 ? platform::ALLTRIM(platform::STR(copy, 2)) + "./" + platform::ALLTRIM(platform::STR(copies, 2)) +
                        " példány"
                  : "Készült " + platform::ALLTRIM(platform::STR(stated, 2)) + " példányban.";
  return platform::PADL(text, 78);
}

std::string plainLayout(const std::string& letter) {
  return letter.size() == 1 && std::string("MNORWXQP").find(letter) != std::string::npos ? "N" : "L";
}

std::optional<long> statusFill(double ejel) {
  const int s = static_cast<int>(ejel);
  if (s == status::Correcting || s == status::CorrectingPaid) return 0;
  if (s == status::Cancelled) return 4;
  if (s == status::Storno) return 3;
  return std::nullopt;
}

Value statusColours(double ejel) {
  const auto fill = statusFill(ejel);
  return Value::array({Value(), fill ? Value(static_cast<double>(*fill)) : Value()});
}

int copyKind(double ejel) {
  const int s = static_cast<int>(ejel);
  if (s == status::Correcting || s == status::CorrectingPaid) return 3;
  if (s == status::Cancelled) return 4;
  if (s == status::Storno) return 8;
  return 1;
}

int issuePrintMode() { return platform::memvarGet("pub_fejl").value_or(Value(false)).logicalOr(false) ? 1 : 3; }

InvoiceListWatch& invoiceListWatch() {
  static InvoiceListWatch watch;
  return watch;
}

void openPrintTables() {
  auto open = [](const char* table, const std::optional<std::string>& alias = std::nullopt, bool readOnly = false) {
    shell::MYSELECT(table, false, alias, readOnly);
  };
  const int selected = db::SELECT();
  open("szamla", std::string("part"), true);
  open("cnev", std::nullopt, true);
  open("otp_cnev", std::nullopt, true);
  open("afa", std::nullopt, true);
  open("fizmod", std::nullopt, true);
  db::DBSELECTAREA(selected);
}

InvoiceList::InvoiceList(const std::string& title, int printMode, bool landscape,
                         const InvoicePrintSettings& settings, const std::optional<std::string>& alias)
    : title_(title) {
  kerno::GralistArgs a;
  a.title = title;
  a.saveMode = 1;
  a.printMode = printMode;
  a.header = a.rule = a.footer = false;
  a.landscape = landscape;
  a.alias = alias;
  ops_ = kerno::GRALIST(a);
  task_.settings = settings;
  if (ops_) task_.fonts = invoiceprint::makeInvoiceFonts(*ops_);
}

InvoiceList::~InvoiceList() {
  if (ops_) kerno::GRALISTELDOB(ops_);
}

void InvoiceList::printCopies(double serial, int kind, int copies, int stated) {
  if (!ops_) return;
  task_.finev.clear();
  for (int i = 1; i <= copies; ++i) {
    const std::string caption = copyCaption(i, copies, stated);
    if (i == 1) {
      invoiceprint::SZLAKI(task_, serial, kind, false, caption, true, std::nullopt, *ops_);
      if (task_.finev.empty()) continue;
      ops_->blockend();
      ops_->block(task_.finev.back());
      ops_->ypos = task_.pld_ypos;
      ops_->print(caption, std::nullopt, std::nullopt, task_.fonts.Ffej, 300);
      continue;
    }
    for (const std::string& name : task_.finev) {
      ops_->fejlec();
      ops_->block(name);
      ops_->ypos = task_.pld_ypos;
      ops_->print(caption, std::nullopt, std::nullopt, task_.fonts.Ffej, 300);
    }
  }
}

void InvoiceList::printOnce(double serial, int kind, const std::string& caption, bool copyTitle) {
  if (!ops_) return;
  invoiceprint::SZLAKI(task_, serial, kind, false, caption, false, copyTitle, *ops_);
}

void InvoiceList::finish() {
  if (!ops_) return;
  auto ops = std::move(ops_);
  kerno::GRALISTVEG(ops);
  // The recorded page fragments are the process's own work files.
  kerno::FILTOR("work*.db*", platform::sys::scratchDirectory());
  if (invoiceListWatch()) invoiceListWatch()(title_, ops->lastOutput);
}

void printNewDocument(double number, int kind, int copies, int stated, const InvoicePrintSettings& settings,
                      kerno::Progress* progress) {
  openPrintTables();
  db::DBSELECTAREA("SZLATET");
  db::DBCLEARSCOPE();
  db::DBSETORDER(2);
  db::DBSELECTAREA("SZLAFEJ");
  InvoiceList list("Számla " + platform::ALLTRIM(platform::STR(number, 10)), issuePrintMode(), false, settings);
  list.printCopies(number, kind, copies, stated);
  if (progress) progress->stop();
  list.finish();
}

bool selectPerson(const std::string& code) {
  db::DBSELECTAREA("ATORZS");
  const int order = db::DBSETORDER(3);
  const bool found = db::DBSEEK(Value(code));
  db::DBSETORDER(order);
  return found;
}

std::string invoiceYearNow() {
  const auto v = platform::memvarGet("ctargyev");
  return v && v->isText() && !v->text().empty() ? v->text() : platform::STR(platform::YEAR(platform::DATE()), 4);
}

void registerInvoiceProcedures() {
  auto text = [](const Value& v) { return v.isText() ? v.text() : std::string(); };
  platform::registerFunction("KISZAM", 0, 2, 'U', false, [text](const platform::Args& a) {
    KISZAM(text(a[0]), text(a[1]));
    return Value();
  });
  platform::registerFunction("SZTORNO", 0, 0, 'U', false, [](const platform::Args&) {
    SZTORNO();
    return Value();
  });
  platform::registerFunction("VISSZAFIZ", 0, 0, 'U', false, [](const platform::Args&) {
    VISSZAFIZ();
    return Value();
  });
  platform::registerFunction("SZMASOL", 0, 2, 'U', false, [text](const platform::Args& a) {
    SZMASOL(a[0], text(a[1]));
    return Value();
  });
}

}  // namespace dorvanw::invoices
