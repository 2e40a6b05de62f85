#pragma once
// PRINTCHAR: the character-printer driver of the text list. It turns the document's pieces
// into the byte stream of a dot-matrix printer: control codes for the tags, the text in
// code page 852 through the printer's conversion pairs, CR LF at each line end, FF between
// pages, the start codes first and the closing codes last. The codes of each printer come
// from "printer.ini"; every key has an ESC/P default, so the driver works without the file.
// The bytes are collected in a print file in the scratch directory and handed to the
// printer as one raw job per copy. The PDF printer cannot take printer codes: for it the
// same lines, with their page breaks, are set in a fixed-pitch font into a PDF file.
//
// In preview mode the laid-out lines go to the document's preview table instead; in
// simulation mode lines are only measured. The page model is the same in all three uses:
// six lines per inch (eight after "<L+>") from 10 mm below the top of the paper while the
// line stays above 10 mm from its bottom.

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "proclib/textlist/document.h"

namespace kerno {

// The keys of printer.ini, by the index of the code they give (start codes first, closing
// codes last), and their defaults.
inline constexpr std::array<const char*, 18> kPrinterCodeKeys = {
    "P_INIT",   "P_ITALBE", "P_ITALKI", "P_UNDEBE", "P_UNDEKI", "P_EMPHBE", "P_EMPHKI", "P_BOLDBE", "P_BOLDKI",
    "P_CONDBE", "P_CONDKI", "P_DWIDBE", "P_DWIDKI", "P_DHEIBE", "P_DHEIKI", "P_6LPI",   "P_8LPI",   "P_CLOSE"};
inline constexpr std::array<const char*, 18> kPrinterCodeDefaults = {
    "27,37,48,27,116,49,18",
    "27,52",
    "27,53",
    "27,45,49",
    "27,45,48",
    "27,69",
    "27,70",
    "27,71",
    "27,72",
    "15",
    "18",
    "27,87,49",
    "27,87,48",
    "27,119,49",
    "27,119,48",
    "27,50",
    "27,48",
    "27,53,27,45,48,27,70,27,72,27,87,48,27,119,48,12"};
inline constexpr const char* kConvInDefault =
    "139     ,251     ,181       ,144       ,214       ,224       ,138       ,233       ,235       ,8+34              "
    ",8+39";
inline constexpr const char* kConvOutDefault =
    "34+8+111,34+8+117,27+8+39+65,27+8+39+69,27+8+39+73,27+8+39+79,27+8+34+79,27+8+39+85,27+8+34+85,"
    "106+8+34+27+74+8+8,106+8+39+27+74+8+8";

// A code value: pieces separated by ",", each one byte: the number its leading digits make
// (leading blanks skipped), or 0 for a piece that begins with no digit. An empty value, or
// one with a number above 255, gives the default.
std::string Text2Code(std::string_view value, std::string_view def);
// A conversion value: items separated by ",", each a byte string of numbers joined by "+";
// blanks are ignored. An empty value gives the default; one with anything but digits, ","
// and "+", or with a number above 255, gives an empty list: nothing is converted.
std::vector<std::string> TEXT2ARRAY(std::string_view value, std::string_view def);
// Replaces every occurrence of from[i] by to[i], pair after pair, each on the result of the
// ones before; pairs beyond the shorter list are ignored.
std::string CPCONVERT(std::string text, const std::vector<std::string>& from, const std::vector<std::string>& to);

// The codes of one printer as printer.ini gives them.
struct PrinterCodes {
  std::array<std::string, 18> codes;
  std::vector<std::string> convIn;
  std::vector<std::string> convOut;
};
// Reads the printer's section of the settings file (found in the current, configuration
// and system directories): the section of the full device name, else the one named by the
// part after its last backslash. A missing file, section or key gives the defaults.
PrinterCodes readPrinterCodes(const std::string& deviceName, const std::string& iniName = "printer.ini");

class PRINTCHAR : public TextPrinter {
 public:
  // printer: the device name as the print dialog lists it ("" for none: paper 210 x 304.8
  // mm and no printer to send to).
  PRINTCHAR(const std::string& printer, int first, int last, bool preview, DOCUMENT* doc);
  ~PRINTCHAR() override;

  bool PrintLine(const std::string& piece) override;
  void NewPage() override;
  void PrintDoc() override;
  void Destroy() override {}
  void HandleStatus(std::string_view mode) override;
  // Only the graphic driver has fonts.
  void SetFont(const std::string& /*family*/, int /*code*/) {}

  // The state that outlives a driver (the next line's start, the preview line, the saved
  // attributes) as at the library's start.
  static void resetClassState();

  std::array<double, 4> Margin{100, 20, 100, 0};  // top, left, bottom, right in 0.1 mm
  int LPTPort = 0;
  std::array<double, 2> PaperSize{2100, 3048};
  double nYPos = 0;
  double LineHeight = 254.0 / 6;
  std::string FileName;
  std::array<std::string, 18> aCodes;
  std::vector<std::string> ConvIn;
  std::vector<std::string> ConvOut;
  bool Preview = false;
  bool Bold = false;
  bool Italic = false;
  bool Underscore = false;
  bool Condensed = false;
  bool Double = false;
  // The file the job became on the PDF printer ("" otherwise).
  std::string SpoolFile;
  // The bytes of the ended job as a character printer takes them (the PDF printer gets
  // its lines instead).
  std::string JobBytes;

 private:
  // What a character printer would put on paper, kept for the PDF printer: text pieces
  // with the attributes they were printed with, lines with the feed that ends them.
  struct Piece {
    std::string text;
    bool bold, italic, underline, condensed, wide;
  };
  struct Line {
    std::vector<Piece> pieces;
    double feed;
  };

  void write(std::string_view bytes);
  void closeFile();
  void failedWrite(int err);  // a write or close that failed (err its errno; 0: none)
  void endLine();
  void printPdf();

  bool toPdf_ = false;
  std::vector<std::vector<Line>> pages_;
  std::vector<Piece> line_;

  std::string printer_;
  int file_ = -1;          // the print file, written through the checked layer
  std::string pending_;    // bytes not yet written to it
  bool writeFailed_ = false;
  int writeErr_ = 0;  // the first failed write's errno
};

}  // namespace kerno
