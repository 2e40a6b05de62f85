/*
 * Carries a text list from its start to its output. LISTIND points the printer channel at a list
 * file, the calling routine writes its rows there, and FEJLEC or FEJLEC52 puts a header on each
 * new page. LISTVEG then picks LISTVEGA or LISTVEGF, which release the channel, read the file back
 * line by line through SEQFILSOR and erase it. The steps share public variables, above all
 * pub_lapsz (the page count), pub_kelpar (the mode) and the print tags, besides the channel's row
 * counter. LISTIND therefore has to come before the first header, since it resets both the count
 * and the row.
 */
#include "proclib/textlist/listfile.h"

#include <cmath>

#include "platform/core/memvar.h"
#include "platform/gui/presparam.h"
#include "platform/gui/window.h"
#include "platform/print/printer.h"
#include "platform/sys/files.h"
#include "platform/sys/numbered.h"
#include "platform/sys/textout.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/progend.h"
#include "proclib/table/strumod.h"
#include "proclib/textlist/document.h"
#include "proclib/textlist/pubtext.h"

namespace kerno {

namespace gui = platform::gui;
using platform::Value;
using textlist::pubLogical;
using textlist::pubText;

namespace {

platform::sys::TextChannel& channel() { return platform::sys::TextChannel::instance(); }

// A variable that is not set comes back as a Nil Value, so pubNumber and pubTag fall through to
// their defaults.
Value pubValue(const char* name) { return platform::memvarGet(name).value_or(Value()); }
int pubNumber(const char* name, int fallback) { return int(pubValue(name).numOr(fallback)); }
std::string pubTag(const char* name, const char* fallback) {
  const Value v = pubValue(name);
  return v.isText() ? v.text() : std::string(fallback);
}

// The framework's mode; 0 is refused and ends the program.
int kelpar() {
  // An unset pub_kelpar counts as 53, so it takes an explicit 0 to end the program here.
  const int mode = pubNumber("pub_kelpar", 53);
  if (mode == 0) {
    HIBAUZ("Állítsd be a Kelpar üzemmódot (52,53)!");
    endProgram("pub_kelpar 0");
  }
  return mode;
}

// The day the list file was begun (LISTIND), read with the time of pub_lido: every page
// header of the list shows it, so a list made across midnight carries one date.
platform::Date& listDay() {
  // One date for the whole process: it outlives a list and is overwritten by the next LISTIND.
  static platform::Date day;
  return day;
}

// "Készült:" and the date, or the date and the time of the list's start.
std::string madeText() {
  // Without an earlier LISTIND the stored day is empty and today's date stands in for it.
  const std::string date = platform::DTOC(listDay().isEmpty() ? platform::DATE() : listDay());
  return pubLogical("pub_lidokell") ? date + " " + pubText("pub_lido") : "Készült:" + date;
}

std::string owner(long width) { return platform::PADC(platform::ALLTRIM(pubText("pub_tulaj")), width); }

// The printer channel back to its file-less state: printer off, console on.
void closeChannel() {
  // LISTVEGA and LISTVEGF call this before they open the list file for reading, so that nothing
  // more is written into it and the console that LISTIND switched off works again.
  channel().setPrinterFile("");
  channel().setPrinter(false);
  channel().setConsole(true);
}

// For an array the title is its first element, the same position gralistArgs reads as the title;
// an empty array gives an empty title.
std::string titleText(const Value& title) {
  if (title.isArray()) return title.items().empty() ? std::string() : title.items()[0].textOr();
  return title.textOr();
}

// The GRALIST arguments of an array of up to 14 positional values.
GralistArgs gralistArgs(const Value& a) {
  // A position past the end reads as Nil, and a value of the wrong type becomes an empty optional,
  // so a short or mixed array leaves those arguments unset instead of failing. Numbers are cut to
  // whole ones: 1.9 becomes 1.
  auto at = [&a](std::size_t i) { return i < a.items().size() ? a.items()[i] : Value(); };
  auto text = [&](std::size_t i) { return at(i).isText() ? std::optional<std::string>(at(i).text()) : std::nullopt; };
  auto num = [&](std::size_t i) { return at(i).isNumber() ? std::optional<int>(int(at(i).num())) : std::nullopt; };
  auto flag = [&](std::size_t i) { return at(i).isLogical() ? std::optional<bool>(at(i).logical()) : std::nullopt; };
  GralistArgs g;
  g.title = text(0);
  g.saveMode = num(1);
  g.printMode = num(2);
  g.header = flag(3);
  g.rule = flag(4);
  g.footer = flag(5);
  g.logo = flag(6);
  g.preview = flag(7);
  // Assigned just when a number is present; otherwise the default of GralistArgs stays.
  if (at(8).isNumber()) g.saved = at(8).num();
  g.printer = text(9);
  g.show = flag(10);
  g.landscape = flag(11);
  g.a5 = flag(12);
  g.alias = text(13);
  return g;
}

}  // namespace

std::string LISTIND(const std::optional<std::string>& name) {
  listDay() = platform::DATE();
  platform::setPub("pub_lido", Value(platform::LEFT(platform::TIME(), 5)));
  const std::string dir = platform::sys::scratchDirectory();
  std::string file;
  // Without a name the file depends on pub_azon alone: 7 gives "wlista07.lst", and the next
  // unnamed list with the same pub_azon gets the same path. LISTVEG builds this path again when it
  // is given no file, so the two expressions must stay alike.
  if (!name) {
    file = dir + "wlista" + platform::STRZERO(pubNumber("pub_azon", 0), 2) + ".lst";
  } else {
    std::string base = platform::ALLTRIM(*name);
    // Base and number together fit in 8 characters. A base of 7 letters leaves one digit, so
    // numbers up to 10 - 2 = 8; one of 8 letters or more is cut to 6, which leaves two digits and
    // numbers up to 98.
    if (platform::LEN(base) > 7) base = platform::LEFT(base, 6);
    const int digits = 8 - int(platform::LEN(base));
    const int last = int(std::pow(10.0, digits)) - 2;
    // Claimed by an exclusive create, so no other list and no other workstation takes it.
    if (!platform::sys::claimNumberedFile(dir, platform::LOWER(base), 1, ".lst", 1, last, &file)) {
      HIBAUZ("Nem tudok listafájlt csinálni...");
      endProgram("no free list file name");
    }
  }
  // Page 0 tells FEJLEC that no header has been written yet, so its first call writes one whatever
  // the row is and sends no form feed.
  platform::setPub("pub_lapsz", Value(0));
  channel().setConsole(false);
  channel().setPrinterFile(file);
  channel().setPrinter(true);
  // A new list counts its rows from 0, whatever the channel wrote before it.
  channel().SETPRC(0, 0);
  return file;
}

// In a mode other than 53 the call goes to FEJLEC52, which does not look at sorszaml and writes a
// header each time, so the caller has to decide there when a page is full.
bool FEJLEC(const std::vector<std::string>& list_szov, int sorszaml, std::optional<bool> szeles_,
            std::optional<bool> vonal_, std::optional<bool> ecim_, std::optional<bool> fekvo_) {
  if (kelpar() != 53) return FEJLEC52(78, list_szov);
  const bool szeles = szeles_.value_or(false), vonal = vonal_.value_or(true), ecim = ecim_.value_or(true),
             fekvo = fekvo_.value_or(false);
  // The upper rule is cdb characters wide, the lower one fdb. LISTVEGA turns rule lines of 78 or
  // 129 characters into one long stroke; the landscape widths 105, 110 and 180 go through its
  // character loop instead.
  const int cdb = fekvo ? 105 : 78;
  const int fdb = fekvo ? (szeles ? 180 : 110) : (szeles ? 129 : 78);
  int page = pubNumber("pub_lapsz", 0);
  std::string ff;
  // With sorszaml 60 and page 1, row 59 returns false and writes nothing, while row 60 prepares a
  // form feed, sets the row back to 0 and goes on to write page 2. On page 0 neither the form feed
  // nor the reset is needed.
  if (channel().PROW() >= sorszaml) {
    if (page > 0) {
      ff = pubTag("lapdob", "\f");
      channel().SETPRC(0, 0);
    }
  } else if (page != 0) {
    return false;
  }
  platform::setPub("pub_lapsz", Value(++page));
  if (ecim) {
    const long width = fekvo ? 80 : (pubLogical("pub_lidokell") ? 53 : 51);
    // The form feed leads the header line itself and so takes no row of its own. LISTVEGA looks
    // its tags up as kondki, dupnobe and dupnoki, so the p_ variables must hold the same texts for
    // the bold name to become a font change; the defaults agree.
    channel().QOut(ff + pubTag("p_condki", "<C->") + madeText() + pubTag("p_boldbe", "<B+>") + owner(width) +
                   pubTag("p_boldki", "<B->") + platform::STR(page, 5) + ".lap");
    if (vonal) channel().QOut(platform::REPLICATE("═", cdb));
    // Without the header line the form feed still has to go out, here on a line of its own.
    channel().QOut("");
  } else if (!ff.empty()) {
    channel().QOut(ff);
  }
  for (const auto& l : list_szov) channel().QOut(l);
  if (vonal) channel().QOut(platform::REPLICATE("─", fdb));
  return true;
}

bool FEJLEC52(int list_h, const std::vector<std::string>& lines) {
  if (kelpar() == 0) return false;
  int page = pubNumber("pub_lapsz", 0);
  // The first page gets no form feed, as the count is still 0 then.
  if (page > 0) channel().QOut(pubTag("lapdob", "\f"));
  platform::setPub("pub_lapsz", Value(++page));
  channel().QOut(pubTag("kondki", "<C->") + madeText() + pubTag("dupnobe", "<B+>") +
                 owner(pubLogical("pub_lidokell") ? 53 : 51) + pubTag("dupnoki", "<B->") + platform::STR(page, 5) +
                 ". lap");
  channel().QOut("");
  // Lines after the fifth are dropped.
  for (std::size_t i = 0; i < lines.size() && i < 5; ++i) channel().QOut(platform::PADC(lines[i], list_h));
  channel().QOut("");
  return true;
}

// A lone LF stays inside the returned line, which is why LISTVEGF and LISTVEGA look for one there.
// An empty line comes back as "", distinct from the one-byte end mark; a line holding just that
// byte ends the callers' loops too, since they compare the whole text.
std::string SEQFILSOR(std::FILE* file) {
  // Read up to the CR LF whatever the line's length; a last line without it is returned
  // as it stands.
  std::string line;
  bool any = false;
  for (int c; (c = std::getc(file)) != EOF;) {
    any = true;
    if (c == '\n' && !line.empty() && line.back() == '\r') {
      line.pop_back();
      return line;
    }
    line += static_cast<char>(c);
  }
  return any ? line : std::string(1, '\x1a');
}

int LISTVEGF(const std::string& file, const std::string& title, const Value& keep, std::optional<bool> wait_) {
  const bool wait = wait_.value_or(true);
  closeChannel();
  {
    // The inner scope ends the document's life before the list file is erased. The document's own
    // header is switched off because the list file already carries page headers.
    DOCUMENT doc;
    doc.DefaultHeader = false;
    doc.setheader({});
    doc.Title = title;
    std::shared_ptr<STRUMOD> tur;
    // Two kinds of progress display, each with its own closing call below; tur also tells the loop
    // whether there is something to advance.
    if (wait)
      tur = TUR();
    else
      PROGRESSBE();
    const std::string ff = pubTag("lapdob", "\f"), lf = pubTag("sorem", "\n");
    if (std::FILE* f = platform::sys::openForReading(file)) {
      long count = 0;
      for (std::string raw; (raw = SEQFILSOR(f)) != "\x1a";) {
        if (++count % 200 == 0 && tur) JELPOROG(tur);
        const std::string decoded = platform::cp852::decode(raw);
        // An empty line goes in as one space, so it still counts as a line of the document.
        const std::string line = decoded.empty() ? std::string(" ") : decoded;
        if (line.find(ff) == std::string::npos && line.find(lf) == std::string::npos) {
          doc.addline(line);
          continue;
        }
        std::string buf;
        // Splits the line at the feeds: "abc\fdef" adds "abc", starts a page and adds "def". A
        // blank part before a feed is dropped, so a line that begins with a form feed leaves no
        // stray row on the old page. The comparison is byte by byte, so a feed tag has to be a
        // single byte to split here.
        for (char c : line) {
          if (std::string(1, c) == ff || std::string(1, c) == lf) {
            if (!platform::ALLTRIM(buf).empty()) doc.addline(buf);
            buf.clear();
            if (std::string(1, c) == ff) doc.NewPage();
          } else {
            buf += c;
          }
        }
        doc.addline(buf.empty() ? std::string(" ") : buf);
      }
      std::fclose(f);
    }
    if (tur)
      NTUR(tur);
    else
      PROGRESSKI();
    doc.UserInterface(-2, -2);
    // LISTVEG passes the mode 52 switch in upper case, so this exact comparison also serves a
    // caller's "i". The numeric switch of mode 53 does not match and saves nothing here.
    if (keep.isText() && keep.text() == "I") doc.SaveDocument(title, false);
    doc.Destroy();
  }
  platform::sys::FERASE(file);
  return 0;
}

namespace {

// The strokes of a box-drawing character in its cell at (x, y), w wide: {vertical from, to}
// and {horizontal from x, to x} relative to the cell; a block fills a part of the cell.
struct Stroke {
  const char* ch;
  int v0, v1;        // vertical stroke at x + 6 from y + v0 to y + v1 (v0 == v1: none)
  int h0, h1;        // horizontal stroke at y + 12 from x + h0 to x + h1 (h0 == h1: none)
  int b0, b1;        // block from y + b0 to y + b1 across the cell (b0 == b1: none)
};

// Offsets count upwards from the cell's bottom, as LISTVEGA lowers y by 40 for each row: "┌" has
// its vertical from 0 to 12, below the crossing at 12, and "└" from 12 to 39, above it.
// Double-line characters have the same strokes as their single counterparts.
constexpr Stroke kStrokes[] = {
    {"█", 0, 0, 0, 0, 0, 40},   {"▄", 0, 0, 0, 0, 0, 20},   {"▀", 0, 0, 0, 0, 20, 40},
    {"┌", 0, 12, 6, 24, 0, 0},  {"╔", 0, 12, 6, 24, 0, 0},  {"─", 0, 0, 0, 24, 0, 0},
    {"═", 0, 0, 0, 24, 0, 0},   {"┬", 0, 12, 0, 24, 0, 0},  {"╦", 0, 12, 0, 24, 0, 0},
    {"┐", 0, 12, 0, 6, 0, 0},   {"╗", 0, 12, 0, 6, 0, 0},   {"│", 0, 39, 0, 0, 0, 0},
    {"║", 0, 39, 0, 0, 0, 0},   {"├", 0, 39, 6, 24, 0, 0},  {"╠", 0, 39, 6, 24, 0, 0},
    {"┼", 0, 39, 0, 24, 0, 0},  {"╬", 0, 39, 0, 24, 0, 0},  {"┤", 0, 39, 0, 6, 0, 0},
    {"╣", 0, 39, 0, 6, 0, 0},   {"└", 12, 39, 6, 24, 0, 0}, {"╚", 12, 39, 6, 24, 0, 0},
    {"┴", 12, 39, 0, 24, 0, 0}, {"╩", 12, 39, 0, 24, 0, 0}, {"┘", 12, 39, 0, 6, 0, 0},
    {"╝", 12, 39, 0, 6, 0, 0},
};

// Compares the whole UTF-8 sequence; nullptr means the character is ordinary text.
const Stroke* strokeOf(std::string_view ch) {
  for (const auto& s : kStrokes)
    if (ch == s.ch) return &s;
  return nullptr;
}

// The characters of a UTF-8 text, one string each.
std::vector<std::string> characters(const std::string& text) {
  // The lead byte gives the length: "é" starts with 0xC3 and takes 2 bytes, "─" starts with 0xE2
  // and takes 3. A sequence cut off at the end of the text yields what is left, as substr stops
  // there.
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  // An empty search text is found at every position, so without this exit the loop would not end.
  // Stepping past the inserted text keeps it from being searched again.
  if (from.empty()) return s;
  for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
  return s;
}

}  // namespace

int LISTVEGA(const std::string& file, const Value& title, const Value& keep_, std::optional<bool> wait_,
             const std::optional<std::string>& printer, std::optional<bool> landscape) {
  const bool wait = wait_.value_or(true);
  const int mode = pubNumber("pub_kelpar", 53);
  // Nil becomes 1 in mode 53, which the closing test does not take as a request to save; that
  // needs an explicit 2.
  const Value keep = keep_.isNil() && mode == 53 ? Value(1) : keep_;
  closeChannel();
  GralistArgs args;
  // An array brings the complete set of arguments, and the separate printer and landscape
  // parameters are then not used.
  if (title.isArray()) {
    args = gralistArgs(title);
  } else {
    args.title = title.textOr();
    args.saveMode = 1;
    args.printMode = 1;
    args.header = false;
    args.rule = false;
    args.footer = true;
    args.logo = true;
    args.printer = printer;
    args.show = true;
    args.landscape = landscape;
  }
  auto obi = GRALIST(args);
  // With no graphic list to draw on, the list file is still erased and the call ends without
  // output.
  if (!obi) {
    platform::sys::FERASE(file);
    return 0;
  }
  obi->balmargo = 1;
  // These heights serve when the printer cannot be created; otherwise the paper size of the chosen
  // printer replaces them.
  double extent = obi->grafekvo ? 2770 : 2870;
  {
    platform::print::Printer p;
    if (p.create(obi->usedPrinter())) {
      const auto ps = p.paperSize();
      extent = obi->grafekvo ? ps.right - ps.left : ps.top - ps.bottom;
    }
  }
  double y = extent;
  const double top = extent - 50;
  // kLine is the step from row to row, the two factors are the step from character to character:
  // ten normal characters move x by 254, ten condensed ones by 148.2.
  constexpr double kLine = 40, kNormFakt = 25.4, kKondFakt = 14.82;
  const int norm = obi->font(std::string("12.Courier New"));
  const int kond = obi->font(std::string("12.Courier New"), false, false, nullptr, 238, 13);
  const int normkiem = obi->font(std::string("12.Courier New Bold"));
  const int kondkiem = obi->font(std::string("12.Courier New Bold"), false, false, nullptr, 238, 15);
  obi->font(gui::nationalText(126));
  obi->fejlec({}, 200);
  std::shared_ptr<STRUMOD> tur;
  if (wait) tur = TUR();

  double x = 0;
  std::string kisor;
  // efont and efakt belong to the segment collected in kisor, font and pending to the text that
  // follows the latest tag. An empty efont means that print is given no font, an empty font that
  // no change is waiting.
  std::optional<int> efont = norm, font = norm;
  double efakt = kNormFakt, pending = kNormFakt;
  bool condensed = false, bold = false;
  int page = 0, progress = 60;
  auto draw = [&](const std::string& text, std::optional<double> at, double row, std::optional<int> f) {
    obi->print(text, at, row, f);
  };
  // The collected segment drawn at x in its font; x moves past it.
  auto flushSegment = [&] {
    draw(kisor, x, y, efont);
    x += double(platform::LEN(kisor)) * efakt;
    efont = font;
    efakt = pending;
    kisor.clear();
  };

  draw("", 0, y, norm);
  efont.reset();
  const std::string kondbe = pubTag("kondbe", "<C+>"), kondki = pubTag("kondki", "<C->"),
                    dupnobe = pubTag("dupnobe", "<B+>"), dupnoki = pubTag("dupnoki", "<B->");
  if (std::FILE* f = platform::sys::openForReading(file)) {
    for (std::string raw; (raw = SEQFILSOR(f)) != "\x1a";) {
      if (++progress > 50) {
        if (tur) {
          JELPOROG(tur);
          tur->static1->setCaption(std::to_string(page) + ". oldal");
        }
        progress = 0;
      }
      // A blank line becomes one space, so that kisor is not empty and the next line still moves y
      // down a row.
      std::string line = platform::TRIM(platform::cp852::decode(raw));
      if (line.empty()) line = " ";
      bool first = true;
      // The line before is drawn once the next one has come.
      if (kisor.empty()) {
        x = 0;
        draw("", 0, y, efont);
        efont.reset();
      } else {
        draw(kisor, x, y, efont);
        x = 0;
        efont = font;
        efakt = pending;
        font.reset();
        kisor.clear();
        y -= kLine;
      }
      const long len = long(platform::LEN(line));
      // This rule takes no row: with y at 1000 the strokes lie at 1025 and 1027 and the next text
      // stands at 1000. The "─" rule below takes one: y becomes 960, the stroke lies at 1025 and
      // the next text stands at 960.
      if ((len == 78 || len == 129) && line == platform::REPLICATE("═", len)) {
        obi->line({0, y + 25}, {1970, y + 25});
        obi->line({0, y + 27}, {1970, y + 27});
        continue;
      }
      if ((len == 78 || len == 129) && line == platform::REPLICATE("─", len)) {
        y -= kLine;
        obi->line({0, y + 65}, {1970, y + 65});
        continue;
      }
      // Each tag shrinks to one control byte, so the character loop meets it as a single
      // character.
      line = replaceAll(line, kondbe, "\x01");
      line = replaceAll(line, kondki, "\x02");
      line = replaceAll(line, dupnobe, "\x03");
      line = replaceAll(line, dupnoki, "\x04");
      // A tag draws nothing itself. The added space gives a closing tag a character to act on and
      // leaves kisor filled, without which a line ending in a tag could lose its row step.
      if (!line.empty() && line.back() >= 1 && line.back() <= 4) line += ' ';
      const auto chars = characters(line);
      for (std::size_t i = 0; i < chars.size(); ++i) {
        const std::string& ch = chars[i];
        const bool lastChar = i + 1 == chars.size();
        if (ch.size() == 1 && ch[0] >= 1 && ch[0] <= 4) {
          // Two independent switches select one of four fonts: condensed on, then bold on gives
          // kondkiem, and condensed off after that leaves normkiem. They hold across line ends
          // until a tag changes them.
          if (ch[0] == 1) condensed = true;
          if (ch[0] == 2) condensed = false;
          if (ch[0] == 3) bold = true;
          if (ch[0] == 4) bold = false;
          font = condensed ? (bold ? kondkiem : kond) : (bold ? normkiem : norm);
          pending = condensed ? kKondFakt : kNormFakt;
          continue;
        }
        if (ch == "\n") {
          draw(kisor, std::nullopt, y, efont);
          efont.reset();
          kisor.clear();
          x = 0;
          y -= kLine;
          continue;
        }
        if (ch == "\f") {
          // The font in use is noted before fejlec and set again after it, so the text goes on in
          // the same font on the new page.
          const int current = obi->ut_fova;
          draw(kisor, std::nullopt, y, efont);
          efont.reset();
          kisor.clear();
          obi->fejlec({}, 3100);
          obi->setfont(current);
          ++page;
          x = 0;
          y = top;
          continue;
        }
        // A font change takes effect at the first character after the tag. In "AB<B+>CD" in normal
        // width, "AB" is drawn at x 0, x moves to 50.8 and "CD" is collected in bold from there.
        if (font && font != efont) {
          draw(kisor, x, y, efont);
          x += double(platform::LEN(kisor)) * efakt;
          efont = font;
          efakt = pending;
          kisor.clear();
        }
        if (const Stroke* s = strokeOf(ch)) {
          // first is true when text may have been collected since the last stroke. That text is
          // drawn before the stroke so that x is right; the strokes that follow directly need no
          // further flush.
          if (first || lastChar) {
            flushSegment();
            first = false;
          }
          const double w = efakt;
          if (s->v0 != s->v1) obi->line({x + 6, y + s->v0}, {x + 6, y + s->v1}, 0, AttrList{{4, 0}});
          if (s->h0 != s->h1) obi->line({x + s->h0, y + 12}, {x + s->h1, y + 12}, 0, AttrList{{4, 0}});
          if (s->b0 != s->b1)
            obi->box({x, y + s->b0}, {x + w, y + s->b1}, std::nullopt, 0, 0, 3, AttrList{{5, 0}, {1, 1}});
          x += efakt;
          // A row that ends in a stroke leaves kisor empty, so the step to the next row has to
          // happen here.
          if (lastChar) {
            draw(kisor, std::nullopt, y, efont);
            efont.reset();
            x = 0;
            y -= kLine;
          }
          continue;
        }
        first = true;
        kisor += ch;
      }
    }
    std::fclose(f);
  }
  // Each line is drawn when its successor arrives, so the last one is still waiting after the
  // loop.
  if (!platform::ALLTRIM(kisor).empty()) draw(kisor, x, y, efont);
  if (tur) NTUR(tur);

  const std::string name = titleText(title);
  if (mode == 53 && keep.isNumber() && keep.num() == 2)
    GRALISTVEG(obi, 0, name);
  else if (mode != 53 && keep.isText() && keep.text() == "I")
    GRALISTVEG(obi, 0, name);
  else
    GRALISTVEG(obi);
  platform::sys::FERASE(file);
  return 0;
}

int LISTVEG(const std::vector<Value>& a) {
  auto at = [&a](std::size_t i) { return i < a.size() ? a[i] : Value(); };
  const int mode = kelpar();
  const Value pobj = at(5);
  // Looked up again after the list has been shown, so a window that was closed in the meantime is
  // not enabled. An object that is no Window, or has another status, is passed over.
  auto window = [&pobj]() -> std::shared_ptr<gui::Window> {
    if (!pobj.isObject()) return nullptr;
    auto w = std::dynamic_pointer_cast<gui::Window>(pobj.object());
    return w && w->Status() == 1 ? w : nullptr;
  };
  if (auto w = window()) w->disable();
  const bool graphic = pubLogical("pub_graflist");
  if (mode == 53) {
    const std::string file = at(0).textOr();
    const Value pmegn = at(1).isNil() ? Value(std::string()) : at(1);
    const std::string pmegn1 = at(2).textOr();
    if (graphic) {
      if (pmegn.isArray())
        LISTVEGA(file, pmegn);
      else
        LISTVEGA(file, Value(platform::ALLTRIM(pmegn.textOr()) + " " + platform::ALLTRIM(pmegn1)), at(3),
                 std::nullopt, std::nullopt, at(4).isLogical() ? std::optional<bool>(at(4).logical()) : std::nullopt);
    } else {
      // The landscape argument goes on as the wait switch, as the callers have always had it.
      LISTVEGF(file, titleText(pmegn), at(3), at(4).isLogical() ? std::optional<bool>(at(4).logical()) : std::nullopt);
    }
  } else {
    const std::string file = at(0).isText() ? at(0).text()
                                            : platform::sys::scratchDirectory() + "wlista" +
                                                  platform::STRZERO(pubNumber("pub_azon", 0), 2) + ".lst";
    const Value qfej = pubValue("qfej");
    // The title falls back from the argument to the public variable qfej and then to an empty
    // text.
    const std::string title = at(1).isText() ? at(1).text() : qfej.isText() ? qfej.text() : std::string();
    const Value keep = Value(platform::UPPER(at(2).isText() ? at(2).text() : std::string("N")));
    if (graphic)
      LISTVEGA(file, Value(title), keep, true, std::nullopt,
               at(3).isLogical() ? std::optional<bool>(at(3).logical()) : std::nullopt);
    else
      LISTVEGF(file, title, keep);
  }
  if (auto w = window()) w->enable();
  return 0;
}

}  // namespace kerno
