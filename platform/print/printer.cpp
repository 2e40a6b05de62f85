#include "platform/print/printer.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtGui/QPageLayout>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPageSetupDialog>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"

namespace platform::print {

namespace {

std::string& pdfFolderSetting() {
  static std::string folder;
  return folder;
}

// Margins of the PDF printer: those of a common office laser printer, so that layouts
// made for the printable area of real printers fit unchanged.
constexpr double kPdfMarginMm = 5.0;

bool isPdfName(std::string_view name) { return name == kPdfPrinterName; }

// A file name part from a job name: no separators or control characters; its letters as
// the job names them, since the file is the user's.
std::string fileSafe(std::string_view job) {
  std::string s;
  for (unsigned char c : job) {
    if (c < 32 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
        c == '<' || c == '>' || c == '|' || c == ' ' || c == 127)
      s += '_';
    else
      s += char(c);
  }
  while (!s.empty() && (s.front() == '.' || s.front() == '_')) s.erase(s.begin());
  if (s.size() > 60) s.resize(60);
  if (s.empty()) s = "dokumentum";
  return s;
}

// A file of that name in any case, or its unfinished ".part".
bool taken(const std::string& name) {
  return !platform::path::storedName(name).empty() || !platform::path::storedName(name + ".part").empty();
}

// A new file in the PDF folder: "<job>_<yyyymmdd>_<hhmmss>[_n]<ext>"; "" when the folder
// cannot be made.
std::string newOutputName(std::string_view job, std::string_view ext, std::string* error) {
  const std::string folder = pdfFolder();
  if (!QDir().mkpath(QString::fromStdString(folder))) {
    if (error) *error = "A PDF-mappa nem hozható létre: " + folder;
    return {};
  }
  const std::string base =
      folder + fileSafe(job) + "_" +
      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")).toStdString();
  std::string name = base + std::string(ext);
  for (int n = 2; taken(name); ++n)
    name = base + "_" + std::to_string(n) + std::string(ext);
  return name;
}

std::string queueOf(int n) {
  const auto list = printerList();
  return n >= 1 && n <= int(list.size()) ? list[std::size_t(n - 1)] : std::string();
}

bool queueAccepts(const std::string& name) {
  const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
  return !info.isNull() && info.state() != QPrinter::Error;
}

}  // namespace

void setPdfFolder(std::string_view folder) {
  pdfFolderSetting() = folder.empty() ? std::string() : platform::path::withSlash(platform::path::normalize(folder));
}

std::string pdfFolder() {
  if (!pdfFolderSetting().empty()) return pdfFolderSetting();
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) docs = QDir::homePath();
  return platform::path::withSlash(docs.toStdString()) + "nyomtatas/";
}

std::vector<std::string> printerList() {
  std::vector<std::string> names;
  for (const QString& q : QPrinterInfo::availablePrinterNames())
    if (!isPdfName(q.toStdString())) names.push_back(q.toStdString());
  names.emplace_back(kPdfPrinterName);
  return names;
}

std::string defaultPrinter() {
  const QString def = QPrinterInfo::defaultPrinterName();
  return def.isEmpty() ? std::string(kPdfPrinterName) : def.toStdString();
}

// ---- Printer ------------------------------------------------------------------------

const ClassInfo& Printer::staticClassInfo() {
  static const ClassInfo& info = ClassDef("vygPrinter").done();
  return info;
}

Printer::Printer() = default;
Printer::~Printer() { discard(); }

bool Printer::fail(std::string msg) {
  error_ = std::move(msg);
  return false;
}

namespace {

// The page a printer of that name prints on, as a job of the orientation gets it: the PDF
// printer's A4 with its margins, a queue's own paper and printable area. None, with the
// reason (in error, when given), when no queue of that name is installed.
std::optional<QPageLayout> pageLayoutOf(const std::string& name, int orientation, std::string* error = nullptr) {
  QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                     QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                     QPageLayout::Millimeter);
  if (!isPdfName(name)) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
    if (info.isNull()) {
      if (error) *error = "Nincs telepítve ilyen nevű nyomtató: \"" + name + "\"";
      return std::nullopt;
    }
    // The queue's own paper and printable area.
    QPrinter probe(info, QPrinter::HighResolution);
    layout = probe.pageLayout();
  }
  layout.setOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
  return layout;
}

