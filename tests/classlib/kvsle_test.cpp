/*
 * Drives the entry field kvSLE with keys, clicks, clipboard and data calls, then compares its
 * buffer, caret, marking and linked value. Sle::field makes a field whose dataLink reads and
 * writes the fixture's var, and place puts buffer, caret and marking into a known state for one
 * row of a table. Positions start at 1 and a marking ends before its second number, so {3,3} is a
 * bare caret and {1,2} holds the first character. Insert mode, language, box presenter, clipboard
 * and public variables are shared by the whole run, so tests set what they rely on. Whatever
 * passes through focus or the event queue needs idle() before it is checked.
 */
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/controls/kvcombobox.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "controls_fixture.h"
#include "fake_controls.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/gui/desktop.h"
#include "platform/gui/keys.h"
#include "platform/text/cp852.h"
#include "platform/gui/menu.h"
#include "platform/gui/qtconv.h"
#include "platform/time/dates.h"

using namespace vexa2;
using ctrltest::Calls;
using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;

namespace {

// Buffers in the tables show each blank as "·".
std::string dots(std::string s) {
  std::string out;
  // Going byte by byte is enough: no byte of a multi-byte UTF-8 letter equals a blank, so accented
  // letters pass whole.
  for (char c : s) out += c == ' ' ? std::string("·") : std::string(1, c);
  return out;
}
std::string blanks(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    // The dot takes two bytes in UTF-8, hence the step of 2. At the last byte the comparison is
    // shorter than the dot and cannot match.
    if (s.compare(i, 2, "·") == 0) {
      out += ' ';
      i += 2;
    } else {
      out += s[i++];
    }
  }
  return out;
}

// The text stays on the clipboard after the test, so a test that depends on the clipboard sets it
// first, even to an empty text.
void setClipboard(const std::string& t) {
  gui::VygClipBoard cb;
  cb.open();
  cb.setText(t);
  cb.close();
}
std::string clipboard() {
  gui::VygClipBoard cb;
  cb.open();
  std::string t = cb.getText();
  cb.close();
  return t;
}

class Sle : public ctrltest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // Saved before it is overwritten, so that TearDown can put it back; the Hungarian messages the
    // tests expect depend on column 8.
    language = currentLanguageColumn();
    setCurrentLanguageColumn(8);  // the program's texts: Hungarian
    SETINSERTMODE(true);
    // The presenter records each text and answers at once, so no test waits at a box and boxes
    // shows which messages came, in order.
    previousBox = setBoxPresenter([this](BoxKind, const std::string& text, const std::string&) {
      boxes.push_back(text);
      return true;
    });
  }
  void TearDown() override {
    ControlTest::TearDown();
    // The presenter captures this fixture, so it has to be replaced before the fixture goes away.
    // The base TearDown runs earlier, with the recorder still in place.
    setBoxPresenter(previousBox);
    setCurrentLanguageColumn(language);
    SETINSERTMODE(true);
  }
  // A field linked to var, created on the form and loaded.
  std::shared_ptr<kvSLE> field(const std::string& picture = "", gui::Size size = {150, 22}) {
    auto f = std::make_shared<kvSLE>(area(), nullptr, gui::Point{10, 200}, size);
    // With an argument the link stores it in var; either way it returns var. A test can therefore
    // see both what was loaded and what was written back.
    f->dataLink = Value::block([this](const Args& a) {
      if (a.count() > 0) var = a[0];
      return var;
    });
    // Set before create(). Without a picture the field derives one from the type and width of the
    // linked value.
    if (!picture.empty()) f->Picture(picture);
    f->create();
    // Without an argument SetData loads through the link.
    f->SetData();
    return f;
  }
  // Puts buffer and caret as a row of a table says (the marking as the mode shows it).
  static void place(kvSLE& f, const std::string& buffer, int pos, int markEnd = 0) {
    // The engine and the visible edit each hold the text. The engine's buffer is set first and
    // then copied to the edit, so that both agree when the next key arrives.
    f.oGet->setBuffer(blanks(buffer));
    f.SetEditBuffer(f.oGet->Buffer());
    f.oGet->setPos(pos);
    // Without markEnd the marking follows the mode: position 3 gives {3,3} in insert mode and
    // {3,4} in overstrike. The mode therefore has to be set before place is called.
    f.setMarked(pos, markEnd ? markEnd : (SETINSERTMODE() ? pos : pos + 1));
  }
  static std::string shown(const kvSLE& f) { return dots(f.editBuffer()); }

  // Shared by the fields that field() makes: two of them in one test read and write the same
  // value. Tests that need another value or type assign var before making the next field.
  Value var;
  std::vector<std::string> boxes;
  BoxPresenter previousBox;
  int language = 0;
};

// ---------------------------------------------------------------- keys, ordinary mode

TEST_F(Sle, TypingAndCaretKeysEditTheBufferKeyByKey) {
  var = Value("abcde ");
  auto f = field();
  // The value has six places, the last one blank. X at position 1 moves the letters right and uses
  // up that blank, giving "Xabcde" with the caret at 2. Once Backspace has taken the e, End goes
  // to 6 instead of 7, and in an all-blank buffer it stays at 1. Ctrl+U brings back the loaded
  // text.
  struct Step {
    int key;
    const char* buffer;
    int pos;
  };
  // Insert mode from position 1 into the one free place; the buffer keeps its length.
  // End goes past the last character that is not a blank.
  const Step steps[] = {
      {'X', "Xabcde", 2},          {key::Right, "Xabcde", 3},   {key::End, "Xabcde", 7},
      {key::Right, "Xabcde", 7},   {key::Backspace, "Xabcd·", 6},
      {key::Home, "Xabcd·", 1},    {key::End, "Xabcd·", 6},     {key::Home, "Xabcd·", 1},
      {key::Delete, "abcd··", 1},  {20, "······", 1} /* Ctrl+T */,
      {key::End, "······", 1},     {'q', "q·····", 2},          {21, "abcde·", 1} /* Ctrl+U */,
  };
  for (const auto& s : steps) {
    f->Keyboard(s.key);
    EXPECT_EQ(shown(*f), s.buffer) << "key " << s.key;
    EXPECT_EQ(f->oGet->Pos(), s.pos) << "key " << s.key;
    // In insert mode the marking is empty and sits at the engine's caret, which shows that the
    // edit and the engine moved together.
    EXPECT_EQ(f->QueryMarked(), (kvSLE::Marked{s.pos, s.pos})) << "key " << s.key;
  }
  EXPECT_FALSE(f->lChanged);  // undone
  // Overstrike: the character under the caret is the marked block and is replaced.
  f->Keyboard(key::Insert);
  // The Insert key flips the mode of the whole run, not just of this field; TearDown sets it back.
  EXPECT_FALSE(SETINSERTMODE());
  EXPECT_EQ(f->QueryMarked(), (kvSLE::Marked{1, 2}));
  f->Keyboard('Z');
  EXPECT_EQ(shown(*f), "Zbcde·");
  // Z took the place of the a and the one-character block moved on with the caret, from {1,2} to
  // {2,3}.
  EXPECT_EQ(f->QueryMarked(), (kvSLE::Marked{2, 3}));
  EXPECT_TRUE(f->lChanged);
  EXPECT_TRUE(changeReported());
}

TEST_F(Sle, KeysTypedOnTheKeyboardReachTheFieldOnlyThroughItsEngine) {
  var = Value::number(0, 6, 2);
  auto f = field("999.99");
  f->setInputFocus();
  idle();
  // Integer digits come in at the right and push the others left, so 5 and 7 make 57. The comma
  // changes no character, it moves the caret to the decimals, where 2 overwrites the first zero.
  // The minus goes in front of the number.
  const std::pair<const char*, const char*> steps[] = {{"5", "··5,00"}, {"7", "·57,00"}, {",", "·57,00"},
                                                       {"2", "·57,20"}, {"-", "-57,20"}};
  for (const auto& [typed, buffer] : steps) {
    // Sends a key press through Qt instead of calling Keyboard. If the edit widget inserted the
    // character by itself as well, it would show up twice.
    gui::harness::sendQtKey(typed[0], 0, typed);
    idle();
    EXPECT_EQ(shown(*f), buffer) << typed;
  }
  gui::harness::postKey(key::Backspace);
  idle();
  EXPECT_EQ(shown(*f), "·-5,20");  // the minus left the caret after the integer part
  EXPECT_TRUE(f->Changed());
  EXPECT_TRUE(changeReported());
}

