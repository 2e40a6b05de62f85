/*
 * Translates in both directions between Qt key presses and the program's integer key codes.
 * translateKey sorts a press in a fixed order: bare modifiers, keys with a code of their own, keys
 * without a character, keypad operators under Alt, then characters according to Ctrl and Alt.
 * qtKeyForCode takes a code apart in the opposite direction, peeling the flags off a virtual key
 * or reading a small code as a CP852 character. The helpers hold no state, so the result depends
 * on the arguments alone, and a change to one table usually needs its counterpart in the other.
 */
#include "platform/gui/keys.h"

#include <QtCore/QString>
#include <QtCore/Qt>

#include "platform/text/cp852.h"

namespace platform::gui {
namespace {

// Windows virtual-key codes of the keys that produce no character.
int virtualKey(int k) {
  switch (k) {
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_Clear: return 0x0C;
    case Qt::Key_Menu: return 0x5D;
    default: break;
  }
  // Qt numbers F1 to F24 consecutively, as Windows does, so an offset is enough: F4 gives 0x70 + 3
  // = 0x73.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 0x70 + (k - Qt::Key_F1);
  return 0;
}

// Wider than virtualKey: it also knows Tab, Enter, Esc and Backspace, which become virtual keys
// only with Ctrl or Alt, and the four keypad operators. 0 means no Qt key is known for the code.
int qtKeyOfVirtual(int vk) {
  switch (vk) {
    case 0x21: return Qt::Key_PageUp;
    case 0x22: return Qt::Key_PageDown;
    case 0x23: return Qt::Key_End;
    case 0x24: return Qt::Key_Home;
    case 0x25: return Qt::Key_Left;
    case 0x26: return Qt::Key_Up;
    case 0x27: return Qt::Key_Right;
    case 0x28: return Qt::Key_Down;
    case 0x2C: return Qt::Key_Print;
    case 0x2D: return Qt::Key_Insert;
    case 0x2E: return Qt::Key_Delete;
    case 0x13: return Qt::Key_Pause;
    case 0x0C: return Qt::Key_Clear;
    case 0x5D: return Qt::Key_Menu;
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0D: return Qt::Key_Return;
    case 0x1B: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    case 0x6B: return Qt::Key_Plus;
    case 0x6D: return Qt::Key_Minus;
    case 0x6A: return Qt::Key_Asterisk;
    case 0x6F: return Qt::Key_Slash;
    default: break;
  }
  if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
  // Qt's values for digits and upper-case letters are their ASCII codes, so these pass through
  // unchanged.
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
  return 0;
}

bool isModifierKey(int k) {
  switch (k) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_unknown:
      return true;
    default:
      return false;
  }
}

// The character a press types: from its text, else (synthetic presses without text) from
// the key itself, which Qt gives as the upper-case character.
char32_t typedChar(int k, bool shift, std::string_view text) {
  // The text wins because it already reflects the keyboard layout. Only its first code point
  // counts; toUcs4 joins a surrogate pair into one.
  if (!text.empty()) {
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const auto u = s.toUcs4();
    if (!u.isEmpty()) return u.front();
  }
  // Qt's non-character keys start at 0x01000000, so anything below is a character. Key_A without
  // Shift gives 'a', with Shift 'A'.
  if (k >= 0x20 && k < 0x01000000) {
    char32_t c = char32_t(k);
    if (!shift) c = QChar::toLower(c);
    return c;
  }
  return 0;
}

char32_t upper(char32_t c) { return QChar::toUpper(c); }

}  // namespace