PaperSize paperOf(const QPageLayout& l) {
  const QRectF full = l.fullRect(QPageLayout::Millimeter);
  const QRectF paint = l.paintRect(QPageLayout::Millimeter);
  auto u = [](double mm) { return std::round(mm * 10.0); };
  return PaperSize{u(full.width()),  u(full.height()),
                   u(paint.left()),  u(full.height() - paint.bottom()),
                   u(paint.right()), u(full.height() - paint.top())};
}

}  // namespace

std::optional<PaperSize> printerPaper(std::string_view deviceName, int orientation) {
  const std::string name = deviceName.empty() ? defaultPrinter() : std::string(deviceName);
  const auto layout = pageLayoutOf(name, orientation);
  if (!layout) return std::nullopt;
  return paperOf(*layout);
}

bool Printer::create(std::string_view deviceName, int orientation) {
  if (status_ == 1) destroy();
  error_.clear();
  std::string name = deviceName.empty() ? defaultPrinter() : std::string(deviceName);
  const auto layout = pageLayoutOf(name, orientation, &error_);
  if (!layout) return false;
  const bool pdf = isPdfName(name);
  // Every job is drawn into a PDF file: the PDF printer keeps it, a queue gets it with
  // "lp" when the document ends. So a document that is abandoned never reaches paper.
  auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
  p->setOutputFormat(QPrinter::PdfFormat);
  p->setFullPage(false);
  p->setPageLayout(*layout);
  printer_ = std::move(p);
  name_ = name;
  queue_ = pdf ? std::string() : name;
  pdf_ = pdf;
  orientation_ = orientation == 2 ? 2 : 1;
  status_ = 1;
  return true;
}

bool Printer::setupDialog() {
  if (status_ != 1 || !printer_ || painter_) return false;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  // On Linux the page setup dialog is Qt's own widget dialog, so a test can answer it.
  QPageSetupDialog dialog(printer_.get(), QApplication::activeWindow());
  dialog.setWindowTitle(QString::fromStdString(name_));
  if (dialog.exec() != QDialog::Accepted) return false;
  orientation_ = printer_->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
  return true;
}

void Printer::destroy() {
  discard();
  printer_.reset();
  if (status_ == 1) status_ = 2;
}

QPaintDevice* Printer::device() const { return printer_.get(); }

PaperSize Printer::paperSize() const {
  if (!printer_) return {};
  return paperOf(printer_->pageLayout());
}

double Printer::pageWidth() const {
  const PaperSize s = paperSize();
  return s.right - s.left;
}
double Printer::pageHeight() const {
  const PaperSize s = paperSize();
  return s.top - s.bottom;
}
double Printer::resolution() const { return printer_ ? printer_->resolution() : 0; }

bool Printer::startDoc(std::string_view jobName) {
  if (status_ != 1) return fail("A nyomtató nincs létrehozva");
  if (painter_) return fail("Már folyik egy dokumentum nyomtatása");
  error_.clear();
  outputFile_.clear();
  const std::string job = jobName.empty() ? std::string("dokumentum") : std::string(jobName);
  std::string target;
  if (pdf_) {
    target = newOutputName(job, ".pdf", &error_);
    if (target.empty()) return false;
    tempFile_ = target + ".part";
  } else {
    tempFile_ = platform::sys::GETTEMPFILENAME("prn");
    if (tempFile_.empty()) return fail("A nyomtatási feladat ideiglenes fájlja nem hozható létre");
  }
  outputFile_ = target;
  printer_->setDocName(QString::fromStdString(job));
  printer_->setOutputFileName(QString::fromStdString(tempFile_));
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(printer_.get())) {
    (void)platform::sys::io::removeFile(tempFile_);
    tempFile_.clear();
    outputFile_.clear();
    return fail("A nyomtatási fájl nem nyitható meg");
  }
  painter_ = std::move(painter);
  pages_ = 1;
  return true;
}

bool Printer::newPage() {
  if (!painter_) return fail("Nincs nyomtatás alatt álló dokumentum");
  if (!printer_->newPage()) return fail("Új lap nem kezdhető");
  ++pages_;
  return true;
}

