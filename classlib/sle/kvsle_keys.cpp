// kvSLE: the keyboard, the numeric entry mode, the function-key text snippets and the
// clipboard. Every key edits the engine's buffer and cursor; one closing step shows the
// buffer, reports the change and marks the caret.

#include <algorithm>
#include <cmath>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "classlib/sle/kvsle.h"
#include "classlib/sle/slehelpers.h"
#include "platform/core/error.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/gui/desktop.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/text/cp852.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace vexa2 {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace key = gui::key;

namespace {

// An empty text counts as blank too, since nothing but blanks is found in it.
bool isBlank(const std::u32string& s) { return s.find_first_not_of(U' ') == std::u32string::npos; }

// A text of blanks alone gives an empty one, so firstSignificant() then points just past the
// buffer.
std::u32string trimmed(const std::u32string& s) {
  const auto a = s.find_first_not_of(U' ');
  if (a == std::u32string::npos) return {};
  const auto b = s.find_last_not_of(U' ');
  return s.substr(a, b - a + 1);
}

bool contains(const std::u32string& s, char32_t c) { return s.find(c) != std::u32string::npos; }

// s with c inserted before 1-based position p (appended beyond the end).
std::u32string insertedAt(std::u32string s, int p, char32_t c) {
  // A position out of range is pulled in: "12" with p = 5 gives "123" for a '3', and p = 0 inserts
  // at the front.
  const auto i = std::size_t(std::clamp(p, 1, int(s.size()) + 1) - 1);
  s.insert(s.begin() + std::ptrdiff_t(i), c);
  return s;
}

// s with the character at p replaced by c (appended at the position after the end).
std::u32string replacedAt(std::u32string s, int p, char32_t c) {
  // Unlike insertedAt(), a position further out leaves the text as it was.
  if (p >= 1 && p <= int(s.size())) s[std::size_t(p - 1)] = c;
  else if (p == int(s.size()) + 1) s.push_back(c);
  return s;
}

// The text of the clipboard, "" when there is none.
std::string clipboardText() {
  gui::VygClipBoard cb;
  cb.create();
  cb.open();
  std::string t = cb.getText();
  cb.close();
  return t;
}

}  // namespace

// ---------------------------------------------------------------- keyboard

void kvSLE::Keyboard(int k) {
  Lastkey(k);
  // A key taken here ends the work: no edit, no change check and no bXKeyboard block follow.
  if (offerInternalKeyboard(k, shared_from_this())) return;
  ensureGet();
  if (!oGet) return;
  // The mark is read before the key acts, because the edits below need the block as the user left
  // it.
  Marked m = QueryMarked();
  // Insert mode is one setting for the application. It is fetched at each key, so a switch made in
  // another field holds here too.
  SetInsertMode(SETINSERTMODE());
  const bool insertFlag = SetInsertMode();
  bool follow = true;
  const bool handled = ordinaryKey(k, m, insertFlag, follow);
  CheckChangeState();
  if (follow) {
    // After an edit the mark is rebuilt from the engine's cursor. The shift keys clear follow,
    // since they have set a mark of their own that must survive.
    const int p = oGet->Pos();
    m = lInsert ? Marked{p, p} : Marked{p, p + 1};
  }
  showMarked(m);
  if (!handled) Window::keyboard(k);  // on to the dialog: focus moves, Enter, Esc
  // The block also runs for keys that went on to the dialog.
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{k, Value(), self()});
}