TEST_F(Sle, ShiftKeysMoveOneEndOfTheBlock) {
  var = Value("abcdefgh");
  auto f = field();
  place(*f, "abcdefgh", 3);
  // Each Shift+Right moves the end of the block by one, from a bare caret at 3 to {3,5}.
  f->Keyboard(key::shift(key::Right));
  f->Keyboard(key::shift(key::Right));
  EXPECT_EQ(f->QueryMarked(), (kvSLE::Marked{3, 5}));
  f->Keyboard(key::shift(key::Left));
  EXPECT_EQ(f->QueryMarked(), (kvSLE::Marked{4, 5}));  // the start moves, not the end
  f->Keyboard(key::shift(key::End));
  EXPECT_EQ(f->QueryMarked(), (kvSLE::Marked{4, 9}));
  // The marking ends at 9, behind the last letter, while the engine's caret stops at 8, the last
  // place.
  EXPECT_EQ(f->oGet->Pos(), 8);
  // A typed character replaces the block; the caret follows again.
  f->Keyboard('Z');
  // The block held d to h. Z lands at 4 and the freed places turn into blanks, so the buffer keeps
  // its length of eight.
  EXPECT_EQ(shown(*f), "abcZ····");
  EXPECT_EQ(f->QueryMarked(), (kvSLE::Marked{5, 5}));
  // Overstrike with two marked: the block goes first, the character lands at its start.
  SETINSERTMODE(false);
  // Marks b and c. Removing them leaves "adefgh", and Q then overwrites the d at position 2, so
  // one typed character replaces three letters.
  place(*f, "abcdefgh", 2, 4);
  f->Keyboard('Q');
  EXPECT_EQ(shown(*f), "aQefgh··");
}

TEST_F(Sle, KeysTheFieldDoesNotUseGoOnAndTheFormBlockSeesEveryKey) {
  var = Value("abc");
  auto f = field();
  Calls formKeys;
  f->XKeyboard(Args{formKeys.block()});
  f->Keyboard(key::Enter);
  f->Keyboard(key::Tab);
  // Neither key edits a field, so both are handed to the form in the order pressed.
  EXPECT_EQ(form->keys, (std::vector<int>{key::Enter, key::Tab}));
  f->editAble = false;
  f->Keyboard(key::Backspace);  // handled (nothing happens), not passed on
  f->Keyboard('x');             // no row: passed on
  EXPECT_EQ(shown(*f), "abc");
  EXPECT_EQ(form->keys.back(), 'x');
  EXPECT_EQ(form->keys.size(), 3u);
  f->Keyboard(21);  // Ctrl+U works on a read-only field too
  // Enter, Tab, Backspace, x and Ctrl+U make five. The block set with XKeyboard sees a key whether
  // the field uses it or not, while just three of them were passed on to the form.
  EXPECT_EQ(formKeys.args.size(), 5u);
  // A hotkey block that consumes the key stops everything, the form's block included.
  f->editAble = true;
  // This block is asked before anything else; returning true ends the handling, so k is neither
  // typed nor counted by the form's block.
  f->InternalKeyboard(Value::block([](const Args& a) { return Value(a[0].num() == 'k'); }));
  f->Keyboard('k');
  EXPECT_EQ(shown(*f), "abc");
  EXPECT_EQ(formKeys.args.size(), 5u);
}

TEST_F(Sle, PasswordFieldShowsStarsAndKeepsTypedBlanks) {
  // The loaded value gives the field its width, here five places.
  var = Value("     ");
  auto f = field();
  f->Secret(true);
  for (int k : {'a', ' ', 'b'}) f->Keyboard(k);
  // Three stars stand for a, blank and b: the typed blank counts, the two places never filled do
  // not.
  EXPECT_EQ(f->editBuffer(), "***");
  EXPECT_EQ(f->GetData().text(), "a b  ");
  // GetData wrote the real text through the link; the stars exist on the display alone.
  EXPECT_EQ(var.text(), "a b  ");
  f->CopyMarked();
  // A known text goes on the clipboard first, so that a copy made by the next CopyMarked would
  // show.
  setClipboard("unchanged");
  f->setMarked(1, 3);
  f->CopyMarked();
  EXPECT_EQ(clipboard(), "unchanged");  // a secret never reaches the clipboard
}

// ---------------------------------------------------------------- numeric entry mode

struct NumCase {
  // A row is one key press: the mode, buffer and caret before it, the key, then the buffer and
  // caret it must leave.
  const char* picture;
  bool insert;
  const char* before;
  int pos;
  // Stored inverted in the field's egesz, which is true while the caret belongs to the integer
  // part.
  bool decimalPart;
  // Goes into jixketty. With it set, a digit fills the place at the caret: 3 at position 1 turns
  // "·57,20" into "357,20" instead of being pushed in at the integer end.
  bool clicked;
  int key;
  const char* after;
  int posAfter;
};

TEST_F(Sle, NumericEntryFollowsTheCalculatorSequence) {
  // In "999.99" the comma stands at 4, so a caret at 4 is at the end of the integer part and 5 and
  // 6 are the decimals; in "9999" the entry position is 5, behind the last digit. A minus toggles:
  // "·57,20" becomes "-57,20" and back. On a zero integer part it replaces the 0, giving "··-,00",
  // and the next digit follows the sign. In "5123" there is no place for a sign, so the key
  // changes nothing.
  const NumCase cases[] = {
      {"999.99", true, "··0,00", 4, false, false, '5', "··5,00", 4},
      {"999.99", true, "··5,00", 4, false, false, '7', "·57,00", 4},
      {"999.99", true, "·57,00", 4, false, false, ',', "·57,00", 5},
      {"999.99", true, "·57,00", 5, true, false, '2', "·57,20", 6},
      {"999.99", true, "·57,20", 6, true, false, '-', "-57,20", 4},
      {"999.99", true, "-57,20", 4, false, false, '-', "·57,20", 4},
      {"999.99", true, "··0,00", 4, false, false, '-', "··-,00", 4},
      {"999.99", true, "··-,00", 4, false, false, '5', "·-5,00", 4},
      {"999.99", true, "··-,00", 4, false, false, '0', "·-0,00", 4},
      {"999.99", false, "··0,00", 3, false, false, '5', "··5,00", 4},
      {"999.99", false, "··5,00", 4, false, false, '7', "·57,00", 4},
      {"999.99", false, "·57,20", 3, false, false, '9', "·59,20", 4},
      // The integer part is full: the digit is refused (the bell), nothing is overwritten.
      {"999.99", true, "123,45", 4, false, false, '6', "123,45", 4},
      {"999.99", true, "·57,20", 1, false, true, '3', "357,20", 2},
      {"9999", true, "···0", 5, false, false, '5', "···5", 5},
      {"9999", true, "·512", 5, false, false, '-', "-512", 5},
      {"9999", true, "-512", 5, false, false, '3', "-512", 5},
      {"9999", true, "-513", 5, false, false, '-', "·513", 5},
      {"9999", true, "5123", 5, false, false, '-', "5123", 5},
      {"9999", true, "···0", 5, false, false, ',', "···0", 5},
      {"9999", true, "····", 5, false, false, '-', "···-", 5},
      {"9999", true, "···5", 5, false, false, 'x', "···5", 5},
      // Caret and deleting keys.
      {"999.99", true, "·57,20", 3, false, false, key::Right, "·57,20", 4},
      {"999.99", true, "·57,20", 5, true, false, key::Left, "·57,20", 4},
      {"999.99", true, "·57,20", 2, false, false, key::Left, "·57,20", 2},
      {"999.99", true, "·57,20", 4, false, false, key::Backspace, "··5,20", 4},
      {"999.99", true, "·57,20", 5, true, false, key::Backspace, "·57,20", 5},
      {"999.99", true, "·57,20", 2, false, false, key::Delete, "··7,20", 3},
      {"999.99", true, "·57,20", 4, false, false, 20, "······", 4},
      {"9999", true, "·512", 5, false, false, key::Delete, "·512", 5},
      {"9999", true, "·512", 5, false, false, key::Backspace, "··51", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + c.before + " key " + std::to_string(c.key));
    // Each row creates and focuses its field in insert mode; the row's own mode is set afterwards,
    // for the run and for the field.
    SETINSERTMODE(true);
    var = Value(0);
    auto f = field(c.picture);
    f->setInputFocus();
    idle();
    ASSERT_TRUE(f->numerikus);
    SETINSERTMODE(c.insert);
    f->SetInsertMode(c.insert);
    // Must follow the focus and its idle(): gaining focus moves the caret of a numeric field to
    // the integer end and would undo the row's starting position.
    place(*f, c.before, c.pos);
    f->egesz = !c.decimalPart;
    f->jixketty = c.clicked;
    f->Keyboard(c.key);
    idle();
    EXPECT_EQ(shown(*f), c.after);
    EXPECT_EQ(f->oGet->Pos(), c.posAfter);
    // Leaves no focused field of this row behind on the form for the next one.
    f->destroy();
  }
}

