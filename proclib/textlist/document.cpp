#include "proclib/textlist/document.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/core/errorsys.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"
#include "platform/gui/window.h"
#include "platform/sys/files.h"
#include "platform/sys/stepcode.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/syssvc/sysboxes.h"
#include "proclib/table/reclock.h"
#include "proclib/table/wrkfile.h"
#include "proclib/textlist/pubtext.h"

namespace kerno {

namespace db = platform::db;
using platform::Value;

namespace textlist {

std::string pubText(const char* name) {
  auto v = platform::memvarGet(name);
  return v && v->isText() ? v->text() : std::string();
}

bool pubLogical(const char* name) {
  auto v = platform::memvarGet(name);
  return v && v->isLogical() && v->logical();
}

Value action(std::function<void()> f) {
  return Value::block([f = std::move(f)](const platform::Args&) {
    f();
    return Value();
  });
}

}  // namespace textlist

using textlist::pubText;

namespace {

// Selects an area for the scope and the one selected before at its end.
class AreaGuard {
 public:
  AreaGuard() : prev_(db::SELECT()) {}
  ~AreaGuard() { db::DBSELECTAREA(prev_); }
  AreaGuard(const AreaGuard&) = delete;
  AreaGuard& operator=(const AreaGuard&) = delete;

 private:
  int prev_;
};

// Creates a work table under the first free name prefix + 01..99 of the scratch directory
// (the name is claimed by an exclusive create, so no existing file is ever overwritten) and
// opens it exclusively in the lowest free area. The area, or 0 when no name is free or the
// table cannot be made; *file gets the table's path.
int openWorkTable(const std::string& prefix, const std::vector<db::FieldSpec>& fields, std::string* file) {
  const std::string dir = platform::sys::scratchDirectory();
  if (dir.empty()) return 0;
  const std::string path = detail::reserveNumbered(dir, prefix, 2, 1, 99);
  if (path.empty()) return 0;
  bool made = false;
  try {
    made = db::DBCREATE(path, fields) && (db::DBSELECTAREA(0), db::DBUSEAREA(false, std::nullopt, path, {}, false));
    // Erased at its close, unread by anyone else: nothing of it waits for the disk.
    if (made) db::Workspace::current().currentArea().forgoSync();
  } catch (const platform::RuntimeError&) {
    made = false;
  }
  if (!made) {
    platform::sys::FERASE(path + ".dbf");
    return 0;
  }
  *file = path + ".dbf";
  return db::SELECT();
}

// The work table is read by nothing after: its close writes none of what it keeps back, so
// that no full disk can fail it (in a destructor too).
void closeAndErase(int& area, std::string& file) {
  if (area != 0) {
    if (auto* a = db::Workspace::current().area(area); a && !file.empty()) a->closeDiscarding();
    db::DBSELECTAREA(area);
    db::DBCLOSEAREA();
    area = 0;
  }
  if (!file.empty()) {
    platform::sys::FERASE(file);
    file.clear();
  }
}

std::string today() { return platform::DTOC(platform::DATE()); }

}  // namespace

namespace {

// Hands each piece of a line to fn(text, type) in order. A piece is always a stretch of the
// line itself, so none is copied.
template <class F>
void eachPiece(std::string_view line, F&& fn) {
  // Outside a tag everything up to the next "<" is text (a ">" too); inside one everything
  // up to the next ">" belongs to it (a "<" too).
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t open = line.find('<', start);
    if (open == std::string_view::npos) break;
    if (open > start) fn(line.substr(start, open - start), 'T');
    const std::size_t close = line.find('>', open + 1);
    if (close == std::string_view::npos) {
      start = open;  // never closed: text
      break;
    }
    fn(line.substr(open, close + 1 - open), 'C');
    start = close + 1;
  }
  if (start < line.size()) fn(line.substr(start), 'T');
}

}  // namespace

namespace {
// The work table's record: the deletion flag, TYPE (1), LINE (254), LENGTH (3).
constexpr std::size_t kLine = 254;
constexpr std::size_t kTypeAt = 1, kLineAt = 2, kLengthAt = kLineAt + kLine, kRecord = kLengthAt + 3;
// What is gathered before it goes to the table: about as much as an exclusive table keeps
// back of its appends before it writes them, so that the file sees no more writes.
constexpr std::size_t kPendingBytes = 256 * 1024 / kRecord * kRecord;
}  // namespace

