#pragma once
// What the invoice tests share: printing into PDF files of the data directory's "pdf/"
// folder through the program's default printer, and issuing every prepared invoice as
// printing them does (only issued invoices can be paid or sent to the bank).

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/invoices/szlakep.h"
#include "classlib/sysutil/inifile.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/print/printer.h"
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
      EXPECT_TRUE(dorvanw::invoices::issueInvoice(r, 1, 0));
    }
  }
  db::DBCLOSEALL();
}

}  // namespace apptest
