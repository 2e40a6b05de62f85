// The drawing object: state, fonts and text output, measuring and line breaking, the
// graphic primitives, page breaks and the page store, the replay of stored commands and
// drawing fragments. The preview window's part is in mypreview_window.cpp.
#include "proclib/preview/mypreview.h"

#include <algorithm>
#include <cmath>

#include "classlib/appsvc/app.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/gui/resources.h"
#include "platform/print/bitmap.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/preview/pagecmd.h"
#include "proclib/preview/vygpreview.h"
#include "proclib/syssvc/maker.h"
#include "proclib/table/reclock.h"

namespace kerno {

namespace db = platform::db;
namespace pr = platform::print;
using platform::Value;
using namespace preview;

namespace {

// A variable that is missing or holds something other than text reads as empty text, and pubFlag()
// below reads such a one as false, so callers need no check of their own.
std::string pubText(const char* name) {
  auto v = platform::memvarGet(name);
  return v && v->isText() ? v->text() : std::string();
}
bool pubFlag(const char* name) {
  auto v = platform::memvarGet(name);
  return v && v->isLogical() && v->logical();
}

// An attribute array of n entries (NIL: unchanged) from {index, value} pairs; pairs whose
// index lies outside the array are left out.
Value attrArray(const AttrList& pairs, std::size_t n) {
  // Indexes count from 1, so pair {4, 0} lands in items()[3]. Slots that no pair names stay NIL,
  // and when an index occurs twice the later pair wins.
  Value a = Value::array(n);
  for (const auto& [i, v] : pairs)
    if (i >= 1 && static_cast<std::size_t>(i) <= n) a.items()[static_cast<std::size_t>(i - 1)] = Value(v);
  return a;
}
// Each pair becomes ten characters, five for the index and five for the value, which is the group
// size that mentfeld() cuts the tail by when it replays the line.
std::string pairText(const AttrList& pairs) {
  std::string t;
  for (const auto& [i, v] : pairs) t += num(i) + num(v);
  return t;
}
// The value is rounded first and its sign counts as a character: 99999 still fits the
// five-character field, 100000 and -10000 do not.
bool needsWide(double v) { return platform::ALLTRIM(platform::STR(platform::ROUND(v, 0), 10)).size() > 5; }

// Groups of a command's tail: {index, value} with the index in the first `idx` characters.
AttrList groups(const std::string& tail, long size, long idx) {
  // With size 10 and idx 5 a tail of 20 characters gives two pairs. The integer division drops an
  // incomplete group at the end.
  AttrList out;
  const long n = static_cast<long>(platform::LEN(tail)) / size;
  for (long g = 0; g < n; ++g) {
    const std::string grp = platform::SUBSTR(tail, g * size + 1, size);
    out.push_back({static_cast<int>(field(grp, 1, idx)), field(grp, idx + 1, size - idx)});
  }
  return out;
}

// The size a bitmap is drawn at: its pixel size as 0.1 mm when neither side is given, the
// missing side by its proportions, both as given.
std::array<double, 2> drawnSize(double bw, double bh, std::optional<double> width, std::optional<double> height) {
  // A 200 x 100 pixel picture with only width 400 given becomes 400 x 200, since 100 * 400 / 200 =
  // 200. The pixel sizes are divisors here, so callers must turn away a picture with a zero side
  // before calling.
  if (!width && !height) return {bw, bh};
  if (!height) return {*width, bh * *width / bw};
  if (!width) return {bw * *height / bh, *height};
  return {*width, *height};
}

// The bitmap's own loader is tried first, then the GUI's resource table. On false, bmp must not be
// drawn.
bool loadResourceBitmap(pr::Bitmap& bmp, int id) {
  if (bmp.loadResource(id)) return true;
  const QPixmap pm = platform::gui::resourceBitmap(id);
  if (pm.isNull()) return false;
  bmp.setImage(pm.toImage());
  return true;
}

}  // namespace

// ---- Construction ---------------------------------------------------------------------

std::shared_ptr<MyPreview> MyPreview::make(bool landscape, const ListSettings& settings) {
  // init() runs when the object already has its owner, so the members it builds are released with
  // it if init() is left by an exception.
  std::shared_ptr<MyPreview> p(new MyPreview);
  p->init(landscape, settings);
  return p;
}

// A document still open when the last owner lets go is aborted, not finished. The dialog is
// destroyed only while its status is 1.
MyPreview::~MyPreview() {
  if (csprinter && csprinter->inDocument()) csprinter->abortDoc();
  if (odlg && odlg->Status() == 1) odlg->destroy();
}

// The wanted printer counts only while it is in the installed list; otherwise the default printer
// is used. cAktPrinter itself is left unchanged, which is how init() can notice the difference and
// report it.
std::string MyPreview::usedPrinter() const {
  const auto names = pr::printerList();
  if (!cAktPrinter.empty() && std::find(names.begin(), names.end(), cAktPrinter) != names.end()) return cAktPrinter;
  return pr::defaultPrinter();
}

// The page limits are in the unit of the presentation spaces, pr::Unit::LoMetric, with y growing
// upwards. The printer name has to be stored before usedPrinter() is asked, and the window or
// printer must exist before the spaces are created on them.
void MyPreview::init(bool landscape, const ListSettings& s) {
  qqstop = false;
  grafekvo = landscape;
  balmargo = 100;
  a5 = s.a5;
  fekszik = s.fekszik;
  munfile = s.munfile;
  if (grafekvo) {
    max_xpos = emax_xpos = 2700;
    max_ypos = emax_ypos = 2050;
    // A5 narrows only the max_ limits; the emax_ pair keeps the values set above for the full
    // sheet.
    if (a5) {
      max_ypos = 1412;
      max_xpos = 2050;
    }
  } else {
    max_xpos = emax_xpos = 1800;
    max_ypos = emax_ypos = 2850;
    if (a5) max_ypos = 1425;
  }
  preview = s.preview;
  prevshow = s.prevshow;
  cAktPrinter = s.cAktPrinter;
  if (!cAktPrinter.empty() && usedPrinter() != cAktPrinter)
    vexa2::SETSTATUSMESSAGE("A(z) \"" + cAktPrinter + "\" nyomtató nincs telepítve, helyette: " + usedPrinter());
  // The 600 x 450 dialog is centred on the desktop: with a desktop 1920 wide its x is (1920 - 600)
  // / 2 = 660.
  const platform::gui::Size desk = platform::gui::AppDesktop()->currentSize();
  odlgsize = {600, 450};
  odlgpos = {(desk.w - 600) / 2, (desk.h - 450) / 2};
  magszor = 1;
  if (preview) {
    // buildWindow() has to come first, as both the drawing space and the printer used below are
    // taken from oview.
    buildWindow();
    ops = oview->presSpace();
    nyomtatas = false;
    ops->setDrawMode(pr::DrawMode::Record);
    // A second space, created on the window's printer with the preview's page size, serves for
    // measuring, so that text is measured without touching the recording space; see
    // measureSpace().
    csips = std::make_shared<pr::PresSpace>();
    csips->create(*oview->printer, pr::Size{oview->aPageSize[0], oview->aPageSize[1]}, pr::Unit::LoMetric);
  } else {
    nyomtatas = true;
    ops = std::make_shared<pr::PresSpace>();
    // The printer is created before the space that draws on it, and the document is opened before
    // anything can be drawn. If it is still open at the end, the destructor aborts it.
    csprinter = std::make_shared<pr::Printer>();
    csprinter->create(usedPrinter(), fekszik);
    ops->create(*csprinter, pr::Size{csprinter->pageWidth(), csprinter->pageHeight()}, pr::Unit::LoMetric);
    csprinter->startDoc();
  }
  // The cursor starts 100 units below the top limit: in portrait A4 ypos is 2850 - 100 = 2750.
  // Rows then move towards 0.
  xpos = balmargo;
  ypos = max_ypos - 100;
  vonpos = max_ypos;
}

// ---- Fonts and text -----------------------------------------------------------------

int MyPreview::font(const std::optional<std::string>& name, bool underscore, bool strikeOut, pr::PresSpace* space,
                    int codePage, std::optional<double> width, std::optional<double> height) {
  // Registers a font and makes it the current one. The number returned is its 1-based place in
  // fotmb, and stored pages refer to fonts by this number, so entries must stay in the order they
  // were made. Each call adds an entry, even for a font already registered; to choose an existing
  // one again use setfont().
  const std::string compound = name.value_or(platform::gui::nationalText(127));
  pr::Font f(compound);
  f.underscore = underscore;
  f.strikeOut = strikeOut;
  f.codePage = codePage;
  if (width) f.width = *width;
  if (height) f.height = *height;
  (void)space;  // a font is a value here: one object serves every space it is selected into
  akt_font2 = compound;
  akt_font = f;
  PreviewFont e;
  e.font = f;
  e.name = compound;
  // Ten characters are measured at once and divided by ten, which averages the widths. The second
  // text replaces one digit with a minus, so the difference is how much narrower the minus is:
  // with 200 and 192, digitWidth is 20 and minusCorr 8. nprint() works from these figures.
  const double digits = gracenter("0123456789", 0, 1000)[1];
  const double minus = gracenter("-123456789", 0, 1000)[1];
  e.spaceWidth = grahossz(std::string(10, ' ')) / 10;
  e.height = gracenter("Ő", 0, 1000)[2];
  e.digitWidth = digits / 10;
  e.minusCorr = digits - minus;
  magas = e.height;
  ++foszam;
  ops->setFont(f);
  fotmb.push_back(e);
  const int n = static_cast<int>(fotmb.size());
  // The FONT line defines the font and the FOVA line selects it. A width or height that was not
  // given is stored as -1, which mentfeld() turns back into a missing value.
  if (!nyomtatas) {
    ptmb.push_back(makeFontLine(n, compound, underscore, strikeOut, codePage, width.value_or(-1), height.value_or(-1)));
    ptmb.push_back("FOVA" + num3z(n));
  }
  ut_fova = n;
  return n;
}

// Returns the number that was current before, so that a caller can switch back with a second call.
// A number outside fotmb, or the one already current, changes and records nothing.
int MyPreview::setfont(int n) {
  const int before = ut_fova;
  if (n < 1 || n > static_cast<int>(fotmb.size()) || n == ut_fova) return before;
  const PreviewFont& e = fotmb[static_cast<std::size_t>(n - 1)];
  akt_font = e.font;
  akt_font2 = e.name;
  ops->setFont(e.font);
  ptmb.push_back("FOVA" + num3z(n));
  magas = e.height;
  ut_fova = n;
  return before;
}

// Without a row the cursor goes down one line, a positive row is an absolute position, a negative
// one moves down by that much, and 0 stays on the same row. From ypos 2750 with magas 40 and
// magszor 1: none gives 2710, 2000 gives 2000, -30 gives 2720 and 0 gives 2750.
double MyPreview::rowRule(std::optional<double> row) {
  if (!row) ypos -= magas * magszor;
  else if (*row > 0) ypos = *row;
  else if (*row < 0) ypos += *row;
  return ypos;
}

// In preview nothing is drawn at this point: the text appears when the recorded commands are
// replayed by mentfeld(). Callers therefore have to record the text in ptmb as well.
void MyPreview::drawText(double x, double y, const std::string& text) {
  if (!preview) ops->stringAt({x, y}, text);
}

// x counts from the left margin, while the recorded x already includes balmargo. In the SZOV line
// x stands at character 5, y at 10 and the text from 15 on; block() and mentfeld() rely on these
// positions.
void MyPreview::eprint(const std::string& text, std::optional<double> x, std::optional<double> row) {
  const double y = rowRule(row);
  const double dx = x.value_or(0) + balmargo;
  drawText(dx, y, text);
  ptmb.push_back("SZOV" + num(dx) + num(y) + text);
}

// The plain case goes through eprint() and returns nothing. Otherwise the result is {x, y, width,
// height} with x counted from the margin; width and height stay 0 when the alignment did not call
// for measuring.
std::optional<std::array<double, 4>> MyPreview::print(const std::string& textIn, std::optional<double> xIn,
                                                        std::optional<double> row, std::optional<int> fontNo,
                                                        std::optional<int> align, std::optional<double> right,
                                                        const std::optional<AttrList>& attrs) {
  double x = xIn.value_or(0);
  if (!align && !right && !attrs && (!fontNo || *fontNo == ut_fova)) {
    eprint(textIn, x, row);
    return std::nullopt;
  }
  std::string text = textIn;
  if (fontNo) setfont(*fontNo);
  std::string oldText;
  pr::StringAttrs kept;
  if (attrs) {
    // The attributes in force with their defaults filled in, so that the restoring line
    // names real values (an unset colour is black, not colour 0).
    const Value current = pr::toValue(ops->setStringAttrs(pr::StringAttrs{}));
    // One value too long for five characters widens all fields of the command to ten, because the
    // reader takes a single group size from the code: 10 characters a group for SZOA, 20 for SZCA.
    bool wide = false;
    for (const auto& [i, v] : *attrs) wide = wide || needsWide(v);
    std::string newText;
    for (const auto& [i, v] : *attrs) {
      const double was = i >= 1 && i <= 12 ? current.items()[static_cast<std::size_t>(i - 1)].numOr(0) : 0;
      oldText += num(i) + num(was);
      newText += wide ? num(i, 10) + num(v, 10) : num(i) + num(v);
    }
    ptmb.push_back((wide ? "SZCA" : "SZOA") + newText);
    kept = ops->setStringAttrs(pr::stringAttrsFromValue(attrArray(*attrs, 12)));
  }
  // The row is worked out after setfont(), so a missing row moves down by the height of the new
  // font, not of the previous one.
  const double y = rowRule(row);
  std::array<double, 3> m{0, 0, 0};
  if (!align) {
    // Without an alignment, right limits the length: a positive value is the right edge and a
    // negative one the width itself. With x 300, right 1000 leaves 700 units and right -500 leaves
    // 500. levag() also trims the blanks at both ends.
    if (right) text = levag(text, *right < 0 ? -*right : *right - x);
  } else {
    // The alignment is read as three digits: the first places the text (2 centred, 3 to the
    // right), the second adds a line (2 below the text, 3 through it), the third set to 1 asks for
    // the size. So 200 just centres, and 320 sets to the right with a line below. A number under
    // 100 is padded with blanks.
    const std::string s = platform::STR(*align, 3);
    const char c1 = s[0], c2 = s[1], c3 = s[2];
    if (c1 == '2') {
      m = gracenter(text, x, right);
      x = m[0];
    } else if (c1 == '3') {
      m = graright(text, x, right);
      x = m[0];
    }
    // Here gracenter() serves only to get width and height: x is not taken over from it, so the
    // text stays where it was placed.
    if (m[0] == 0 && (c3 == '1' || c2 != '0')) m = gracenter(text, x, 2000);
    if (c2 == '2') line({x, ypos - 5}, {x + m[1], ypos - 5}, 0, AttrList{{4, 0}});
    else if (c2 == '3') line({x, ypos + m[2] / 3}, {x + m[1], ypos + m[2] / 3}, 0, AttrList{{4, 0}});
  }
  const double dx = x + balmargo;
  drawText(dx, y, text);
  ptmb.push_back("SZOV" + num(dx) + num(y) + text);
  // The earlier attributes are put back both in the space and in the recording; without the second
  // SZOA line the replay would go on with the changed ones.
  if (attrs) {
    ops->setStringAttrs(kept);
    ptmb.push_back("SZOA" + oldText);
  }
  return std::array<double, 4>{x, y, m[1], m[2]};
}

// x is the right edge of the number. The width comes from the font's stored figures without
// measuring, counting every character other than a blank as a digit. With digitWidth 20,
// spaceWidth 10 and minusCorr 8, "-12 345" is 6 * 20 + 10 - 8 = 122 wide, so x 1000 starts at 1000
// + 100 - 122 = 978. Before any font is registered the width is 0 and x is the left edge.
void MyPreview::nprint(const std::string& textIn, std::optional<double> x, std::optional<double> row) {
  const std::string text = platform::ALLTRIM(textIn);
  const double y = rowRule(row);
  double w = 0;
  if (ut_fova > 0) {
    const PreviewFont& e = fotmb[static_cast<std::size_t>(ut_fova - 1)];
    const auto blanks = static_cast<double>(std::count(text.begin(), text.end(), ' '));
    const double chars = static_cast<double>(platform::LEN(text)) - blanks;
    w = chars * e.digitWidth + blanks * e.spaceWidth - (platform::LEFT(text, 1) == "-" ? e.minusCorr : 0);
  }
  const double dx = x.value_or(0) + balmargo - w;
  drawText(dx, y, text);
  ptmb.push_back("SZOV" + num(dx) + num(y) + text);
}

// Sets the characters one by one at a fixed distance, step, whatever their own widths. The
// alignment digits mean the same as in print(), but the place is worked out from the text's
// natural width, not from step.
std::array<double, 4> MyPreview::prtch(const std::string& text, std::optional<double> xIn, std::optional<double> row,
                                       std::optional<int> fontNo, std::optional<int> align,
                                       std::optional<double> right, double step) {
  std::array<double, 3> m{0, 0, 0};
  double x = xIn.value_or(0);
  if (fontNo && *fontNo != ut_fova && *fontNo >= 1 && *fontNo <= static_cast<int>(fotmb.size())) {
    const PreviewFont& e = fotmb[static_cast<std::size_t>(*fontNo - 1)];
    akt_font = e.font;
    akt_font2 = e.name;
    ops->setFont(e.font);
    ptmb.push_back("FOVA" + num3z(*fontNo));
    ut_fova = *fontNo;
    magas = gracenter("Ő", 0, 1000)[2];
  }
  const double y = rowRule(row);
  if (align) {
    const std::string s = platform::STR(*align, 3);
    if (s[0] == '2') x = (m = gracenter(text, x, right))[0];
    else if (s[0] == '3') x = (m = graright(text, x, right))[0];
    if (m[0] == 0 && (s[2] == '1' || s[1] != '0')) m = gracenter(text, x, 2000);
    if (s[1] == '2') line({x, ypos - 5}, {x + m[1], ypos - 5}, 0, AttrList{{4, 0}});
    else if (s[1] == '3') line({x, ypos + m[2] / 3}, {x + m[1], ypos + m[2] / 3}, 0, AttrList{{4, 0}});
  }
  double dx = x + balmargo;
  // The step takes six characters with three decimals, 12.5 becoming "12.500", so the text starts
  // at character 21 instead of 15. The decimals matter because the step is added up over the whole
  // text.
  ptmb.push_back("CHAR" + num(dx) + num(y) + platform::STR(step, 6, 3) + text);
  if (!preview) {
    const auto n = static_cast<long>(platform::LEN(text));
    for (long i = 1; i <= n; ++i, dx += step) ops->stringAt({dx, y}, platform::SUBSTR(text, i, 1));
    x = dx - balmargo;
  }
  return {x, y, m[1], m[2]};
}

// ---- Measuring and breaking ---------------------------------------------------------

pr::PresSpace& MyPreview::measureSpace() {
  // The font is selected on each call because font() and setfont() put it into ops only; csips
  // would otherwise go on measuring with the font of an earlier call.
  if (preview && csips) {
    csips->setFont(akt_font);
    return *csips;
  }
  return *ops;
}

// Width runs from corner 0 to corner 2 of the text box, height from corner 0 down to corner 1.
std::array<double, 2> MyPreview::measure(const std::string& text) {
  const auto box = measureSpace().queryTextBox(text);
  return {box[2].x - box[0].x, box[0].y - box[1].y};
}

double MyPreview::grahossz(const std::string& text) { return measure(text)[0]; }

// Returns {x, width, height}. Between 0 and 1800 a text 500 wide starts at 650. One too wide for
// the room would start before the margin and is held at 0: with right 400 the sum gives -50, so x
// is 0.
std::array<double, 3> MyPreview::gracenter(const std::string& text, double left, std::optional<double> right) {
  const auto [w, h] = measure(text);
  const double x = std::max(0.0, std::trunc((right.value_or(max_xpos) - left - w) / 2) + left);
  return {x, w, h};
}

// The left edge is not used; x is the right edge less the width, 1800 - 500 = 1300, and not below
// 0. A text wider than that therefore starts at the margin and runs past the right edge.
std::array<double, 3> MyPreview::graright(const std::string& text, double, std::optional<double> right) {
  const auto [w, h] = measure(text);
  return {std::max(0.0, std::trunc(right.value_or(max_xpos) - w)), w, h};
}

std::string MyPreview::levag(const std::string& textIn, double width) {
  // The text is measured again after each character taken off its end, until it fits. With no room
  // at all the result is empty.
  std::string t = platform::ALLTRIM(textIn);
  while (!t.empty() && grahossz(t) > width) t = platform::LEFT(t, static_cast<long>(platform::LEN(t)) - 1);
  return t;
}

// row applies to the first line; each later one goes down a line of its own. beforeLine runs
// before every line but the first, so a caller can break the page there, and the line then follows
// the cursor it leaves behind. Empty or blank text prints nothing and moves nothing.
void MyPreview::printWrapped(const std::string& text, double x, std::optional<double> row,
                             const std::function<void()>& beforeLine) {
  std::string rest = platform::ALLTRIM(text);
  for (bool first = true; !rest.empty(); first = false) {
    if (!first && beforeLine) beforeLine();
    // taken counts the characters used up from rest, so the next round starts right after them and
    // ALLTRIM drops the blank at the break.
    auto [taken, piece] = tordel(rest, max_xpos - x, std::nullopt, true);
    // A word wider than the room is cut, never left to loop.
    if (taken <= 0) taken = 1, piece = platform::LEFT(rest, 1);
    eprint(piece, x, first ? row : std::nullopt);
    rest = platform::ALLTRIM(platform::SUBSTR(rest, taken + 1));
  }
}

// Returns one line and the number of characters it used. The count is taken before the line is
// padded with blanks, so with ragged false the returned text can be longer than the count.
std::pair<int, std::string> MyPreview::tordel(const std::string& textIn, double width, std::optional<int> fontNo,
                                              bool ragged) {
  if (fontNo) setfont(*fontNo);
  const double space =
      ut_fova > 0 ? fotmb[static_cast<std::size_t>(ut_fova - 1)].spaceWidth : grahossz(std::string(10, ' ')) / 10;
  std::string t = platform::RTRIM(platform::STRTRAN(textIn, "\r\n", " "));
  const auto len = [](const std::string& s) { return static_cast<long>(platform::LEN(s)); };
  // A text that fits whole comes back as it is, without padding: the last line of a paragraph is
  // not stretched.
  if (grahossz(t) <= width) return {static_cast<int>(len(t)), t};
  // With a blank added at the end every word, the last one too, ends at a blank, so blanks[n]
  // marks the end of word n, counted from 0.
  t += " ";
  std::vector<long> blanks;
  for (long p = platform::AT(" ", t); p > 0; p = platform::AT(" ", t, p + 1)) blanks.push_back(p);
  const long N = std::max<long>(1, static_cast<long>(blanks.size()) - 1);
  auto blankAfterWord = [&](long n) { return blanks[std::min<std::size_t>(static_cast<std::size_t>(n), blanks.size() - 1)]; };
  auto candidate = [&](long n) { return platform::LEFT(t, blankAfterWord(n) - 1); };
  long n = N;
  double lineW = 0;
  std::string lineText;
  // A rough search that halves the word count until the line fits, which saves measuring each word
  // of a long text. With twelve words n goes 5, 2, 1, 0, trying six, three, two and one word.
  while (true) {
    n /= 2;
    lineText = candidate(n);
    lineW = grahossz(lineText);
    if (lineW <= width) break;
    // Even the first word is too wide, so it is cut in proportion to its width: 20 characters
    // measuring 500 in a room of 300 give 20 * 300 / 500 = 12. In a very narrow room this can be
    // 0, which a looping caller must handle.
    if (n == 0) {
      const double ww = lineW;
      const int count = static_cast<int>(platform::ROUND(static_cast<double>(len(lineText)) * width / ww, 0));
      return {count, platform::LEFT(lineText, count)};
    }
  }
  // gaps holds the blank after each word of the line; the last of them ends the line and is no
  // place for padding.
  std::vector<long> gaps;
  for (long i = 0; i <= n; ++i) gaps.push_back(blankAfterWord(i));
  long from = blankAfterWord(n) + 1;
  // The halving may have stopped well short of the full width, so words are now added one at a
  // time until the next would not fit.
  while (true) {
    const long q = platform::AT(" ", t, from);
    if (q <= 0) break;
    const std::string cand = platform::LEFT(t, q - 1);
    const double cw = grahossz(cand);
    if (cw > width) break;
    gaps.push_back(q);
    lineText = cand;
    lineW = cw;
    from = q + 1;
  }
  const int count = static_cast<int>(len(lineText));
  if (!ragged && space > 0) {
    // The room left over is turned into whole blanks and dealt out over the inner gaps, the first
    // ones taking the remainder. With width 500, a line of 460 and blanks of 10 there are 4 to
    // add; three gaps get 2, 1 and 1. A line with no inner gap gets them at its end.
    const long add = static_cast<long>(std::trunc((width - lineW) / space));
    const long inner = static_cast<long>(gaps.size()) - 1;
    if (add > 0 && inner <= 0) {
      lineText += std::string(static_cast<std::size_t>(add), ' ');
    } else if (add > 0) {
      std::string out;
      long prev = 1;
      for (long g = 0; g < inner; ++g) {
        const long extra = add / inner + (g < add % inner ? 1 : 0);
        // Each slice stops before the blank of its gap and the next starts with that blank, so the
        // original blank is kept and the extra ones are put in front of it.
        out += platform::SUBSTR(lineText, prev, gaps[static_cast<std::size_t>(g)] - prev) +
               std::string(static_cast<std::size_t>(extra), ' ');
        prev = gaps[static_cast<std::size_t>(g)];
      }
      out += platform::SUBSTR(lineText, prev);
      lineText = out;
    }
  }
  return {count, lineText};
}

// Moves the cursor down one line without printing or recording anything; flf() moves it half a
// line.
void MyPreview::lf() { ypos -= magas * magszor; }
void MyPreview::flf() { ypos -= magas * magszor / 2; }

// ---- Lines, boxes, circles, bitmaps ---------------------------------------------------

MyPreview& MyPreview::line(Pt from, Pt to, double step, const std::optional<AttrList>& attrs) {
  std::string tail;
  if (attrs) {
    tail = pairText(*attrs);
    ops->setLineAttrs(pr::lineAttrsFromValue(attrArray(*attrs, 4)));
  }
  // The points are copies, so the margin is added without changing the caller's values. The four
  // coordinates fill characters 5 to 24 of the recorded line, and attributes follow from 25.
  from[0] += balmargo;
  to[0] += balmargo;
  if (!preview) ops->line({from[0], from[1]}, {to[0], to[1]});
  ptmb.push_back("LINE" + num(from[0]) + num(from[1]) + num(to[0]) + num(to[1]) + tail);
  // The cursor moves down by step after the line, wherever the line itself was drawn; step 0
  // leaves it in place.
  ypos -= step;
  return *this;
}

MyPreview& MyPreview::box(Pt from, Pt to, const std::optional<AttrList>& lineAttrs, double hr, double vr, int fill,
                          const std::optional<AttrList>& areaAttrs) {
  std::string lineText, areaText;
  bool wide = false;
  std::optional<pr::LineAttrs> keptLine;
  std::optional<pr::AreaAttrs> keptArea;
  if (lineAttrs) {
    lineText = pairText(*lineAttrs);
    keptLine = ops->setLineAttrs(pr::lineAttrsFromValue(attrArray(*lineAttrs, 4)));
  }
  if (areaAttrs) {
    // As in print(), one long value widens all area values. The letter A in front of each area
    // group sets it apart from the line groups before it, and F opens the fill at the end.
    for (const auto& [i, v] : *areaAttrs) wide = wide || needsWide(v);
    for (const auto& [i, v] : *areaAttrs) areaText += "A" + num(i, 4) + num(v, wide ? 10 : 5);
    keptArea = ops->setAreaAttrs(pr::areaAttrsFromValue(attrArray(*areaAttrs, 5)));
  }
  from[0] += balmargo;
  to[0] += balmargo;
  if (!preview) ops->box({from[0], from[1]}, {to[0], to[1]}, fill, hr, vr);
  // The attributes were meant for this box alone, so the earlier ones return before anything else
  // is drawn.
  if (keptLine) ops->setLineAttrs(*keptLine);
  if (keptArea) ops->setAreaAttrs(*keptArea);
  ptmb.push_back(std::string(wide ? "BOX2" : "BOX ") + num(from[0]) + num(from[1]) + num(to[0]) + num(to[1]) +
                 num(hr) + num(vr) + lineText + areaText + "F" + num(fill, 4));
  return *this;
}

MyPreview& MyPreview::circle(Pt c, double radius, double start, double sweep, std::optional<int> fill,
                             const std::optional<AttrList>& areaAttrs, const std::optional<AttrList>& lineAttrs) {
  // The start angle is turned by 90 degrees and its direction reversed, so the slice's far end
  // becomes its start: start 0 with sweep 90 gives 0, start 90 with sweep 90 gives 270. Adding 720
  // keeps the sum positive before fmod, which would otherwise return a negative angle. The
  // converted angle is what gets recorded.
  const double conv = std::fmod(720 - start + 90 - sweep, 360);
  std::string tail;
  std::optional<pr::LineAttrs> keptLine;
  std::optional<pr::AreaAttrs> keptArea;
  if (lineAttrs) {
    tail += pairText(*lineAttrs);
    keptLine = ops->setLineAttrs(pr::lineAttrsFromValue(attrArray(*lineAttrs, 4)));
  }
  if (areaAttrs) {
    for (const auto& [i, v] : *areaAttrs) tail += "A" + num(i, 4) + num(v);
    keptArea = ops->setAreaAttrs(pr::areaAttrsFromValue(attrArray(*areaAttrs, 5)));
  }
  if (fill) tail += "F" + num(*fill, 4);
  c[0] += balmargo;
  if (!preview) {
    ops->setCurrentPos({c[0], c[1]});
    // A negative sweep asks for the full circle, and mentfeld() reads the recorded value the same
    // way.
    if (sweep < 0) ops->arc({c[0], c[1]}, radius, 0, 360, fill.value_or(2));
    else ops->arc({c[0], c[1]}, radius, conv, sweep, fill.value_or(2));
  }
  if (keptLine) ops->setLineAttrs(*keptLine);
  if (keptArea) ops->setAreaAttrs(*keptArea);
  ptmb.push_back("CIRC" + num(c[0]) + num(c[1]) + num(radius) + num(conv) + num(sweep) + tail);
  return *this;
}

// Returns {drawn width, height} and {pixel width, height}. With draw false it just measures, so a
// caller can plan the layout first.
std::array<std::array<double, 2>, 2> MyPreview::BmpFile(Pt pos, std::optional<double> width,
                                                        std::optional<double> height, const std::string& file, int,
                                                        bool upperRight, bool draw) {
  pr::Bitmap bmp;
  // A picture that cannot be read has no size: nothing is drawn or recorded.
  if (!bmp.loadFile(platform::ALLTRIM(file)) || bmp.xSize() <= 0 || bmp.ySize() <= 0) return {};
  const double bw = bmp.xSize(), bh = bmp.ySize();
  const auto [w, h] = drawnSize(bw, bh, width, height);
  if (draw) {
    // pos is the upper right corner or the lower left one. Unlike in the text and line methods,
    // balmargo is not added here or in BmpRec(); the caller includes it if needed.
    const pr::Rect r = upperRight ? pr::Rect{pos[0] - w, pos[1] - h, pos[0], pos[1]}
                                  : pr::Rect{pos[0], pos[1], pos[0] + w, pos[1] + h};
    if (!preview) ops->drawBitmap(bmp, r);
    // Just the path is recorded, not the picture: the file is read again at each replay and has to
    // be still there then.
    ptmb.push_back("BMPF" + num(r.x1) + num(r.y1) + num(r.x2) + num(r.y2) + file);
  }
  return {{{w, h}, {bw, bh}}};
}

MyPreview& MyPreview::BmpRec(Pt pos, std::optional<double> width, std::optional<double> height, int resource) {
  pr::Bitmap bmp;
  if (!loadResourceBitmap(bmp, resource) || bmp.xSize() <= 0 || bmp.ySize() <= 0) return *this;
  const double bw = bmp.xSize(), bh = bmp.ySize();
  const auto [w, h] = drawnSize(bw, bh, width, height);
  const pr::Rect r{pos[0], pos[1], pos[0] + w, pos[1] + h};
  if (!preview) ops->drawBitmap(bmp, r);
  ptmb.push_back("BMPR" + num(r.x1) + num(r.y1) + num(r.x2) + num(r.y2) + num(resource));
  return *this;
}

// ---- Pages ------------------------------------------------------------------------------

bool MyPreview::fejlec(const std::vector<HeaderRow>& lines, std::optional<double> limit) {
  // The first call starts page one whatever the limit. Later, with a limit, nothing happens while
  // the cursor is above it: at ypos 900 and limit 200 the result is false and the caller prints
  // on. With a4fele set no break is made after an odd page, so pages 1 and 2 go without one
  // between them and page 3 brings it.
  if (llap != 0) {
    if (limit && ypos > *limit) return false;
    if (!(a4fele && llap % 2 == 1)) newpage();
  }
  fejsorok = lines;
  if (preview) {
    // The recording space keeps the segment of one page at a time; the earlier one goes before the
    // next is opened.
    if (llap != 0) ops->destroySegment(nsegment);
    nsegment = ops->openSegment();
    lSegOpened = true;
  }
  ++llap;
  // The footer is drawn before the header: it moves the cursor to the bottom, and the assignment
  // to ypos after it brings the cursor back to the top.
  if (pfejl[2]) {
    // The footer's font is registered on the first page only and its number reused later, since
    // each font() call would add another entry to fotmb. The header's font below is handled
    // likewise.
    if (llap == 1) fejfont3 = font(platform::gui::nationalText(126));
    ypos = labypos;
    line({0, ypos}, {max_xpos, ypos}, 20, AttrList{{4, 0}});
    ypos = labypos - 30;
    if (lablogo) {
      double o = grafekvo ? 420 : 0;
      print(labszov, 0, 0, fejfont3, 200);
      eprint(" ");
      o -= grahossz(pubText("pub_lislab")) / 2;
      // The maker's name, as the invoices give it, ends before the logo that stands between it
      // and the program's name.
      const std::string maker = std::string("Készült az ") + kMakerName;
      // The text starts at 500 + o unless it is wider than 170, in which case it starts further
      // left so as to end at 670 + o, 10 units before the logo. Having no row, this call goes down
      // a line, and the next one stays on it with row 0.
      eprint(maker, std::min(500 + o, 670 + o - grahossz(maker)));
      eprint(pubText("pub_rendsz") + " " + pubText("pub_ver") + " programjával" + pubText("pub_lislab"), 900 + o, 0);
      // The margin is added here by hand because BmpRec() draws at the very position it is given.
      BmpRec({680 + o + balmargo, ypos - 20}, std::nullopt, 70, 9998);
    } else {
      print(labszov, 0, 0, fejfont3, 200);
      if (labrendsz) print(pubText("pub_rendsz"), 0, std::nullopt, fejfont3, 200, max_xpos);
    }
  }
  ypos = max_ypos - 100;
  if (pfejl[0]) {
    if (llap == 1) fejfont1 = font(platform::gui::nationalText(127));
    const std::string date = platform::DTOC(made);
    const std::string text = pubFlag("pub_lidokell") ? date + " " + pubText("pub_lido") : "Készült:" + date;
    print(text, 0, std::nullopt, fejfont1);
    print(platform::ALLTRIM(pubText("pub_tulaj")), 350, 0, std::nullopt, 200, max_xpos - 180);
    print(platform::STR(llap, 4) + ". lap", max_xpos - 180, 0, std::nullopt, 300);
    line({0, ypos - 9}, {max_xpos, ypos - 9}, 0, AttrList{{4, 0}});
    line({0, ypos - 11}, {max_xpos, ypos - 11}, 0, AttrList{{4, 0}});
    ypos -= 5;
  }
  for (const HeaderRow& row : lines) {
    if (row.rule) {
      line({0, ypos - 10}, {max_xpos, ypos - 10}, 20, AttrList{{4, 0}});
      continue;
    }
    for (std::size_t j = 0; j < row.cells.size(); ++j) {
      const Cell& c = row.cells[j];
      // The first cell of a row moves the cursor down a line; the others pass row 0 and stay
      // beside it.
      print(c.text, c.x, j == 0 ? std::nullopt : std::optional<double>(0), c.font, c.align, c.right);
    }
  }
  if (pfejl[1]) line({0, ypos - 10}, {max_xpos, ypos - 10}, 20, AttrList{{4, 0}});
  return true;
}

// In preview the page's commands go to the page store and the list starts afresh; when printing,
// the printer just begins a new sheet. The page is stored under the number it had, so the counters
// may grow only afterwards.
void MyPreview::newpage() {
  if (preview) {
    ops->closeSegment();
    lSegOpened = false;
    // With toltes set the pages come from a stored list, so they are not stored a second time.
    if (toltes == 0) wrkkepment(0, oldalszam, ptmb);
    // A page break before any font leaves the next page without a font selection.
    ptmb.clear();
    // Font selections are recorded where the font changes, so the new page has to begin by naming
    // the one in force; otherwise its first texts would be replayed in whatever font was selected
    // last.
    if (ut_fova > 0) ptmb.push_back("FOVA" + num3z(ut_fova));
  } else if (csprinter) {
    csprinter->newPage();
  }
  ++oldalszam;
  ++oldalmax;
}

// Writes one page as one record, its commands joined into KEP. While a fragment is being recorded
// it goes to "blockli" instead, as page 1. When ADD_REC() fails no record is written; the result
// is 0 in every case, so it tells the caller nothing.
int MyPreview::wrkkepment(double list, double page, const std::vector<std::string>& lines) {
  const int previous = db::SELECT();
  const std::string target = blockOn ? "blockli" : munfile;
  if (blockOn) page = 1;
  if (db::SELECT(target) == 0) return 0;  // no store open under that alias
  db::DBSELECTAREA(target);
  if (ADD_REC()) {
    db::fieldPutByName("SOR", Value(list));
    db::fieldPutByName("OLDAL", Value(page));
    db::fieldPutByName("KEP", Value(joinLines(lines)));
    db::fieldPutByName("FEKVO", Value(grafekvo));
    db::fieldPutByName("DATUM", Value(platform::DATE()));
    db::fieldPutByName("IDO", Value(platform::TIME()));
    db::fieldPutByName("LAPSZ", Value(double(oldalmax)));
    if (pubFlag("pub_rilouser")) db::fieldPutByName("USER", Value(pubText("pub_userid")));
    db::DBRUNLOCK(0);
  }
  // The caller's work area is selected again, since other code goes on with the table it had
  // current.
  db::DBSELECTAREA(previous);
  return 0;
}

// Reads a page's commands back, either from the first record of the given alias or from the page
// store by list number and page. A store that is not open, or a page not found, gives an empty
// list.
std::vector<std::string> MyPreview::wrkkeptolt(double page, bool firstRecord, const std::string& alias) {
  std::vector<std::string> out;
  const int previous = db::SELECT();
  bool there = false;
  if (firstRecord) {
    there = db::SELECT(alias) > 0;
    if (there) {
      db::DBSELECTAREA(alias);
      db::DBGOTOP();
      there = !db::DBEOF();
    }
  } else if (db::SELECT(munfile) > 0) {
    db::DBSELECTAREA(munfile);
    there = db::DBSEEK(Value(pageKey(toltes, page)));
  }
  if (there) out = splitLines(db::fieldGetByName("KEP").textOr());
  db::DBSELECTAREA(previous);
  return out;
}

void MyPreview::selectFontEntry(int n, pr::PresSpace& ps) {
  // Unlike setfont(), this records nothing and leaves magas alone, as it serves replay and not
  // composing.
  if (n < 1 || n > static_cast<int>(fotmb.size())) return;  // a damaged or out-of-order page
  const PreviewFont& e = fotmb[static_cast<std::size_t>(n - 1)];
  ps.setFont(e.font);
  akt_font = e.font;
  akt_font2 = e.name;
  ut_fova = n;
}

// Replays stored commands in order. The space passed in is used only when printing; in preview the
// target is ops. With fontsOnly set nothing but FONT lines is carried out, which fills fotmb so
// that the font numbers in FOVA lines can be resolved.
void MyPreview::mentfeld(const std::vector<std::string>& lines, pr::PresSpace* given, bool fontsOnly) {
  pr::PresSpace& target = nyomtatas && given ? *given : *ops;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 0 && !lSegOpened && toltes != 0 && !nyomtatas) {
      nsegment = target.openSegment();
      lSegOpened = true;
    }
    const std::string l = lines[i];
    const std::string c = code(l);
    // The coordinates are read before the code is looked at; for codes that keep something else at
    // these places the values are simply not used.
    const double x1 = field(l, 5, 5), y1 = field(l, 10, 5), x2 = field(l, 15, 5), y2 = field(l, 20, 5);
    if (c == "FONT") {
      const FontLine f = parseFontLine(l);
      // font() numbers the entries in the order of the FONT lines, so these must be replayed in
      // the order they were recorded for the FOVA numbers to match.
      font(f.name, f.underscore, f.strikeOut, &target, f.codePage ? f.codePage : 238,
           f.width >= 0 ? std::optional<double>(f.width) : std::nullopt,
           f.height >= 0 ? std::optional<double>(f.height) : std::nullopt);
      continue;
    }
    if (fontsOnly) continue;
    if (c == "SZOV") {
      target.stringAt({x1, y1}, platform::SUBSTR(l, 15));
    } else if (c == "FIND") {
      // A FIND line carries a six-character id at its end and draws only when that id is among the
      // hits. The text lies between character 15 and the id: a line of 40 characters holds 40 - 14
      // - 6 = 20 characters of text.
      if (!lmitkeres) continue;
      const std::string id = platform::RIGHT(l, 6);
      auto hit = std::find_if(atalal.begin(), atalal.end(), [&](const SearchHit& h) { return h.id == id; });
      if (hit == atalal.end()) continue;
      pr::StringAttrs mark;
      mark.bgColor = hit->mark == "A" ? 5 : 7;
      mark.bgMix = 2;
      const pr::StringAttrs kept = target.setStringAttrs(mark);
      const long n = static_cast<long>(platform::LEN(l));
      target.stringAt({x1, y1}, platform::SUBSTR(l, 15, n - 14 - 6));
      target.setStringAttrs(kept);
    } else if (c == "FOVA") {
      selectFontEntry(static_cast<int>(field(l, 5, 3)), target);
    } else if (c == "CHAR") {
      const double step = field(l, 15, 6);
      const std::string text = platform::SUBSTR(l, 21);
      double x = x1;
      const auto n = static_cast<long>(platform::LEN(text));
      for (long k = 1; k <= n; ++k, x += step) target.stringAt({x, y1}, platform::SUBSTR(text, k, 1));
    } else if (c == "SZOA" || c == "SZCA") {
      const long size = c == "SZOA" ? 10 : 20;
      AttrList a = groups(platform::SUBSTR(l, 5), size, size / 2);
      // These attributes stay in force on purpose: print() recorded a second SZOA line after the
      // text, which sets the former values again.
      target.setStringAttrs(pr::stringAttrsFromValue(attrArray(a, 12)));
    } else if (c == "LINE") {
      std::optional<pr::LineAttrs> kept;
      // The coordinates end at character 24, so a longer line carries attributes, which apply to
      // this one line and are taken back after it.
      if (platform::LEN(l) > 24)
        kept = target.setLineAttrs(pr::lineAttrsFromValue(attrArray(groups(platform::SUBSTR(l, 25), 10, 5), 4)));
      target.line({x1, y1}, {x2, y2});
      if (kept) target.setLineAttrs(*kept);
    } else if (c == "BOX " || c == "BOX2" || c == "CIRC") {
      AttrList lineA, areaA;
      const long tailFrom = c == "CIRC" ? 30 : 35;
      // The fill takes five characters, F and four digits. A box with a fill alone is 34 + 5 = 39
      // long, which is not more than 35 + 4, so there are no attributes to take apart.
      if (static_cast<long>(platform::LEN(l)) > tailFrom + 4) {
        const std::string tail = platform::SUBSTR(l, tailFrom);
        if (c == "BOX2") {
          const long a = platform::AT("A", tail), f = platform::AT("F", tail);
          const long lineEnd = a > 0 ? a - 1 : (f > 0 ? f - 1 : static_cast<long>(platform::LEN(tail)));
          lineA = groups(platform::LEFT(tail, lineEnd), 10, 5);
          if (a > 0) {
            const long f2 = platform::AT("F", tail, a);
            const std::string area = platform::SUBSTR(tail, a, f2 > 0 ? f2 - a : -1);
            for (const auto& [i, v] : groups(area, 15, 5)) areaA.push_back({i, v});
          }
        } else {
          // The groups are ten characters each, and the division leaves out the five-character
          // fill at the end: a tail of 25 gives two groups. An A at the front marks an area pair,
          // anything else is a line pair.
          const long n = static_cast<long>(platform::LEN(tail)) / 10;
          for (long g = 0; g < n; ++g) {
            const std::string grp = platform::SUBSTR(tail, g * 10 + 1, 10);
            if (platform::LEFT(grp, 1) == "A") areaA.push_back({static_cast<int>(field(grp, 2, 4)), field(grp, 6, 5)});
            else lineA.push_back({static_cast<int>(field(grp, 1, 5)), field(grp, 6, 5)});
          }
        }
      }
      std::optional<pr::LineAttrs> keptLine;
      std::optional<pr::AreaAttrs> keptArea;
      if (!lineA.empty()) keptLine = target.setLineAttrs(pr::lineAttrsFromValue(attrArray(lineA, 4)));
      if (!areaA.empty()) keptArea = target.setAreaAttrs(pr::areaAttrsFromValue(attrArray(areaA, 5)));
      // Neither the three codes handled here nor the numbers contain an F, so the first one found
      // starts the fill.
      const long fAt = platform::AT("F", l);
      const std::optional<int> fill =
          fAt > 0 ? std::optional<int>(static_cast<int>(field(l, fAt + 1, 4))) : std::nullopt;
      if (c == "CIRC") {
        const double r = field(l, 15, 5), start = field(l, 20, 5), sweep = field(l, 25, 5);
        // The arc and the line to the centre are gathered into one path, so that a slice is filled
        // or outlined as a closed shape.
        target.beginPath();
        target.setCurrentPos({x1, y1});
        if (sweep < 0) target.arc({x1, y1}, r, 0, 360, fill.value_or(2));
        else target.arc({x1, y1}, r, start, sweep, 2);
        target.lineTo({x1, y1});
        target.endPath();
        if (!fill || sweep >= 0) target.fillPath();
        else target.outlinePath();
      } else {
        target.box({x1, y1}, {x2, y2}, fill.value_or(2), field(l, 25, 5), field(l, 30, 5));
      }
      if (keptLine) target.setLineAttrs(*keptLine);
      if (keptArea) target.setAreaAttrs(*keptArea);
    } else if (c == "BMPF" || c == "BMPR") {
      pr::Bitmap bmp;
      // The picture is loaded anew from its file or resource; if that fails it is left out and the
      // rest of the page still appears.
      const bool ok = c == "BMPF" ? bmp.loadFile(platform::ALLTRIM(platform::SUBSTR(l, 25)))
                                  : loadResourceBitmap(bmp, static_cast<int>(field(l, 25, 5)));
      if (ok && !bmp.isNull()) target.drawBitmap(bmp, pr::Rect{x1, y1, x2, y2});
    } else if (c == "PAGE") {
      newpage();
    }
  }
}