bool Printer::endDoc() {
  if (!painter_) return fail("Nincs nyomtatás alatt álló dokumentum");
  const bool ok = painter_->end();
  painter_.reset();
  const std::string file = tempFile_;
  tempFile_.clear();
  std::error_code ec;
  if (!ok || !std::filesystem::exists(file, ec) || std::filesystem::file_size(file, ec) == 0) {
    (void)platform::sys::io::removeFile(file);
    outputFile_.clear();
    return fail("A nyomtatási fájl nem írható");
  }
  if (pdf_) {
    // The PDF is handed to the user: on the disk, under its name, before this says it is made.
    if (platform::sys::io::syncPath(file) != 0 || platform::sys::io::renameSynced(file, outputFile_) != 0) {
      (void)platform::sys::io::removeFile(file);
      outputFile_.clear();
      return fail("A PDF-fájl nem írható");
    }
    return true;
  }
  // A queue: the finished PDF goes to CUPS as one job.
  std::string lp;
  if (!platform::sys::findProgram("lp", &lp)) {
    (void)platform::sys::io::removeFile(file);
    return fail("A nyomtatásvezérlő (lp) nincs telepítve");
  }
  const int rc = platform::sys::runProgram(
      lp, {"-d", queue_, "-t", printer_->docName().toStdString(), "--", file}, true);
  (void)platform::sys::io::removeFile(file);
  if (rc != 0) return fail("A nyomtatásvezérlő nem fogadta el a feladatot (lp kilépési kód: " + std::to_string(rc) + ")");
  return true;
}

bool Printer::abortDoc() {
  if (!painter_) return false;
  discard();
  return true;
}

void Printer::discard() {
  if (painter_) {
    if (painter_->isActive()) painter_->end();
    painter_.reset();
  }
  if (!tempFile_.empty()) {
    (void)platform::sys::io::removeFile(tempFile_);
    tempFile_.clear();
    outputFile_.clear();
  }
}

// ---- Raw jobs -----------------------------------------------------------------------

int spoolerCount() { return int(printerList().size()); }

std::string spoolerName(int n) { return queueOf(n); }

bool spoolerActive(int n) {
  const std::string name = queueOf(n);
  if (name.empty()) return false;
  if (isPdfName(name)) return true;
  return platform::sys::findProgram("lp") && queueAccepts(name);
}

namespace {
// A file of the job that could not be written, with the cause the write left.
bool jobFileFailed(const std::string& file, std::string* error, std::string msg, FailedJobFile* failedFile) {
  const int cause = platform::sys::FERROR();
  if (error) *error = std::move(msg);
  if (failedFile) *failedFile = {file, cause};
  return false;
}
}  // namespace

bool spoolerSend(int n, std::string_view bytes, std::string_view jobName, std::string* written,
                 std::string* error, FailedJobFile* failedFile) {
  auto fail = [&](std::string msg) {
    if (error) *error = std::move(msg);
    return false;
  };
  if (written) written->clear();
  if (failedFile) *failedFile = {};
  const std::string name = queueOf(n);
  if (name.empty()) return fail("Nincs ilyen sorszámú nyomtató: " + std::to_string(n));
  const std::string job = jobName.empty() ? std::string("dokumentum") : std::string(jobName);
  if (isPdfName(name)) {
    std::string err;
    const std::string file = newOutputName(job, ".prn", &err);
    if (file.empty()) return fail(err);
    // Written through a temporary name: the file is complete or absent.
    if (!platform::sys::writeFile(file, bytes, platform::sys::Naming::Outside))
      return jobFileFailed(file, error, "A fájl nem írható: " + file, failedFile);
    if (written) *written = file;
    return true;
  }
  std::string lp;
  if (!platform::sys::findProgram("lp", &lp)) return fail("A nyomtatásvezérlő (lp) nincs telepítve");
  if (!queueAccepts(name)) return fail("A nyomtató nem fogad feladatot: \"" + name + "\"");
  return sendRawWith(lp, name, bytes, job, error, failedFile);
}

bool sendRawWith(const std::string& lp, const std::string& queue, std::string_view bytes,
                 const std::string& jobName, std::string* error, FailedJobFile* failedFile) {
  auto fail = [&](std::string msg) {
    if (error) *error = std::move(msg);
    return false;
  };
  const std::string tmp = platform::sys::GETTEMPFILENAME("raw");
  if (tmp.empty()) return fail("A nyomtatási feladat ideiglenes fájlja nem hozható létre");
  if (!platform::sys::writeFile(tmp, bytes)) {
    jobFileFailed(tmp, error, "A nyomtatási feladat nem írható", failedFile);
    (void)platform::sys::io::removeFile(tmp);
    return false;
  }
  // An argument list, never a shell: queue and job names are passed as they are.
  const int rc = platform::sys::runProgram(lp, {"-d", queue, "-o", "raw", "-t", jobName, "--", tmp}, true);
  (void)platform::sys::io::removeFile(tmp);
  if (rc != 0) return fail("A nyomtatásvezérlő nem fogadta el a feladatot (lp kilépési kód: " + std::to_string(rc) + ")");
  return true;
}

}  // namespace platform::print