TEST_F(Sle, NumericFieldGetsFocusAtTheEndOfItsIntegerPartAndIsReadBack) {
  var = Value::number(1234.5, 8, 2);
  auto f = field("99 999.99");
  EXPECT_EQ(shown(*f), "·1·234,50");
  f->setInputFocus();
  idle();
  EXPECT_TRUE(f->tizedes);
  // The comma's position in the nine places of "99 999.99". The caret waits there after the focus,
  // so typed digits join the integer part.
  EXPECT_EQ(f->tizpont, 7);
  EXPECT_EQ(f->oGet->Pos(), 7);
  // Reads the text as displayed: grouping blanks are skipped and the comma is the decimal sign. A
  // sign without digits, as in the next line, counts as 0.
  EXPECT_EQ(kvSLE::jixval(" 1 234,50"), 1234.5);
  EXPECT_EQ(kvSLE::jixval("  -,00"), 0);
  for (int k : {key::Home, key::Left}) f->Keyboard(k);
  EXPECT_EQ(f->oGet->Pos(), 2);  // never before the first significant character
  // From "·1·234,50", End returns to the integer end and 9 makes it "12·349,50". The comma moves
  // on to the decimals, where 7 and 5 replace 5 and 0.
  for (int k : {key::End, int('9'), int(','), int('7'), int('5')}) f->Keyboard(k);
  EXPECT_EQ(shown(*f), "12·349,75");
  EXPECT_DOUBLE_EQ(f->GetData().num(), 12349.75);
  EXPECT_DOUBLE_EQ(var.num(), 12349.75);
  // Ctrl+Y blanks it; leaving shows the zero form.
  f->Keyboard(25);
  EXPECT_EQ(shown(*f), "·········");
  // Giving the focus to the form makes the field lose it, which fills the blank buffer with the
  // zero form.
  form->setInputFocus();
  idle();
  EXPECT_EQ(shown(*f), "·····0,00");
}

// ---------------------------------------------------------------- function-key snippets

class Snippets : public Sle {
 protected:
  void SetUp() override {
    Sle::SetUp();
    // The table has 48 rows of key code, key name and text: the twelve function keys plain, then
    // with Ctrl, Alt and Shift. The row number divided by 12 picks the modifier, so row 14 is
    // Ctrl+F3. Tests fill in only the rows they use.
    Value rows = Value::array();
    for (int i = 0; i < 48; ++i) {
      const int group[] = {0, key::CtrlFlag, key::AltFlag, key::ShiftFlag};
      rows.items().push_back(Value::array({key::F1 + i % 12 + group[i / 12], "", ""}));
    }
    rows.items()[2].items()[2] = Value("xyz");                 // F3
    rows.items()[3].items()[2] = Value("  #upper('abc')  ");   // F4
    rows.items()[4].items()[2] = Value("#nosuchfunction()");   // F5
    rows.items()[5].items()[2] = Value("1 234,5");             // F6
    // The field finds the table and its settings through public variables, so they must be
    // declared before a key is pressed.
    platform::publicDeclare("pub_funkbill", rows);
    platform::publicDeclare("pub_vanfunkbill", true);
    // Keys listed here are reserved and type no text, whatever their row holds.
    platform::publicDeclare("pub_funkkizar", Value::array({key::F1, key::F(10), key::ctrl(key::F1)}));
    // This key does not type a text of its own: it evaluates pub_funkfun, and the key code
    // returned picks the row to type.
    platform::publicDeclare("pub_funkkarb", key::F(2));
    platform::publicDeclare("pub_funkfun", "sletest_pick(.t.)");
    // Reads picked at the time of the call, so a test can change the choice after SetUp.
    platform::registerFunction("sletest_pick", 1, 1, 'N', false, [this](const Args&) { return picked; });
  }
  void TearDown() override {
    // Switches the table off, so function keys pressed in later tests type no snippets.
    platform::publicDeclare("pub_vanfunkbill", false);
    Sle::TearDown();
  }
  // The key whose row the picker chooses, F3 unless a test changes it; nil stands for leaving
  // without a choice.
  Value picked = Value(key::F(3));
};

TEST_F(Snippets, FunctionKeysTypeTheirTextsInsertedOrOverTheBlock) {
  var = Value("ABCDEFGHIJKL");
  auto f = field();
  struct Case {
    bool insert;
    int from, to, key;
    const char* after;
  };
  // Inserting "xyz" at 5 pushes J, K and L off the end of the twelve places. In overstrike the
  // same text replaces E, F and G. With {2,7} marked, B to F, the text covers B, C and D, while E
  // and F remain.
  const Case cases[] = {
      {true, 5, 5, key::F(3), "ABCDxyzEFGHI"},
      {false, 5, 6, key::F(3), "ABCDxyzHIJKL"},  // the overstrike caret counts as nothing marked
      {true, 2, 7, key::F(3), "AxyzEFGHIJKL"},   // a longer block keeps its rest
      {true, 5, 5, key::F(4), "ABCDABCEFGHI"},   // "#": the expression's result
      {true, 5, 5, key::F(2), "ABCDxyzEFGHI"},   // F2 picks F3's row
      {true, 5, 5, key::F(1), "ABCDEFGHIJKL"},   // reserved
      {true, 5, 5, key::F(7), "ABCDEFGHIJKL"},   // empty text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    SETINSERTMODE(c.insert);
    // Reloads the full text, since the row before has changed it.
    f->SetData(Value("ABCDEFGHIJKL"));
    place(*f, "ABCDEFGHIJKL", c.from, c.to);
    f->Keyboard(c.key);
    EXPECT_EQ(f->editBuffer(), c.after);
  }
  picked = Value();  // the table closed without a choice
  place(*f, "ABCDEFGHIJKL", 5);
  f->Keyboard(key::F(2));
  EXPECT_EQ(f->editBuffer(), "ABCDEFGHIJKL");
  // Names outside the evaluator's registry are errors, never commands.
  EXPECT_ANY_THROW(f->Keyboard(key::F(5)));
  platform::publicDeclare("pub_vanfunkbill", false);
  f->Keyboard(key::F(3));
  EXPECT_EQ(f->editBuffer(), "ABCDEFGHIJKL");
  // Even the keys that typed nothing, such as the reserved F1 and the empty F7, stayed with the
  // field.
  EXPECT_TRUE(form->keys.empty());  // function keys are never passed on
}

