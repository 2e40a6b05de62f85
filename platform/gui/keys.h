#pragma once
// Key codes as the program reads them (mp1 of the key event, keyboard callbacks):
//  - a key that produces a character: its CP852 code (Backspace 8, Tab 9, Enter 13, Esc 27);
//    Ctrl+letter: the control character 1..26;
//  - any other key: 65536 + its Windows virtual-key code, plus Shift 131072, Alt 262144 and
//    Ctrl 524288; Alt+character: 327680 + the CP852 code of the upper-case character.
// Qt keys are translated here, and back when a posted key code has to be replayed to a widget.

#include <string>
#include <string_view>

namespace platform::gui {

namespace key {
inline constexpr int Virtual = 65536;
inline constexpr int ShiftFlag = 131072;
inline constexpr int AltFlag = 262144;
inline constexpr int CtrlFlag = 524288;

inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int Enter = 13;
inline constexpr int Esc = 27;
inline constexpr int PgUp = 65569;
inline constexpr int PgDn = 65570;
inline constexpr int End = 65571;
inline constexpr int Home = 65572;
inline constexpr int Left = 65573;
inline constexpr int Up = 65574;
inline constexpr int Right = 65575;
inline constexpr int Down = 65576;
inline constexpr int Insert = 65581;
inline constexpr int Delete = 65582;
inline constexpr int F1 = 65648;  // F1..F12 = 65648..65659
inline constexpr int ShiftTab = 131081;
inline constexpr int CtrlBackspace = 524415;
inline constexpr int AltF4 = 327795;
inline constexpr int CtrlF4 = 589939;

constexpr int F(int n) { return F1 + n - 1; }
constexpr int ctrl(int virtualCode) { return virtualCode + CtrlFlag; }
constexpr int alt(int virtualCode) { return virtualCode + AltFlag; }
constexpr int shift(int virtualCode) { return virtualCode + ShiftFlag; }
// Alt with a character key: 327680 + the code of the upper-case character.
constexpr int altChar(int upperCode) { return Virtual + AltFlag + upperCode; }
}  // namespace key

// Qt's modifier bits as the translation reads them (the values of Qt::KeyboardModifier).
namespace qtmod {
inline constexpr int Shift = 0x02000000;
inline constexpr int Control = 0x04000000;
inline constexpr int Alt = 0x08000000;
inline constexpr int Keypad = 0x20000000;
}  // namespace qtmod

// The code of a Qt key press (key = Qt::Key, modifiers = Qt::KeyboardModifiers, text = what
// the key types, UTF-8). 0 when the press gives no code: a bare modifier key, or a character
// that CP852 lacks.
int translateKey(int qtKey, int qtModifiers, std::string_view text);

// The Qt key press that gives a code (for replaying a posted key to a widget); false when
// the code is no key code.
struct QtKeyPress {
  int key = 0;
  int modifiers = 0;
  std::string text;
};
bool qtKeyForCode(int code, QtKeyPress& out);

}  // namespace platform::gui
