/*
 * Sets text pieces on a printer's presentation space, or in preview gathers them into the
 * document's preview rows, with the same measuring in both cases. The constructor opens the
 * printer and, outside preview, starts the job; PrintLine then takes tags and text one piece at a
 * time, and PrintDoc ends the job. When PrintLine returns false the piece was not output, and
 * NewPage has to reset the position before that piece is given again. Line and saved font state is
 * shared by all drivers, so the pieces of two drivers must not be interleaved.
 */
#include "proclib/textlist/printgraph.h"

#include <optional>

#include "classlib/appsvc/printfile.h"
#include "proclib/syssvc/sysboxes.h"

namespace kerno {

namespace pr = platform::print;

namespace {

// What outlives a driver: whether the next text piece begins a line, the preview line being
// collected, one saved set of font attributes and position, and the font current before
// the header font was taken.
struct ClassState {
  bool newLine = true;
  std::string previewLine;
  double points = 12;
  bool bold = false, italic = false, underscore = false;
  double x = 0, y = 0;
  std::shared_ptr<pr::Font> savedFont;
};
ClassState& state() {
  static ClassState s;
  return s;
}

// The fixed-pitch font of a size class by its nominal size; nullopt for another size.
std::optional<pr::Font> fixedFont(double points) {
  if (points == 8) return pr::smallFixedFont();
  if (points == 12) return pr::mediumFixedFont();
  if (points == 16) return pr::largeFixedFont();
  return std::nullopt;
}

}  // namespace

// Also drops the saved font pointer. A new driver does not do this itself: it begins with whatever
// line state the last one left.
void PRINTGRAPH::resetClassState() { state() = ClassState(); }

PRINTGRAPH::PRINTGRAPH(const std::string& printer, int first, int last, bool preview, DOCUMENT* doc) {
  if (!oPrinterDC.create(printer)) {
    const auto list = pr::printerList();
    if (!list.empty()) oPrinterDC.create(list.front());
  }
  const pr::PaperSize paper = oPrinterDC.paperSize();
  oPrinterPS.create(oPrinterDC, {paper.width, paper.height}, pr::Unit::LoMetric);
  oFont = std::make_shared<pr::Font>();
  SetFont("Courier New", 11);
  oFontHeader = std::make_shared<pr::Font>("10.Times New Roman Bold");
  szulo = doc;
  PageNo = 1;
  PageStart = first;
  PageEnd = last;
  Simulate = false;
  Preview = preview;
  nXPos = Margin[1];
  // The y axis points up: on paper 2970 high with a top margin of 100, printing starts at 2870 and
  // moves towards 0.
  nYPos = paperHeight() - Margin[0];
  // A preview measures only: no job is started, so nothing can reach the printer.
  if (!preview) oPrinterDC.startDoc(doc ? doc->Title : std::string());
  Graph = true;
}

PRINTGRAPH::~PRINTGRAPH() { Destroy(); }

double PRINTGRAPH::paperHeight() const { return oPrinterDC.paperSize().height; }

void PRINTGRAPH::SetFont(const std::string& family, int code) {
  if (!family.empty()) oFont->setFamilyName(family);
  switch (code) {
    case 7:
    case 11:
    case 15: {
      // The assignment below replaces the whole font object, so the underline is carried over by
      // hand.
      const bool u = oFont->underscore;
      *oFont = code == 7 ? pr::smallFixedFont() : code == 11 ? pr::mediumFixedFont() : pr::largeFixedFont();
      oFont->underscore = u;
      break;
    }
    case 1:
    case 2:
    case -1:
      // Bold and italic do not combine: each code sets exactly its form.
      if (fixedFont(oFont->nominalPointSize())) {
        // Code -1 matches neither test and clears both attributes, so "<B->" ends italic too.
        oFont->bold = code == 1;
        oFont->italic = code == 2;
      }
      break;
    default: break;
  }
  oPrinterPS.setFont(*oFont);
}

bool PRINTGRAPH::PrintLine(const std::string& text) {
  ClassState& cs = state();
  // Pieces outside the page range are still measured and still move the position, so page breaks
  // and page numbers stay the same for any range.
  const bool out = PageStart <= PageNo && PageNo <= PageEnd;
  const std::string piece = text.empty() ? std::string(" ") : text;
  struct TagAct {
    const char* tag;
    int code;
  };
  static constexpr TagAct kTags[] = {{"<C+>", 7},  {"<C->", 11}, {"<B+>", 1},  {"<B->", -1}, {"<I+>", 2},
                                     {"<I->", -1}, {"<W+>", 15}, {"<H+>", 15}, {"<W->", 11}, {"<H->", 11},
                                     {"<E+>", 0},  {"<E->", 0},  {"<L+>", 0},  {"<L->", 0}};
  for (const auto& t : kTags)
    if (piece == t.tag) {
      if (t.code != 0) SetFont({}, t.code);
      return true;
    }
  if (piece == "<U+>" || piece == "<U->") {
    oFont->underscore = piece[2] == '+';
    SetFont();
    return true;
  }
  // Only marks the line as ended; the next text piece moves down. A blank line therefore needs an
  // empty piece, measured above as one space.
  if (piece == "<LF>") {
    cs.newLine = true;
    if (!Simulate && out && Preview) {
      appendPreviewRow(*szulo, cs.previewLine);
      cs.previewLine.clear();
    }
    return true;
  }
  const auto box = oPrinterPS.queryTextBox(piece);
  const double width = box.size() >= 3 ? box[2].x - box[0].x : 0;
  const double height = box.size() >= 2 ? box[0].y - box[1].y : 0;
  bool result = true;
  if (cs.newLine) {
    nXPos = Margin[1];
    // The first piece sets the height of the step for its line. At 120, a height of 42 gives 78,
    // which fails against a bottom margin of 100.
    nYPos -= height;
    result = nYPos > Margin[2];
  }
  if (result && out && !Simulate) {
    if (Preview) {
      cs.previewLine += piece;
    } else {
      oPrinterPS.stringAt({nXPos, nYPos}, piece);
      nXPos += width;
    }
  }
  // After a failure the flag stays set, so the repeated piece begins a line on the new page.
  if (result && !Simulate) cs.newLine = false;
  return result;
}

void PRINTGRAPH::NewPage() {
  // The upper test is strict: with pages 2 to 3, only leaving page 2 ejects a page.
  if (PageStart <= PageNo && PageNo < PageEnd) {
    if (Preview)
      appendPreviewPageEnd(*szulo);
    else
      oPrinterDC.newPage();
  }
  nYPos = paperHeight() - Margin[0];
  ++PageNo;
}

void PRINTGRAPH::HandleStatus(std::string_view mode) {
  ClassState& cs = state();
  // There is a single slot: a second SAVE overwrites the first.
  if (mode == "SAVE") {
    cs.points = oFont->nominalPointSize();
    cs.bold = oFont->bold, cs.italic = oFont->italic, cs.underscore = oFont->underscore;
    cs.x = nXPos, cs.y = nYPos;
  } else if (mode == "RESTORE") {
    // The size comes first, because taking a fixed font overwrites the attributes set after it.
    if (oFont->nominalPointSize() != cs.points) {
      if (auto f = fixedFont(cs.points))
        *oFont = *f;
      else
        oFont->setNominalPointSize(cs.points);
    }
    oFont->bold = cs.bold, oFont->italic = cs.italic, oFont->underscore = cs.underscore;
    SetFont();
    nXPos = cs.x, nYPos = cs.y;
  } else if (mode == "SAVEFONT") {
    // Pointers are swapped, so the text font keeps its attributes meanwhile. A second SAVEFONT
    // before RESTOREFONT would save the header font instead.
    cs.savedFont = oFont;
    oFont = oFontHeader;
    SetFont();
  } else if (mode == "RESTOREFONT") {
    if (cs.savedFont) oFont = cs.savedFont;
    SetFont();
  }
}

void PRINTGRAPH::PrintDoc() {
  if (Preview || !oPrinterDC.inDocument()) return;
  if (oPrinterDC.endDoc()) {
    OutputFile = oPrinterDC.outputFile();
    vexa2::reportPrintFile(OutputFile);
  } else
    plainBox(oPrinterDC.lastError().empty() ? std::string("A lista nyomtatása nem sikerült!")
                                            : oPrinterDC.lastError());
}

void PRINTGRAPH::Destroy() {
  // The destructor calls this again after an explicit call.
  if (destroyed_) return;
  destroyed_ = true;
  oPrinterPS.destroy();
  oPrinterDC.destroy();
}

}  // namespace kerno