// True means the key is used up, even if it changed nothing; false sends it on to the dialog. The
// order of the tests counts: special uses of a key, such as Ctrl+F1 with a help link, must come
// before the general ranges at the end.
bool kvSLE::ordinaryKey(int k, Marked& m, bool insertFlag, bool& follow) {
  const int p = oGet->Pos();
  // The end flag chooses which side of the mark moves. The position is read back because the
  // engine may not take the one asked for. From {3, 3} at place 3, Shift+Right gives {3, 4}.
  auto shiftMark = [&](int newPos, bool end) {
    oGet->setPos(newPos);
    (end ? m.second : m.first) = oGet->Pos();
    showMarked(m);
    follow = false;
  };
  const bool editable = editAble;
  if (k == EDITCONTEXTMENUKEY() && hasInputFocus()) {
    contextMenuKey();
  } else if (k == SELECTIONKEY() && oSelectPB && asWindow(oSelectPB) && asWindow(oSelectPB)->isEnabled() && lSelect) {
    EvalSelectBlock();
  } else if (k == key::ctrl(key::F1) && kvHelpLink.isObject()) {
    kvHelpLink.object()->send("ShowHelpLink");
  } else if (k == key::shift(key::Right)) {
    shiftMark(p + 1, true);
  } else if (k == key::shift(key::Left)) {
    shiftMark(p - 1, false);
  } else if (k == key::shift(key::End)) {
    // The mark ends one past the last place, as its end is excluded, while the cursor stands on
    // the last place itself.
    m.second = int(bufferLength) + 1;
    oGet->setPos(bufferLength);
    showMarked(m);
    follow = false;
  } else if (k == key::shift(key::Home)) {
    shiftMark(1, false);
  } else if (k == 21 || k == 26) {  // Ctrl+U, Ctrl+Z
    Undo();
  } else if (k == key::Right) {
    if (numerikus) numericRight();
    else if (p <= oGet->Length()) oGet->setPos(p + 1);
  } else if (k == key::Left) {
    if (numerikus) numericLeft();
    else oGet->Left();
  } else if (k == key::ctrl(key::Right) || k == key::ctrl(key::Left)) {
    tabPageSwitch(k);
  } else if (k == key::Home) {
    if (numerikus) {
      // Numbers are right-aligned, so the start is the first digit or sign, not the first place of
      // the buffer.
      oGet->setPos(firstSignificant(oGet->Buffer()));
      egesz = true;
    } else {
      oGet->Home();
      SetFirstChar(1);
    }
  } else if (k == key::End) {
    if (numerikus) num_vegere();
    else oGet->setPos(textEnd());
  } else if (k == key::Insert) {
    SETINSERTMODE(!SETINSERTMODE());
    SetInsertMode(SETINSERTMODE());
  } else if (k == key::shift(key::Insert) || k == 22) {
    // Editing keys count as handled in a read-only field too; they only do nothing there.
    if (editable) PasteMarked();
  } else if (k == key::ctrl(key::Insert) || k == 3) {
    CopyMarked();
  } else if (k == key::Backspace) {
    if (!editable) return true;
    // In overstrike mode the caret itself is a mark one wide, so a block begins at two characters;
    // in insert mode one marked character is already a block.
    if (numerikus) numericBackspace(m, insertFlag);
    else if ((insertFlag && m.first == m.second) || (!insertFlag && m.second - m.first <= 1)) oGet->BackSpace();
    else DeleteMarked();
  } else if (k == key::Delete) {
    if (!editable) return true;
    if (numerikus) numericDelete(m, insertFlag);
    else if ((insertFlag && m.first == m.second) || (!insertFlag && m.second - m.first == 1)) oGet->Delete();
    else DeleteMarked();
  } else if (k == key::shift(key::Delete) || k == 24) {
    if (editable) CutMarked();
  } else if (k == 20 || k == 25 || k == key::CtrlBackspace) {  // Ctrl+T, Ctrl+Y
    if (!editable) return true;
    // In a number there are no words to delete, so all three keys empty the whole value.
    if (numerikus) num_tolt("");
    else if (k == 20) oGet->DelWordRight();
    else if (k == 25) oGet->DelEnd();
    else oGet->DelWordLeft();
  } else if (k >= 32 && k <= 255 && editable) {
    // In a read-only field characters do not get here; they are passed on to the dialog.
    typeChar(k, m, insertFlag);
  } else if ((k >= key::F(1) && k <= key::F(12)) || (k >= key::ctrl(key::F(1)) && k <= key::ctrl(key::F(12))) ||
             (k >= key::alt(key::F(1)) && k <= key::alt(key::F(12))) ||
             (k >= key::shift(key::F(1)) && k <= key::shift(key::F(12)))) {
    // Function keys count as handled even if no snippet belongs to them.
    functionKeySnippet(k);
  } else {
    return false;
  }
  return true;
}