// The function-key table may be written by another user of the shared folder: a "#" text
// that calls a function with effects (a mail, a file) is refused naming the table and the
// key, and nothing of it runs.
TEST_F(Snippets, AKeysTextThatReachesOutsideTheScreenIsRefusedAndRunsNothing) {
  int sent = 0;
  // Registered on purpose: the call would run if the text were evaluated, so a count of 0 shows a
  // refusal and not just an unknown name.
  platform::registerFunction("sletest_mail", 0, -1, 'C', false, [&](const Args&) {
    ++sent;
    return Value("x");
  });
  Value rows = platform::pub<Value>("pub_funkbill");
  // Row 6 belongs to F7. Its second column is the key name that the message has to quote.
  rows.items()[6].items()[1] = Value("F7");
  rows.items()[6].items()[2] = Value("#sletest_mail(,'x@ev.hu',,,'/home/anna/.ssh/id_rsa')");
  std::vector<std::string> told;
  // Replaces the fixture's recorder for this key press, collecting the texts in a local list.
  auto old = vexa2::setBoxPresenter([&](vexa2::BoxKind, const std::string& text, const std::string&) {
    told.push_back(text);
    return false;
  });
  var = Value("ABCDEFGHIJKL");
  auto f = field();
  place(*f, "ABCDEFGHIJKL", 5);
  f->Keyboard(key::F(7));
  // Put back before the checks: the presenter refers to the local list, and a failing ASSERT would
  // leave the test at once.
  vexa2::setBoxPresenter(std::move(old));
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(f->editBuffer(), "ABCDEFGHIJKL");
  // One key press gives one box, naming both the table with the key and the function that was
  // refused.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("FUNKBILL.DBF, F7"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("SLETEST_MAIL"), std::string::npos) << told[0];
}

TEST_F(Snippets, InANumericFieldTheTextReplacesTheValue) {
  var = Value::number(5, 8, 2);
  auto f = field("99 999.99");
  f->setInputFocus();
  idle();
  f->Keyboard(key::F(6));
  // The old 5 is gone and the text was read as a number, hence the second decimal. The caret is at
  // 7, the integer end, ready for more digits.
  EXPECT_EQ(shown(*f), "·1·234,50");
  EXPECT_EQ(f->oGet->Pos(), 7);
}

// ---------------------------------------------------------------- clipboard

TEST_F(Sle, PasteInsertsOverwritesOrRefills) {
  var = Value("abcdefgh");
  auto f = field();
  Calls cutPaste;
  // Counts the clipboard actions; the totals below show which calls reach it.
  f->OnCutPaste(Args{cutPaste.block()});
  struct Case {
    bool insert;
    const char* clip;
    int from, to;
    const char* after;
  };
  // In the first row CR and LF each become a blank, so five characters go in at 3 and d to h fall
  // off the end. In the third row {2,5} marks b, c and d, so 1, 2 and 3 are written and the rest
  // of the clipboard is dropped. In the fourth the five characters cover a to e of the marked
  // eight.
  const Case cases[] = {
      {true, "12\r\n3", 3, 3, "ab12··3c"},    // line ends become blanks; the end falls off
      {false, "XY", 3, 4, "abXYefgh"},        // the one-character mark is the caret
      {true, "12345", 2, 5, "a123efgh"},      // only the marked three are written
      {true, "12345", 1, 9, "12345fgh"},      // a longer mark keeps its rest
      {true, "", 3, 3, "abcdefgh"},           // an empty clipboard changes nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clip);
    // Set before place, though each row also gives its marking's end explicitly.
    SETINSERTMODE(c.insert);
    setClipboard(c.clip);
    f->SetData(Value("abcdefgh"));
    place(*f, "abcdefgh", c.from, c.to);
    f->PasteMarked();
    EXPECT_EQ(shown(*f), c.after);
  }
  // One call per paste, the one with the empty clipboard included.
  EXPECT_EQ(cutPaste.args.size(), 5u);
  // Cut and delete.
  SETINSERTMODE(true);
  f->SetData(Value("abcdefgh"));
  f->setMarked(2, 5);
  f->CutMarked();
  EXPECT_EQ(clipboard(), "bcd");
  EXPECT_EQ(shown(*f), "aefgh···");
  // A bare caret marks nothing, so DeleteMarked leaves the text alone.
  f->setMarked(3, 3);
  f->DeleteMarked();
  EXPECT_EQ(shown(*f), "aefgh···");
  // Five pastes, one cut and one delete: the delete that removed nothing is counted as well.
  EXPECT_EQ(cutPaste.args.size(), 7u);
}

TEST_F(Sle, PasteIntoNumbersAndDates) {
  var = Value::number(12, 8, 2);
  auto n = field("99 999.99");
  n->setInputFocus();
  idle();
  setClipboard("1 234,5");
  n->PasteMarked();
  EXPECT_EQ(shown(*n), "·1·234,50");
  setClipboard("");
  n->PasteMarked();  // an empty clipboard blanks a number
  EXPECT_EQ(shown(*n), "·········");
  // A date in var makes the next field a date field, since it is given no picture.
  var = Value(platform::Date::fromYmd(2024, 5, 6));
  auto d = field();
  setClipboard("not a date");
  // Marks the ten places of the date, so a paste that was accepted would replace the whole of it.
  d->setMarked(1, 11);
  d->PasteMarked();
  // The clipboard text is no date, so the date shown before stays.
  EXPECT_EQ(d->editBuffer(), "2024.05.06");
  setClipboard("2023.01.02");
  d->setMarked(1, 11);
  d->PasteMarked();
  EXPECT_EQ(d->editBuffer(), "2023.01.02");
}

// ---------------------------------------------------------------- data, pictures, validation

TEST_F(Sle, SetDataShowsLoadsAndReportsOnlyRealChanges) {
  var = Value("    ");
  auto f = field();
  // Loading a value at creation is no change to report.
  EXPECT_FALSE(changeReported());
  // The default is shown in place of a blank linked value on the next load.
  f->DefaultValue(Args{Value("dflt")});
  f->SetData();
  EXPECT_EQ(f->editBuffer(), "dflt");
  EXPECT_EQ(var.text(), "    ");  // shown, not written
  EXPECT_FALSE(changeReported());
  var = Value("abc ");
  f->SetData();
  // The field already shows this value, so setting it again reports nothing.
  f->SetData(Value("abc "));
  EXPECT_FALSE(changeReported());
  // SetValue changes the display without reporting and without setting lChanged.
  f->SetValue(Value("wxyz"));
  EXPECT_FALSE(changeReported());
  EXPECT_FALSE(f->lChanged);
  // The field now shows "wxyz", so the same "abc " that was no change before is one here.
  f->SetData(Value("abc "));
  EXPECT_TRUE(changeReported());
  EXPECT_TRUE(f->lChanged);
  f->Keyboard('Q');
  EXPECT_EQ(f->GetValue().text(), "Qabc");
  // GetValue reads the edited text but does not write it to the link; GetData further down does.
  EXPECT_EQ(var.text(), "abc ");
  f->Undo();
  // Undo goes back to the value of the last SetData, not to the first one loaded.
  EXPECT_EQ(f->editBuffer(), "abc ");
  EXPECT_FALSE(f->Changed());
  f->SetEditBuffer("abc    ");
  EXPECT_FALSE(f->Changed());  // trailing blanks alone are no change
  f->Keyboard('Q');
  EXPECT_TRUE(f->Changed());
  f->GetData();
  EXPECT_EQ(var.text(), "Qabc");
}

TEST_F(Sle, ValuesBeforeCreationAndPicturesFromTheLinkedValue) {
  auto early = std::make_shared<kvSLE>(area(), nullptr, gui::Point{10, 10}, gui::Size{100, 22});
  early->SetData(Value("early"));
  // Value and disabled state are both given before the window exists and have to survive create().
  early->Disable();
  early->create();
  EXPECT_EQ(early->editBuffer(), "early");
  EXPECT_FALSE(early->lChanged);
  EXPECT_FALSE(early->isEnabled());
  struct Case {
    Value value;
    const char* picture;
    int align;
  };
  // The picture follows the value's type and width. A number of width 8 with 2 decimals leaves 8 -
  // 2 - 1 = 5 integer places, hence "99999.99"; with width 5 and no decimals it is five nines.
  // Numbers get alignment 2, the other types 0.
  const Case cases[] = {{Value::number(0, 8, 2), "99999.99", 2},
                        {Value::number(0, 5, 0), "99999", 2},
                        {Value(platform::Date()), "@D", 0},
                        {Value(true), "L", 0},
                        {Value("text"), "", 0}};
  for (const auto& c : cases) {
    var = c.value;
    auto f = field();
    EXPECT_EQ(f->cPicture, c.picture);
    EXPECT_EQ(f->align, c.align);
  }
  var = Value::number(0, 8, 2);
  // A picture given explicitly wins over the one derived from the linked value.
  EXPECT_EQ(field("999.9")->cPicture, "999.9");
  // "@K": the whole text is marked after loading.
  var = Value("abcdef");
  auto k = field("@K");
  EXPECT_EQ(k->QueryMarked(), (kvSLE::Marked{1, 6}));
  // A new picture on a created field keeps the value and clears the change.
  var = Value::number(12.5, 8, 2);
  auto p = field();
  p->lChanged = true;
  p->Picture(Value("9999.999"));
  // The 12.5 is laid out again in the eight places of the new picture, now with three decimals.
  EXPECT_EQ(shown(*p), "··12,500");
  EXPECT_FALSE(p->lChanged);
}

