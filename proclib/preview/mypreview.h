#pragma once
// MyPreview, the drawing object of a graphic list. A list procedure gets it from GRALIST,
// draws its pages through it (texts in defined fonts, rules, boxes, circles, bitmaps, the
// standard page header and footer, recorded fragments) and hands it to GRALISTVEG.
//
// In preview mode every drawing call becomes command lines of the page being drawn (ptmb);
// each page break stores the page as one record of the page store, and GRALISTVEG shows the
// stored pages in the preview window (zoom, page turning, reading ruler, search, print
// dialog, saving into graftar) or prints them at once. In direct printing every call draws
// at once on the printer and nothing is stored.
//
// Units are 0.1 mm; x is relative to the left margin balmargo, y counts upwards from the
// bottom of the usable area, so the text cursor ypos decreases line by line.

#include <array>
#include <functional>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/print/pres.h"
#include "platform/print/printer.h"
#include "platform/time/dates.h"

namespace kerno {

class VygPreview;

// One entry of the font table: the font, its compound name and its measures.
struct PreviewFont {
  platform::print::Font font;
  std::string name;
  double digitWidth = 0;   // the width of "0123456789" / 10
  double minusCorr = 0;    // "0123456789" less "-123456789"
  double height = 0;       // the height of "Ő": the line height
  double spaceWidth = 0;   // the width of ten blanks / 10
};

// A hit of the search on the page shown.
struct SearchHit {
  std::string id;    // "X00001"
  std::string mark;  // "A" for the active hit, " " otherwise
  std::string yKey;  // y in five columns
  std::string xKey;  // 5000 - x in five columns
  int third = 1;     // 1 top, 2 middle, 3 bottom of the page
};

// The settings of the list that travel beside the object.
struct ListSettings {
  bool preview = true;
  bool prevshow = true;
  std::string cAktPrinter;  // "": the default printer
  bool a5 = false;
  int fekszik = 1;          // 1 portrait, 2 landscape
  std::string munfile = "wrklist";
};

// A point {x, y} and attribute lists {index, value} of the drawing methods.
using Pt = std::array<double, 2>;
using AttrList = std::vector<std::pair<int, double>>;

// The pages a print run puts on paper, in order: with collation each copy prints the whole
// range before the next, without it each page as many times as there are copies; in reverse
// order page p of the range is replaced by from + to - p.
std::vector<int> printSequence(int from, int to, int copies, bool collate, bool reverse);

class MyPreview : public std::enable_shared_from_this<MyPreview> {
 public:
  // Made only by GRALIST (through make()).
  static std::shared_ptr<MyPreview> make(bool landscape, const ListSettings& settings);
  ~MyPreview();
  MyPreview(const MyPreview&) = delete;
  MyPreview& operator=(const MyPreview&) = delete;

  // ---- Text output and fonts ----------------------------------------------------------
  // font(name, underscore, strike-out, space, code page, width, height) -> font number.
  int font(const std::optional<std::string>& name = std::nullopt, bool underscore = false, bool strikeOut = false,
           platform::print::PresSpace* space = nullptr, int codePage = 238, std::optional<double> width = std::nullopt,
           std::optional<double> height = std::nullopt);
  int setfont(int n);
  // print(text, x, row, font, alignment, right edge, attributes) -> {x, y, width, height};
  // nullopt on the fast path (no font switch, alignment, edge or attributes).
  std::optional<std::array<double, 4>> print(const std::string& text, std::optional<double> x = std::nullopt,
                                               std::optional<double> row = std::nullopt,
                                               std::optional<int> fontNo = std::nullopt,
                                               std::optional<int> align = std::nullopt,
                                               std::optional<double> right = std::nullopt,
                                               const std::optional<AttrList>& attrs = std::nullopt);
  void eprint(const std::string& text, std::optional<double> x = std::nullopt,
              std::optional<double> row = std::nullopt);
  // Prints the text from x on the line that row gives (as print does, in the font in use),
  // breaking it between words onto the next lines at x, so that no piece reaches past
  // max_xpos; only a word wider than the room is cut. beforeLine runs before each further
  // line (the caller's page break).
  void printWrapped(const std::string& text, double x, std::optional<double> row = std::nullopt,
                    const std::function<void()>& beforeLine = {});
  void nprint(const std::string& text, std::optional<double> x = std::nullopt,
              std::optional<double> row = std::nullopt);
  std::array<double, 4> prtch(const std::string& text, std::optional<double> x, std::optional<double> row,
                              std::optional<int> fontNo, std::optional<int> align, std::optional<double> right,
                              double step);