namespace detail {
// The codings of the pieces coded lately, by their text: a list repeats most of its pieces
// (an item's name and figures recur from person to person, every line ends in the same
// tag), and a piece with accented letters costs several times a copy to code. The coding
// is the code page's alone, so what was coded once holds for every document.
class CodedPieces {
 public:
  static constexpr std::size_t kSlots = 64, kLen = 120;
  static_assert(kLen <= kLine);
  // Codes text into out (room for kLine bytes) as encodeLossyInto does, with chars its
  // length in characters; returns the bytes written.
  std::size_t code(std::string_view text, char* out, std::size_t& chars) {
    if (text.size() > kLen) return platform::cp852::encodeLossyInto(text, out, kLine, chars);
    Entry& e = entries_[slotOf(text)];
    if (e.len != text.size() || std::memcmp(e.text, text.data(), text.size()) != 0) {
      e.len = kLen + 1;  // none while it is coded
      e.coded = platform::cp852::encodeLossyInto(text, e.bytes, kLen, e.chars);
      std::memcpy(e.text, text.data(), text.size());
      e.len = text.size();
    }
    std::memcpy(out, e.bytes, e.coded);
    chars = e.chars;
    return e.coded;
  }

 private:
  struct Entry {
    std::size_t len = kLen + 1;  // none
    std::size_t coded = 0, chars = 0;
    char text[kLen];
    char bytes[kLen];  // a piece's coding is never longer than its text
  };
  // Pieces of one length mostly differ in their last bytes (the figures), a few in their first.
  static std::size_t slotOf(std::string_view t) {
    std::uint64_t x = t.size();
    if (t.size() >= 8) {
      std::uint64_t head, tail;
      std::memcpy(&head, t.data(), 8);
      std::memcpy(&tail, t.data() + t.size() - 8, 8);
      x ^= tail * 0x9E3779B97F4A7C15ull ^ head;
    } else {
      for (const char c : t) x = x << 8 | static_cast<unsigned char>(c);
    }
    return static_cast<std::size_t>((x * 0x9E3779B97F4A7C15ull) >> 58);
  }
  Entry entries_[kSlots];
};
}  // namespace detail

std::vector<TextPiece> splitTags(std::string_view line) {
  std::vector<TextPiece> out;
  eachPiece(line, [&](std::string_view text, char type) { out.push_back({type, std::string(text)}); });
  return out;
}

DOCUMENT::DOCUMENT(std::optional<std::string> title, std::optional<bool> lapdob_, std::optional<int> lisment_,
                   std::optional<int> nyomi_)
    : Title(title ? *title : pubText("pub_rendsz") + "_" + today()),
      lapdob(lapdob_.value_or(true)),
      lisment(lisment_.value_or(1)),
      nyomi(nyomi_.value_or(1)) {
  PLATFORM_FRAME("DOCUMENT:init");
  AreaGuard area;
  DocWorkArea = openWorkTable("workdoc", {{"TYPE", 'C', 1, 0}, {"LINE", 'C', 254, 0}, {"LENGTH", 'N', 3, 0}},
                              &DocTempFile);
  if (DocWorkArea != 0) {
    std::vector<db::FieldSpec> prev;
    for (int i = 1; i <= 6; ++i) prev.push_back({"LINE" + std::to_string(i), 'C', 42, 0});
    PreWorkArea = openWorkTable("workprev", prev, &PrevTempFile);
  }
  if (!ok()) {
    closeAndErase(DocWorkArea, DocTempFile);
    HIBAUZ("Nem tudom létrehozni a lista munkatábláját,;a lista nem készíthető el!");
  }
}

DOCUMENT::~DOCUMENT() {
  // The last resort: an explicit Destroy tells; here a failure can only be kept.
  try {
    Destroy();
  } catch (const std::exception& e) {
    platform::keepUntoldFailure(e);
  }
}

void DOCUMENT::Destroy() {
  dropLines();
  AreaGuard area;
  closeAndErase(DocWorkArea, DocTempFile);
  closeAndErase(PreWorkArea, PrevTempFile);
}


