/*
 * Builds the list of a charging run in one of two forms, drawn pages (obi_) or a text document
 * (doc_), and turns its entries into text fields and back. A person's lines gather in embersor_
 * through personBlock() and itemLines(), and closeBlock() then sends them to whichever form is in
 * use. After the persons come summary(), rejectedStart(), rejected() per debit and end(), which
 * shows the list. Both forms share the counters wtetsor and wvege, which closeBlock() sets back to
 * zero. The field form lets a resumed run list again what it had listed before the break.
 */
#include "app/charging/chargelist.h"

#include <algorithm>
#include <cstdlib>

#include "app/charging/fields.h"
#include "app/common/printparams.h"
#include "app/common/textlistshow.h"
#include "platform/core/memvar.h"
#include "platform/sys/stepcode.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/text/utf8.h"
#include "platform/gui/presparam.h"
#include "platform/time/dates.h"
#include "proclib/preview/gralist.h"
#include "proclib/textlist/document.h"

namespace dorvanw::charging {

using platform::Value;

namespace {

const char* kRejected = "Korábban a bank által elutasított terhelések";

// A pub_ver that is missing or no text reads as an empty string.
std::string pubVer() {
  const auto v = platform::memvarGet("pub_ver");
  return v && v->isText() ? v->text() : std::string();
}

// The fields of a listing as text: numbers exactly, dates as DTOS, flags as T/F.
double numOf(const std::string& s) { return std::strtod(s.c_str(), nullptr); }
std::string flag(bool b) { return b ? "T" : "F"; }

// STR(v, Width, Dec) appended to a line. The numbers printed lately at that width are kept
// by the number's bits: the item lines mostly show the figures of the persons before.
template <std::size_t Width, int Dec>
std::string& appendNumber(std::string& line, double v) {
  static constexpr fields::Slot shape{0, 'N', Width, Dec};
  // A template's thread_local exists once per instantiation, so each pair of Width and Dec keeps
  // its own numbers and texts of different widths never mix.
  thread_local fields::PrintedNumbers printed;
  // Exactly Width characters are copied from the kept text; when there is none, STR makes the same
  // column below.
  if (const char* text = printed.text(1, v, shape)) return line.append(text, Width);
  return line.append(platform::STR(v, static_cast<int>(Width), Dec));
}

// Reads a listing's fields in order; a short or malformed line reads as failed.
class FieldReader {
 public:
  // Only a reference to the fields is kept, so the vector must outlive the reader.
  explicit FieldReader(const std::vector<std::string>& f) : f_(f) {}
  const std::string& text() {
    static const std::string none;
    // Reading past the end marks the reader failed and yields empty text, so the callers' loops
    // can run on without checks; ok() gives the verdict at the end.
    if (at_ >= f_.size()) {
      failed_ = true;
      return none;
    }
    return f_[at_++];
  }
  double number() { return numOf(text()); }
  // Whole cents, as writeFields() wrote them with whole(). Text that is no number reads as 0 and
  // does not mark the reader failed.
  Cents amount() { return std::strtoll(text().c_str(), nullptr, 10); }
  platform::Date date() { return platform::STOD(text()); }
  bool logical() { return text() == "T"; }
  std::size_t count() {
    const double n = number();
    // The bound keeps a damaged count from driving a huge loop: -1 or 200000 fails the reader and
    // gives 0. Once failed, later counts give 0 too.
    if (n < 0 || n > 100000) failed_ = true;
    return failed_ ? 0 : static_cast<std::size_t>(n);
  }
  // Fields left over fail the reading just as missing ones do.
  bool ok() const { return !failed_ && at_ == f_.size(); }
  bool atEnd() const { return at_ >= f_.size(); }