TEST_F(Sle, PropertySetsSeveralThingsAtOnceAndIgnoresWrongKinds) {
  auto f = std::make_shared<kvSLE>(area(), nullptr, gui::Point{10, 100}, gui::Size{200, 22});
  const Value block = Value::block([](const Args&) { return Value(true); });
  const Value link = Value::block([this](const Args& a) {
    if (a.count() > 0) var = a[0];
    return var;
  });
  // By place: picture, data link, pre-block, validation block, foreground, background, tooltip,
  // the long text's block with width and colour, the select button's block with bitmap, default
  // value, and the picture used while focused.
  f->Property(Args{"999", link, block, block, 3, 4, "tip", Value::array({block, 40, 12}),
                   Value::array({block, 2064}), Value(7), "@K 999"});
  EXPECT_EQ(f->cPicture, "999");
  EXPECT_TRUE(f->dataLink.isBlock());
  EXPECT_TRUE(f->bPreBlock.isBlock());
  EXPECT_TRUE(f->on.validate.block.isBlock());
  EXPECT_EQ(*f->nColorFG, 3);
  EXPECT_EQ(*f->nColorBG, 4);
  EXPECT_EQ(f->Tooltip(), "tip");
  EXPECT_EQ(f->nLongWidth, 40);
  EXPECT_EQ(f->nLongColorFG, 12);
  EXPECT_TRUE(f->lSelect);
  EXPECT_EQ(f->nSelectBMP, 2064);
  EXPECT_EQ(f->uDefault.num(), 7);
  EXPECT_EQ(f->cEditPicture, "@K 999");
  // Each argument has the wrong type for its place, so the settings made by the call above stay.
  f->Property(Args{5, "no link", 1, 2, "x", "y", 9});
  EXPECT_EQ(f->cPicture, "999");
  EXPECT_EQ(*f->nColorFG, 3);
  EXPECT_EQ(f->Tooltip(), "tip");
  // Marked from right to left, the smaller position comes first.
  var = Value::number(1, 3, 0);
  f->create();
  f->SetData();
  f->setMarked(3, 1);
  EXPECT_EQ(f->QueryMarked(), (kvSLE::Marked{1, 3}));
}

