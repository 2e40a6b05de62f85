#pragma once
// What the invoice tests share: printing into PDF files of the data directory's "pdf/"
// folder through the program's default printer, and issuing every prepared invoice as
// printing them does (only issued invoices can be paid or sent to the bank).

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/invoices/invoicedoc.h"
#include "app/invoices/storno.h"
#include "app/invoices/szlakep.h"
#include "app/invoices/vissza.h"
#include "classlib/sysutil/inifile.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/print/printer.h"
#include "platform/text/numbers.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"

namespace apptest {

// The PDF printer as the INI file's default, its files in base + "pdf/".
inline void printToPdf(const std::string& base) {
  platform::print::setPdfFolder(base + "pdf/");
  {
    std::ofstream ini(platform::pub<std::string>("inifi"), std::ios::binary);
    ini << "[Printer]\r\nDefaultPrinter=" << platform::print::kPdfPrinterName << "\r\n";
  }
  platform::setPub("oIni", platform::Value(platform::ObjectPtr(vexa2::READINI(platform::pub<std::string>("inifi")))));
}

inline void issuePreparedInvoices() {
  namespace db = platform::db;
  for (const char* table : {"szlafej", "szlatet", "fizmod", "bnap"}) kerno::NYIT(platform::Value(0), table);
  db::DBSELECTAREA("SZLAFEJ");
  for (long r = 1; r <= db::LASTREC(); ++r) {
    db::DBGOTO(r);
    if (db::fieldGetByName("EJEL").numOr(0) == 1) {
      const double serial = db::fieldGetByName("ESORSZ").numOr(0);
      const std::string year = db::fieldGetByName("EPER").textOr();
      EXPECT_TRUE(dorvanw::invoices::issueInvoice(r, 1, 0));
      // Its print went through.
      dorvanw::invoices::markPrinted({{serial, year, serial, dorvanw::invoices::status::Issued}});
      db::DBSELECTAREA("SZLAFEJ");
    }
  }
  db::DBCLOSEALL();
}

// The tables as the storno form has them when its write phase starts: the person's invoices
// of the year in scope on the last one (SZLAFEJ selected, its items held). Returns that
// invoice's number.
inline double openForStorno(const std::string& person, const std::string& year) {
  namespace db = platform::db;
  using platform::Value;
  kerno::NYIT(Value(0), "szlafej");
  db::DBSETORDER(6);
  db::DBSETSCOPE(db::scope::Top, Value(person + year));
  db::DBSETSCOPE(db::scope::Bottom, Value(person + year));
  db::DBGOBOTTOM();
  const double number = db::fieldGetByName("ESZLASZ").numOr(0);
  for (const char* t : {"ment_ink", "roro", "paramet"}) kerno::NYIT(Value(0), t);
  kerno::NYIT(Value(0), "atorzs");
  db::DBSETORDER(3);
  db::DBSEEK(Value(person));
  kerno::NYIT(Value(0), "szlatet");
  db::DBSETORDER(2);
  db::DBSELECTAREA("SZLAFEJ");
  dorvanw::invoices::holdItemsOfCurrent();
  return number;
}

// Kiss Anna's (00001, addressee S0001) refund as the task sets it up (rounding on, no
// discounts), her listed lines read with the tables the dialog has open; check gets their
// net up to the start date.
inline dorvanw::invoices::RefundTask kissAnnasRefund(double& check) {
  dorvanw::invoices::RefundTask task;
  task.wazon = "00001";
  task.nev = "Kiss Anna";
  task.skod = "S0001";
  task.year = platform::STR(platform::YEAR(platform::DATE()), 4);
  task.f_ker = "I";
  task.kezd = platform::DATE();
  for (const char* t : {"menu", "terites", "inka", "atorzs"}) kerno::NYIT(platform::Value(0), t);
  task.lines = dorvanw::invoices::refundLines("00001", platform::DATE(), check);
  return task;
}

}  // namespace apptest
