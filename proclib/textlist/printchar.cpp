/*
 * Turns the text pieces and "<X+>" style tags of a list into printer bytes, into preview rows, or
 * into a drawn PDF document. The constructor loads the printer's codes and, unless previewing,
 * opens a scratch file; PrintLine and NewPage then feed it through one buffered writer. PrintDoc
 * comes last: it closes the file, reads it back and hands the bytes to the spooler, or draws the
 * recorded pages for the PDF printer, and then erases the file. The line-start flag, the preview
 * row being built and the saved attributes are shared by all drivers, so they pass from one to the
 * next until they are reset.
 */
#include "proclib/textlist/printchar.h"

#include "platform/sys/checkedio.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "classlib/appsvc/printfile.h"
#include "classlib/sysutil/inifile.h"
#include "platform/core/errorsys.h"
#include "platform/print/font.h"
#include "platform/print/pres.h"
#include "platform/print/printer.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"
#include "platform/text/cp852.h"
#include "platform/text/strings.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/syssvc/sysboxes.h"
#include "proclib/textlist/pubtext.h"

namespace kerno {

namespace pr = platform::print;

using textlist::pubText;

namespace {

// What outlives a driver: whether the next text piece begins a line, the text of the
// preview line being collected, and one saved set of attributes.
struct ClassState {
  // Set by "<LF>"; the first text piece that follows then takes one line height off nYPos.
  bool newLine = true;
  std::string previewLine;
  bool bold = false, italic = false, condensed = false, underscore = false, dbl = false;
  // Tenths of a millimetre: six lines to the inch, about 42.33 each.
  double lineHeight = 254.0 / 6;
  double yPos = 0;
};
ClassState& state() {
  static ClassState s;
  return s;
}

// The numbers of a list separated by sep, each a byte; an empty number is `empty` (nullopt:
// left out). nullopt when a number is above 255.
std::optional<std::string> bytesOf(std::string_view text, char sep, std::optional<int> empty) {
  // With sep ',' "27,64" gives the two bytes 27 and 64. Blanks before a number are skipped, and
  // whatever follows its digits up to the separator is ignored, so "12x" counts as 12.
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(sep, start);
    const std::string_view num = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    std::size_t i = 0;
    while (i < num.size() && num[i] == ' ') ++i;
    // -1 means no digit was seen, which keeps an empty number apart from a written 0.
    int n = -1;
    for (; i < num.size() && num[i] >= '0' && num[i] <= '9'; ++i) {
      // Checked digit by digit: however many come, the number never grows past a byte.
      n = (n < 0 ? 0 : n * 10) + (num[i] - '0');
      // "256" fails here at its third digit, and the whole list with it.
      if (n > 255) return std::nullopt;
    }
    if (n >= 0)
      out += static_cast<char>(n);
    else if (empty)
      out += static_cast<char>(*empty);
    // Tested after the number is stored, so a trailing separator still yields one last empty
    // number.
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// Digits are accepted in addition to the allowed characters; an empty text passes.
bool onlyOf(std::string_view text, std::string_view allowed) {
  for (char c : text)
    if ((c < '0' || c > '9') && allowed.find(c) == std::string_view::npos) return false;
  return true;
}

// Commas part the items and '+' joins the bytes of one item: "27+64,65" gives two strings, the
// first of two bytes, the second of one. All blanks are dropped first, so "1 2" reads as 12. Any
// other character, or a number above 255, refuses the whole list.
std::optional<std::vector<std::string>> itemsOf(std::string_view value) {
  std::string v;
  for (char c : value)
    if (c != ' ') v += c;
  if (!onlyOf(v, ",+")) return std::nullopt;
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = v.find(',', start);
    auto item = bytesOf(std::string_view(v).substr(start, end == std::string::npos ? v.npos : end - start), '+',
                        std::nullopt);
    if (!item) return std::nullopt;
    // An empty item is kept as an empty string, so the later items hold their positions against
    // the paired list.
    out.push_back(*item);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}


}  // namespace

// A stray character costs only its own piece (its leading digits, or 0): the rest of the
// user's codes still reach the printer. A number beyond a byte gives the key's default.
std::string Text2Code(std::string_view value, std::string_view def) {
  // With a fill byte given, bytesOf fails on nothing but a number above 255; that is the case that
  // falls through to the default.
  if (!value.empty())
    if (auto bytes = bytesOf(value, ',', 0)) return *bytes;
  return bytesOf(def, ',', 0).value_or(std::string());
}

// A list that does not parse converts nothing: half a default list paired with the user's
// other half would print wrong letters.
std::vector<std::string> TEXT2ARRAY(std::string_view value, std::string_view def) {
  if (platform::ALLTRIM(value).empty()) return itemsOf(def).value_or(std::vector<std::string>());
  return itemsOf(value).value_or(std::vector<std::string>());
}

// Pairs are applied one after another, each over the result of the one before: with A to B and
// then B to C, an A ends as C. The order of the lists therefore matters. Entries beyond the
// shorter list are ignored, so an empty list leaves the text as it is.
std::string CPCONVERT(std::string text, const std::vector<std::string>& from, const std::vector<std::string>& to) {
  const std::size_t n = std::min(from.size(), to.size());
  for (std::size_t i = 0; i < n; ++i) {
    // An empty search text would match at every position without moving pos on, and the loop below
    // would not end.
    if (from[i].empty()) continue;
    std::string out;
    std::size_t pos = 0;
    // The search goes on behind the hit in the old text, so a replacement is not searched again
    // for the same pair.
    for (std::size_t hit; (hit = text.find(from[i], pos)) != std::string::npos; pos = hit + from[i].size())
      out.append(text, pos, hit - pos).append(to[i]);
    out.append(text, pos);
    text = std::move(out);
  }
  return text;
}

PrinterCodes readPrinterCodes(const std::string& deviceName, const std::string& iniName) {
  PrinterCodes pc;
  vexa2::kvInifile ini;
  const std::string file = platform::sys::GETINIFILE(iniName);
  // A missing file is not created: every key then has its default.
  const bool have = !file.empty() && platform::sys::FILE(file);
  if (have) ini.Init(file, nullptr, false);
  std::string section = deviceName;
  // A section with the full device name wins; otherwise the part after the last backslash is
  // tried, so "\\server\laser" falls back to "laser".
  if (have && !ini.GetEntry(section).isArray()) {
    const std::size_t bs = deviceName.rfind('\\');
    if (bs != std::string::npos) section = deviceName.substr(bs + 1);
  }
  // Gives an empty text when the file, the section or a text value is absent, which makes the
  // callers below take their defaults. Values are turned into code page 852, the encoding the list
  // text is written in.
  auto entry = [&](const char* key) -> std::string {
    if (!have || section.empty()) return {};
    const platform::Value v = ini.GetEntry(section, key, platform::Value(""));
    return v.isText() ? platform::cp852::encodeLossy(v.text()) : std::string();
  };
  for (std::size_t i = 0; i < pc.codes.size(); ++i)
    pc.codes[i] = Text2Code(entry(kPrinterCodeKeys[i]), kPrinterCodeDefaults[i]);
  pc.convIn = TEXT2ARRAY(entry("P_CONVBE"), kConvInDefault);
  pc.convOut = TEXT2ARRAY(entry("P_CONVKI"), kConvOutDefault);
  return pc;
}

void PRINTCHAR::resetClassState() { state() = ClassState(); }

PRINTCHAR::PRINTCHAR(const std::string& printer, int first, int last, bool preview, DOCUMENT* doc)
    : printer_(printer) {
  if (!printer.empty()) {
    pr::Printer dc;
    // If the printer cannot be opened, PaperSize keeps the value it had.
    if (dc.create(printer)) PaperSize = {dc.paperSize().width, dc.paperSize().height};
    dc.destroy();
  }
  PageNo = 1;
  PageStart = first;
  PageEnd = last;
  szulo = doc;
  Graph = false;
  // Spoolers are numbered from 1. Without a match the loop leaves LPTPort at count + 1, the number
  // PrintDoc later asks about.
  const int count = pr::spoolerCount();
  for (LPTPort = 1; LPTPort <= count; ++LPTPort)
    if (pr::spoolerName(LPTPort) == printer) break;
  Simulate = false;
  Preview = preview;

  const PrinterCodes pc = readPrinterCodes(printer);
  aCodes = pc.codes;
  ConvIn = pc.convIn;
  ConvOut = pc.convOut;

  // The position is measured upwards from the bottom of the sheet, so it starts at the paper
  // height less the top margin and falls with each line.
  nYPos = PaperSize[1] - Margin[0];
  LineHeight = 254.0 / 6;

  // A preview sends nothing, so it needs no print file.
  if (preview) return;
  toPdf_ = printer == pr::kPdfPrinterName;
  // endLine appends to the last page, so one must exist before the first line.
  pages_.assign(1, {});
  const std::string dir = platform::sys::scratchDirectory();
  std::string base = platform::LOWER(platform::ALLTRIM(pubText("pub_rendsz")));
  // Cuts the extension off; a dot in first place is kept, since cutting there would leave nothing.
  if (const auto dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.resize(dot);
  if (base.empty()) base = "lista";
  const std::size_t bs = printer.rfind('\\');
  // The first try uses the bare name, later ones a number in brackets. A printer without a
  // backslash goes on with "(1)", "(2)"; with the last backslash at index 5 the second try is
  // "(7)".
  int n = bs == std::string::npos ? 1 : static_cast<int>(bs) + 2;
  for (int tries = 0; tries < 100 && !dir.empty(); ++tries, ++n) {
    const std::string name = dir + (tries == 0 ? base : base + "(" + std::to_string(n - 1) + ")");
    int fd = -1;
    // O_EXCL refuses a name that already exists, so another job's file is not overwritten; the
    // next name is tried instead.
    if (platform::sys::io::createFile(name, O_CREAT | O_EXCL | O_WRONLY, 0666, fd) != 0) continue;
    file_ = fd;
    FileName = name;
    break;
  }
  // The object stays usable without a file: write then drops its bytes and PrintDoc sends nothing
  // to a spooler.
  if (file_ < 0) {
    plainBox("A nyomtatási fájl nem hozható létre!");
    return;
  }
  write(aCodes[0]);
}

PRINTCHAR::~PRINTCHAR() {
  // A job never ended is dropped.
  closeFile();
  if (!FileName.empty()) platform::sys::FERASE(FileName);
}

// Collects bytes and passes them on in blocks of at least 64 KB; closeFile writes the rest.
// Without an open file, as in a preview, it does nothing, so callers need not check.
void PRINTCHAR::write(std::string_view bytes) {
  if (file_ < 0 || bytes.empty()) return;
  pending_.append(bytes);
  if (pending_.size() < (64u << 10)) return;
  failedWrite(platform::sys::io::writeAll(file_, pending_.data(), pending_.size(), FileName));
  pending_.clear();
}

// Keeps the first error, the one shown to the user; later failures do not replace it. Zero means
// success.
void PRINTCHAR::failedWrite(int err) {
  if (err == 0) return;
  if (!writeFailed_) writeErr_ = err;
  writeFailed_ = true;
}

// May be called twice, as PrintDoc and the destructor do: the second call finds no file. An error
// on closing counts as a failed write too, so writeFailed_ is final only after this.
void PRINTCHAR::closeFile() {
  if (file_ < 0) return;
  if (!pending_.empty()) failedWrite(platform::sys::io::writeAll(file_, pending_.data(), pending_.size(), FileName));
  pending_.clear();
  failedWrite(platform::sys::io::closeChecked(file_, FileName));
  file_ = -1;
}

// Takes one piece: a tag, "<LF>" or plain text. False means the text would begin a line below the
// bottom margin; nothing was written, and the same piece can be sent again after NewPage has put
// nYPos back to the top.
bool PRINTCHAR::PrintLine(const std::string& piece) {
  ClassState& cs = state();
  const bool out = PageStart <= PageNo && PageNo <= PageEnd;
  struct TagAct {
    const char* tag;
    int code;  // index into aCodes
  };
  // The "L" pair runs the other way round from the rest: on is 16, off is 15.
  static constexpr TagAct kTags[] = {{"<I+>", 1},  {"<I->", 2},  {"<U+>", 3},  {"<U->", 4},  {"<E+>", 5},
                                     {"<E->", 6},  {"<B+>", 7},  {"<B->", 8},  {"<C+>", 9},  {"<C->", 10},
                                     {"<W+>", 11}, {"<W->", 12}, {"<H+>", 13}, {"<H->", 14}, {"<L+>", 16},
                                     {"<L->", 15}};
  for (const auto& t : kTags) {
    if (piece != t.tag) continue;
    // Condensed changes what fits on a line, not how many lines fit: while measuring it is
    // taken as text, as the printer's own line would be.
    if (Simulate && (t.code == 9 || t.code == 10)) break;
    // Tags are obeyed on pages outside the range as well, so the attributes are right when the
    // first printed page begins.
    write(aCodes[static_cast<std::size_t>(t.code)]);
    const bool on = piece[2] == '+';
    switch (piece[1]) {
      case 'I': Italic = on; break;
      case 'U': Underscore = on; break;
      case 'B': Bold = on; break;
      case 'C': Condensed = on; break;
      case 'W':
      case 'H': Double = on; break;
      // Eight lines to the inch is 31.75 tenths of a millimetre, against 42.33 at six.
      case 'L': LineHeight = on ? 254.0 / 8 : 254.0 / 6; break;
      default: break;
    }
    return true;
  }
  if (piece == "<LF>") {
    // Set also while measuring and outside the page range, so that line counting goes on where
    // nothing is output.
    cs.newLine = true;
    if (!Simulate && out) {
      if (Preview) {
        appendPreviewRow(*szulo, cs.previewLine);
        cs.previewLine.clear();
      } else {
        write("\r\n");
        endLine();
      }
    }
    return true;
  }
  bool result = true;
  // Only the piece that opens a line is charged and tested. With nYPos at 60, a line height of
  // 42.33 and a bottom margin of 20, 17.67 remains and the line is refused. Without a parent
  // document, or with its lapdob off, there is no limit.
  if (cs.newLine) {
    nYPos -= LineHeight;
    if (szulo && szulo->lapdob) result = nYPos > Margin[2];
  }
  if (result && out && !Simulate) {
    if (Preview)
      cs.previewLine += piece;
    else {
      // The file gets code page 852 bytes with the user's conversions; the PDF keeps the piece
      // unconverted, with the attributes in force now.
      write(CPCONVERT(platform::cp852::encodeLossy(piece), ConvIn, ConvOut));
      if (toPdf_) line_.push_back({piece, Bold, Italic, Underscore, Condensed, Double});
    }
  }
  // A refused piece leaves the flag set, so it opens a line again on the next page. Measuring does
  // not clear it either.
  if (result && !Simulate) cs.newLine = false;
  return result;
}

void PRINTCHAR::NewPage() {
  // No feed follows the last page of the range: for pages 2 to 3 only the step from 2 to 3 sends
  // one. The page number and position below advance regardless.
  if (PageStart <= PageNo && PageNo < PageEnd) {
    if (Preview)
      appendPreviewPageEnd(*szulo);
    else {
      write("\f");
      if (toPdf_) {
        // An unfinished line belongs to the page being left, so it is closed before the new page
        // is added.
        if (!line_.empty()) endLine();
        pages_.emplace_back();
      }
    }
  }
  nYPos = PaperSize[1] - Margin[0];
  ++PageNo;
}

// There is one saved set, so a second "SAVE" replaces the first. "RESTOREFONT" brings back the
// attributes but leaves nYPos where it is; "RESTORE" brings back both.
void PRINTCHAR::HandleStatus(std::string_view mode) {
  ClassState& cs = state();
  if (mode == "SAVE") {
    cs.bold = Bold, cs.italic = Italic, cs.condensed = Condensed, cs.underscore = Underscore, cs.dbl = Double;
    cs.lineHeight = LineHeight;
    cs.yPos = nYPos;
  }
  if (mode == "RESTORE" || mode == "RESTOREFONT") {
    Bold = cs.bold, Italic = cs.italic, Condensed = cs.condensed, Underscore = cs.underscore, Double = cs.dbl;
    LineHeight = cs.lineHeight;
    // The printer is brought back by the tags; double height comes back as double width,
    // since both share one flag.
    PrintLine(Bold ? "<B+>" : "<B->");
    PrintLine(Italic ? "<I+>" : "<I->");
    // Skipped while measuring, because PrintLine would then take the condensed tag as text and
    // charge it to the page.
    if (!Simulate) PrintLine(Condensed ? "<C+>" : "<C->");
    PrintLine(Underscore ? "<U+>" : "<U->");
    PrintLine(Double ? "<W+>" : "<W->");
    if (mode == "RESTORE") nYPos = cs.yPos;
  }
}

// Stores the line with the height in force at its end, which printPdf uses as its feed.
void PRINTCHAR::endLine() {
  if (!toPdf_) return;
  pages_.back().push_back({std::move(line_), LineHeight});
  line_.clear();
}

// The page as the character printer would fill it: each line one feed below the one
// before, from the top margin down (the driver's page breaks stay where they are), characters at 10 to the inch (17 condensed, twice as
// wide in double width). A list wider than the page is set smaller as a whole, so that
// its columns stay in line.
void PRINTCHAR::printPdf() {
  // A last line without its "<LF>" would otherwise be left out of the document.
  if (!line_.empty()) endLine();
  pr::Printer dc;
  pr::PresSpace ps;
  const auto failed = [&] {
    plainBox(dc.lastError().empty() ? std::string("A lista nyomtatása nem sikerült!") : dc.lastError());
  };
  if (!dc.create(printer_)) return failed();
  const pr::PaperSize paper = dc.paperSize();
  if (!ps.create(dc, {dc.pageWidth(), dc.pageHeight()}, pr::Unit::LoMetric)) return failed();
  // Width of one character in tenths of a millimetre: 25.4 normal, about 14.94 condensed, doubled
  // when wide.
  const auto pitch = [](const Piece& p) { return (p.condensed ? 254.0 / 17 : 25.4) * (p.wide ? 2 : 1); };
  const auto chars = [](const std::string& t) {
    double n = 0;
    // Counts UTF-8 characters by passing over continuation bytes, so an accented letter of two
    // bytes takes one column.
    for (unsigned char c : t) n += (c & 0xC0) != 0x80;
    return n;
  };
  // The margin is measured from the edge of the sheet, drawing from the edge of the printable
  // area, hence the subtraction.
  const double left = std::max(0.0, Margin[1] - paper.left);
  double widest = 0;
  for (const auto& page : pages_)
    for (const Line& l : page) {
      double w = 0;
      for (const Piece& p : l.pieces) w += chars(p.text) * pitch(p);
      widest = std::max(widest, w);
    }
  const double room = dc.pageWidth() - left;
  // 132 normal characters need 3352.8; with room for 1900 everything shrinks to about 0.57. Lists
  // that fit are never enlarged.
  const double scale = widest > room && widest > 0 ? room / widest : 1.0;
  if (!dc.startDoc(szulo ? platform::ALLTRIM(szulo->Title) : std::string())) return failed();
  bool ok = true;
  for (std::size_t n = 0; n < pages_.size() && ok; ++n) {
    if (n > 0) ok = dc.newPage();
    double y = PaperSize[1] - Margin[0] - paper.bottom;
    for (const Line& l : pages_[n]) {
      y -= l.feed;  // every line end moves the paper, an empty line's too
      double x = left;
      for (const Piece& p : l.pieces) {
        pr::Font f = p.wide ? pr::largeFixedFont() : pr::mediumFixedFont();
        // Point size, character width and the step in x share one scale, so the columns of all
        // lines stay aligned.
        f.setNominalPointSize(f.nominalPointSize() * scale);
        f.width = pitch(p) * scale;
        f.bold = p.bold, f.italic = p.italic, f.underscore = p.underline;
        ps.setFont(f);
        ps.stringAt({x, y}, p.text);
        x += chars(p.text) * pitch(p) * scale;
      }
    }
  }
  ok = ok && dc.endDoc();
  if (!ok) {
    dc.abortDoc();
    return failed();
  }
  SpoolFile = dc.outputFile();
  vexa2::reportPrintFile(SpoolFile);
}

void PRINTCHAR::PrintDoc() {
  write(aCodes[17]);
  // Noted before closeFile, which resets file_.
  const bool hadFile = file_ >= 0;
  closeFile();
  std::optional<std::string> bytes;
  // Read back only after closing, when all buffered bytes are in the file and any write error is
  // known; an incomplete file is not sent.
  if (!Preview && hadFile && !writeFailed_) bytes = platform::sys::readFile(FileName);
  JobBytes = bytes.value_or(std::string());
  // The PDF is drawn from the recorded pages, not from the bytes of the scratch file.
  if (toPdf_) {
    printPdf();
  } else if (!Preview && hadFile) {
    constexpr const char* kNotPrinted = "A lista nem került nyomtatásra, az adatokon nem változott semmi.";
    // The plain box breaks its lines at CR.
    const auto linesBox = [](std::string text) {
      std::replace(text.begin(), text.end(), ';', '\r');
      plainBox(text);
    };
    if (writeFailed_) {
      linesBox("A nyomtatási fájl írása nem sikerült, a lista nem került nyomtatásra!;" +
               failureForUser(fileFailure({}, FileName, platform::osCodeFromErrno(writeErr_), kNotPrinted,
                                          "nyomtassa ki újra a listát")));
    } else if (pr::spoolerActive(LPTPort)) {
      std::string error;
      pr::FailedJobFile failed;
      if (!bytes) {
        linesBox("A nyomtatási fájl nem olvasható!;" +
                 failureForUser(fileFailure({}, FileName, platform::sys::FERROR(), kNotPrinted,
                                            "nyomtassa ki újra a listát", FileFailure::Read)));
      } else if (!pr::spoolerSend(LPTPort, *bytes, szulo ? szulo->Title : std::string(), &SpoolFile, &error,
                                  &failed)) {
        if (!failed.file.empty())
          linesBox("A nyomtatási feladat nem írható, a lista nem került nyomtatásra!;" +
                   failureForUser(
                       fileFailure({}, failed.file, failed.osCode, kNotPrinted, "nyomtassa ki újra a listát")));
        else
          linesBox((error.empty() ? std::string("A nyomtatás nem sikerült") : error) + ".;" + kNotPrinted +
                   ";Teendő: ellenőrizze a nyomtatót (be van-e kapcsolva, fogad-e feladatot), majd nyomtassa ki "
                   "újra a listát.");
      }
    } else {
      plainBox("Nincs aktív spooler!");
    }
  }
  // The name is cleared so that the destructor does not erase the file a second time.
  if (!FileName.empty()) platform::sys::FERASE(FileName);
  FileName.clear();
}

}  // namespace kerno