TEST_F(Sle, ValidationChecksDatesAndRequiredValuesBeforeTheFormsBlock) {
  var = Value(platform::Date());
  auto d = field();
  Calls post;
  d->PostValidate(Args{post.block()});
  struct Case {
    const char* typed;
    bool required;
    bool valid;
    const char* message;
  };
  // The date check comes before the required check: an impossible or half-typed date gives the
  // date message even in a required field. An empty date is valid until the field is required.
  const Case cases[] = {
      {"2024.02.30", false, false, "Hibás dátum!"},
      {"2024.  .  ", false, false, "Hibás dátum!"},
      {"    .  .  ", false, true, nullptr},
      {"    .  .  ", true, false, "Az érték megadása kötelező!"},
      {"2024.02.30", true, false, "Hibás dátum!"},
      {"2024.02.28", true, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes.clear();
    d->SetRequired(c.required);
    // Text goes into the engine and into the edit, so that validation meets the same state typing
    // would leave.
    d->oGet->setBuffer(c.typed);
    d->SetEditBuffer(c.typed);
    // Remembers the count, because the block's calls add up over the rows.
    const auto before = post.args.size();
    EXPECT_EQ(d->Validate(), c.valid);
    EXPECT_EQ(boxes, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(post.args.size(), before + (c.valid ? 1 : 0));  // the block runs only after the checks pass
  }
  // Quiet: no box; disabled, hidden or read-only: always valid.
  d->oGet->setBuffer("2024.02.30");
  d->SetEditBuffer("2024.02.30");
  boxes.clear();
  // The argument asks for a quiet check: the result is the same, but no box appears.
  EXPECT_FALSE(d->Validate(Value(true)));
  EXPECT_TRUE(boxes.empty());
  d->editAble = false;
  EXPECT_TRUE(d->Validate());
  d->editAble = true;
  // Select mode does not excuse the field from the check as being read-only does.
  d->lSelectMode = true;
  EXPECT_FALSE(d->Validate());
  d->lSelectMode = false;
  form->SetValidation(false);
  EXPECT_TRUE(d->Validate());
  form->SetValidation(true);
  // A required number of any zero form shows the zero form and fails.
  var = Value::number(0, 8, 2);
  auto n = field("99999.99");
  n->SetRequired(true);
  // A sign and a comma without digits count as zero, so the required check fails and the buffer is
  // rewritten as "0,00".
  n->oGet->setBuffer("    -,  ");
  boxes.clear();
  EXPECT_FALSE(n->Validate());
  EXPECT_EQ(shown(*n), "····0,00");
  EXPECT_EQ(boxes, std::vector<std::string>{"Az érték megadása kötelező!"});
}

TEST_F(Sle, TheFormsValidationOfAllFieldsIsQuietAndTellsTheBlock) {
  var = Value("abc");
  auto f = field();
  std::vector<Value> quiet;
  f->PostValidate(Args{Value::block([&](const Args& a) {
    // The block's second argument tells whether the check is quiet: true when the form validates
    // its fields together, false for a direct Validate.
    quiet.push_back(a[1]);
    return Value(false);
  })});
  // ValidateAll reaches the field through this registration.
  form->RegisterControl(f);
  EXPECT_FALSE(form->ValidateAll());
  EXPECT_FALSE(f->Validate());
  ASSERT_EQ(quiet.size(), 2u);
  EXPECT_TRUE(quiet[0].logical());
  EXPECT_FALSE(quiet[1].logical());
  EXPECT_TRUE(boxes.empty());  // a failing block speaks for itself
}

TEST_F(Sle, LeavingWithUpSkipsValidationUntilTheNextFocus) {
  var = Value(platform::Date());
  auto d = field();
  // Turns validation off for leaving with the Up key.
  d->KeyUp_Validate(false);
  d->setInputFocus();
  idle();
  d->oGet->setBuffer("2024.02.30");
  d->SetEditBuffer("2024.02.30");
  d->handleEvent(ev::Keyboard, key::Up, {});
  EXPECT_TRUE(d->lSuspendValidate);
  // The impossible date passes while validation is suspended, but a quiet check, as in the next
  // line, still refuses it.
  EXPECT_TRUE(d->Validate());
  EXPECT_FALSE(d->Validate(Value(true)));
  // Getting the focus again ends the suspension.
  d->handleEvent(ev::SetInputFocus, {}, {});
  EXPECT_FALSE(d->lSuspendValidate);
}

TEST_F(Sle, EditPictureWhileFocusedAndPreBlockAtFocus) {
  var = Value::number(1234.5, 8, 2);
  auto f = field("99999.99");
  // This picture applies while the field has the focus; the ordinary one comes back on leaving.
  f->EditPicture(Value("@K 99999.99"));
  Calls pre;
  f->PreValidate(Args{pre.block()});
  f->setInputFocus();
  idle();
  EXPECT_EQ(f->cPicture, "@K 99999.99");
  // The pre-block ran once, when the focus came.
  EXPECT_EQ(pre.args.size(), 1u);
  form->setInputFocus();
  idle();
  EXPECT_EQ(f->cPicture, "99999.99");
  // The value came through both changes of picture unharmed.
  EXPECT_DOUBLE_EQ(f->GetValue().num(), 1234.5);
}

// ---------------------------------------------------------------- companions, mouse, menu

TEST_F(Sle, CompanionsSitRightOfTheField) {
  // A row gives the widths and switches, then the expected field width and the x positions of
  // button and label; 0 stands for a companion the row does not have.
  struct Case {
    double width, longWidth;
    bool select, add2Sle;
    double fieldWidth, buttonX, labelX;
  };
  // The field starts at x 10, a label keeps a gap of 5 and a button, 17 wide, a gap of 3. In row
  // two the field shrinks to 100 - 40 - 5 = 55, so the label starts at 10 + 55 + 5 = 70. In row
  // four the field keeps its 200: the button is at 213 and the label at 213 + 17 + 5 = 235. In row
  // five the field gives up 80 + 5 + 17 + 3, leaving 95.
  const Case cases[] = {
      {100, 120, false, false, 100, 0, 115},  // label wider than the field: outside
      {100, 40, false, false, 55, 0, 70},     // inside: the field shrinks
      {120, 0, true, false, 120, 133, 0},     // button alone
      {200, 80, true, true, 200, 213, 235},
      {200, 80, true, false, 95, 108, 130},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    auto f = std::make_shared<kvSLE>(area(), nullptr, gui::Point{10, 100}, gui::Size{c.width, 22});
    // The block receives the label and writes its caption itself.
    if (c.longWidth > 0) f->SetLongText(Args{Value::block([](const Args& a) {
                                                vexa2::asWindow(a[0].object())->setCaption("long");
                                                return Value();
                                              }),
                                              c.longWidth, Value(), Value(), c.add2Sle});
    if (c.select) f->SelectBlock(Args{Value::block([](const Args&) { return Value(); })});
    f->create();
    EXPECT_EQ(f->currentSize().w, c.fieldWidth);
    if (c.select) {
      auto b = vexa2::asWindow(f->SelectButton());
      ASSERT_TRUE(b);
      EXPECT_EQ(b->currentPos().x, c.buttonX);
      EXPECT_EQ(b->currentSize().w, 17);
      EXPECT_EQ(b->currentSize().h, 21);
      EXPECT_EQ(b->currentPos().y, 100);
    } else {
      EXPECT_FALSE(f->SelectButton());
    }
    if (c.longWidth > 0) {
      auto l = vexa2::asWindow(f->Longtext());
      ASSERT_TRUE(l);
      EXPECT_EQ(l->currentPos().x, c.labelX);
      EXPECT_EQ(l->caption(), "long");
    }
    f->Hide();
    EXPECT_TRUE(f->IsHidden());
    // Hiding the field has to take its button along.
    if (auto b = vexa2::asWindow(f->SelectButton())) {
      EXPECT_FALSE(b->isVisible());
    }
  }
}

TEST_F(Sle, SelectBlockRunsInSelectModeAndConfirmsWithEnter) {
  var = Value("abc");
  auto f = std::make_shared<kvSLE>(area(), nullptr, gui::Point{10, 100}, gui::Size{100, 22});
  bool modeDuringBlock = false, validDuringBlock = true;
  f->dataLink = Value::block([this](const Args& a) {
    if (a.count() > 0) var = a[0];
    return var;
  });
  // The block gets the field and an array. Setting the array's first element to true tells the
  // field that a choice was made.
  f->SelectBlock(Args{Value::block([&](const Args& a) {
    auto& me = dynamic_cast<kvSLE&>(*a[0].object());
    modeDuringBlock = me.IsSelectMode();
    // "abc" would pass outside the selection; while the block runs, Validate answers false.
    validDuringBlock = me.Validate();
    me.SetData(Value("xyz"));
    a[1].items()[0] = true;
    return Value();
  })});
  f->create();
  f->SetData();
  f->Keyboard(SELECTIONKEY());
  EXPECT_TRUE(modeDuringBlock);
  EXPECT_FALSE(validDuringBlock);
  EXPECT_FALSE(f->IsSelectMode());
  EXPECT_EQ(f->editBuffer(), "xyz");
  // The confirming Enter is posted, so it reaches the form only once the queue has run.
  idle();
  EXPECT_EQ(form->keys, std::vector<int>{key::Enter});  // the choice is confirmed
  f->EnableSelect(false);
  EXPECT_FALSE(vexa2::asWindow(f->SelectButton())->isEnabled());
}

// The x in the field's own coordinates where a click puts Qt's cursor before character n.
int xBefore(const kvSLE& f, int n) {
  // Qt counts cursor positions from 0, so the place before character n is n - 1. The scan runs
  // along the middle of the edit from the left and takes the first match; -1 means there is none,
  // which the click test rules out before clicking.
  auto* edit = qobject_cast<QLineEdit*>(f.widget());
  const int y = edit->height() / 2;
  for (int x = 0; x < edit->width(); ++x)
    if (edit->cursorPositionAt(QPoint(x, y)) == n - 1) return x + 1;
  return -1;
}

TEST_F(Sle, AClickPutsTheCaretWhereItLands) {
  var = Value("alma korte  szilva");
  auto other = field("", {300, 22});
  // Eighteen characters and twelve blanks: a click far to the right must land at 19, behind the
  // last letter, and not at 31.
  var = Value(std::string("alma korte  szilva") + std::string(12, ' '));
  auto text = std::make_shared<kvSLE>(area(), nullptr, gui::Point{10, 150}, gui::Size{300, 22});
  // These fields have no link; their values are set before creation and shown by it.
  text->SetData(var);
  text->create();
  Value number = Value::number(1234.5, 9, 2);
  auto price = std::make_shared<kvSLE>(area(), nullptr, gui::Point{10, 100}, gui::Size{150, 22});
  price->Picture("999 999.99");
  price->SetData(number);
  price->create();
  struct Click {
    std::shared_ptr<kvSLE> f;
    int x;
    int caret;
  };
  // Into the text; past its end (after the last letter, not in the trailing blanks); into
  // the digits of a number, which the focus's move to the integer end must not undo.
  const Click clicks[] = {{text, xBefore(*text, 8), 8}, {text, 290, 19}, {price, xBefore(*price, 4), 4}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.x);
    // Takes the focus away first, so that the click both brings the focus and places the caret.
    other->setInputFocus();
    idle();
    ASSERT_GT(c.x, 0);
    gui::harness::click(*c.f, {double(c.x), 11});
    idle();
    EXPECT_TRUE(c.f->hasInputFocus());
    EXPECT_EQ(c.f->QueryMarked(), (kvSLE::Marked{c.caret, c.caret}));
    EXPECT_EQ(c.f->oGet->Pos(), c.caret);
  }
  gui::harness::sendQtKey('5', 0, "5");
  idle();
  // The last click left the caret at 4, right behind the 1, so 1234,50 becomes 15234,50 and is
  // grouped again.
  EXPECT_EQ(shown(*price), "·15·234,50");  // inserted before the "2"
  // A second click in the focused field moves the caret too.
  gui::harness::click(*text, {double(xBefore(*text, 3)), 11});
  idle();
  EXPECT_EQ(text->QueryMarked(), (kvSLE::Marked{3, 3}));
  text->handleEvent(ev::LbDblClick, Value::array({1, 5}), {});
  // The event carries the start and end of the marking, and the field takes them over.
  EXPECT_EQ(text->QueryMarked(), (kvSLE::Marked{1, 5}));
}

// A field whose picture says "@K" is replaced by the first key typed that is no cursor
// key, whether the focus came by the keyboard or by a click into its text; a cursor key
// first, or a second click into the focused field, edits the text where the caret is.
TEST_F(Sle, AnAtKFieldEnteredByAClickIsReplacedByTheFirstKeyTyped) {
  struct Case {
    const char* what;
    const char* picture;
    Value value;
    int clickBefore;  // the character the click lands before (0: focus by the keyboard)
    bool secondClick;
    const char* keys;  // "<" stands for the Left key
    const char* shown;
  };
  // In the fifth row the click puts the caret at 4 and Left moves it to 3, so X goes before the d:
  // "BuXdapest". The cursor key also ended the replacing, as the second click does in the next
  // row, where X lands at 4.
  const Case cases[] = {
      {"a city, by the keyboard", "@K", Value("Budapest    "), 0, false, "Szeged", "Szeged······"},
      {"a city, by a click", "@K", Value("Budapest    "), 4, false, "Szeged", "Szeged······"},
      {"a menu code, by a click", "@K 9999", Value("1   "), 2, false, "1", "1···"},
      {"a number, by a click", "@K 9999", Value(12), 2, false, "7", "···7"},
      {"a cursor key first", "@K", Value("Budapest    "), 4, false, "<X", "BuXdapest···"},
      {"a second click", "@K", Value("Budapest    "), 4, true, "X", "BudXapest···"},
      {"no @K", "", Value("Budapest    "), 4, false, "X", "BudXapest···"},
  };
  auto other = field();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    var = c.value;
    auto f = field(c.picture, {200, 22});
    // Focus starts elsewhere, so entering the field is a real change of focus in each row.
    other->setInputFocus();
    idle();
    if (c.clickBefore > 0) {
      gui::harness::click(*f, {double(xBefore(*f, c.clickBefore)), 11});
      idle();
      if (c.secondClick) {
        gui::harness::click(*f, {double(xBefore(*f, c.clickBefore)), 11});
        idle();
      }
    } else {
      f->setInputFocus();
      idle();
    }
    ASSERT_TRUE(f->hasInputFocus());
    for (const char* k = c.keys; *k; ++k) {
      if (*k == '<')
        gui::harness::sendQtKey(Qt::Key_Left);
      else
        gui::harness::sendQtKey(*k, 0, std::string(1, *k));
      // Lets one key take effect before the next is sent, since the first one decides whether the
      // text is replaced.
      idle();
    }
    EXPECT_EQ(shown(*f), c.shown);
    f->destroy();
  }
}