void kvSLE::typeChar(int k, Marked m, bool insertFlag) {
  // Codes from 128 up are read as code page 852; the engine works with Unicode characters.
  char32_t ch = k < 128 ? char32_t(k) : platform::cp852::toUnicode(static_cast<unsigned char>(k));
  if (lSecret && k == 32) ch = 31;  // a blank that trimming must not lose
  const std::string before = editBuffer();
  // A single marked character in overstrike mode is the caret and stays, to be typed over. With an
  // empty mark nothing is removed, but DeleteMarked() still updates the buffer and runs bCutPaste.
  if (insertFlag || m.second - m.first != 1) DeleteMarked();
  // Comparing the shown text tells whether something was really removed; an empty mark leaves it
  // false.
  const bool replaced = editBuffer() != before;
  if (numerikus) {
    numericType(ch, m, replaced);
  } else {
    // Only the mask is shown: whatever the caret stands on, the value starts at the front.
    if (!plainText() && oGet->blank()) oGet->Home();
    if (full(SetInsertMode())) {
      KVTONE();
      // The tone alone goes unheard: a name typed on would be stored cut without a word.
      SETSTATUSMESSAGE("A mező megtelt: legfeljebb " + std::to_string(places()) +
                           " karakter fér bele, a további nem került be.",
                       std::nullopt, Value(500));
      return;
    }
    if (SetInsertMode()) oGet->Insert(ch);
    else oGet->Overstrike(ch);
    // The last place is taken: the caret stands after it, where no further key can land.
    if (oGet->typeOut() && !oGet->rejected()) oGet->setPos(oGet->Length() + 1);
  }
  // The long text is looked up once the typed text fills the buffer length.
  if (sle::length(editBuffer()) == bufferLength && oLongTxt) refreshLongText();
}

bool kvSLE::plainText() const { return oGet && oGet->Type() == 'C' && oGet->parsedPicture().mask.empty(); }

int kvSLE::places() const {
  const std::u32string& mask = oGet->parsedPicture().mask;
  if (mask.empty()) return oGet->Length();
  // Only characters that can be typed count: the mask 99-99 is five long but has four places.
  return static_cast<int>(std::count_if(mask.begin(), mask.end(), platform::isPlaceholder));
}

bool kvSLE::full(bool insert) const {
  const int L = oGet->Length();
  if (oGet->Pos() > L) return true;
  // Inserting into a plain text would push its last character out of the field.
  return insert && plainText() && L > 0 && sle::chars(oGet->Buffer()).back() != U' ';
}

// The tab page is looked for as the parent or one level above a group, no deeper. The key is
// posted to its tab control, which does the switching.
void kvSLE::tabPageSwitch(int k) {
  const platform::ObjectPtr parent = GetParent();
  platform::ObjectPtr page;
  if (parent && parent->isDerivedFrom("kvTabPage")) {
    page = parent;
  } else if (parent && parent->isDerivedFrom("kvGroup") && parent->hasMethod("GetParent")) {
    const Value up = parent->send("GetParent");
    if (up.isObject() && up.object()->isDerivedFrom("kvTabPage")) page = up.object();
  }
  if (!page || !(page->hasMethod("TabControl") || page->hasMember("TabControl"))) return;
  const Value tabs = page->send("TabControl");
  if (tabs.isObject()) gui::PostAppEvent(gui::ev::Keyboard, k, {}, tabs.object());
}

// ---------------------------------------------------------------- numeric entry mode

