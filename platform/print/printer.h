#pragma once
// Printers: the installed CUPS queues and a virtual PDF printer that is always there, so a
// machine without print queues can still preview and print. A PDF job writes a PDF file
// into the configured folder; its name is reported when the job ends.
//
// Page metrics are in 0.1 mm: the paper size and the printable area measured from the
// paper's lower-left corner. The printer's own paper is used; orientation comes from the
// choice at creation.
//
// Raw jobs carry the bytes of a character list (CP852 text with the printer's control
// codes) unchanged: to a CUPS queue through "lp -d queue -o raw file", run without a
// shell; for the PDF printer into a ".prn" file in its folder.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

class QPainter;
class QPaintDevice;
class QPrinter;

namespace platform::print {

// The name of the virtual PDF printer.
inline constexpr const char* kPdfPrinterName = "PDF fájlba";

// The folder PDF and ".prn" files go to (created when missing). Default: the
// "nyomtatas" folder under the user's documents folder.
void setPdfFolder(std::string_view folder);
std::string pdfFolder();

// Installed printer names: the CUPS queues, then the PDF printer.
std::vector<std::string> printerList();
// The default printer: the CUPS default queue when there is one, else the PDF printer.
std::string defaultPrinter();

// {width, height, left, bottom, right, top}: paper size and printable area, 0.1 mm.
struct PaperSize {
  double width = 0;
  double height = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  double top = 0;
  bool operator==(const PaperSize&) const = default;
};

// The paper a job of the orientation gets on the printer ("" the default printer), as a
// created Printer's paperSize() gives it, without making the printer: none when no printer
// of that name is installed.
std::optional<PaperSize> printerPaper(std::string_view deviceName = "", int orientation = 1);

class Printer : public Object {
  PLATFORM_CLASS();

 public:
  Printer();
  ~Printer() override;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // "" is the default printer; orientation 1 portrait, 2 landscape. false, with the
  // reason in lastError(), when no printer of that name is installed.
  bool create(std::string_view deviceName = "", int orientation = 1);
  // Ends (and discards) a document still open and frees the printer.
  void destroy();
  // 0 before create, 1 created, 2 destroyed.
  int Status() const override { return status_; }

  const std::string& devName() const { return name_; }
  bool isPdf() const { return pdf_; }
  int orientation() const { return orientation_; }
  PaperSize paperSize() const;
  // The usable page: the printable area's width and height.
  double pageWidth() const;
  double pageHeight() const;
  double resolution() const;

  // The printer's own setup dialog (Qt's page setup: paper, margins, orientation), modal,
  // never the desktop's native one. true when the user accepted it; the choice then holds
  // for the next document. false without a widget application, before create, or while a
  // document is open (the page cannot change in the middle of a job).
  bool setupDialog();

  // A print job: one document with pages. endDoc() prints it (the PDF file is written);
  // abortDoc(), destroy() or the printer's end without endDoc() discard it.
  bool startDoc(std::string_view jobName = "");
  bool newPage();
  bool endDoc();
  bool abortDoc();
  bool inDocument() const { return painter_ != nullptr; }
  int pageCount() const { return pages_; }
  // The PDF file the last finished job wrote ("" for a queue).
  const std::string& outputFile() const { return outputFile_; }
  const std::string& lastError() const { return error_; }

  // For presentation spaces: the device (measuring) and the job's painter (null outside a
  // document).
  QPaintDevice* device() const;
  QPainter* painter() const { return painter_.get(); }
  // Expires when the printer object ends, so a space bound to it never reaches a freed one.
  std::weak_ptr<char> aliveToken() const { return alive_; }

 private:
  bool fail(std::string msg);
  void discard();

  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  std::string name_;
  std::string queue_;
  std::string tempFile_;
  std::string outputFile_;
  std::string error_;
  bool pdf_ = false;
  int orientation_ = 1;
  int status_ = 0;
  int pages_ = 0;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// ---- Raw jobs -----------------------------------------------------------------------
// Printers are numbered 1..n in printerList() order.
int spoolerCount();
// "" for a number out of range.
std::string spoolerName(int n);
// The queue exists and accepts jobs and "lp" is there; the PDF printer always is.
bool spoolerActive(int n);
// A raw job's file the system would not write: the file and the system's cause (a
// platform::os code), for the caller to word with what stands and what to do.
struct FailedJobFile {
  std::string file;
  int osCode = 0;
};
// Sends the bytes unchanged as one job. For the PDF printer the file written is reported
// in *written. false (nothing left behind) when the job could not be handed over; the
// reason in *error, and where a file of the job could not be written, that file and its
// cause in *failedFile (left empty otherwise).
bool spoolerSend(int n, std::string_view bytes, std::string_view jobName = "",
                 std::string* written = nullptr, std::string* error = nullptr, FailedJobFile* failedFile = nullptr);

// The raw job through a given spooler program ("lp" or a stand-in with its arguments):
// the bytes go into a temporary file that is removed afterwards, whatever happens.
bool sendRawWith(const std::string& lp, const std::string& queue, std::string_view bytes,
                 const std::string& jobName, std::string* error = nullptr, FailedJobFile* failedFile = nullptr);

}  // namespace platform::print