MyPreview& MyPreview::tolt() {
  const int previous = db::SELECT();
  if (db::SELECT(munfile) > 0) {
    db::DBSELECTAREA(munfile);
    // The seek is soft: if the list number is not found it stops at a later record. SOR is
    // therefore compared before the page count is taken, and a list that is not there counts as 0
    // pages.
    db::DBSEEK(Value(platform::STR(toltes, 6)), true);
    const bool ours = !db::DBEOF() && db::fieldGetByName("SOR").numOr(-1) == toltes;
    const int pages = ours ? static_cast<int>(db::fieldGetByName("LAPSZ").numOr(0)) : 0;
    if (preview && oview) oview->maxoldal = pages;
    oldalszam = oldalmax = pages;
  }
  db::DBSELECTAREA(previous);
  return *this;
}

// ---- Fragments ---------------------------------------------------------------------

MyPreview& MyPreview::blockstart(const std::string& name) {
  const int previous = db::SELECT();
  const std::string file = name + ".dbf";
  // An existing file is opened as it is, so a new recording adds its record to those already
  // there.
  if (!platform::sys::FILE(file)) db::DBCREATE(file, pageStoreFields());
  db::DBUSEAREA(true, std::nullopt, file, "blockli");
  blockOn = true;
  blockfile = name;
  // The page's commands are set aside and ptmb collects the fragment until blockend() puts them
  // back. There is one such place, so recordings must not be nested.
  blocktmb = ptmb;
  ptmb.clear();
  db::DBSELECTAREA(previous);
  return *this;
}