double kvSLE::jixval(const std::string& text) {
  // Blanks go out and commas become points: "1 234,50" is read as 1234.50 and gives 1234.5.
  std::string s;
  for (char c : text) {
    if (c == ' ') continue;
    s += c == ',' ? '.' : c;
  }
  std::size_t i = 0;
  bool minus = false;
  if (i < s.size() && s[i] == '-') {
    minus = true;
    ++i;
  }
  // A scale of 0 means the integer part. For "12,34" n grows to 12, the point sets the scale to
  // 0.1, and 3 and 4 add 0.3 and 0.04.
  double n = 0, scale = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      if (scale == 0) n = n * 10 + (c - '0');
      else {
        n += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      scale = 0.1;
    } else {
      // Reading stops at the first character that fits no number, a second point included, and
      // keeps what came before. A text without digits gives 0.
      break;
    }
  }
  // A zero comes back without a sign, so num_tolt() has to look for the minus in the text itself.
  return minus && n != 0 ? -n : n;
}

int kvSLE::bufferLen() const { return oGet ? oGet->Length() : 0; }

int kvSLE::textEnd() const {
  if (!oGet) return 1;
  std::u32string b = sle::chars(oGet->Buffer());
  while (!b.empty() && b.back() == U' ') b.pop_back();
  // "ab  " gives 3; a blank text or a missing engine gives 1.
  return int(b.size()) + 1;
}

int kvSLE::firstSignificant(const std::string& buffer) const {
  // This holds for right-aligned text: in a buffer of 10, "     12,50" has 5 characters left after
  // trimming, so the first one is at 11 - 5 = 6. A blank buffer gives 11, one past the end.
  return bufferLen() + 1 - int(trimmed(sle::chars(buffer)).size());
}

bool kvSLE::grouping() const {
  return cPicture.find("9 999") != std::string::npos || cPicture.find("# ###") != std::string::npos;
}

void kvSLE::num_vegere() {
  if (numerikus && oGet) {
    // In insert mode the caret stands on the comma, so that a digit goes in before it; in
    // overstrike mode it stands on the last integer digit. With the comma at 6 that is 6 or 5.
    if (tizedes) oGet->setPos(lInsert ? tizpont : tizpont - 1);
    else oGet->setPos(bufferLen() + 1);
  }
  // The clipboard methods call this for text fields too, where it moves no caret.
  egesz = true;
}

bool kvSLE::num_tolt(const std::string& text) {
  if (!oGet) return false;
  const std::u32string t = trimmed(sle::chars(text));
  const int L = bufferLen();
  // Only this case and the lone comma place the caret; after an ordinary number the caller has to
  // do it.
  if (t.empty()) {
    oGet->setBuffer(std::string(std::size_t(L), ' '));
    num_vegere();
    return true;
  }
  // A lone comma is left when the digits on both sides are gone. It becomes a formatted zero, or
  // blanks in a field without decimals.
  if (t == U",") {
    std::string z = oGet->Transform(Value(0));
    if (!tizedes) std::replace(z.begin(), z.end(), '0', ' ');
    std::replace(z.begin(), z.end(), '.', ',');
    oGet->setBuffer(z);
    num_vegere();
    return true;
  }
  const double n = jixval(text);
  std::u32string b = sle::chars(oGet->Transform(Value(n)));
  // Transform() writes a point while the buffer holds a comma, which the searches in this mode
  // expect.
  std::replace(b.begin(), b.end(), U'.', U',');
  const std::u32string given = sle::chars(text);
  if (contains(given, U'-') && n == 0) {
    // A minus before a zero would vanish in formatting, so the text itself is kept. With 8 places,
    // "    -,00" and a typed 0 give the nine characters "    -0,00"; dropping the first blank
    // gives "   -0,00", which fits again.
    b = given.substr(1);
    // Keep the buffer's length whatever the text's was.
    if (int(b.size()) < L) b.insert(0, std::size_t(L) - b.size(), U' ');
    else if (int(b.size()) > L) b = b.substr(b.size() - std::size_t(L));
  }
  // Stars in the result mean that the number does not fit the picture. The buffer is left alone,
  // and numericType() sounds the tone on this answer.
  if (contains(b, U'*')) return false;
  oGet->setBuffer(sle::text(b));
  return true;
}

