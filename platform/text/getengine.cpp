/*
 * Keeps a value as an editable row of characters and turns it back into a value. setup derives the
 * type letter and the mask from the value, and format then builds buffer_ under that mask, so
 * setup has to come first. Typing and deleting change buffer_ in place, with editable deciding
 * which positions may change and accept deciding which characters may enter. UnTransform reads the
 * buffer back and assign_ passes the result to the block. Positions are 1-based while buffer_ and
 * mask_ are indexed from 0, hence the repeated p - 1.
 */
#include "platform/text/getengine.h"

#include <algorithm>

#include "platform/core/settings.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/text/utf8.h"
#include "platform/time/dates.h"

namespace platform {

namespace {

std::u32string decode(std::string_view s) { return utf8::decodeAll(s); }
std::string encode(std::u32string_view s) { return utf8::encodeAll(s); }

// A buffer position holds exactly one character, so when UPPER gives a result of another length
// the character stays as it was.
char32_t upperChar(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') ? c - 32 : c;
  std::string one;
  utf8::append(one, c);
  const std::u32string up = decode(UPPER(one));
  return up.size() == 1 ? up[0] : c;
}

bool isDigitChar(char32_t c) { return c >= U'0' && c <= U'9'; }

bool isLetter(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
  std::string one;
  utf8::append(one, c);
  return ISALPHA(one);
}

}  // namespace

GetEngine::GetEngine(Value block, std::string name, std::string picture)
    : block_(std::move(block)), name_(std::move(name)), picture_(parsePicture(picture)) {
  // Only the type and the mask are taken from the variable here. The buffer stays empty and built_
  // false until SetFocus, Reset, UpdateBuffer, setBuffer or Undo fills it.
  setup(varGet());
}

// ---------------------------------------------------------------- state

std::string GetEngine::Buffer() const { return encode(buffer_); }

// The text is taken as it is, without a check against the mask, and may change the length; the
// cursor is then pulled back into range. An equal text does not clear a changed_ set earlier.
void GetEngine::setBuffer(std::string_view text) {
  std::u32string b = decode(text);
  if (b != buffer_) changed_ = true;
  buffer_ = std::move(b);
  built_ = true;
  pos_ = std::clamp(pos_, 1, Length() + 1);
  display();
}

void GetEngine::setPos(int pos) {
  pos_ = std::clamp(pos, 1, Length() + 1);
  display();
}

void GetEngine::setPicture(std::string_view picture) { picture_ = parsePicture(picture); }

GetEngine& GetEngine::SetOriginal(const Value& v) {
  if (!v.isNil()) {
    original_ = v;
    // Marks the original as given from outside, so assign_ will not append its tail to the edited
    // text.
    originalIsValue_ = false;
  }
  return *this;
}

// An unreadable date counts as bad only if some editable position is filled; a buffer of blanks
// and separators is just an empty date.
bool GetEngine::badDate() const {
  if (type_ != 'D' || !built_) return false;
  if (!CTOD(encode(buffer_)).isEmpty()) return false;
  for (int p = 1; p <= Length(); ++p)
    if (editable(p) && buffer_[static_cast<std::size_t>(p - 1)] != U' ') return true;
  return false;
}

// Without a block the value is NIL, which setup turns into type 'U': no position is editable then
// and the buffer is formatted as empty.
Value GetEngine::varGet() const { return block_.isBlock() ? block_.eval() : Value(); }

void GetEngine::varPut(const Value& v) const {
  if (block_.isBlock()) block_(v);
}

// ---------------------------------------------------------------- template

void GetEngine::setup(const Value& v) {
  memo_ = v.isMemo();
  switch (v.kind()) {
    case Kind::Text: type_ = 'C'; break;
    case Kind::Number: type_ = 'N'; break;
    case Kind::Date: type_ = 'D'; break;
    case Kind::Logical: type_ = 'L'; break;
    default: type_ = 'U'; break;
  }
  switch (type_) {
    case 'C': mask_ = picture_.mask; break;
    // Without a picture mask the template depends on the value itself, so another number may get
    // another mask.
    case 'N': mask_ = picture_.mask.empty() ? decode(numberMask(v)) : picture_.mask; break;
    case 'D': mask_ = dateMask(); break;
    case 'L': mask_ = picture_.mask.empty() ? std::u32string(U"L") : picture_.mask; break;
    default: mask_.clear(); break;
  }
  decPos_ = 0;
  if (type_ == 'N') {
    const std::size_t point = mask_.find(U'.');
    // Stored 1-based so that 0 can mean no decimals: in "999.99" the point is found at index 3 and
    // decPos_ becomes 4.
    if (point != std::u32string::npos) decPos_ = static_cast<int>(point) + 1;
  }
}

// A value of another kind than type_ is replaced by the empty one of that type: no text, 0, false
// or an empty date.
std::u32string GetEngine::format(const Value& v) const {
  switch (type_) {
    case 'C':
      return v.isText() ? decode(TRANSFORM(v, picture_)) : std::u32string();
    case 'N':
    case 'L': {
      // The edit form: the template in force, without the display-only B and Z functions.
      platform::Picture p = picture_;
      // Formatting with the mask in force, derived or given, keeps buffer_ and mask_ aligned
      // position by position, which editable and UnTransform rely on.
      p.mask = mask_;
      std::erase_if(p.functions, [](char f) { return f == 'B' || f == 'Z'; });
      if (type_ == 'L') return decode(TRANSFORM(v.isLogical() ? v : Value(false), p));
      std::u32string b = decode(TRANSFORM(v.isNumber() ? v : Value(0), p));
      const std::size_t point = static_cast<std::size_t>(decPos_ - 1);
      // The sign is replaced only where a point really stands, so the "*" of a number too wide is
      // left alone. The test of decPos_ comes first because point is a wrapped, huge index when
      // decPos_ is 0.
      if (decPos_ > 0 && point < b.size() && b[point] == U'.') b[point] = decimalSign_;
      return b;
    }
    case 'D': return decode(DTOC(v.isDate() ? v.date() : Date()));
    default: return {};
  }
}

std::string GetEngine::Transform(const Value& v) const { return encode(format(v)); }

void GetEngine::armClear() { clear_ = picture_.clearOnFirstKey() || type_ == 'N'; }

// Bounded by the buffer as well as the mask. The answer never depends on the character held there,
// so runs of editable positions stay the same while their content is edited.
bool GetEngine::editable(int pos) const {
  if (pos < 1 || pos > Length()) return false;
  const std::size_t i = static_cast<std::size_t>(pos - 1);
  switch (type_) {
    case 'C':
      if (mask_.empty()) return true;
      return i < mask_.size() && isPlaceholder(mask_[i]);
    case 'N': return i < mask_.size() && isDigitPosition(mask_[i]);
    case 'D': return i < mask_.size() && mask_[i] == U'9';
    case 'L': return i < mask_.size() && isPlaceholder(mask_[i]);
    default: return false;
  }
}

int GetEngine::firstEditable() const { return nextEditable(0); }

bool GetEngine::blank() const {
  for (int p = 1; p <= Length(); ++p)
    if (editable(p) && buffer_[static_cast<std::size_t>(p - 1)] != U' ') return false;
  return true;
}

int GetEngine::lastEditable() const { return prevEditable(Length() + 1); }

int GetEngine::nextEditable(int from) const {
  for (int p = std::max(from + 1, 1); p <= Length(); ++p)
    if (editable(p)) return p;
  return 0;
}

int GetEngine::prevEditable(int from) const {
  for (int p = std::min(from - 1, Length()); p >= 1; --p)
    if (editable(p)) return p;
  return 0;
}

// pos itself is not tested, so callers pass an editable position. With the mask "99.99", position
// 1 gives 2 and position 4 gives 5.
int GetEngine::runEnd(int pos) const {
  int q = pos;
  while (editable(q + 1)) ++q;
  return q;
}

// ch may be rewritten, so the caller must store the character it gets back rather than the key
// typed.
bool GetEngine::accept(int pos, char32_t& ch) const {
  if (picture_.upper()) ch = upperChar(ch);
  const std::size_t i = static_cast<std::size_t>(pos - 1);
  // A position beyond the mask, or any position of a text without one, takes every character like
  // "X".
  const char32_t t = i < mask_.size() ? mask_[i] : U'X';
  switch (type_) {
    case 'N':
      if (t == U'#') return isDigitChar(ch) || ch == U' ' || ch == U'-';
      return isDigitChar(ch) || ch == U'-';
    case 'D': return isDigitChar(ch);
    case 'L': {
      const char32_t u = upperChar(ch);
      const bool yes = u == U'T' || u == U'Y';
      if (!yes && u != U'F' && u != U'N') return false;
      // The answer is stored in the letters of the template: "t" typed at a "Y" position becomes
      // "Y", and "n" at an "L" position becomes "F".
      ch = t == U'Y' ? (yes ? U'Y' : U'N') : (yes ? U'T' : U'F');
      return true;
    }
    case 'C':
      switch (t) {
        case U'9': return isDigitChar(ch);
        case U'#': return isDigitChar(ch) || ch == U' ' || ch == U'-' || ch == U'+';
        case U'A': return isLetter(ch);
        case U'N': return isLetter(ch) || isDigitChar(ch);
        case U'!': ch = upperChar(ch); return true;
        case U'L': {
          ch = upperChar(ch);
          return ch == U'T' || ch == U'F' || ch == U'Y' || ch == U'N';
        }
        case U'Y': {
          ch = upperChar(ch);
          return ch == U'Y' || ch == U'N';
        }
        default: return true;  // X
      }
    default: return false;
  }
}

// ---------------------------------------------------------------- editing state

GetEngine& GetEngine::SetFocus() {
  // A repeated call must not read the variable again, as that would drop the edit in progress.
  if (hasFocus_) return *this;
  const Value v = varGet();
  original_ = v;
  originalIsValue_ = true;
  setup(v);
  buffer_ = format(v);
  built_ = true;
  hasFocus_ = true;
  changed_ = typeOut_ = rejected_ = false;
  armClear();
  // firstEditable gives 0 when nothing can be edited; the cursor still has to be at least 1.
  pos_ = std::max(firstEditable(), 1);
  return display();
}

// The write comes first, while changed_ still tells of an edit. The buffer is kept and can be read
// after the focus is gone.
GetEngine& GetEngine::KillFocus() {
  if (hasFocus_ && changed_) assign_();
  hasFocus_ = false;
  clear_ = typeOut_ = false;
  changed_ = false;
  return display();
}

// Unlike SetFocus this leaves original_ alone, so Undo still goes back to the earlier original.
GetEngine& GetEngine::Reset() {
  const Value v = varGet();
  setup(v);
  buffer_ = format(v);
  built_ = true;
  changed_ = typeOut_ = rejected_ = false;
  armClear();
  pos_ = std::max(firstEditable(), 1);
  return display();
}

GetEngine& GetEngine::UpdateBuffer() {
  const Value v = varGet();
  char letter = v.type();
  // setup files a memo under 'C'; without this mapping the comparison below would differ on every
  // call for a memo.
  if (letter == 'M') letter = 'C';
  if (!built_ || letter != type_) setup(v);
  buffer_ = format(v);
  built_ = true;
  pos_ = std::clamp(pos_, 1, Length() + 1);
  return display();
}

Value GetEngine::UnTransform() const {
  if (!built_) return varGet();
  switch (type_) {
    case 'C': {
      std::u32string text;
      // Literals put in by the mask are not part of the value: with "99-99" the buffer "12-34"
      // reads as "1234". Characters beyond the mask are kept.
      if (picture_.literalsInserted() && !mask_.empty()) {
        for (std::size_t i = 0; i < buffer_.size(); ++i)
          if (i >= mask_.size() || isPlaceholder(mask_[i])) text += buffer_[i];
      } else {
        text = buffer_;
      }
      return memo_ ? Value::memo(encode(text)) : Value(encode(text));
    }
    case 'N': {
      // A number too wide for the template shows as "*": reading that back must not
      // turn the value into 0.
      if (buffer_.find(U'*') != std::u32string::npos && original_.isNumber()) return original_;
      std::string digits;
      bool minus = false, point = false;
      int decimals = 0;
      for (int p = 1; p <= Length(); ++p) {
        const char32_t c = buffer_[static_cast<std::size_t>(p - 1)];
        if (p == decPos_) {
          if (!point) digits += '.';
          point = true;
          continue;
        }
        // Skipping literals keeps a grouping comma from being read as a decimal point. With the
        // mask "9,999.99" the buffer "1,234.50" gives the digits "1234.50": position 2 is skipped
        // and position 6 is the point.
        const bool literal = p <= static_cast<int>(mask_.size()) && !editable(p);
        if (literal) continue;
        // Blanks match no branch and simply vanish, so "1 2" reads as 12.
        if (isDigitChar(c)) {
          digits += static_cast<char>(c);
          if (point) ++decimals;
        } else if (c == U'-' || c == U'(') {
          minus = true;
        } else if ((c == U'.' || c == U',') && !point && decPos_ == 0) {
          digits += '.';
          point = true;
        }
      }
      double n = valNumber(digits);
      // A lone minus stays a plain 0 here; ToDecPos looks for the sign itself for that reason.
      if (minus && n != 0) n = -n;
      if (original_.isNumber() && original_.numWidth() > 0)
        return Value::number(n, original_.numWidth(), original_.numDecimals());
      // With no original width to follow, the decimals are the larger of the mask's digit
      // positions after the point and the digits read there. decPos_ is 1-based, so as an index it
      // already points just past the point.
      int maskDecimals = 0;
      if (decPos_ > 0)
        for (std::size_t i = static_cast<std::size_t>(decPos_); i < mask_.size(); ++i)
          if (isDigitPosition(mask_[i])) ++maskDecimals;
      return Value::number(n, 0, std::max(maskDecimals, decimals));
    }
    case 'D': return Value(CTOD(encode(buffer_)));
    case 'L': {
      for (char32_t c : buffer_) {
        const char32_t u = upperChar(c);
        if (u == U'T' || u == U'Y') return Value(true);
      }
      return Value(false);
    }
    default: return Value();
  }
}

GetEngine& GetEngine::assign_() {
  if (!built_) return *this;
  Value v = UnTransform();
  // A text longer than the buffer keeps its tail: the buffer only edits the front.
  if (type_ == 'C' && originalIsValue_ && original_.isText()) {
    const std::u32string orig = decode(original_.text());
    const std::u32string now = decode(v.text());
    // Lengths are in characters, so the cut never falls inside a UTF-8 sequence. If the original
    // is "ABCDEF" and the buffer reads "WXYZ", "WXYZEF" is written.
    if (orig.size() > now.size()) {
      std::string joined = v.text() + encode(std::u32string_view(orig).substr(now.size()));
      v = memo_ ? Value::memo(std::move(joined)) : Value(std::move(joined));
    }
  }
  varPut(v);
  return *this;
}

// An original of another type that is not a text cannot be shown, and the call then changes
// nothing. Clearing changed_ means a KillFocus right after this writes nothing.
GetEngine& GetEngine::Undo() {
  if (original_.isNil()) return *this;
  char letter = original_.type();
  if (letter == 'M') letter = 'C';
  if (letter == type_) {
    buffer_ = format(original_);
  } else if (original_.isText()) {
    buffer_ = decode(original_.text());  // a formatted text given to SetOriginal
  } else {
    return *this;
  }
  built_ = true;
  changed_ = typeOut_ = rejected_ = false;
  armClear();
  pos_ = std::max(firstEditable(), 1);
  return display();
}

// ---------------------------------------------------------------- cursor

GetEngine& GetEngine::Home() {
  if (!hasFocus_) return *this;
  clear_ = typeOut_ = false;
  pos_ = std::max(firstEditable(), 1);
  return display();
}

GetEngine& GetEngine::End() {
  if (!hasFocus_) return *this;
  clear_ = typeOut_ = false;
  // Stops on the last filled position, not after it: "AB  " gives 2. A blank buffer sends the
  // cursor to the first editable position.
  int p = Length();
  while (p >= 1 && !(editable(p) && buffer_[static_cast<std::size_t>(p - 1)] != U' ')) --p;
  pos_ = p >= 1 ? p : std::max(firstEditable(), 1);
  return display();
}

GetEngine& GetEngine::Left() {
  if (!hasFocus_) return *this;
  clear_ = typeOut_ = false;
  // With nothing editable further left the cursor stays put and typeOut_ reports the attempt;
  // Right does the same at the other end.
  const int p = prevEditable(pos_);
  if (p > 0)
    pos_ = p;
  else
    typeOut_ = true;
  return display();
}

GetEngine& GetEngine::Right() {
  if (!hasFocus_) return *this;
  clear_ = typeOut_ = false;
  const int p = nextEditable(pos_);
  if (p > 0)
    pos_ = p;
  else
    typeOut_ = true;
  return display();
}

GetEngine& GetEngine::ToDecPos() {
  if (!hasFocus_ || type_ != 'N') return *this;
  clear_ = false;  // a move: the number is kept (typing the point clears first, see typeIn)
  // The sign is looked up before the round trip through UnTransform and format, which loses it on
  // a zero.
  bool minus = false;
  for (int p = 1; p <= Length(); ++p)
    if (editable(p) && buffer_[static_cast<std::size_t>(p - 1)] == U'-') minus = true;
  const Value v = UnTransform();
  // Reading back and formatting again moves the digits typed so far up to the point: under
  // "999.99", "5  .  " becomes "  5.00" and the cursor goes to position 5.
  std::u32string b = format(v);
  if (minus && v.num() == 0) {
    // Keep a typed sign on a zero so that the decimals typed next make a negative number.
    std::size_t f = b.find_first_not_of(U' ');
    // The sign needs a blank in front of the number: "  0.00" becomes " -0.00". Without one it is
    // dropped.
    if (f != std::u32string::npos && f > 0 && b[f - 1] == U' ') b[f - 1] = U'-';
  }
  if (b != buffer_) changed_ = true;
  buffer_ = std::move(b);
  typeOut_ = false;
  if (decPos_ > 0) {
    const int p = nextEditable(decPos_);
    pos_ = p > 0 ? p : decPos_;
  } else {
    pos_ = std::max(lastEditable(), 1);
  }
  return display();
}

// ---------------------------------------------------------------- editing

void GetEngine::blankFrom(int pos) {
  for (int p = std::max(pos, 1); p <= Length(); ++p) {
    char32_t& c = buffer_[static_cast<std::size_t>(p - 1)];
    if (editable(p)) {
      c = U' ';
    } else if (c == U'*' && p <= static_cast<int>(mask_.size())) {
      // The "*" of a number too wide covered the literals too: put them back.
      const char32_t t = mask_[static_cast<std::size_t>(p - 1)];
      // A grouping comma has no digits left to separate, so it turns blank; other literals come
      // back as the mask has them.
      c = t == U',' ? U' ' : t;
    }
  }
}

GetEngine& GetEngine::CondClear() {
  if (!hasFocus_ || !clear_) return *this;
  blankFrom(1);
  clear_ = false;
  changed_ = true;
  pos_ = std::max(firstEditable(), 1);
  return display();
}

void GetEngine::put(char32_t ch, bool insert) {
  const std::size_t i = static_cast<std::size_t>(pos_ - 1);
  if (insert) {
    const std::size_t end = static_cast<std::size_t>(runEnd(pos_) - 1);
    // Copying from the end of the run downwards reads each character before it is overwritten.
    // Inserting "X" at position 2 of "ABCD" gives "AXBC".
    for (std::size_t k = end; k > i; --k) buffer_[k] = buffer_[k - 1];
  }
  buffer_[i] = ch;
}

GetEngine& GetEngine::typeIn(char32_t ch, bool insert) {
  if (!hasFocus_) return *this;
  typeOut_ = rejected_ = false;
  // Handled before accept, which refuses a point or comma at a number's digit positions.
  if (type_ == 'N' && (ch == U'.' || ch == U',')) {
    CondClear();  // the point as first key starts a new number too
    return ToDecPos();
  }
  // A number about to be replaced is typed from its first position.
  int p = type_ == 'N' && clear_ ? firstEditable() : std::max(pos_, 1);
  // On a literal the character goes to the next editable position; past the last one there is
  // none, and the key is dropped with typeOut_ set.
  if (p > 0 && !editable(p)) p = nextEditable(p);
  if (p == 0) {
    typeOut_ = true;
    return display();
  }
  // Checked before anything is blanked, so a refused key leaves the cursor and the pending clear
  // in place too.
  if (!accept(p, ch)) {
    rejected_ = true;
    return display();
  }
  pos_ = p;
  if (clear_) {
    blankFrom(type_ == 'N' || p == firstEditable() ? 1 : p);
    clear_ = false;
  }
  put(ch, insert);
  changed_ = true;
  // After the last position is filled the cursor stays on it, so one more accepted key replaces
  // that character.
  const int next = nextEditable(pos_);
  if (next > 0)
    pos_ = next;
  else
    typeOut_ = true;
  return display();
}

GetEngine& GetEngine::Insert(char32_t ch) { return typeIn(ch, true); }
GetEngine& GetEngine::Overstrike(char32_t ch) { return typeIn(ch, false); }

GetEngine& GetEngine::Insert(std::string_view ch) {
  if (ch.empty()) return *this;
  std::size_t i = 0;
  return Insert(utf8::next(ch, i));
}

GetEngine& GetEngine::Overstrike(std::string_view ch) {
  if (ch.empty()) return *this;
  std::size_t i = 0;
  return Overstrike(utf8::next(ch, i));
}

GetEngine& GetEngine::typeChar(std::string_view ch) {
  return settings().insert() ? Insert(ch) : Overstrike(ch);
}

// Needs the cursor on an editable position. At position 2, "ABCD" becomes "ACD "; changed_ is set
// even when the run was already blank.
void GetEngine::deleteAt() {
  const std::size_t i = static_cast<std::size_t>(pos_ - 1);
  const std::size_t end = static_cast<std::size_t>(runEnd(pos_) - 1);
  for (std::size_t k = i; k < end; ++k) buffer_[k] = buffer_[k + 1];
  buffer_[end] = U' ';
  changed_ = true;
}

GetEngine& GetEngine::BackSpace() {
  if (!hasFocus_) return *this;
  clear_ = typeOut_ = false;
  // Literals are stepped over: under "99-99" with the cursor at 4, "12-34" becomes "1 -34" and the
  // cursor goes to 2.
  const int p = prevEditable(pos_);
  if (p == 0) {
    typeOut_ = true;
    return display();
  }
  pos_ = p;
  deleteAt();
  return display();
}

GetEngine& GetEngine::Delete() {
  if (!hasFocus_) return *this;
  clear_ = typeOut_ = false;
  if (editable(pos_)) deleteAt();
  return display();
}

GetEngine& GetEngine::DelWordRight() {
  if (!hasFocus_) return *this;
  clear_ = typeOut_ = false;
  if (!editable(pos_)) return display();
  const int end = runEnd(pos_);
  auto at = [&](int p) { return buffer_[static_cast<std::size_t>(p - 1)]; };
  // Without this test the second loop would go on deleting blanks from an empty rest until its
  // guard ran out. From position 1, "AB CD" first becomes " CD  " and then "CD   ".
  auto restBlank = [&] {
    for (int p = pos_; p <= end; ++p)
      if (at(p) != U' ') return false;
    return true;
  };
  // The word: each delete pulls the run left, so at most one pass over the run.
  for (int guard = end - pos_ + 1; guard > 0 && at(pos_) != U' '; --guard) deleteAt();
  // The blanks after it, while a word still follows in the run.
  for (int guard = end - pos_ + 1; guard > 0 && at(pos_) == U' ' && !restBlank(); --guard) deleteAt();
  return display();
}

GetEngine& GetEngine::DelWordLeft() {
  if (!hasFocus_) return *this;
  clear_ = typeOut_ = false;
  // Looks only at the neighbouring position, so a literal stops the deletion where BackSpace would
  // step over it. From position 4, "AB CD" loses the blank, then "B" and "A", leaving "CD   ".
  auto before = [&]() -> int {  // the editable position directly left of the cursor
    const int p = pos_ - 1;
    return editable(p) ? p : 0;
  };
  for (int p = before(); p > 0 && buffer_[static_cast<std::size_t>(p - 1)] == U' '; p = before()) {
    pos_ = p;
    deleteAt();
  }
  for (int p = before(); p > 0 && buffer_[static_cast<std::size_t>(p - 1)] != U' '; p = before()) {
    pos_ = p;
    deleteAt();
  }
  return display();
}

GetEngine& GetEngine::DelEnd() {
  if (!hasFocus_) return *this;
  clear_ = typeOut_ = false;
  // blankFrom does not tell whether it altered anything, so a copy is compared to avoid marking an
  // already blank rest as an edit.
  const std::u32string before = buffer_;
  blankFrom(pos_);
  if (buffer_ != before) changed_ = true;
  return display();
}

}  // namespace platform