MyPreview& MyPreview::blockend() {
  // Without a recording in progress there is nothing to end: the page keeps its commands.
  if (!blockOn) return *this;
  const int previous = db::SELECT();
  // This must happen while blockOn is still true and "blockli" still open, as wrkkepment() chooses
  // its target by that flag.
  wrkkepment(0, oldalszam, ptmb);
  ptmb.clear();
  if (db::SELECT("blockli") > 0) {
    db::DBSELECTAREA("blockli");
    db::DBCLOSEAREA();
  }
  db::DBSELECTAREA(previous);
  blockOn = false;
  blockfile.clear();
  ptmb = blocktmb;
  blocktmb.clear();
  return *this;
}

// Inserts a recorded fragment, shifted if x or y is not 0. A name already open as an alias is read
// in place and stays open; otherwise the file is opened as "blockli" and closed again at the end.
// The result is the place of the last text moved, with 0 for an axis that was not shifted.
std::array<double, 2> MyPreview::block(const std::string& name, double x, double y) {
  const int previous = db::SELECT();
  const bool opened = db::SELECT(name) == 0;
  std::vector<std::string> lines;
  if (opened) {
    if (db::DBUSEAREA(true, std::nullopt, name, "blockli")) lines = wrkkeptolt(1, true, "blockli");
  } else {
    lines = wrkkeptolt(1, true, name);
  }
  std::array<double, 2> last{0, 0};
  if (x != 0 || y != 0) {
    double rx = 0, ry = 0;
    for (auto& l : lines) {
      const std::string c = code(l);
      if (c != "SZOV" && c != "CHAR") continue;
      const double lx = field(l, 5, 5), ly = field(l, 10, 5);
      // The first text found is the reference point that lands on x, y, and the others keep their
      // distance from it. With the first at 300, 2000 and the target 500, 1500, a text at 400,
      // 1960 moves to 600, 1460. Commands other than SZOV and CHAR keep their places.
      if (ry == 0) {
        rx = lx;
        ry = ly;
      }
      std::string nx = platform::SUBSTR(l, 5, 5), ny = platform::SUBSTR(l, 10, 5);
      if (x != 0) {
        last[0] = lx - rx + x;
        nx = num(last[0]);
      }
      if (y != 0) {
        last[1] = ly - ry + y;
        ny = num(last[1]);
      }
      // Only the two five-character coordinates are replaced, so everything from character 15 on
      // keeps its position for the replay.
      l = platform::LEFT(l, 4) + nx + ny + platform::SUBSTR(l, 15);
    }
  }
  // In preview the commands join the page being composed and are stored with it; when printing
  // they are drawn at once.
  if (preview) ptmb.insert(ptmb.end(), lines.begin(), lines.end());
  else mentfeld(lines, ops.get());
  if (opened && db::SELECT("blockli") > 0) {
    db::DBSELECTAREA("blockli");
    db::DBCLOSEAREA();
  }
  db::DBSELECTAREA(previous);
  return last;
}

}  // namespace kerno