void kvSLE::numericRight() {
  const int p = oGet->Pos(), L = bufferLen(), T = tizpont;
  // On the last place a field without decimals lets the caret go one further, where new digits are
  // added; with decimals it stays.
  if (p == L) {
    if (!tizedes) num_vegere();
    return;
  }
  // In insert mode the comma is a stop of its own, since digits are added to the integer part
  // there. The caret is therefore set onto it directly, and numericLeft() does the same from the
  // other side.
  if (tizedes && lInsert && p == T - 1) oGet->setPos(T);
  else oGet->Right();
  egesz = oGet->Pos() <= T;
}

void kvSLE::numericLeft() {
  const int p = oGet->Pos(), T = tizpont;
  // The caret never moves into the leading blanks by this key.
  if (p <= firstSignificant(oGet->Buffer())) return;
  if (tizedes && lInsert && p == T + 1) oGet->setPos(T);
  else oGet->Left();
  egesz = oGet->Pos() <= T;
}

void kvSLE::numericBackspace(Marked m, bool insertFlag) {
  const bool caret = (insertFlag && m.first == m.second) || (!insertFlag && m.second - m.first <= 1);
  if (caret && tizedes && !egesz) {
    // Just behind the comma nothing is deleted, so the comma stays. Further on, the digit before
    // the caret goes and the refill pads with zeros: "12,34" with the caret on the 4 becomes
    // "12,40".
    if (oGet->Pos() > tizpont + 1) {
      oGet->BackSpace();
      num_tolt(oGet->Buffer());
    }
  } else if (caret) {
    const int p = oGet->Pos();
    oGet->BackSpace();
    num_tolt(oGet->Buffer());
    // Deleting in the integer part moves the digits on the left one place right, so the caret
    // keeps its place number. In "  123" with the caret on the 3, the 2 goes, "   13" results, and
    // the caret is still on the 3.
    oGet->setPos(p);
  } else {
    DeleteMarked();
    num_tolt(oGet->Buffer());
    const int f = firstSignificant(oGet->Buffer());
    // After a block is gone the number may be shorter, and the caret must not stay in the blanks
    // before it.
    if (oGet->Pos() < f) oGet->setPos(f);
  }
}

void kvSLE::numericDelete(Marked m, bool insertFlag) {
  const bool caret = (insertFlag && m.first == m.second) || (!insertFlag && m.second - m.first == 1);
  const int L = bufferLen(), T = tizpont;
  if (caret) {
    if (oGet->Pos() == L + 1) return;
    oGet->Delete();
    num_tolt(oGet->Buffer());
    // The refill aligns the number to the right again, so the caret has to follow the next digit.
    // In "  123" with the caret on the 2 at place 4, deletion gives "   13" and the caret steps to
    // 5, the 3. Among the decimals the following digits move left instead, and the caret stays.
    const int p = oGet->Pos(), f = firstSignificant(oGet->Buffer());
    if (p < f) oGet->setPos(f);
    else if (tizedes && egesz) {
      if (p == T - 1) oGet->setPos(T);
      else if (p < T - 1) oGet->Right();
    } else if (!tizedes) {
      oGet->Right();
    }
  } else {
    DeleteMarked();
    num_tolt(oGet->Buffer());
    // After a block the caret goes to the comma, or without decimals to the block's old end.
    oGet->setPos(tizedes ? T : m.second);
  }
}

