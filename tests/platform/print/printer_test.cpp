#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>

#include "platform/print/pres.h"
#include "platform/print/printer.h"
#include "platform/core/errorsys.h"
#include "platform/sys/files.h"
#include "platform/sys/testdir.h"
#include "platform/text/cp852.h"
#include "qtapp.h"
#include "writefault.h"

using namespace platform::print;

namespace {

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int pdfPageCount(const std::string& pdf) {
  static const std::regex page(R"(/Type\s*/Page[^s])");
  return int(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

int pdfPrinterNumber() {
  const auto list = printerList();
  const auto it = std::find(list.begin(), list.end(), kPdfPrinterName);
  return it == list.end() ? 0 : int(it - list.begin()) + 1;
}

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testutil::ensureGuiApp();
    folder_ = dir_ / "pdf/";  // made by the first job
    setPdfFolder(folder_);
  }
  void TearDown() override { setPdfFolder(""); }
  // The PDF printer with a space over its usable page in 0.1 mm.
  static void openPdf(Printer& p, PresSpace& ps) {
    ASSERT_TRUE(p.create(kPdfPrinterName));
    ASSERT_TRUE(ps.create(p, {p.pageWidth(), p.pageHeight()}, Unit::LoMetric));
  }

  testutil::TempDir dir_;
  std::string folder_;
};

}  // namespace

TEST_F(PrinterTest, PdfPrinterIsAlwaysInstalled) {
  const auto list = printerList();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.back(), kPdfPrinterName);
  EXPECT_EQ(std::count(list.begin(), list.end(), kPdfPrinterName), 1);
  EXPECT_FALSE(defaultPrinter().empty());
  EXPECT_EQ(spoolerCount(), int(list.size()));
}

TEST_F(PrinterTest, PaperSizeOfThePdfPrinter) {
  Printer p;
  EXPECT_EQ(p.Status(), 0);
  EXPECT_TRUE(p.isDerivedFrom("vygPrinter"));
  ASSERT_TRUE(p.create(kPdfPrinterName)) << p.lastError();
  EXPECT_EQ(p.Status(), 1);
  EXPECT_EQ(p.devName(), kPdfPrinterName);
  // A4 with 5 mm margins, the printable area from the lower-left corner.
  EXPECT_EQ(p.paperSize(), (PaperSize{2100, 2970, 50, 50, 2050, 2920}));
  EXPECT_EQ(p.pageWidth(), 2000);
  EXPECT_EQ(p.pageHeight(), 2870);
  EXPECT_GE(p.resolution(), 300);

  Printer land;
  ASSERT_TRUE(land.create(kPdfPrinterName, 2));
  const PaperSize s = land.paperSize();
  EXPECT_GT(s.width, s.height);
  EXPECT_EQ(s, (PaperSize{2970, 2100, 50, 50, 2920, 2050}));
  land.destroy();
  EXPECT_EQ(land.Status(), 2);

  Printer byDefault;  // "" is the default printer
  ASSERT_TRUE(byDefault.create(""));
  EXPECT_EQ(byDefault.devName(), defaultPrinter());
}

// The paper asked without making a printer is the paper a printer made alike gets, for
// every installed printer and the default, in both orientations; an unknown name has none.
TEST_F(PrinterTest, PaperWithoutAPrinterIsThePaperOfOneMade) {
  std::vector<std::string> names = printerList();
  names.emplace_back("");
  for (const std::string& name : names) {
    for (const int orientation : {1, 2}) {
      Printer p;
      ASSERT_TRUE(p.create(name, orientation)) << name << ": " << p.lastError();
      const auto paper = printerPaper(name, orientation);
      ASSERT_TRUE(paper.has_value()) << name;
      EXPECT_EQ(*paper, p.paperSize()) << name << " orientation " << orientation;
    }
  }
  EXPECT_EQ(printerPaper(kPdfPrinterName), (PaperSize{2100, 2970, 50, 50, 2050, 2920}));
  EXPECT_FALSE(printerPaper("Nincs ilyen nyomtató").has_value());
}

