#pragma once
// Graphic lists under test: the library started with windows, PDF output into the test's
// directory, and the saved lists table graftar with its index.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "guiscript.h"
#include "platform/print/printer.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/pagecmd.h"

namespace kernotest {

class PreviewTest : public KernoGuiTest {
 protected:
  void SetUp() override {
    KernoGuiTest::SetUp();
    platform::print::setPdfFolder(dir.path() + "pdf/");
    platform::setPub("pub_glista", "GRAFTAR");
    platform::setPub("pub_temput", dir.path());
    makeCatalogue({{"GRAFTAR", "GRAFTAR1", kerno::preview::kPageKey}});
    makeTable(dir.path() + "graftar", kerno::preview::pageStoreFields());
    platform::db::DBUSEAREA(true, std::nullopt, dir.path() + "graftar", "MKIDX", false);
    platform::db::DBCREATEINDEX(dir.path() + "graftar1.ntx", kerno::preview::kPageKey);
    platform::db::DBCLOSEAREA();
  }
  void TearDown() override {
    platform::print::setPdfFolder("");
    KernoGuiTest::TearDown();
  }

  // A list on the PDF printer; preview mode unless said otherwise.
  std::shared_ptr<kerno::MyPreview> list(kerno::GralistArgs a = {}) {
    if (!a.printer) a.printer = std::string(platform::print::kPdfPrinterName);
    if (!a.title) a.title = std::string("Próba lista");
    return kerno::GRALIST(a);
  }

  // The text of a PDF by pdftotext, pages separated by form feeds.
  static std::string pdfText(const std::string& pdf) {
    const std::string out = pdf + ".txt";
    const std::string cmd = "pdftotext -layout '" + pdf + "' '" + out + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return {};
    std::FILE* f = std::fopen(out.c_str(), "rb");
    if (!f) return {};
    std::string s;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
    return s;
  }
  // The marker word of each page of a PDF ("LAP<n>"), in page order.
  static std::vector<std::string> pageMarks(const std::string& pdf) {
    std::vector<std::string> marks;
    const std::string text = pdfText(pdf);
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\f', start);
      if (end == std::string::npos) end = text.size();
      const std::string page = text.substr(start, end - start);
      const auto at = page.find("LAP");
      if (at != std::string::npos) {
        std::size_t e = at + 3;
        while (e < page.size() && std::isdigit(static_cast<unsigned char>(page[e]))) ++e;
        marks.push_back(page.substr(at, e - at));
      }
      start = end + 1;
    }
    return marks;
  }
};

}  // namespace kernotest