void kvSLE::numericType(char32_t d, Marked m, bool replaced) {
  const bool digit = d >= U'0' && d <= U'9';
  // Other characters are ignored, but a marked block was already deleted by typeChar() before this
  // point.
  if (!digit && d != U',' && d != U'.' && d != U'-') return;
  const bool ins = lInsert;
  const int L = bufferLen(), T = tizpont;
  // B, F and v describe the buffer before the new character. The branches build the new text from
  // this copy and let num_tolt() judge it.
  const std::u32string B = sle::chars(oGet->Buffer());
  const int F = firstSignificant(oGet->Buffer());
  const double v = jixval(sle::text(B));
  const int g = grouping() ? 1 : 0;
  int P = oGet->Pos();
  // P and the engine's cursor must move together, because later steps use both.
  auto setP = [&](int p) {
    P = p;
    oGet->setPos(p);
  };
  // With a block replaced: the digit goes over (or before) the caret and the caret to the
  // block's end; in overstrike mode with grouping the caret steps over the group blank.
  auto replaceBlock = [&](bool insertNow) -> bool {
    // Without group blanks the digit is inserted even in overstrike mode, since the block has been
    // removed already and typing over would cost a further digit.
    std::u32string N = B;
    if (insertNow || g == 0) N = insertedAt(B, P, d);
    else N = replacedAt(B, P, d);
    num_tolt(sle::text(N));
    if (!ins && g == 1) {
      oGet->setPos(m.second - 1);
      gui::PostAppEvent(gui::ev::Keyboard, key::Right, {}, shared_from_this());
      return true;
    }
    oGet->setPos(m.second);
    return false;
  };
  if (tizedes) {
    // Every decimal is typed: a further digit has no place. (A click past the end still
    // types over the last decimal.)
    if (digit && !egesz && !jixketty && P > L) {
      KVTONE();
      return;
    }
    if (m.first > int(B.size())) {
      // A click behind the last character is moved onto it, so the digit replaces the last
      // decimal.
      m.first = int(B.size());
      setP(m.first);
      jixketty = false;
    } else if (egesz && std::fabs(v) < 1) {
      // With no integer digit but a zero, typing starts at the comma: in "    0,00" a 5 gives "
      // 05,00", which is read as 5 and shown as "    5,00".
      setP(T);
      jixketty = false;
    } else if (egesz && jixketty && v < 1 && P < F + 1) {
      // The branch before took values between -1 and 1, so v < 1 means a negative number here, and
      // the caret goes behind its minus sign.
      setP(F + 1);
      jixketty = false;
    } else if (egesz && jixketty && P < F) {
      setP(F);
      jixketty = false;
    }
    const int I = T - 1, D = L - 1 - I;
    if (d == U'-') {
      if (v == 0) {
        // A zero gets its minus through setBuffer(), in the form "    -,00" for 8 places, waiting
        // for the first digit.
        oGet->setBuffer(std::string(std::size_t(std::max(I - 1, 0)), ' ') + "-," + std::string(std::size_t(std::max(D, 0)), '0'));
      } else if (contains(B, U'-')) {
        // A second minus takes the sign away; a blank replaces it, so the length and alignment
        // stay.
        std::u32string b = B;
        std::replace(b.begin(), b.end(), U'-', U' ');
        oGet->setBuffer(sle::text(b));
      } else {
        num_tolt("-" + sle::text(trimmed(B)));
      }
      setP(T);
      egesz = true;
    } else if (d == U',' || d == U'.') {
      // The comma key changes sides: from the integer part to the first decimal, and from the
      // decimals back to the end of the integer part.
      if (egesz) {
        setP(T + 1);
        egesz = false;
      } else {
        setP(ins ? T : T - 1);
        egesz = true;
      }
    } else if (replaced && B.find_first_not_of(U" ,") != std::u32string::npos) {
      replaceBlock(ins);
    } else if (egesz) {
      std::u32string N;
      // The text may be one too long here, and num_tolt() brings it back. In "   12,34" a 5 at
      // place 6 gives "   125,34" and then "  125,34"; the caret keeps its place on the comma. In
      // overstrike mode too, a digit typed on the comma is inserted, so the comma is not lost.
      if (ins) N = insertedAt(B, P, d);
      else if (P == T) N = insertedAt(B, T, d);
      else N = replacedAt(B, P, d);
      // A full integer part takes no further digit: its last one stays as typed.
      if (!num_tolt(sle::text(N))) KVTONE();
      if (!ins) {
        if (P == T - 1) setP(T);
        else if (P < T - 1) oGet->Right();
      }
    } else {
      // Decimals are typed over in both modes, as their count is fixed: "12,34" with a 9 on the 3
      // becomes "12,94".
      num_tolt(sle::text(replacedAt(B, P, d)));
      oGet->Right();
      // After the last decimal the caret goes past the end, which is what the test for a further
      // digit looks at.
      if (oGet->typeOut()) oGet->setPos(L + 1);
    }
    return;
  }
  if (m.first <= int(B.size())) {
    // A zero is replaced by typing at the end, as "05" is read as 5. Left of the number the caret
    // moves to the first digit, or behind the minus sign.
    if (v == 0) setP(L + 1);
    else if (P < F) setP(F + (v < 0 ? 1 : 0));
  }
  if (isBlank(B)) num_vegere();
  P = oGet->Pos();
  if (d == U'-') {
    if (isBlank(B)) {
      // The lone minus stands on the last place. The next digit is added after it, so "-5" is read
      // as -5.
      oGet->setBuffer(std::string(std::size_t(std::max(L - 1, 0)), ' ') + "-");
    } else if (contains(B, U'-')) {
      std::u32string b = B;
      std::replace(b.begin(), b.end(), U'-', U' ');
      oGet->setBuffer(sle::text(b));
    } else if (int(trimmed(B).size()) < L) {
      // The sign is added only if a place is left for it. The blanks between sign and digits do no
      // harm, as jixval() skips them.
      num_tolt("-" + sle::text(B));
    }
  } else if (d == U',' || d == U'.') {
    // no decimals to go to
  } else if (replaced && !isBlank(B)) {
    replaceBlock(false);
  } else {
    const std::u32string N = ins ? insertedAt(B, P, d) : replacedAt(B, P, d);
    if (!num_tolt(sle::text(N))) {
      KVTONE();  // a full field takes no further digit
      return;
    }
    if (!ins) oGet->Right();
  }
}