  // ---- Measuring, breaking, cursor ----------------------------------------------------
  double grahossz(const std::string& text);
  std::array<double, 3> gracenter(const std::string& text, double left = 0, std::optional<double> right = std::nullopt);
  std::array<double, 3> graright(const std::string& text, double left = 0, std::optional<double> right = std::nullopt);
  std::string levag(const std::string& text, double width);
  // {count, line}
  std::pair<int, std::string> tordel(const std::string& text, double width, std::optional<int> fontNo = std::nullopt,
                                     bool ragged = false);
  void lf();
  void flf();
  void vonalzo(double step);

  // ---- Lines, boxes, circles, bitmaps ------------------------------------------------
  MyPreview& line(Pt from = {0, 0}, Pt to = {0, 0}, double step = 0, const std::optional<AttrList>& attrs = {});
  MyPreview& box(Pt from = {0, 0}, Pt to = {0, 0}, const std::optional<AttrList>& lineAttrs = {}, double hr = 0,
                 double vr = 0, int fill = 2, const std::optional<AttrList>& areaAttrs = {});
  MyPreview& circle(Pt centre, double radius, double start = -1, double sweep = -1, std::optional<int> fill = {},
                    const std::optional<AttrList>& areaAttrs = {}, const std::optional<AttrList>& lineAttrs = {});
  // {{drawn width, drawn height}, {bitmap width, bitmap height}}; zeros when unreadable.
  std::array<std::array<double, 2>, 2> BmpFile(Pt pos, std::optional<double> width, std::optional<double> height,
                                                const std::string& file, int mode = 3, bool upperRight = false,
                                                bool draw = true);
  MyPreview& BmpRec(Pt pos, std::optional<double> width, std::optional<double> height, int resource);

  // ---- Pages ---------------------------------------------------------------------------
  // Begins the next page with the standard footer, header and the caller's header lines;
  // with a bottom limit only when ypos has come down to it. A header row is either a text
  // (a rule) or cells {text, x, [font], [alignment], [right edge]}.
  struct Cell {
    std::string text{};
    double x = 0;
    std::optional<int> font{};
    std::optional<int> align{};
    std::optional<double> right{};
  };
  struct HeaderRow {
    bool rule = false;
    std::vector<Cell> cells{};
    static HeaderRow Rule() { return {true, {}}; }
  };
  bool fejlec(const std::vector<HeaderRow>& lines = {}, std::optional<double> limit = std::nullopt);
  void newpage();
  int wrkkepment(double list, double page, const std::vector<std::string>& lines);
  std::vector<std::string> wrkkeptolt(double page, bool firstRecord = false, const std::string& alias = {});
  // Replays command lines on a space (the printer's while printing, else ops); fonts only
  // re-creates the fonts and draws nothing.
  void mentfeld(const std::vector<std::string>& lines, platform::print::PresSpace* target = nullptr,
                bool fontsOnly = false);
  MyPreview& tolt();

  // ---- Fragments ------------------------------------------------------------------------
  MyPreview& blockstart(const std::string& name);
  MyPreview& blockend();
  // Places the fragment's first record on the page, its texts moved so that the first one
  // lands on (x, y); {last x, last y} written (0 on an axis not moved).
  std::array<double, 2> block(const std::string& name, double x = 0, double y = 0);

  // ---- Preview window --------------------------------------------------------------------
  // {saved, printed}
  std::array<bool, 2> show(int mode = 0, const std::optional<std::string>& name = std::nullopt);
  MyPreview& vege();
  void info();
  MyPreview* nyomtat();
  MyPreview* keres(bool again = false);
  MyPreview* kertovabb(const std::string& direction);
  MyPreview& handleevent(int event, const platform::Value& mp1, const platform::Value& mp2);
  void kerek(const platform::Value& pos, const platform::Value& wheel, const platform::Value& window);
  // The window's resize: relays out the row and the view.
  void resized(platform::gui::Size size);
  // Ends a list without showing it (used by GRALISTELDOB).
  void discard();