// A document of three pages drawn through a presentation space becomes one PDF file.
TEST_F(PrinterTest, PdfJobWritesOneFileWithItsPages) {
  Printer p;
  PresSpace ps;
  ASSERT_NO_FATAL_FAILURE(openPdf(p, ps));
  // Measuring needs no job.
  ps.setFont(Font("12.Courier New"));
  EXPECT_NEAR(ps.textWidth("ABCDEFGHIJ"), 254, 1.5);
  ps.box({0, 0}, {100, 100}, 3);  // outside a document: nothing, and no file
  EXPECT_TRUE(filesIn(folder_).empty());

  ASSERT_TRUE(p.startDoc("Számlák 2026/11")) << p.lastError();
  EXPECT_FALSE(p.startDoc("again"));
  for (int page = 1; page <= 3; ++page) {
    if (page > 1) {
      ASSERT_TRUE(p.newPage());
    }
    ps.box({100, 100}, {1900, 2700}, 2);
    ps.stringAt({200, 2500}, "Oldal " + std::to_string(page));
  }
  EXPECT_EQ(p.pageCount(), 3);
  ASSERT_TRUE(p.endDoc()) << p.lastError();
  const std::string out = p.outputFile();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.rfind(folder_, 0), 0u) << out;
  EXPECT_EQ(std::filesystem::path(out).extension(), ".pdf");
  EXPECT_EQ(std::filesystem::path(out).filename().string().rfind("Számlák_2026_11_", 0), 0u) << out;
  const std::string bytes = dir_.read("pdf/" + std::filesystem::path(out).filename().string());
  EXPECT_EQ(bytes.substr(0, 4), "%PDF");
  EXPECT_EQ(pdfPageCount(bytes), 3);
  EXPECT_EQ(filesIn(folder_).size(), 1u) << "no temporary file is left";
  EXPECT_FALSE(p.newPage());
  EXPECT_FALSE(p.endDoc());
}

// Page by page: one job per page on the same printer and space (pages 3-5 -> three jobs),
// each a file of its own even within the same second.
TEST_F(PrinterTest, OneJobPerPage) {
  Printer p;
  PresSpace ps;
  ASSERT_NO_FATAL_FAILURE(openPdf(p, ps));
  ps.setDrawMode(DrawMode::Record);
  std::vector<int> pages;
  for (int page = 3; page <= 5; ++page) {
    pages.push_back(ps.openSegment());
    ps.stringAt({200, 2500}, "Oldal " + std::to_string(page));
    ps.closeSegment();
  }
  ps.setDrawMode(DrawMode::Draw);
  std::vector<std::string> outputs;
  for (int id : pages) {
    ASSERT_TRUE(p.startDoc("lista")) << p.lastError();
    ASSERT_TRUE(ps.drawSegment(id));
    ASSERT_TRUE(p.endDoc()) << p.lastError();
    outputs.push_back(p.outputFile());
  }
  std::sort(outputs.begin(), outputs.end());
  EXPECT_EQ(std::unique(outputs.begin(), outputs.end()), outputs.end());
  ASSERT_EQ(filesIn(folder_).size(), 3u);
  for (const auto& f : filesIn(folder_)) EXPECT_EQ(pdfPageCount(dir_.read("pdf/" + f)), 1) << f;
}

// A started document that is not ended is discarded: a preview must never print.
TEST_F(PrinterTest, AbandonedDocumentLeavesNothing) {
  {
    Printer p;
    ASSERT_TRUE(p.create(kPdfPrinterName));
    ASSERT_TRUE(p.startDoc("preview"));
    PresSpace ps;
    ps.create(p, {}, Unit::LoMetric);
    ps.box({0, 0}, {500, 500}, 1);
    EXPECT_TRUE(p.abortDoc());
    EXPECT_TRUE(filesIn(folder_).empty());
    EXPECT_TRUE(p.startDoc("preview"));
    p.destroy();
    EXPECT_TRUE(filesIn(folder_).empty());
    ASSERT_TRUE(p.create(kPdfPrinterName));
    EXPECT_TRUE(p.startDoc("preview"));
  }  // the printer ends with the document open
  EXPECT_TRUE(filesIn(folder_).empty());
}

