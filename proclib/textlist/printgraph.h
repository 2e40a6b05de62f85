#pragma once
// PRINTGRAPH: the graphic driver of the text list. It prints the same pieces the character
// driver turns into control codes, but draws them with fonts through a printer and a
// presentation space in 0.1 mm: the tags choose a small, medium or large fixed-pitch font
// (8, 12 and 16 points) and its bold or italic form, underlining on the current font; the
// document's date line may switch to the header font. Lines are measured by the fonts in
// use, so what fits on a page follows from them.
//
// A preview measures on the printer and writes the lines into the document's preview
// table; it never starts a print job.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/print/font.h"
#include "platform/print/pres.h"
#include "platform/print/printer.h"
#include "proclib/textlist/document.h"

namespace kerno {

class PRINTGRAPH : public TextPrinter {
 public:
  // printer: the device name as the print dialog lists it; one not installed is replaced
  // by the first printer there is.
  PRINTGRAPH(const std::string& printer, int first, int last, bool preview, DOCUMENT* doc);
  ~PRINTGRAPH() override;

  bool PrintLine(const std::string& piece) override;
  void NewPage() override;
  void PrintDoc() override;
  void Destroy() override;
  void HandleStatus(std::string_view mode) override;
  // family: the current font's face when given; code: 7 small, 11 medium, 15 large fixed
  // font, 1 bold, 2 italic, -1 plain form of the current size class; then the font is
  // selected into the space.
  void SetFont(const std::string& family = {}, int code = 0);

  // The state that outlives a driver, as at the library's start.
  static void resetClassState();

  std::array<double, 4> Margin{90, 35, 90, 0};  // top, left, bottom, right in 0.1 mm
  double nXPos = 0;
  double nYPos = 0;
  bool Preview = false;
  // The current font and the header font (the date line of the document's header).
  std::shared_ptr<platform::print::Font> oFont;
  std::shared_ptr<platform::print::Font> oFontHeader;
  // The PDF file the job wrote on the PDF printer ("" otherwise).
  std::string OutputFile;

 private:
  double paperHeight() const;

  platform::print::Printer oPrinterDC;
  platform::print::PresSpace oPrinterPS;
  bool destroyed_ = false;
};

}  // namespace kerno