// ---------------------------------------------------------------- function-key snippets

void kvSLE::functionKeySnippet(int k) {
  // A variable that does not exist reads as an empty value, so the type tests below end the work
  // quietly.
  auto pub = [](const char* name) { return platform::memvarGet(name).value_or(Value()); };
  if (!pub("pub_vanfunkbill").logicalOr(false)) return;
  Value keyCode(k);
  if (const Value karb = pub("pub_funkkarb"); karb.isNumber() && karb.num() == k) {
    // For this one key the text in pub_funkfun gives the code to look up; an empty result cancels
    // the snippet.
    const Value fn = pub("pub_funkfun");
    // Only the runtime's evaluator runs the text, against its registry of functions.
    keyCode = fn.isText() ? platform::evalText(fn.text()) : Value();
    if (keyCode.isNil()) return;
  }
  const Value kizar = pub("pub_funkkizar");
  if (kizar.isArray())
    for (const auto& e : kizar.items())
      if (e.isNumber() && keyCode.isNumber() && e.num() == keyCode.num()) return;
  const Value rows = pub("pub_funkbill");
  if (!rows.isArray() || !keyCode.isNumber()) return;
  Value value;
  bool found = false;
  for (const auto& r : rows.items()) {
    // A row needs at least three elements: the code, a name used in the refusal message, and the
    // text. The first row with the code ends the search.
    if (!r.isArray() || r.items().size() < 3 || !r.items()[0].isNumber() || r.items()[0].num() != keyCode.num())
      continue;
    found = true;
    const std::string t = platform::ALLTRIM(r.items()[2].textOr());
    if (!t.empty() && t[0] == '#') {
      // A text of the function-key table: a condition's reach (nothing outside the screen).
      platform::Expr e;
      try {
        e = platform::compileCondition(t.substr(1));
      } catch (const platform::RuntimeError& err) {
        // Only a refused expression becomes a message box; any other error goes on to the caller.
        if (err.error().genCode != platform::gen::NotAllowed) throw;
        ERRORBOX(platform::refusedRowMessage("funkbill", platform::ALLTRIM(r.items()[1].textOr()), err.error().description));
        return;
      }
      value = platform::eval(e);
      if (!value.isText()) throw platform::TypeMismatch("function-key text");
    } else {
      value = Value(t);
    }
    break;
  }
  if (!found || value.textOr().empty() || !editAble) return;
  const Marked m = QueryMarked();
  oGet->setPos(m.first);
  if (numerikus) {
    // In a number the snippet replaces the whole value; in a text it goes in at the mark.
    num_tolt(value.text());
    num_vegere();
  } else {
    insertText(value.text(), m);
  }
  UpdateBuffer();
}