  // ---- State (read and set by list procedures and the preview's parts) --------------------
  std::shared_ptr<platform::gui::VygDialog> odlg;
  platform::ObjectPtr oxbp;
  std::shared_ptr<platform::gui::VygPushButton> oxbpi, oxbp1, oxbp2, oxbpk, oxbpn, oxbps, oxbpker, oxbptov, oxbpvi;
  std::shared_ptr<platform::gui::VygPushButton> pbhelp;
  std::shared_ptr<platform::gui::VygCheckBox> c_keppel;
  std::shared_ptr<VygPreview> oview;
  std::shared_ptr<platform::print::PresSpace> ops;
  bool kilep = false;
  bool lResize = false;
  int osel = 0;
  bool nyomtatas = false;
  double max_xpos = 1800, max_ypos = 2850;
  double xpos = 100, ypos = 2750;
  double balmargo = 100;
  double emax_xpos = 1800, emax_ypos = 2850;
  double magszor = 1;
  double magas = 0;
  int llap = 0;
  std::vector<HeaderRow> fejsorok;
  int oldalszam = 1;
  int oldalmax = 1;
  std::array<double, 2> odlgsize{600, 450};
  std::array<double, 2> odlgpos{0, 0};
  int nsegment = 0;
  std::vector<std::string> ptmb;
  int foszam = 0;
  std::vector<PreviewFont> fotmb;
  platform::print::Font akt_font;
  std::string akt_font2;
  int ut_fova = 0;  // 0: no font yet
  int pment = 1;
  int plist = 1;
  std::array<bool, 3> pfejl{true, true, true};
  // The day the list was begun: every page's header shows it, so a list made across
  // midnight carries one date (and the time of pub_lido beside it belongs to that day).
  platform::Date made = platform::DATE();
  bool lablogo = true;
  std::string listnev;
  bool voltment = false;
  bool voltlist = false;
  double toltes = 0;
  bool preview = true;
  bool prevshow = true;
  std::shared_ptr<platform::print::Printer> csprinter;
  std::string wrkfile;
  bool lSegOpened = false;
  int fejfont1 = 0, fejfont3 = 0;
  std::optional<std::string> mitkeres = std::string();
  bool lmitkeres = false;
  std::optional<int> keresirany = 1;
  std::string cAktPrinter;
  bool aktiv = false;
  platform::gui::WindowPtr hivo;
  bool blockOn = false;  // a fragment is being recorded (the flag beside the method block)
  std::string blockfile;
  std::vector<std::string> blocktmb;
  bool grafekvo = false;
  int fekszik = 1;
  bool a5 = false;
  bool a4fele = false;
  std::string munfile = "wrklist";
  std::string labszov;
  double labypos = 110;
  bool labrendsz = true;
  double wgombpoz = 53;
  double vonpos = 2850;
  std::shared_ptr<platform::print::PresSpace> csips;
  std::vector<SearchHit> atalal;
  int ralul = 1;
  bool kisnagy = false;
  std::vector<std::string> nyomeloz{"még nem volt nyomtatás"};
  int utso_old = 0;
  bool qqstop = false;

  // The command lines of the page shown in the preview (what the replay of the window reads).
  std::vector<std::string> shown;
  // The printer name actually used (the default one when the named printer is not there).
  std::string usedPrinter() const;
  // What the last print run wrote (the PDF file of the PDF printer), for tests and the status bar.
  std::string lastOutput;
  // Called once, as soon as the list's first print has gone through (in the preview, or
  // printed at once), before the preview waits for the user again: a list of documents whose
  // first print is owed marks them printed here, so that nothing the printer has stays owed
  // while the window stays open, or after a program that never gets back from it.
  std::function<void()> onPrinted;

 private:
  MyPreview() = default;
  void init(bool landscape, const ListSettings& s);
  void buildWindow();
  // The row rule of the writing operations: the y to write on, ypos moved.
  double rowRule(std::optional<double> row);
  platform::print::PresSpace& measureSpace();
  std::array<double, 2> measure(const std::string& text);
  void selectFontEntry(int n, platform::print::PresSpace& ps);
  void drawText(double x, double y, const std::string& text);
  void redrawShown();
  void bringIntoView(int third);
  int scanPages(int start, int step);
  void markFound(int page, bool last);
  void hideSearchButtons();
  // Calls onPrinted, once.
  void tellPrinted();
  void layoutRow(double height);
  bool keyAction(int key, bool& redraw);
};

}  // namespace kerno