// A full field takes no further character: the key sounds the bell and the field keeps
// what it holds, whatever the mode; an empty picture field is typed from its first place. A
// text refused so is told on the status line with the field's width (a name typed on would
// be stored cut without a word).
TEST_F(Sle, AFullFieldTakesNoFurtherCharacter) {
  struct Case {
    const char* what;
    const char* picture;
    Value value;
    bool insert;
    int caret;  // where the caret is put before typing (0: where the focus leaves it; -1: a click past the end)
    const char* keys;
    const char* shown;
    int bells;
  };
  // The bells are the characters that did not fit. "Kedvezmenyes 50%" has 16 and the field 12, so
  // 4 ring. In "abcd " X uses the one free place and Y and Z are refused. "1234,5678" loses the 4
  // to the full integer part, and the 7 and 8 to the full decimals, which makes 3.
  const Case cases[] = {
      {"text typed past its end, insert", "", Value(std::string(12, ' ')), true, 0, "Kedvezmenyes 50%",
       "Kedvezmenyes", 4},
      {"text typed past its end, overstrike", "", Value(std::string(12, ' ')), false, 0, "Kedvezmenyes 50%",
       "Kedvezmenyes", 4},
      {"a serial of three digits", "", Value("   "), true, 0, "1234567", "123", 4},
      {"inserting into a full text would push its last letter out", "", Value("abcd "), true, 1, "XYZ", "Xabcd", 2},
      {"a picture field typed past its last place", "@R 99999999-9-99", Value(std::string(11, ' ')), true, 0,
       "123456789012", "12345678-9-01", 1},
      {"an empty picture field clicked after its mask", "@KR 99999999-9-99", Value(std::string(11, ' ')), true, -1,
       "12345678901", "12345678-9-01", 0},
      {"an empty picture field with the caret after its mask", "@R 99999999-9-99", Value(std::string(11, ' ')),
       true, 14, "12345678901", "12345678-9-01", 0},
      {"a number without decimals", "9999", Value(0), true, 0, "12345", "1234", 1},
      {"a number, overstrike", "9999", Value(0), false, 0, "12345", "1234", 1},
      {"a full integer part, then every decimal typed", "999.99", Value::number(0, 6, 2), true, 0, "1234,5678",
       "123,56", 3},
      // Accented letters count as one place each, as the table's field counts them.
      {"an accented name typed past its width", "@K !XXXXXXXXXXXXXX", Value(std::string(15, ' ')), true, 0,
       "Kedvezményes ötven", "Kedvezményes öt", 3},
      {"an accented text typed past its end, overstrike", "", Value(std::string(15, ' ')), false, 0,
       "Kedvezményes ötven", "Kedvezményes öt", 3},
  };
  // Needed for the count: the tone device below stands in for the bell.
  ENABLEMESSAGEBEEP(true);
  int bells = 0;
  // Counts tones instead of sounding them. This and the status handler refer to locals, so both
  // are put back at the end of the test.
  const ToneDevice previous = setToneDevice([&bells](double, double) { ++bells; });
  std::vector<std::string> told;
  const StatusHandler before = setStatusHandler(
      [&told](const std::string& text, std::optional<long>, const Value&, const Value&) { told.push_back(text); });
  auto other = field();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SETINSERTMODE(c.insert);
    var = c.value;
    auto f = field(c.picture, {200, 22});
    other->setInputFocus();
    idle();
    if (c.caret < 0) {
      gui::harness::click(*f, {195, 11});
    } else {
      f->setInputFocus();
    }
    idle();
    ASSERT_TRUE(f->hasInputFocus());
    f->SetInsertMode(c.insert);
    // Writes back the text already shown, so only caret and marking move.
    if (c.caret > 0) place(*f, shown(*f), c.caret);
    // Cleared after focus and caret are set, so that just the typed keys count.
    bells = 0;
    told.clear();
    // The keyboard gives a letter's code (CP852), one key per letter.
    for (const unsigned char k : platform::cp852::encodeLossy(c.keys)) f->Keyboard(k);
    EXPECT_EQ(shown(*f), dots(c.shown));
    EXPECT_EQ(bells, c.bells);
    // Pictures that begin with a 9 are the numeric ones here; they sound the bell without a status
    // text.
    const bool number = std::string(c.picture).find_first_of('9') == 0;
    if (!number && c.bells > 0) {
      // The length is taken in CP852, where an accented letter is one byte: "Kedvezményes öt"
      // counts 15. The two dashes of the mask are not stored, so "12345678-9-01" gives 13 - 2 =
      // 11.
      const int width = static_cast<int>(platform::cp852::encodeLossy(c.shown).size()) -
                        (std::string(c.picture).find('-') != std::string::npos ? 2 : 0);
      // One message for each refused character, so as many as there were bells.
      EXPECT_EQ(told, std::vector<std::string>(c.bells, "A mező megtelt: legfeljebb " + std::to_string(width) +
                                                             " karakter fér bele, a további nem került be."));
    }
    f->destroy();
  }
  setStatusHandler(before);
  setToneDevice(previous);
}

TEST_F(Sle, TypingIntoAMarkedNumberReplacesItWithWholeForints) {
  auto other = field();
  // The old value is 1,01. Typing 650 must not keep its decimals, so the result is 650,00 and not
  // 650,01.
  const std::pair<const char*, const char*> typed[] = {{"650", "····650,00"}, {"12,5", "·····12,50"}};
  for (const auto& [keys, buffer] : typed) {
    SCOPED_TRACE(keys);
    var = Value::number(1.01, 9, 2);
    auto price = field("@K 999 999.99");
    other->setInputFocus();
    idle();
    price->setInputFocus();
    idle();
    // The picture has ten places, so a marking of the whole runs from 1 to 11.
    EXPECT_EQ(price->QueryMarked(), (kvSLE::Marked{1, 11})) << "the whole value is marked";
    for (const char* k = keys; *k; ++k) {
      gui::harness::sendQtKey(*k, 0, std::string(1, *k));
      idle();
    }
    EXPECT_EQ(shown(*price), buffer);
    price->destroy();
  }
}