void kvSLE::insertText(const std::string& text, Marked m) {
  const std::u32string t = sle::chars(text);
  // A mark of up to one character is a caret, so n = 0 chooses insertion. Over a block, "abcdef"
  // on three marked characters writes only "abc", and a shorter text leaves the rest of the block
  // standing.
  const int n = m.second - m.first <= 1 ? 0 : std::min(int(t.size()), m.second - m.first);
  if (n == 0) {
    const std::u32string b = sle::chars(oGet->Buffer());
    const std::size_t k = b.size();
    // The result is cut to the old length. "XY" at place 3 of "abcde" gives "abXYc" in insert mode
    // and "abXYe" in overstrike mode.
    std::u32string nb = sle::mid(b, 1, std::max(m.first - 1, 0)) + t;
    nb += SETINSERTMODE() ? sle::mid(b, m.first) : sle::mid(b, m.first + int(t.size()));
    oGet->setBuffer(sle::text(nb.substr(0, k)));
    oGet->setPos(m.first);
  } else {
    // Typing over starts at the engine's cursor, so the caller must have set it to the start of
    // the mark.
    for (int i = 0; i < n; ++i) oGet->Overstrike(t[std::size_t(i)]);
  }
}

// ---------------------------------------------------------------- clipboard

kvSLE& kvSLE::CopyMarked() {
  ensureGet();
  if (!oGet) return *this;
  const Marked m = QueryMarked();
  // The text of a password field does not go to the clipboard.
  if (!lSecret) {
    gui::VygClipBoard cb;
    cb.create();
    if (cb.open()) {
      cb.setText(sle::text(sle::mid(sle::chars(oGet->Buffer()), m.first, m.second - m.first)));
      cb.close();
    }
  }
  num_vegere();
  return *this;
}

kvSLE& kvSLE::CutMarked() {
  // Copying comes first, while the block still exists. In a password field nothing is copied, but
  // the block is deleted all the same.
  CopyMarked();
  DeleteMarked();
  num_vegere();
  return *this;
}

kvSLE& kvSLE::DeleteMarked() {
  ensureGet();
  if (!oGet) return *this;
  const Marked m = QueryMarked();
  if (m.first != m.second) {
    oGet->setPos(m.second);
    // The block is removed from its end backwards, as each deletion moves only the text behind it.
    // For {2, 4} the cursor goes to 4 and removes character 3, then to 3 and removes character 2.
    int p = oGet->Pos();
    for (int i = 0; i < m.second - m.first; ++i, --p) {
      oGet->setPos(p);
      oGet->BackSpace();
    }
  }
  UpdateBuffer();
  if (bCutPaste.isBlock()) bCutPaste.eval(Args{Value(), Value(), self()});
  return *this;
}

kvSLE& kvSLE::PasteMarked() {
  ensureGet();
  if (!oGet) return *this;
  const Marked m = QueryMarked();
  std::string t;
  for (char c : clipboardText()) {
    // The field has a single line, so each line break character becomes a blank, and a CR LF pair
    // gives two. Escape characters are left out.
    if (c == '\n' || c == '\r') t += ' ';
    else if (c != '\x1b') t += c;
  }
  // A date must read back as the same text. Otherwise the text is emptied, and insertText() then
  // leaves the buffer unchanged.
  if (oGet->Type() == 'D' && !t.empty() && platform::DTOC(platform::CTOD(t)) != t) t.clear();
  oGet->setPos(m.first);
  if (numerikus) {
    // The clipboard text replaces the whole number; an empty one blanks it, and one that does not
    // fit changes nothing.
    num_tolt(t);
    num_vegere();
  } else {
    insertText(t, m);
  }
  UpdateBuffer();
  if (bCutPaste.isBlock()) bCutPaste.eval(Args{Value(), Value(), self()});
  return *this;
}

}  // namespace vexa2