// The page drawn on paper is the page on the preview: the PDF page rendered by the same
// segment on an image comes out as the segment drawn directly.
TEST_F(PrinterTest, SegmentReplaysOnPrinterAndImage) {
  Printer p;
  PresSpace ps;
  ASSERT_NO_FATAL_FAILURE(openPdf(p, ps));
  ps.setDrawMode(DrawMode::Record);
  const int id = ps.openSegment();
  ps.setFont(Font("10.Arial"));
  ps.stringAt({100, 2700}, "Egyenleg");
  ps.box({100, 100}, {500, 400}, 3);
  ps.closeSegment();

  ASSERT_TRUE(p.startDoc("seg"));
  EXPECT_TRUE(ps.drawSegment(id));
  ASSERT_TRUE(p.endDoc());
  EXPECT_EQ(pdfPageCount(dir_.read("pdf/" + std::filesystem::path(p.outputFile()).filename().string())), 1);

  QImage img(200, 287, QImage::Format_RGB32);
  img.fill(Qt::white);
  ASSERT_TRUE(ps.configure(&img));
  EXPECT_TRUE(ps.drawSegment(id));
  ps.release();
  int ink = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ink += img.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_GT(ink, 100);
}

TEST_F(PrinterTest, MissingPrinterIsAClearError) {
  Printer p;
  EXPECT_FALSE(p.create("Nincs ilyen nyomtató"));
  EXPECT_EQ(p.Status(), 0);
  EXPECT_NE(p.lastError().find("Nincs ilyen nyomtató"), std::string::npos) << p.lastError();
  EXPECT_FALSE(p.startDoc("x"));
  EXPECT_FALSE(p.newPage());
  EXPECT_FALSE(p.endDoc());
  PresSpace ps;
  EXPECT_FALSE(ps.create(p));
  EXPECT_EQ(p.paperSize(), PaperSize{});

  std::string err, written;
  EXPECT_FALSE(spoolerSend(0, "abc", "x", &written, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(spoolerSend(spoolerCount() + 1, "abc", "x", &written, &err));
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(spoolerName(spoolerCount() + 1), "");
  EXPECT_FALSE(spoolerActive(0));
  EXPECT_TRUE(filesIn(folder_).empty());
}

// A raw job for the PDF printer is a ".prn" file with exactly the bytes given.
TEST_F(PrinterTest, RawJobKeepsTheBytes) {
  const int n = pdfPrinterNumber();
  ASSERT_GT(n, 0);
  EXPECT_EQ(spoolerName(n), kPdfPrinterName);
  EXPECT_TRUE(spoolerActive(n));

  const std::string init = "\x1b%0\x1bt1\x12";
  const std::string bold = "\x1bG";
  const std::string close = std::string("\x1b" "5\x1b-0\x1b" "F\x1bH\x1bW0\x1bw0\x0c");
  const auto text = platform::cp852::encode("Számla: Kovács Éva, őrült űr\r\n");
  ASSERT_TRUE(text);
  const std::string bytes = init + bold + *text + std::string("\x0f", 1) + std::string(1, '\0') + "\xff" + close;
  EXPECT_EQ((unsigned char)(*text)[2], 0xA0);  // "á" in code page 852

  std::string written, err;
  ASSERT_TRUE(spoolerSend(n, bytes, "Lista", &written, &err)) << err;
  EXPECT_EQ(std::filesystem::path(written).extension(), ".prn");
  EXPECT_EQ(dir_.read("pdf/" + std::filesystem::path(written).filename().string()), bytes);
  // A second job never overwrites the first.
  std::string second;
  ASSERT_TRUE(spoolerSend(n, "x", "Lista", &second, &err));
  EXPECT_NE(second, written);
  EXPECT_EQ(filesIn(folder_).size(), 2u);
}

// A folder that cannot be made: the job fails with a reason and writes nothing.
TEST_F(PrinterTest, UnwritableFolderFails) {
  dir_.write("blocker", "a file, not a folder");
  setPdfFolder(dir_ / "blocker/sub/");
  Printer p;
  ASSERT_TRUE(p.create(kPdfPrinterName));
  EXPECT_FALSE(p.startDoc("x"));
  EXPECT_FALSE(p.lastError().empty());
  EXPECT_FALSE(p.inDocument());
  std::string err;
  EXPECT_FALSE(spoolerSend(pdfPrinterNumber(), "abc", "x", nullptr, &err));
  EXPECT_FALSE(err.empty());
}

// A job file the disk would not take (the PDF printer's ".prn", a queue's temporary file)
// comes back with the file and the system's cause for the caller to word; nothing is left.
TEST_F(PrinterTest, AJobFileTheDiskWouldNotTakeGivesItsFileAndCause) {
  dir_.write("lp", "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(dir_ / "lp", std::filesystem::perms::owner_all);
  struct Case {
    const char* what;
    std::function<bool(std::string*, FailedJobFile*)> send;
    std::string file;
  };
  const Case cases[] = {
      {"the PDF printer's file",
       [](std::string* err, FailedJobFile* failed) {
         return spoolerSend(pdfPrinterNumber(), "abc", "Lista", nullptr, err, failed);
       },
       folder_},
      {"a queue's temporary file",
       [this](std::string* err, FailedJobFile* failed) {
         return sendRawWith(dir_ / "lp", "Laser", "abc", "Lista", err, failed);
       },
       platform::sys::scratchDirectory()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string err;
    FailedJobFile failed;
    {
      testfault::WriteFault full({1, ENOSPC, false, testfault::WriteOp::Write, c.file});
      EXPECT_FALSE(c.send(&err, &failed));
      EXPECT_EQ(testfault::WriteFault::failed(), 1);
    }
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(failed.file.rfind(c.file, 0), 0u) << failed.file;
    EXPECT_EQ(failed.osCode, platform::osCodeFromErrno(ENOSPC));
    EXPECT_FALSE(std::filesystem::exists(failed.file)) << failed.file;
  }
  EXPECT_TRUE(filesIn(folder_).empty());
}

// The queue gets the file through lp's argument list; a stand-in lp records what it got.
TEST_F(PrinterTest, RawJobGoesToLpAsArguments) {
  const std::string log = dir_ / "lp.log", copy = dir_ / "lp.job";
  dir_.write("lp", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log +
                       "'\nfor a in \"$@\"; do f=\"$a\"; done\ncat \"$f\" > '" + copy + "'\nexit 0\n");
  dir_.write("lp-refuses", "#!/bin/sh\nexit 1\n");
  std::filesystem::permissions(dir_ / "lp", std::filesystem::perms::owner_all);
  std::filesystem::permissions(dir_ / "lp-refuses", std::filesystem::perms::owner_all);

  const std::string bytes = std::string("\x1b@\x1bG\xa0\x82 $(rm -rf x);\n\x0c", 13);
  std::string err;
  ASSERT_TRUE(sendRawWith(dir_ / "lp", "Laser 1; echo", bytes, "Lista 'a'", &err)) << err;
  const std::string args = dir_.read("lp.log");
  EXPECT_EQ(args.substr(0, args.rfind("--\n") + 3), "-d\nLaser 1; echo\n-o\nraw\n-t\nLista 'a'\n--\n");
  EXPECT_EQ(dir_.read("lp.job"), bytes);
  const std::string tmp = args.substr(args.rfind("--\n") + 3, args.size() - args.rfind("--\n") - 4);
  EXPECT_FALSE(std::filesystem::exists(tmp)) << "the temporary file is removed: " << tmp;

  EXPECT_FALSE(sendRawWith(dir_ / "lp-refuses", "Laser", bytes, "x", &err));
  EXPECT_NE(err.find("nem fogadta el"), std::string::npos) << err;
  EXPECT_FALSE(sendRawWith(dir_ / "no-such-lp", "Laser", bytes, "x", &err));
}

// A space outlives its printer: it measures without a device and draws nothing.
TEST_F(PrinterTest, SpaceOutlivesItsPrinter) {
  PresSpace ps;
  {
    Printer p;
    ASSERT_TRUE(p.create(kPdfPrinterName));
    ASSERT_TRUE(ps.create(p, {p.pageWidth(), p.pageHeight()}, Unit::LoMetric));
    ASSERT_TRUE(p.startDoc("rovid"));
    EXPECT_NE(ps.device(), nullptr);
    p.destroy();
    EXPECT_EQ(ps.device(), nullptr);
    ps.box({0, 0}, {100, 100}, 3);
  }
  EXPECT_EQ(ps.device(), nullptr);
  ps.setFont(Font("12.Courier New"));
  EXPECT_NEAR(ps.textWidth("ABCDEFGHIJ"), 254, 1.5);
  ps.stringAt({100, 100}, "x");
  EXPECT_TRUE(filesIn(folder_).empty());
}