int translateKey(int k, int mods, std::string_view text) {
  if (isModifierKey(k)) return 0;
  const bool shift = mods & qtmod::Shift;
  const bool ctrl = mods & qtmod::Control;
  const bool alt = mods & qtmod::Alt;
  const bool keypad = mods & qtmod::Keypad;
  const int flags = (shift ? key::ShiftFlag : 0) + (alt ? key::AltFlag : 0) + (ctrl ? key::CtrlFlag : 0);

  // Keys with a character code of their own; with Ctrl or Alt they become virtual keys.
  switch (k) {
    case Qt::Key_Backtab:
      if (!ctrl && !alt) return key::ShiftTab;
      // Backtab implies Shift even when the modifiers lack it. The last term adds the flag only if
      // flags does not have it yet, since adding it twice would spill into the Alt flag.
      return key::Virtual + 0x09 + flags + (shift ? 0 : key::ShiftFlag);
    case Qt::Key_Tab:
      if (!ctrl && !alt) return shift ? key::ShiftTab : key::Tab;
      return key::Virtual + 0x09 + flags;
    case Qt::Key_Backspace:
      if (ctrl && !alt) return key::CtrlBackspace;
      if (alt) return key::Virtual + 0x08 + flags;
      return key::Backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (ctrl || alt) return key::Virtual + 0x0D + flags;
      return key::Enter;
    case Qt::Key_Escape:
      if (ctrl || alt) return key::Virtual + 0x1B + flags;
      return key::Esc;
    default:
      break;
  }
  // virtualKey answers 0 for keys it does not list, which then go on to the character rules.
  // Alt+F4: 65536 + 0x73 + 262144 = 327795, which is key::AltF4.
  if (const int vk = virtualKey(k)) return key::Virtual + vk + flags;

  // Alt with a keypad operator: the keypad's virtual keys.
  if (alt && keypad) {
    switch (k) {
      case Qt::Key_Plus: return key::Virtual + 0x6B + flags;
      case Qt::Key_Minus: return key::Virtual + 0x6D + flags;
      case Qt::Key_Asterisk: return key::Virtual + 0x6A + flags;
      case Qt::Key_Slash: return key::Virtual + 0x6F + flags;
      default: break;
    }
  }

  // Ctrl+Alt together skips this branch and the Alt one below, because AltGr arrives that way and
  // must type its character.
  if (ctrl && !alt) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return k - Qt::Key_A + 1;
    // Digits have no control character, so they become virtual keys: Ctrl+0 is 65536 + 48 + 524288
    // = 589872.
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return key::Virtual + k + flags;
    const char32_t c = typedChar(k, shift, text);
    if (c >= 1 && c <= 26) return int(c);  // X11 gives Ctrl+letter as its control character
    if (c >= 0x20) {
      const int code = cp852::code(upper(c));
      return code > 0 ? key::Virtual + code + flags : 0;
    }
    return 0;
  }
  if (alt && !ctrl) {
    // The key value is the upper-case letter whatever Shift says, and altChar adds no Shift flag,
    // so Alt+A and Alt+Shift+A both give 327680 + 65 = 327745.
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return key::altChar(k);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return key::altChar(k);
    const char32_t c = typedChar(k, shift, text);
    if (c < 0x20) return 0;
    const int code = cp852::code(upper(c));
    return code > 0 ? key::altChar(code) : 0;
  }
  // Plain, Shift, or Ctrl+Alt (AltGr): the typed character.
  const char32_t c = typedChar(k, shift, text);
  if (c == 0) return 0;
  if (c < 0x20) return int(c);
  const int code = cp852::code(c);
  return code > 0 ? code : 0;
}

bool qtKeyForCode(int code, QtKeyPress& out) {
  // Cleared first, so nothing of an earlier call remains. On a false return the modifiers may
  // already be partly filled in; only a true return makes out usable.
  out = {};
  if (code <= 0 || code >= 1048576) return false;
  // ShiftTab and CtrlBackspace are sums without the Virtual part (131072 + 9 and 524288 + 127).
  // The flag peeling below would leave a rest above 255 and reject them, so they are matched whole
  // first.
  if (code == key::ShiftTab) {
    out.key = Qt::Key_Backtab;
    out.modifiers = qtmod::Shift;
    return true;
  }
  if (code == key::CtrlBackspace) {
    out.key = Qt::Key_Backspace;
    out.modifiers = qtmod::Control;
    return true;
  }
  if (code < key::Virtual) {
    if (code > 255) return false;
    // These must come before the Ctrl+letter range, which contains 8, 9 and 13: code 8 is replayed
    // as Backspace, not as Ctrl+H.
    switch (code) {
      case key::Backspace: out.key = Qt::Key_Backspace; out.text = "\b"; return true;
      case key::Tab: out.key = Qt::Key_Tab; out.text = "\t"; return true;
      case key::Enter: out.key = Qt::Key_Return; out.text = "\r"; return true;
      case key::Esc: out.key = Qt::Key_Escape; out.text = "\x1b"; return true;
      default: break;
    }
    if (code >= 1 && code <= 26) {
      out.key = Qt::Key_A + code - 1;
      out.modifiers = qtmod::Control;
      out.text = std::string(1, char(code));
      return true;
    }
    if (code < 32) return false;
    const char32_t c = cp852::toUnicode(static_cast<unsigned char>(code));
    // The key is the upper-case character, as Qt names it, while the text keeps the case: 97 gives
    // key 65 with text "a", and 65 gives the same key with Shift.
    out.key = int(upper(c));
    if (QChar::isUpper(c)) out.modifiers = qtmod::Shift;
    out.text = QString::fromUcs4(&c, 1).toStdString();
    return true;
  }
  int rest = code - key::Virtual;
  // Largest flag first: the smaller flags and the key together stay below the next flag, so each
  // comparison is unambiguous. For 327795 the rest is 262259; Alt comes off and 115 (0x73)
  // remains, which is F4.
  if (rest >= key::CtrlFlag) { out.modifiers |= qtmod::Control; rest -= key::CtrlFlag; }
  if (rest >= key::AltFlag) { out.modifiers |= qtmod::Alt; rest -= key::AltFlag; }
  if (rest >= key::ShiftFlag) { out.modifiers |= qtmod::Shift; rest -= key::ShiftFlag; }
  if (rest > 255) return false;
  // translateKey gives these operator codes only when the Keypad modifier is present, so it is put
  // back for the replayed press.
  if (rest == 0x6B || rest == 0x6D || rest == 0x6A || rest == 0x6F) out.modifiers |= qtmod::Keypad;
  if (const int k = qtKeyOfVirtual(rest)) {
    out.key = k;
    return true;
  }
  if ((out.modifiers & (qtmod::Alt | qtmod::Control)) && rest >= 32) {
    // Alt with an accented or punctuation character: the character's own key.
    out.key = int(cp852::toUnicode(static_cast<unsigned char>(rest)));
    return true;
  }
  return false;
}

}  // namespace platform::gui