PLATFORM_CHARGE_CODE void DOCUMENT::AppendLine(std::string_view text, char type) {
  // The work table is this document's alone (opened exclusively): the append has no lock to
  // wait for, and the area is written directly, without selecting it.
  db::WorkArea* area = DocWorkArea != 0 ? db::Workspace::current().area(DocWorkArea) : nullptr;
  if (!area) return;
  // The fields as the record holds them: the type and the piece in the code page of the
  // table, cut and padded as a write by value does it, and the piece's full length in
  // characters (three digits; a longer piece is cut to the line's width anyway).
  const std::size_t at = pending_.size();
  pending_.resize(at + kRecord, ' ');
  char* rec = pending_.data() + at;
  // An ASCII type is its own byte.
  rec[kTypeAt] = type;
  if (static_cast<unsigned char>(type) >= 0x80) platform::cp852::encodeLossyInto(std::string_view(&type, 1), rec + kTypeAt, 1);
  std::size_t length = 0;
  if (!coded_) coded_ = std::make_unique<detail::CodedPieces>();
  coded_->code(text, rec + kLineAt, length);
  // The length as a write of the number writes it: right-aligned, blanks before.
  length = std::min<std::size_t>(length, 999);
  if (length >= 100) rec[kLengthAt] = static_cast<char>('0' + length / 100);
  if (length >= 10) rec[kLengthAt + 1] = static_cast<char>('0' + length / 10 % 10);
  rec[kLengthAt + 2] = static_cast<char>('0' + length % 10);
  if (pending_.size() >= kPendingBytes) storeLines();
}

void DOCUMENT::storeLines() const {
  if (pending_.empty()) return;
  db::WorkArea* area = DocWorkArea != 0 ? db::Workspace::current().area(DocWorkArea) : nullptr;
  if (!area || static_cast<std::size_t>(area->recordLen()) != kRecord) {
    pending_.clear();
    return;
  }
  // Taken whether or not the table could take them (the area raised its error then): a
  // failed write is not repeated with every further line.
  struct Clear {
    std::string& s;
    ~Clear() { s.clear(); }
  } clear{pending_};
  area->appendRecords(pending_);
}

PLATFORM_CHARGE_CODE void DOCUMENT::addline(std::string_view line) {
  eachPiece(line, [this](std::string_view text, char type) { AppendLine(text, type); });
  AppendLine("<LF>", 'C');
}

void DOCUMENT::setheader(const std::vector<std::string>& lines) {
  Header.clear();
  AppendLine("<HS>", 'C');
  AppendLine("<C->", 'C');
  if (DefaultHeader) addline("Kelt:" + today() + " ");
  for (const auto& l : lines) {
    addline(l);
    Header.push_back(l);
  }
  AppendLine("<HE>", 'C');
}

void DOCUMENT::NewPage() { AppendLine("<FF>", 'C'); }

std::vector<TextPiece> DOCUMENT::pieces() const {
  std::vector<TextPiece> out;
  if (DocWorkArea == 0) return out;
  storeLines();
  AreaGuard area;
  db::DBSELECTAREA(DocWorkArea);
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    const std::string type = db::FIELDGET(1).text();
    out.push_back({type.empty() ? ' ' : type[0],
                   platform::LEFT(db::FIELDGET(2).text(), static_cast<long>(db::FIELDGET(3).num()))});
  }
  return out;
}

std::vector<std::string> DOCUMENT::previewRows() const {
  std::vector<std::string> out;
  if (PreWorkArea == 0) return out;
  AreaGuard area;
  db::DBSELECTAREA(PreWorkArea);
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    std::string row;
    for (int i = 1; i <= 6; ++i) row += db::FIELDGET(i).text();
    out.push_back(row);
  }
  return out;
}

void appendPreviewRow(const DOCUMENT& doc, std::string_view line) {
  if (doc.PreWorkArea == 0) return;
  AreaGuard area;
  db::DBSELECTAREA(doc.PreWorkArea);
  ADD_REC();
  for (int i = 0; i < 6; ++i) db::FIELDPUT(i + 1, Value(platform::SUBSTR(line, i * 42 + 1, 42)));
}

void appendPreviewPageEnd(const DOCUMENT& doc) {
  if (doc.PreWorkArea == 0) return;
  AreaGuard area;
  db::DBSELECTAREA(doc.PreWorkArea);
  ADD_REC();
  const Value end(platform::PADC("Lap vége", 42, "-"));
  db::FIELDPUT(1, end);
  db::FIELDPUT(2, end);
}

void DOCUMENT::PrintHeader() {
  for (std::size_t i = 0; i < Header.size(); ++i) {
    const std::string& el = Header[i];
    if (i == 1 && platform::LEFT(el, 5) == "Kelt:") {
      if (Printer->Graph) {
        Printer->HandleStatus("SAVEFONT");
        for (const char* t : {"<B->", "<C->", "<W->", "<I->", "<U+>"}) Printer->PrintLine(t);
      }
      char page[32];
      std::snprintf(page, sizeof page, "%4d.lap", Printer->PageNo);
      const long width = HeaderWidth - static_cast<long>(platform::LEN(el)) - static_cast<long>(platform::LEN(page));
      std::string owner;
      if (width > 0) owner = platform::LEFT(platform::PADC(pubText("pub_tulaj"), width), width);
      Printer->PrintLine(el + owner + page);
      if (Printer->Graph) Printer->HandleStatus("RESTOREFONT");
    } else if (!Printer->PrintLine(el)) {
      plainBox("Nem fér el a header!");
    }
  }
}