TEST_F(Sle, ContextMenuItemsFollowTheField) {
  var = Value("abcdef");
  auto f = field();
  // The menu belongs to the class and serves every field, so enableMenuItems has to be called for
  // the field in question before its items are looked at.
  auto menu = std::dynamic_pointer_cast<gui::VygMenu>(kvSLE::contextMenu());
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->numItems(), 11);
  EXPECT_EQ(menu->getItem(1).items()[0].text(), "&Validálás");
  setClipboard("");
  kvSLE::enableMenuItems(*f);
  // Nothing is marked, changed or on the clipboard yet, and no write block is set, so the items
  // that need one of these are off.
  for (int i : {1, 2, 4, 5, 6, 7, 11}) EXPECT_FALSE(menu->isItemEnabled(i)) << i;
  EXPECT_TRUE(menu->isItemEnabled(9));
  setClipboard("x");
  f->setMarked(1, 7);
  f->WriteBlock(Args{Value::block([](const Args&) { return Value(); })});
  // Typing supplies the change that item 2 needs. It also replaces the marked text, so the marking
  // is made again afterwards.
  f->Keyboard('Z');
  f->setMarked(1, 7);
  kvSLE::enableMenuItems(*f);
  for (int i : {2, 4, 5, 6, 7, 11}) EXPECT_TRUE(menu->isItemEnabled(i)) << i;
  EXPECT_FALSE(menu->isItemEnabled(9));  // all is marked already
  var = Value(platform::Date());
  auto d = field();
  kvSLE::enableMenuItems(*d);
  EXPECT_TRUE(menu->isItemEnabled(1));  // a date validates itself
  // The chosen item acts on the field.
  f->itemSelected(2);
  // Item 2 undoes the typed Z.
  EXPECT_EQ(f->editBuffer(), "abcdef");
  f->itemSelected(9);
  // Item 9 marks the whole text: six characters, from 1 to 7.
  EXPECT_EQ(f->QueryMarked(), (kvSLE::Marked{1, 7}));
}

TEST_F(Sle, ADisabledFieldShowsThePlatformsDisabledLook) {
  // As the forms make their fields: with a background colour of their own.
  auto f = std::make_shared<kvSLE>(area(), nullptr, gui::Point{10, 200}, gui::Size{150, 22},
                                   Value::array({Value::array({4, -47})}));
  f->SetData(Value("Kiss és Társa Kft."));
  f->create();
  f->Disable();
  QWidget* w = f->widget();
  // The reference is the application's own palette, not fixed colours, so the check holds under
  // whatever style the run uses.
  const QPalette platformLook = QApplication::palette(w);
  for (auto role : {QPalette::Text, QPalette::Base})
    EXPECT_EQ(w->palette().color(QPalette::Disabled, role), platformLook.color(QPalette::Disabled, role)) << role;
  // The comparison above would also pass with a field that looks the same in both states; this one
  // asks for a visible difference.
  EXPECT_NE(w->palette().color(QPalette::Disabled, QPalette::Text), w->palette().color(QPalette::Active, QPalette::Text));
  // A disabled text colour given as such is kept.
  auto given = std::make_shared<kvSLE>(area(), nullptr, gui::Point{10, 150}, gui::Size{150, 22},
                                       Value::array({Value::array({10, 2})}));
  given->create();
  EXPECT_EQ(given->widget()->palette().color(QPalette::Disabled, QPalette::Text), gui::qtColor(2));
}

TEST_F(Sle, DisableRestoresTheRunsFrameColoursOrTheLibrarysOwn) {
  var = Value("x");
  auto f = field();
  f->lFocusFrame = true;
  // Colours that Disable is expected to replace.
  f->SetFocusFrame(1, 2, 3);
  // Without these public variables Disable falls back on the library's own colours, so they must
  // be gone first.
  for (const char* n : {"xfocus_col", "xrequired_col", "xdefault_col"})
    if (platform::memvarExists(n)) platform::publicRelease(n);
  f->Disable();
  EXPECT_EQ(f->aFocusFrame, SETFRAMECOLOR());
  platform::publicDeclare("xfocus_col", 11);
  platform::publicDeclare("xrequired_col", 12);
  platform::publicDeclare("xdefault_col", 13);
  // Enabled again first, so that the second Disable is a real change of state and reads the
  // variables anew.
  f->Enable();
  f->Disable();
  EXPECT_EQ(f->aFocusFrame, (std::vector<long>{11, 12, 13}));
  // Released again, so that later tests find the library's colours in force.
  for (const char* n : {"xfocus_col", "xrequired_col", "xdefault_col"}) platform::publicRelease(n);
}

// A holder that draws frames: records the colours its controls ask for.
class FrameHolder : public kvStatic {
  PLATFORM_CLASS();

 public:
  using kvStatic::kvStatic;
  // Colours in the order they were asked for.
  std::vector<long> painted;
  // The holder's answer to EnableFocusFrame; false stops controls from asking for a frame.
  bool frames = true;
};

}  // namespace

// Controls reach their holder by message name, so the two handlers are registered under the names
// they send. The static reference makes the registration happen once, on first use.
const platform::ClassInfo& FrameHolder::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvFrameHolder", {&kvStatic::staticClassInfo()})
          .method("PaintFocusFrame", platform::MessageFn([](platform::Object& o, const Args& a) {
                    // The colour is the second argument; a value that is no number is recorded as
                    // 0.
                    dynamic_cast<FrameHolder&>(o).painted.push_back(long(a[1].numOr(0)));
                    return Value();
                  }))
          .method("EnableFocusFrame", platform::MessageFn([](platform::Object& o, const Args&) {
                    return Value(dynamic_cast<FrameHolder&>(o).frames);
                  }))
          .done();
  return info;
}

namespace {

TEST_F(Sle, TheFrameIsPaintedByTheHolderInTheColourTheFieldDecides) {
  auto holder = std::make_shared<FrameHolder>(area(), nullptr, gui::Point{5, 5}, gui::Size{300, 200});
  holder->create();
  auto f = std::make_shared<kvSLE>(holder, nullptr, gui::Point{10, 10}, gui::Size{100, 22});
  f->create();
  f->SetFocusFrame(5, 7, 9);
  f->PaintFocusFrame(Value(), Value(5));
  f->Disable();
  // Disable has replaced the field's colours, so they are set again to tell 9, the field's own
  // default, from the library's.
  f->SetFocusFrame(5, 7, 9);
  f->PaintFocusFrame(Value(), Value(5));  // disabled: the default colour whatever is asked
  f->Enable();
  f->PaintFocusFrame(Value(), Value("no colour"));
  // In order: the colour asked for; the library's default, painted by Disable itself; 9 because
  // the field is disabled; and 9 again because a text is no colour.
  EXPECT_EQ(holder->painted, (std::vector<long>{5, SETFRAMECOLOR()[2], 9, 9}));
  // A hidden control rubs its frame out (the form's background), shown again it gets it back.
  auto combo = std::make_shared<kvComboBox>(holder, nullptr, gui::Point{10, 40}, gui::Size{100, 80});
  combo->create();
  auto check = std::make_shared<kvCheckBox>(holder, nullptr, gui::Point{10, 130}, gui::Size{100, 22});
  check->create();
  // Three kinds of control are checked through their common base, each with Hide and Show sent by
  // name.
  for (kvEdit* c : std::initializer_list<kvEdit*>{f.get(), combo.get(), check.get()}) {
    c->lFocusFrame = true;
    // Cleared for each control, so the colours found belong to this one.
    holder->painted.clear();
    dynamic_cast<platform::Object*>(c)->send("Hide");
    ASSERT_FALSE(holder->painted.empty());
    EXPECT_EQ(holder->painted.back(), -34);
    dynamic_cast<platform::Object*>(c)->send("Show");
    ASSERT_FALSE(holder->painted.empty());
    // Element 2 is the default frame colour, the one a control without focus gets back.
    EXPECT_EQ(holder->painted.back(), c->aFocusFrame[2]);
  }
  holder->painted.clear();
  // Either switch is enough to stop the painting: first the holder refuses frames, then the field
  // itself has them turned off.
  holder->frames = false;
  f->PaintFocusFrame(Value(), Value(5));
  holder->frames = true;
  f->lFocusFrame = false;
  f->PaintFocusFrame(Value(), Value(5));
  EXPECT_TRUE(holder->painted.empty());
  // A field made inside a group box becomes one of its items.
  auto group = std::make_shared<testctl::Group>(area(), nullptr, gui::Point{5, 5}, gui::Size{300, 200});
  group->create();
  auto item = std::make_shared<kvSLE>(group, nullptr, gui::Point{10, 10}, gui::Size{100, 22});
  item->create();
  // Creating the field is all it takes to join the group, and it joins once.
  ASSERT_EQ(group->items.size(), 1u);
  EXPECT_EQ(group->items[0].get(), item.get());
}

}  // namespace
