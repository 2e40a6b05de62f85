#pragma once
// DOCUMENT: the text list behind the character lists. A list procedure gives it a title and
// a header and adds its lines, texts with inline tags ("<B+>", "<C->", "<FF>", ...). The
// document keeps each line as pieces, one record per text piece or tag, in a private work
// table, and lays them out page by page through a printer driver made afresh for every
// copy: the character driver PRINTCHAR or the graphic driver PRINTGRAPH. The header is
// repeated at the top of every page, blocks between "<BS>" and "<BE>" are kept on one page
// where they fit, and a page range and a number of copies are honoured. A preview run
// fills a second work table, one row per output line, that the print dialog shows.
//
// Both work tables are created exclusively in the process's scratch directory under the
// first free name "workdoc" or "workprev" + two digits, so that two documents, processes
// or workstations never share one.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/value.h"

namespace platform::gui {
class Window;
}

namespace vexa2 {
class kvBrowse;
class kvCheckBox;
class kvDialog;
class kvListBox;
class kvSpinButton;
}  // namespace vexa2

namespace kerno {

class DOCUMENT;
namespace detail {
class CodedPieces;
}

// The printer driver the document lays a list out through. One driver serves one copy:
// made by the document, fed every piece and page break, ended with PrintDoc and released
// with Destroy.
class TextPrinter {
 public:
  virtual ~TextPrinter() = default;
  // One piece: a tag, the line end "<LF>" or a text piece. false when a text piece does not
  // fit on the current page; nothing of it is output then.
  virtual bool PrintLine(const std::string& piece) = 0;
  // Ends the current page and begins the next; PageNo grows by 1.
  virtual void NewPage() = 0;
  // Ends the job (hands it to the printer, or finishes the preview).
  virtual void PrintDoc() = 0;
  virtual void Destroy() = 0;
  // "SAVE", "RESTORE", "SAVEFONT", "RESTOREFONT"; any other mode does nothing.
  virtual void HandleStatus(std::string_view mode) = 0;

  int PageNo = 1;         // the page being laid out, from 1 at the document's start
  int PageStart = 1;      // first page to output
  int PageEnd = 1;        // last page to output
  bool Simulate = false;  // only measure: advance the position, output nothing
  bool Graph = false;     // true for the graphic driver
  DOCUMENT* szulo = nullptr;
};

// A piece of a line: type 'T' text or 'C' tag (with its angle brackets).
struct TextPiece {
  char type = 'T';
  std::string text;
  bool operator==(const TextPiece&) const = default;
};

// Splits a line into its text pieces and tags: every "<" outside a tag opens one and the
// next ">" closes it; a tag never closed stays text. The "<LF>" of the line end is not
// added.
std::vector<TextPiece> splitTags(std::string_view line);

// Last page to output when the whole list is wanted.
inline constexpr int kAllPages = 99999;

class DOCUMENT {
 public:
  // title: pub_rendsz + "_" + today; lapdob: page breaks on; lisment, nyomi: the print
  // dialog's save and print modes. When no work table name is free the list is refused
  // with a message and the document stays empty (ok() false).
  explicit DOCUMENT(std::optional<std::string> title = std::nullopt, std::optional<bool> lapdob = std::nullopt,
                    std::optional<int> lisment = std::nullopt, std::optional<int> nyomi = std::nullopt);
  ~DOCUMENT();
  DOCUMENT(const DOCUMENT&) = delete;
  DOCUMENT& operator=(const DOCUMENT&) = delete;

  // Both work tables are open.
  bool ok() const { return DocWorkArea != 0 && PreWorkArea != 0; }

  // Appends the line's pieces and "<LF>".
  void addline(std::string_view line);
  // Appends a header section: "<HS>", "<C->", the date line when DefaultHeader is set,
  // the lines, "<HE>".
  void setheader(const std::vector<std::string>& lines);
  // Appends "<FF>".
  void NewPage();
  // Lays the document out through a driver once per copy: the graphic driver when graph is
  // set, else the character driver; pages first..last are output. focus gets the focus
  // back after a real print.
  void print(bool graph, const std::string& printer = {}, int first = 1, int last = kAllPages, int copies = 1,
             bool preview = false, const std::shared_ptr<platform::gui::Window>& focus = {});
  // Empties the preview table and fills it again by a preview run.
  void Preview(bool graph, const std::string& printer = {}, int first = 1, int last = kAllPages, int copies = 1);
  // Closes and erases the two work tables. Once; the destructor does it otherwise.
  void Destroy();

  // The print dialog: the preview grid of the list as it prints, the printer, graphic or
  // character printing, a page range and copies, print, save and exit; modal, placed by
  // the two MYCENTER codes, with the help button when help is set. The third argument is
  // not used. In save mode 2 the list is saved (with the name asked) once it has closed.
  void UserInterface(std::optional<int> x = std::nullopt, std::optional<int> y = std::nullopt,
                     const std::shared_ptr<platform::gui::Window>& unused = {}, bool help = false);
  // The print button: rebuilds the preview when another printer is shown than the one it
  // was built for, then prints the chosen pages and copies on the printer shown.
  void printhiv(const std::shared_ptr<vexa2::kvDialog>& dialog);
  // The exit button: in print mode 2 not before a copy was printed; in print mode 3 it
  // prints first; then the dialog ends.
  void kilep(const std::shared_ptr<vexa2::kvDialog>& dialog);
  // The refresh button: the preview again with the dialog's settings.
  void frissit(const std::shared_ptr<vexa2::kvDialog>& dialog);
  // The dialog's settings: graphic printing, the printer in the list's top row, the pages.
  bool graphicChosen() const;
  std::string printerShown() const;
  std::pair<int, int> rangeChosen() const;