bool DOCUMENT::PrintBlock(const std::vector<std::string>& block) {
  Printer->HandleStatus("SAVE");
  Printer->Simulate = true;
  bool fits = true;
  for (const auto& p : block)
    if (!Printer->PrintLine(p)) {
      fits = false;
      break;
    }
  Printer->HandleStatus("RESTORE");
  Printer->Simulate = false;
  if (fits)
    for (const auto& p : block) Printer->PrintLine(p);
  return fits;
}

void DOCUMENT::PrintText(const std::string& piece) {
  if (Printer->PrintLine(piece)) return;
  if (lapdob) Printer->NewPage();
  PrintHeader();
  Printer->PrintLine(piece);
}

void DOCUMENT::print(bool graph, const std::string& printer, int first, int last, int copies, bool preview,
                     const std::shared_ptr<platform::gui::Window>& focus) {
  PLATFORM_FRAME("DOCUMENT:print");
  if (DocWorkArea == 0) return;
  storeLines();
  std::vector<std::string> block;
  bool inHeader = false;
  bool inBlock = false;
  AreaGuard area;
  db::DBSELECTAREA(DocWorkArea);
  const long records = db::LASTREC();

  CSIKBOX progress;
  progress.create();
  if (preview) {
    progress.indul(double(records) * copies, std::string("Lista betöltése ... %"));
  } else {
    nyomtatva = true;
    progress.indul(double(records) * copies, std::string("Nyomtatás folyamatban... %"));
  }

  for (int copy = 1; copy <= copies; ++copy) {
    bool headerDue = true;
    Printer = makeTextPrinter(graph, printer, first, last, preview, this);
    db::DBSELECTAREA(DocWorkArea);
    db::DBGOTOP();
    while (!db::DBEOF()) {
      if (Printer->PageNo > last) {
        Printer->PageNo = last;
        break;
      }
      const long recno = db::RECNO();
      const std::string type = db::FIELDGET(1).text();
      const std::string piece = platform::LEFT(db::FIELDGET(2).text(), static_cast<long>(db::FIELDGET(3).num()));
      const bool tag = type == "C";
      if (tag && piece == "<HS>") {
        Header.clear();
        inHeader = true;
      } else if (tag && piece == "<HE>") {
        inHeader = false;
      } else if (inHeader) {
        Header.push_back(piece);
      } else if (tag && piece == "<BS>") {
        block.clear();
        inBlock = true;
      } else if (tag && piece == "<BE>") {
        inBlock = false;
        if (headerDue) {
          PrintHeader();
          headerDue = false;
        }
        if (!PrintBlock(block)) {
          if (lapdob) Printer->NewPage();
          PrintHeader();
          // A block too big even for a fresh page is printed all the same, piece by piece,
          // broken where the page ends, instead of being lost.
          if (!PrintBlock(block))
            for (const auto& p : block) PrintText(p);
        }
      } else if (inBlock) {
        block.push_back(piece);
      } else if (tag && piece == "<FF>") {
        if (lapdob) Printer->NewPage();
        headerDue = true;
      } else if (tag) {
        Printer->PrintLine(piece);
      } else if (type == "T") {
        if (headerDue) {
          PrintHeader();
          headerDue = false;
        }
        PrintText(piece);
      }
      progress.halad(double(copy - 1) * records + recno, std::to_string(Printer->PageNo) + ". oldal, ");
      db::DBSELECTAREA(DocWorkArea);
      db::DBSKIP();
    }
    PageNo = Printer->PageNo - first + 1;
    Printer->PrintDoc();
    Printer->Destroy();
  }
  progress.bezar();
  if (!preview) {
    PrintCopies += copies;
    if (focus) platform::gui::SetAppFocus(focus);
    voltlist = true;
  }
}

void DOCUMENT::Preview(bool graph, const std::string& printer, int first, int last, int copies) {
  if (PreWorkArea == 0) return;
  AreaGuard area;
  db::DBSELECTAREA(PreWorkArea);
  db::DBZAP();
  print(graph, printer, first, last, copies, true);
  db::DBSELECTAREA(PreWorkArea);
  db::DBGOTOP();
}

}  // namespace kerno
