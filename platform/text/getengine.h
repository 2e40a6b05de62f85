#pragma once
// The Get edit engine: edits one value under a picture in a text buffer, without drawing.
// Entry fields show the buffer themselves; a subclass may override display() to be told
// after every change of the buffer or the cursor.
//
// The engine reads and writes its variable through a get/set block: called with no
// argument it returns the value, called with one argument it stores it.
//
// Positions are 1-based and count characters. Editable positions are the template's
// placeholders (for a text without template every position; for a number the digit
// positions "9" and "#"; for a date the digits of the run's date format). The cursor
// moves (Home, End, Left, Right) step over literals. Insert and Overstrike check the
// character against the template position; a rejected character leaves the buffer as it
// was and sets rejected(). Insert shifts the characters of the run of editable positions
// that starts at the cursor (up to the next literal) and loses the last one of the run;
// Delete and BackSpace shift that run left and blank its last position.
//
// clear(): the pending first-key clear. It is set on SetFocus, Reset and Undo when the
// picture has "@K", and, as the runtime did, for every number (the first digit typed
// replaces the number). A cursor move cancels it; the first accepted typed character
// honours it: a number is blanked whole and typing starts at its first position; another
// value is blanked whole when the cursor stands on the first editable position and from
// the cursor to the end otherwise.
//
// Numbers: typing "." or "," into a number goes to the decimals (after the pending clear,
// so ".5" typed first gives 0.5); ToDecPos alone is a move and keeps the number. UnTransform
// reads digits and the minus sign from the digit positions and takes the character at the
// template's "." position as the decimal point whatever it holds, so a buffer whose point
// an entry field shows as "," reads the same.
//
// Undo restores the buffer from Original() without writing the variable: writing happens
// only through assign_() (or through KillFocus after an edit).

#include <string>
#include <string_view>

#include "platform/core/value.h"
#include "platform/text/picture.h"

namespace platform {

class GetEngine {
 public:
  GetEngine(Value block, std::string name, std::string picture);
  virtual ~GetEngine() = default;
  GetEngine(const GetEngine&) = default;
  GetEngine& operator=(const GetEngine&) = default;

  // State.
  std::string Buffer() const;
  void setBuffer(std::string_view text);  // Buffer assignment; marks the Get changed
  int Pos() const { return pos_; }
  void setPos(int pos);  // clamped to 1 .. Length() + 1
  char Type() const { return type_; }  // 'C', 'N', 'D', 'L'; 'U' before the first read
  const std::string& Picture() const { return picture_.text; }
  // Assigning a picture takes effect on the next SetFocus, Reset or UpdateBuffer.
  void setPicture(std::string_view picture);
  const platform::Picture& parsedPicture() const { return picture_; }
  const Value& Original() const { return original_; }
  GetEngine& SetOriginal(const Value& v);  // NIL is ignored
  int Length() const { return static_cast<int>(buffer_.size()); }
  bool hasFocus() const { return hasFocus_; }
  bool clear() const { return clear_; }
  void setClear(bool on) { clear_ = on; }
  bool typeOut() const { return typeOut_; }
  bool rejected() const { return rejected_; }
  bool changed() const { return changed_; }
  void setChanged(bool on) { changed_ = on; }
  // A date buffer that holds no valid date but is not blank either.
  bool badDate() const;
  // No editable position holds a character: only the template's literals are shown.
  bool blank() const;
  const std::string& name() const { return name_; }
  const Value& block() const { return block_; }
  // Numbers: the position of the template's "." (0 without decimals).
  int decPos() const { return decPos_; }
  // Numbers: the character the buffer shows at the decimal position ("." unless set; an
  // entry field working with a decimal comma sets ","). Takes effect at the next build of
  // the buffer.
  void setDecimalSign(char32_t sign) { decimalSign_ = sign; }
  char32_t decimalSign() const { return decimalSign_; }
  // A value as the buffer would show it under the Get's type and picture.
  std::string Transform(const Value& v) const;

  // The variable through the block.
  Value varGet() const;
  void varPut(const Value& v) const;

  // Editing state.
  GetEngine& SetFocus();     // reads the variable, builds the buffer, cursor home
  GetEngine& KillFocus();    // writes an edited buffer back (assign_) and leaves editing
  GetEngine& Reset();        // rebuilds the buffer from the variable, cursor home
  GetEngine& UpdateBuffer(); // rebuilds the buffer from the variable, cursor kept
  Value UnTransform() const; // the buffer read back as a value of the Get's type
  // Writes UnTransform() through the block (the runtime's _assign). A text keeps the part
  // of Original() beyond the buffer's value.
  GetEngine& assign_();
  GetEngine& Undo();

  // Cursor.
  GetEngine& Home();   // first editable position
  GetEngine& End();    // last editable position holding a non-blank (the runtime's _End)
  GetEngine& Left();
  GetEngine& Right();
  GetEngine& ToDecPos();  // numbers: reformat and go to the first decimal position

  // Editing.
  GetEngine& CondClear();  // blanks the buffer when clear() is pending
  GetEngine& Insert(std::string_view ch);     // first character of ch (UTF-8)
  GetEngine& Overstrike(std::string_view ch);
  GetEngine& Insert(char32_t ch);
  GetEngine& Overstrike(char32_t ch);
  // Insert or Overstrike by the process-wide insert switch (settings().insert()).
  GetEngine& typeChar(std::string_view ch);
  GetEngine& BackSpace();
  GetEngine& Delete();
  GetEngine& DelWordLeft();   // blanks before the cursor, then the word before them
  GetEngine& DelWordRight();  // the word from the cursor on, then the blanks after it
  GetEngine& DelEnd();        // blanks from the cursor to the end

  // Called after every change of the buffer or the cursor; draws nothing here.
  virtual GetEngine& display() { return *this; }

 private:
  void setup(const Value& v);  // type, template and decimal position for a value
  std::u32string format(const Value& v) const;
  void armClear();
  bool editable(int pos) const;
  int firstEditable() const;  // 0 when none
  int lastEditable() const;
  int nextEditable(int from) const;  // first editable position > from, 0 when none
  int prevEditable(int from) const;  // last editable position < from, 0 when none
  int runEnd(int pos) const;         // last position of the editable run starting at pos
  bool accept(int pos, char32_t& ch) const;
  GetEngine& typeIn(char32_t ch, bool insert);
  void put(char32_t ch, bool insert);
  void deleteAt();
  void blankFrom(int pos);

  Value block_;
  std::string name_;
  platform::Picture picture_;
  std::u32string mask_;    // the template in force (derived for numbers and dates)
  std::u32string buffer_;
  Value original_;
  char type_ = 'U';
  int pos_ = 0;
  int decPos_ = 0;
  char32_t decimalSign_ = U'.';
  bool hasFocus_ = false;
  bool built_ = false;  // a buffer exists
  bool clear_ = false;
  bool typeOut_ = false;
  bool rejected_ = false;
  bool changed_ = false;
  bool memo_ = false;
  bool originalIsValue_ = false;  // Original() was read from the variable
};

}  // namespace platform