 private:
  const std::vector<std::string>& f_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

}  // namespace

std::vector<std::string> PersonListing::fields() const {
  std::vector<std::string> f;
  // 9 is the "P" mark, seven texts and the charged flag; 4 is the row counts of the four tables;
  // each row takes 5 fields. One tmb row and nothing else gives 9 + 4 + 5 = 18. Earlier days come
  // on top, and the vector grows for them.
  f.reserve(9 + 4 + 5 * (tmb.size() + ptmb.size() + ltmb.size() + other.size()));
  journal::NoteFields out(f);
  writeFields(out);
  return f;
}

// The order of the fields is the format: from() reads them back by position, so a change here
// needs the same change there.
PLATFORM_CHARGE_CODE void PersonListing::writeFields(journal::NoteFields& out) const {
  out.plain("P");
  for (const auto* s : {&person, &fkod, &wfkod, &ikod, &group, &name, &detail}) out.text(*s);
  out.plain(charged ? "T" : "F");
  const auto row = [&out](const std::string& a, const std::string& b, double n, Cents amount, platform::Date day) {
    out.text(a);
    out.text(b);
    out.number(n);
    out.whole(amount);
    out.date(day);
  };
  for (const auto* t : {&tmb, &ptmb, &ltmb}) {
    out.whole(static_cast<std::int64_t>(t->size()));
    for (const auto& r : *t) row(r.code, r.name, r.count, r.amount, r.last);
  }
  out.whole(static_cast<std::int64_t>(other.size()));
  for (const auto& r : other) row(r.mark, r.text, r.quantity, r.amount, r.day);
  // Without earlier days not even a zero count is written; from() tells this case by having
  // reached the end of the fields.
  if (earlierDays.empty()) return;
  out.whole(static_cast<std::int64_t>(earlierDays.size()));
  for (const auto d : earlierDays) out.date(d);
}

std::optional<PersonListing> PersonListing::from(const std::vector<std::string>& fields) {
  FieldReader in(fields);
  // The first field tells the kind of entry. The resumed run tries this reading first and
  // RejectedListing::from() when it gives nothing.
  if (in.text() != "P") return std::nullopt;
  PersonListing p;
  for (auto* s : {&p.person, &p.fkod, &p.wfkod, &p.ikod, &p.group, &p.name, &p.detail}) *s = in.text();
  p.charged = in.logical();
  for (auto* t : {&p.tmb, &p.ptmb, &p.ltmb}) {
    for (std::size_t n = in.count(); n > 0; --n) {
      MenuRow r;
      r.code = in.text();
      r.name = in.text();
      r.count = in.number();
      r.amount = in.amount();
      r.last = in.date();
      t->push_back(r);
    }
  }
  for (std::size_t n = in.count(); n > 0; --n) {
    ListRow r;
    r.mark = in.text();
    r.text = in.text();
    r.quantity = in.number();
    r.amount = in.amount();
    r.day = in.date();
    p.other.push_back(r);
  }
  // The tail with the earlier days is optional: fields ending after the fourth table are a
  // complete listing.
  if (!in.atEnd())
    for (std::size_t n = in.count(); n > 0; --n) p.earlierDays.push_back(in.date());
  // Rows read from a short line hold blanks and zeros, so the whole listing is dropped rather than
  // returned in part.
  if (!in.ok()) return std::nullopt;
  return p;
}

std::vector<std::string> RejectedListing::fields() const {
  // Seven fields in the order from() reads them. The amount is a plain number here, not cents as
  // in a person's rows.
  return {"R", flag(otp), name, id, journal::exactNumber(amount), flag(again), fate};
}

std::optional<RejectedListing> RejectedListing::from(const std::vector<std::string>& fields) {
  FieldReader in(fields);
  if (in.text() != "R") return std::nullopt;
  RejectedListing r;
  r.otp = in.logical();
  r.name = in.text();
  r.id = in.text();
  r.amount = in.number();
  r.again = in.logical();
  r.fate = in.text();
  if (!in.ok()) return std::nullopt;
  return r;
}

// Later calls replace lines of fejt_ by index: 1 takes the payment mode or the rejected section's
// title, 3 is the column heading, 5 the meal group.
ChargeList::ChargeList(bool trial)
    : trial_(trial),
      fejt_{platform::PADC(trial ? kTrialTitle : kTitle, 77), " ", " ",
            "  Megnevezés                              Mennyiség  Egységár    Bruttó", "  " + std::string(69, '~'),
            " "} {
  const auto graf = platform::memvarGet("pub_graflist");
  // The text form serves unless pub_graflist is a logical true; obi_ stays empty then, and every
  // later method chooses its branch by that.
  if (!graf || !graf->isLogical() || !graf->logical()) return;
  kerno::GralistArgs args;
  args.title = trial ? kTrialTitle : kTitle;
  args.header = true;
  args.rule = false;
  args.footer = true;
  obi_ = kerno::GRALIST(args);
  if (!obi_) return;  // no page store: the text form serves
  const std::string face = platform::gui::nationalText(127), bold = platform::gui::nationalText(108);
  fsormb_ = obi_->font(face + bold);
  fsormbi_ = obi_->font(face + bold + platform::gui::nationalText(109));
  fsorc_ = obi_->font(std::string("10.Courier New"));
  fsorcb_ = obi_->font(std::string("10.Courier New Bold"));
  fsorcs_ = obi_->font(std::string("8.Courier New"));
  using Row = kerno::MyPreview::HeaderRow;
  // The run's column heading is one blank wider than the trial's.
  const std::string columns = trial ? fejt_[3] : "  Megnevezés                               Mennyiség  Egységár    Bruttó";
  // Rows 2, 4 and 7 are rewritten by index later (mode or section title, column heading, group),
  // so these eight rows must keep their places.
  fejg_ = {Row{false, {{args.title.value(), 0, fsormb_, 200}}},
           Row{false, {{" ", 0}}},
           Row{false, {{" ", 0, fsormb_, 200}}},
           Row{false, {{" ", 0}}},
           Row{false, {{columns, 0, fsorc_}}},
           Row::Rule(),
           Row{false, {{" ", 0}}},
           Row{false, {{" ", 0, fsormbi_, 20}}}};
}

ChargeList::~ChargeList() {
  // A drawn list never shown (nothing listed, or the run broke off) leaves no page store.
  if (obi_) kerno::GRALISTELDOB(obi_);
}

void ChargeList::open() {
  // Called before each text entry, but only the first call makes the document; the drawn form
  // never has one.
  if (doc_ || obi_) return;
  // The version stays out of the list's page heading while the list exists.
  xv_ = pubVer();
  platform::setPub("pub_ver", Value(""));
  doc_ = std::make_unique<kerno::DOCUMENT>();
  // The heading goes in as fejt_ stands now, so callers fill its lines before they call open().
  doc_->setheader(fejt_);
  doc_->Title = trial_ ? kTrialTitle : kTitle;
  doc_->HeaderWidth = 77;
}

void ChargeList::S_LISTAIR(const ListRow& row, const std::string& suffix) {
  itemLine(row.mark == "*", row.text, row.quantity, row.amount, row.day, suffix);
}

PLATFORM_CHARGE_CODE void ChargeList::itemLine(bool care, std::string_view text, double quantity, Cents total, platform::Date day,
                          std::string_view suffix) {
  // A zero quantity must leave before the division below; it neither counts as an item line nor
  // adds to the total.
  if (quantity == 0) return;
  ++wtetsor;
  // A suffix of blanks only, such as the nine blanks of the first tally, makes an ordinary line
  // without a day.
  const bool dated = suffix.find_first_not_of(' ') != std::string_view::npos;
  const double unit = money(total) / quantity;
  const double amount = platform::ROUND(quantity * unit, 0);
  // The total adds up the rounded amounts as printed, not the exact ones, so it agrees with the
  // lines above it: two items of 10.40 print as 10 each and total 20, not 21.
  wvege += cents(amount);
  // The name, without its trailing blanks, in its column: its first 20 characters before a
  // supplement's or cancellation's mark, else 43 or 44, padded with blanks.
  std::string& line = embersor_.add();
  line.append("  ", 2);
  std::string_view name = text;
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // All three layouts end the quantity at the same column: 43 + 6 with a mark, 44 + 5 without. A
  // dated line takes 20 for the name, 9 for the suffix and 15 blanks, which is 44 again.
  const std::size_t width = dated ? 20 : care ? 43 : 44;
  // The name's first characters up to the width, then blanks to it; a name ending in a
  // broken sequence is cut as before from the name followed by blanks.
  std::size_t end = 0, left = width;
  // Width counts characters while end counts bytes: "pót" uses up 3 of the width but moves end by
  // 4.
  for (; left > 0 && end < name.size(); --left) end += platform::utf8::seqLen(static_cast<unsigned char>(name[end]));
  // end goes beyond the name only when its last sequence claims more bytes than are there.
  if (end <= name.size()) {
    line.append(name.substr(0, end)).append(left, ' ');
  } else {
    // The buffer also holds the block's earlier lines, so the cut is measured from where this
    // column begins.
    const std::size_t column = line.size();
    line.append(name).append(50, ' ');
    line.resize(column + platform::utf8::sub(std::string_view(line).substr(column), 0, width).size());
  }
  if (dated) line.append(suffix).append(15, ' ');
  if (care) appendNumber<6, 2>(line, quantity);
  else appendNumber<5, 0>(line, quantity);
  appendNumber<10, 2>(line, unit);
  appendNumber<10, 0>(line, amount);
  if (dated) line.append("  (").append(platform::DTOC(day)).append(")");
}

void ChargeList::personBlock(const std::array<std::string, 4>& fmodnev, const std::string& fkod,
                             const std::string& wfkod, const std::string& ikod, const std::string& group,
                             const std::string& name, const std::string& detail) {
  // Each payment mode's own name: a code outside "1" to "4" shows none.
  static const std::string none;
  // Code "3" picks fmodnev[2]; the bounds are checked first because the character becomes an
  // index.
  const std::string& zz =
      fkod.size() == 1 && fkod[0] >= '1' && fkod[0] <= '4' ? fmodnev[static_cast<std::size_t>(fkod[0] - '1')] : none;
  if (obi_) {
    const std::string csopfej = std::string("*** ").append(ikod).append("  ").append(group);
    fejg_[2].cells[0].text = zz;
    fejg_[7].cells[0].text = csopfej;
    volt_ = true;
    // The first person has no predecessor to compare with, so no change of class or group is
    // looked for.
    if (!elso_) {
      if (xfkod_ != wfkod) {
        // A change of class calls fejlec without a size; a change of group alone passes 350, and
        // the group line is printed here only when that call returns false.
        obi_->fejlec(fejg_);
      } else if (xikod_ != ikod && !obi_->fejlec(fejg_, 350)) {
        obi_->lf();
        obi_->print(csopfej, 0, std::nullopt, fsormbi_, 20);
      }
    }
    xfkod_ = wfkod;
    xikod_ = ikod;
    elso_ = false;
    // printBlock() reads the three-character tags at the start of these lines and cuts them off;
    // name and detail are separate lines because they are drawn in different fonts.
    embersor_.add().append("<B>").append(name);
    embersor_.add().append("<C>").append(detail);
    return;
  }
  // The page heading's mode and group lines, made again only when they change (persons come
  // by mode and group).
  if (!headingKept_ || headMode_ != zz) {
    fejt_[1] = platform::PADC(zz, 77);
    headMode_ = zz;
  }
  if (!headingKept_ || headIkod_ != ikod || headGroup_ != group) {
    fejt_[5].assign("<B+>*** ").append(ikod).append("  ").append(group).append("<B->");
    headIkod_ = ikod;
    headGroup_ = group;
  }
  headingKept_ = true;
  // Must be asked before open(): a document made just now already has this person's heading and
  // needs no new page.
  const bool first = !doc_;
  open();
  if (!elso_ && !first) {
    if (xfkod_ != wfkod) {
      doc_->setheader(fejt_);
      doc_->NewPage();
    } else if (xikod_ != ikod) {
      // The new heading is set for the pages to come, while the current page gets the group line
      // between its blocks.
      doc_->setheader(fejt_);
      doc_->addline(" ");
      doc_->addline(fejt_[5]);
    }
  }
  xfkod_ = wfkod;
  xikod_ = ikod;
  elso_ = false;
  // The run sets the period off from the name; the trial's detail begins with the code.
  embersor_.add().append("<BS>").append(name).append(trial_ ? "" : "   ").append(detail);
}

void ChargeList::itemLines(const ChargeRun& run, const std::vector<ListRow>& other) {
  itemLines(run.tmb, run.ptmb, run.ltmb, other, run.earlierDays);
}

// The order matters: in the text form personBlock() opens the document that closeBlock() writes
// to, and closeBlock() empties the lines and counters for the next person.
void ChargeList::person(const std::array<std::string, 4>& fmodnev, const PersonListing& p) {
  personBlock(fmodnev, p.fkod, p.wfkod, p.ikod, p.group, p.name, p.detail);
  itemLines(p.tmb, p.ptmb, p.ltmb, p.other, p.earlierDays);
  closeBlock(p.charged);
}

PLATFORM_CHARGE_CODE void ChargeList::itemLines(const std::vector<MenuRow>& tmb, const std::vector<MenuRow>& ptmb,
                           const std::vector<MenuRow>& ltmb, const std::vector<ListRow>& other,
                           const std::vector<platform::Date>& earlierDays) {
  // The same index in the three tables is taken as the same menu, and the walk ends with the
  // shortest table.
  for (std::size_t i = 0; i < tmb.size() && i < ptmb.size() && i < ltmb.size(); ++i) {
    const MenuRow* rows[] = {&tmb[i], &ptmb[i], &ltmb[i]};
    // Each suffix is nine characters wide, which itemLine()'s columns count on. The blank one
    // makes the ordinary line, the other two bring the shortened name and the day.
    constexpr std::string_view suffixes[] = {"         ", " (pót)   ", " (lemond)"};
    for (int k = 0; k < 3; ++k)
      itemLine(false, rows[k]->name, rows[k]->count, rows[k]->amount, rows[k]->last, suffixes[k]);
  }
  for (const auto& row : other) itemLine(row.mark == "*", row.text, row.quantity, row.amount, row.day, " ");
  // The days taken from before the period, month by month, between words onto further
  // lines: no amount of their own (the lines above hold them).
  if (earlierDays.empty()) return;
  std::string text = "  Az időszak előtti napok (" + std::to_string(earlierDays.size()) + "):";
  int month = -1;
  for (const platform::Date d : earlierDays) {
    // Year and month together, such as 202403, so the same month of another year counts as a
    // change. Days 2024.03.28, 2024.03.29 and 2024.04.02 give "2024.03.28 29 2024.04.02".
    const int m = d.year() * 100 + d.month();
    std::string word = m != month ? platform::STRZERO(d.year(), 4) + "." + platform::STRZERO(d.month(), 2) + "." +
                                        platform::STRZERO(d.day(), 2)
                                  : platform::STRZERO(d.day(), 2);
    month = m;
    // The 1 is the blank before the word. A word that would pass 77 characters starts a further
    // line after four blanks, and keeps its short form if the month has not changed.
    if (platform::LEN(text) + 1 + platform::LEN(word) > 77) {
      embersor_.add(text);
      text = "    ";
    } else {
      text += " ";
    }
    text += word;
  }
  // These lines bypass itemLine(), so they do not count in wtetsor and cannot bring about a total
  // line.
  embersor_.add(text);
}

void ChargeList::closeBlock(bool charged) {
  // Returns the buffer with the total line at its end, so that the text form can append the
  // no-charge mark to that same line.
  const auto total = [this]() -> std::string& {
    return appendNumber<10, 0>(embersor_.add().append(35, ' ').append(" Összesen:   - - - - - - -"), money(wvege));
  };
  if (obi_) {
    if (!charged) {
      total();
      embersor_.add("<M>-nincs terhelés-");
    } else if (wtetsor > 1) {
      total();
    }
    printBlock();
  } else if (!charged) {
    total().append(" -nincs terhelés-");
  } else if (wtetsor > 1) {
    total();
  }
  // printBlock() has emptied the lines in the drawn form, so this part works for the text form
  // alone, where doc_ is set.
  if (!embersor_.empty()) {
    // Closes the block that personBlock() opened with <BS>, so it has to stand on the last line,
    // whichever that is.
    embersor_.last().append("<BE>");
    for (std::size_t i = 0; i < embersor_.size(); ++i) doc_->addline(embersor_[i]);
    embersor_.clear();
  }
  wtetsor = 0;
  wvege = 0;
}

// The person's block on one page: the name in bold with the period after it, the item lines
// and the total in Courier, the no-charge mark beside the total.
void ChargeList::printBlock() {
  etip_ = 'X';
  if (embersor_.empty()) return;
  // The size passed grows with the block: ten lines ask for 10 * 43 + 120 = 550.
  obi_->fejlec(fejg_, static_cast<double>(embersor_.size()) * 43 + 120);
  for (std::size_t i = 0; i < embersor_.size(); ++i) {
    const std::string line(embersor_[i]);
    const std::string tag = line.substr(0, 3), rest = line.size() > 3 ? line.substr(3) : std::string();
    if (tag == "<B>") {
      kezdet_ = obi_->print(rest, std::nullopt, std::nullopt, fsorcb_, 1).value_or(std::array<double, 4>{});
      etip_ = 'B';
    } else if (tag == "<C>") {
      // The detail's position comes from the extent the name's print returned, so a <C> line has
      // to follow its <B> line.
      obi_->print(rest, kezdet_[0] + kezdet_[2] + 20, 0, fsorcs_);
      etip_ = 'C';
    } else if (tag == "<L>") {
      obi_->print(rest, std::nullopt, std::nullopt, fsorc_, 20);
      etip_ = 'L';
    } else if (tag == "<M>") {
      obi_->print(rest, 1520, 0, fsorcs_);
      // Item lines begin with a blank. The first one after the detail finds etip_ at 'C' and goes
      // through print with its font, which leaves etip_ blank; the following ones match it and go
      // through eprint.
      etip_ = 'M';
    } else if (!line.empty() && line[0] == etip_) {
      obi_->eprint(line);
      etip_ = ' ';
    } else {
      obi_->print(line, std::nullopt, std::nullopt, fsorc_);
      etip_ = ' ';
    }
  }
  embersor_.clear();
}

std::vector<std::string> paymentModeHeading(const std::string& label, const std::array<std::string, 4>& names,
                                            std::size_t from) {
  // summaryLines() prints its counters with STR(n, 13) after labels of 25 characters and passes 25
  // as from, so this width must stay equal to that 13.
  constexpr std::size_t kColumn = 13, kRoom = kColumn - 1;  // a blank keeps neighbours apart
  std::array<std::vector<std::string>, 4> pieces;
  std::size_t rows = 1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string rest = platform::ALLTRIM(names[i]), piece;
    for (std::size_t at = 0; at <= rest.size();) {
      std::size_t end = rest.find(' ', at);
      if (end == std::string::npos) end = rest.size();
      const std::string word = rest.substr(at, end - at);
      at = end + 1;
      if (word.empty()) continue;
      // Twelve characters fit: words of 6 and 5 with their blank stay together, words of 6 and 6
      // make 13 and break.
      if (!piece.empty() && platform::LEN(piece) + 1 + platform::LEN(word) > kRoom) {
        pieces[i].push_back(piece);
        piece.clear();
      }
      piece += (piece.empty() ? "" : " ") + word;
    }
    // Pushed even when empty, so a blank name still has one piece and fills its column.
    pieces[i].push_back(piece);
    rows = std::max(rows, pieces[i].size());
  }
  std::vector<std::string> out(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    std::string& line = out[r];
    line = platform::PADR(r + 1 == rows ? label : std::string(), static_cast<long>(from));
    for (const auto& p : pieces) {
      // The name's last piece sits on the last line, its first ones above it.
      const std::size_t skip = rows - p.size();
      // With two lines in all, a name of one piece has skip 1: blank on the first line, its piece
      // on the second.
      const std::string text = r < skip ? std::string() : p[r - skip];
      // A single word wider than the column keeps all its letters.
      line += platform::LEN(text) >= kColumn ? " " + text : platform::PADL(text, kColumn);
    }
    line = platform::TRIM(line);
  }
  return out;
}

// The drawn form prints these lines even when no person was listed, but does not set volt_, so a
// summary alone does not make end() show the list.
void ChargeList::summary(const std::vector<std::string>& lines) {
  if (obi_) {
    fejg_[7].cells[0].text.assign(1, ' ');
    fejg_[4].cells[0].text.assign(1, ' ');
    obi_->fejlec(fejg_, trial_ ? 260 : 300);
    obi_->lf();
    for (const auto& line : lines) obi_->eprint(line);
    return;
  }
  // Group and column headings do not belong to the pages after the persons; beginRejectedPage()
  // hands the changed heading to the document.
  fejt_[5].assign(1, ' ');
  fejt_[3].assign(1, ' ');
  headingKept_ = false;
  if (!doc_) return;
  doc_->addline(" ");
  for (const auto& line : lines) doc_->addline(line);
}

void ChargeList::rejectedStart(bool volt) {
  // Differs from the mark of the debits listed so far, so that the first one prints its group's
  // heading.
  fate_ = "XX";
  if (obi_) fejg_[2].cells[0].text = kRejected;
  else fejt_[1] = platform::PADC(kRejected, 77);
  headingKept_ = false;
  // The section's page begins with its first debit: without one the list would end on a
  // page holding nothing but the headings.
  rejectedPage_ = volt;
}

void ChargeList::beginRejectedPage() {
  if (!rejectedPage_) return;
  // Cleared before the page is made, so only the section's first debit starts one.
  rejectedPage_ = false;
  if (obi_) {
    obi_->fejlec(fejg_);
  } else if (doc_) {
    doc_->setheader(fejt_);
    doc_->NewPage();
  }
}

void ChargeList::rejected(bool otp, const std::string& name, const std::string& id, double amount, bool again,
                          const std::string& fate) {
  // Paid in the meantime outweighs again: such a debit gets the paid heading even if it is flagged
  // for sending.
  const bool paid = fate == kRefusedPaid;
  const char* heading = paid    ? "Elutasitott terhelés: időközben kifizetve, nem küldöm újra a banknak"
                        : again ? "Elutasitott terhelés újra küldése a banknak"
                                : "Elutasitott terhelés befizetése készpénzzel";
  const std::string dots = trial_ ? " .............." : " ................";
  // Used by the text form alone, which shortens the identifier to 10 characters in the layout
  // without otp; the drawn form prints it whole.
  const std::string shownId = otp ? platform::ALLTRIM(id) : platform::SUBSTR(id, 1, 10);
  // Comes before open(): a document not yet made gets the section's heading from open() itself and
  // needs no extra page.
  beginRejectedPage();
  if (obi_) {
    obi_->fejlec(fejg_, 200);
    volt_ = true;
    if (fate != fate_) {
      fate_ = fate;
      obi_->lf();
      obi_->print(heading, std::nullopt, std::nullopt, fsormb_, 20);
      obi_->lf();
    }
    obi_->lf();
    obi_->print(platform::TRIM(name) + "  " + platform::ALLTRIM(id), std::nullopt, std::nullopt, fsorcb_);
    if (again || paid)
      obi_->print(platform::STR(amount, 10) + " Ft", 1000, 0, fsorc_);
    else
      obi_->print(std::string(34, ' ') + " Fizetendő: " + platform::STR(amount, 10) + dots, std::nullopt,
                  std::nullopt, fsorc_, 20);
    return;
  }
  open();
  const std::string b = "<B+>", e = "<B->";
  // Debits with the same mark share one heading, so they should arrive grouped by fate; a mark
  // that returns later prints its heading again.
  if (fate != fate_) {
    fate_ = fate;
    doc_->addline(" ");
    doc_->addline(b + heading + e);
    if (otp) doc_->addline(std::string(43, '-'));
    doc_->addline(" ");
  }
  if (again || paid) {
    doc_->addline(b + name + e + (otp ? "  " : " ") + shownId + platform::STR(amount, 10) + " Ft");
    return;
  }
  // A debit to be paid in cash takes three lines, held together as one block from <BS> to the <BE>
  // on the rule; the other kinds fit on one line.
  doc_->addline("<BS>" + b + platform::TRIM(name) + e + "  " + shownId);
  doc_->addline(b + std::string(34, ' ') + " Fizetendő: " + platform::STR(amount, 10) + e + dots);
  doc_->addline((trial_ ? platform::REPLICATE("- ", 35) : std::string(77, '-')) + "<BE>");
}

void ChargeList::end() {
  if (obi_) {
    if (volt_) {
      kerno::GRALISTVEG(obi_, 0);
      // Letting go of obi_ here keeps the destructor from discarding a list that was shown.
      obi_.reset();
    }
    return;
  }
  if (!doc_) return;
  // The paper question needs the print support, which only printing the list needs: it is
  // asked as the print dialog comes, not while the persons are listed.
  showTextList(*doc_, [] { LAPALL(); });
  doc_->Destroy();
  doc_.reset();
  // Gives back the version text that open() blanked, only after the document is gone.
  platform::setPub("pub_ver", Value(xv_));
}

}  // namespace dorvanw::charging