  // Saves the list into the store of saved lists under the name (cut to 30 characters):
  // a catalogue record in "document" of the list directory and the list file
  // "l<id>.lst"; with message the identifier ("L<id>") is shown. false, after an error
  // box, when the record or the file could not be written.
  bool SaveDocument(const std::string& name, bool message = true);
  // Asks for the list's name (the title proposed) and saves the list with the message; the
  // focus goes back to the given window (the print dialog's grid) in any case.
  void SaveAs(const std::shared_ptr<platform::gui::Window>& grid = {});
  // Replaces the document's lines by those of a saved list file; true when it holds a line.
  bool Open(const std::string& path);

  // Stores one piece: 'T' text or 'C' tag (also used when a saved list is read back).
  void AppendLine(std::string_view text, char type);
  // The pieces are gathered as whole records and reach the work table together, a quarter
  // MiB at a time: a record appended one by one costs more than making its bytes. Every
  // operation of the document that reads or replaces the work table stores them first; so
  // does whoever reads DocWorkArea from outside (the list's presenter is called after it).
  void storeLines() const;
  // Forgets the pieces not stored yet (the work table is about to be emptied).
  void dropLines() { pending_.clear(); }

  // The pieces of the work table in order (tests and the saved-list store read them).
  std::vector<TextPiece> pieces() const;
  // The rows of the preview table, each its six slices joined.
  std::vector<std::string> previewRows() const;

  std::string Title;
  bool lapdob = true;
  int lisment = 1;
  int nyomi = 1;
  bool DefaultHeader = true;
  int HeaderWidth = 80;
  std::vector<std::string> Header;
  int PageNo = 0;
  int PrintCopies = 0;
  bool voltlist = false;
  bool nyomtatva = false;
  std::string FileName;
  bool voltment = false;
  // The work table holds the lines up to the last storeLines.
  int DocWorkArea = 0;
  int PreWorkArea = 0;
  std::unique_ptr<TextPrinter> Printer;

  // The open print dialog's controls (they outlive the dialog, as its state does).
  std::shared_ptr<vexa2::kvBrowse> broz;
  std::shared_ptr<vexa2::kvCheckBox> oMod;
  std::shared_ptr<vexa2::kvListBox> oNyomtato;
  std::shared_ptr<vexa2::kvCheckBox> oInterv;
  std::shared_ptr<vexa2::kvSpinButton> oTol, oIg, oMasolat;
  std::shared_ptr<platform::gui::Window> pbhelp;
  // The printer the preview was last built for by the dialog.
  std::string eredetinyomtato;
  // The dialog while it is open.
  std::weak_ptr<vexa2::kvDialog> dialog;

 private:
  void PrintHeader();
  bool PrintBlock(const std::vector<std::string>& block);
  // A text piece: printed; when it does not fit, a new page (with lapdob), the header, and
  // the piece once more.
  void PrintText(const std::string& piece);

  void setDialogTitle(const std::shared_ptr<vexa2::kvDialog>& dialog);
  void rebuildPreview(const std::shared_ptr<vexa2::kvDialog>& dialog, const std::string& printer);

  std::string DocTempFile;
  std::string PrevTempFile;
  // The records AppendLine made that the work table does not hold yet, one after the
  // other as the table holds them (the deletion flag first).
  mutable std::string pending_;
  // The codings of the pieces added lately (AppendLine).
  std::unique_ptr<detail::CodedPieces> coded_;
};

// The name of the user who saves a list; "" unless saved lists record their owner
// (pub_rilouser).
std::string CURRENTUSER();

// The file of the saved list `id` in the list directory pub_listaut: "L" + id + ".LST",
// the name the user is told; an older file of that name in another case is found.
std::string savedListPath(long id);

// The search of the print dialog's preview grid over the preview table in `area`: the text
// is made upper case (the caller's variable too); empty, the grid goes to its first row;
// else the first row from the current one on whose first 126 characters (LINE1 to LINE3)
// hold it, upper-cased, becomes current, or the grid stays where it was and the answer is
// false. refreshAll repaints the grid when the row changed.
bool MySearch(int area, std::string& cSearch, const std::function<void()>& refreshAll = {});

// Preview rows the drivers write into the document's preview table: one output line (its
// characters 1-252 in six slices of 42), and the separator at a page's end.
void appendPreviewRow(const DOCUMENT& doc, std::string_view line);
void appendPreviewPageEnd(const DOCUMENT& doc);

// Makes the driver of one copy (PRINTGRAPH when graph is set, else PRINTCHAR).
std::unique_ptr<TextPrinter> makeTextPrinter(bool graph, const std::string& printer, int first, int last,
                                             bool preview, DOCUMENT* doc);

}  // namespace kerno
