// The Get edit engine: key sequences under pictures, as the entry fields drive it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/settings.h"
#include "platform/text/getengine.h"
#include "platform/text/numbers.h"
#include "platform/time/dates.h"

using namespace platform;

namespace {

// A variable behind a get/set block, as a field's data link gives it.
struct Var {
  std::shared_ptr<Value> v;
  std::shared_ptr<int> writeCount = std::make_shared<int>(0);
  explicit Var(Value init) : v(std::make_shared<Value>(std::move(init))) {}
  Value block() const {
    auto cell = v;
    auto count = writeCount;
    return Value::block([cell, count](const Args& a) {
      if (a.count() == 0) return *cell;
      *cell = a[0];
      ++*count;
      return a[0];
    });
  }
};

void typeAll(GetEngine& g, std::string_view keys, bool insert) {
  for (std::size_t i = 0; i < keys.size();) {
    std::size_t n = 1;
    while (i + n < keys.size() && (static_cast<unsigned char>(keys[i + n]) & 0xC0) == 0x80) ++n;
    insert ? g.Insert(keys.substr(i, n)) : g.Overstrike(keys.substr(i, n));
    i += n;
  }
}

}  // namespace

TEST(GetEngine, TextInsertAndOverstrike) {
  Var var(Value("abcde"));
  GetEngine g(var.block(), "cNev", "");
  EXPECT_EQ(g.Type(), 'C');
  g.SetFocus();
  EXPECT_TRUE(g.hasFocus());
  EXPECT_EQ(g.Buffer(), "abcde");
  EXPECT_EQ(g.Pos(), 1);
  EXPECT_FALSE(g.clear());

  g.Overstrike("x");
  EXPECT_EQ(g.Buffer(), "xbcde");
  EXPECT_EQ(g.Pos(), 2);
  g.Insert("y");  // shifts the rest right; the last character is lost
  EXPECT_EQ(g.Buffer(), "xybcd");
  EXPECT_EQ(g.Pos(), 3);
  EXPECT_TRUE(g.changed());

  g.End();
  EXPECT_EQ(g.Pos(), 5);
  g.Overstrike("ő");  // characters, not bytes
  EXPECT_EQ(g.Buffer(), "xybcő");
  EXPECT_EQ(g.Pos(), 5);
  EXPECT_TRUE(g.typeOut());  // tried to go past the last position
  g.setPos(6);
  g.Overstrike("z");
  EXPECT_EQ(g.Buffer(), "xybcő");
  EXPECT_TRUE(g.typeOut());

  // The process-wide switch decides for the entry fields.
  const Value before = settings().set(set::Insert, true);
  g.Home();
  g.typeChar("Á");
  EXPECT_EQ(g.Buffer(), "Áxybc");
  settings().set(set::Insert, false);
  g.typeChar("B");
  EXPECT_EQ(g.Buffer(), "ÁBybc");
  settings().set(set::Insert, before);

  // Nothing is written until assign_ (or leaving the field after an edit).
  EXPECT_EQ(var.v->text(), "abcde");
  g.KillFocus();
  EXPECT_EQ(var.v->text(), "ÁBybc");
  EXPECT_FALSE(g.hasFocus());
  g.Overstrike("q");  // no editing outside the editing state
  EXPECT_EQ(g.Buffer(), "ÁBybc");
}

TEST(GetEngine, FirstKeyClearsWithK) {
  Var var(Value("hello"));
  GetEngine g(var.block(), "", "@K XXXXX");
  g.SetFocus();
  EXPECT_TRUE(g.clear());
  g.Insert("w");
  EXPECT_EQ(g.Buffer(), "w    ");
  EXPECT_FALSE(g.clear());
  g.Insert("o");
  EXPECT_EQ(g.Buffer(), "wo   ");

  // A cursor key first cancels the clear.
  g.Reset();
  EXPECT_EQ(g.Buffer(), "hello");
  EXPECT_TRUE(g.clear());
  g.Right();
  EXPECT_FALSE(g.clear());
  g.Overstrike("a");
  EXPECT_EQ(g.Buffer(), "hallo");

  // A rejected key leaves the clear pending; CondClear empties on demand.
  GetEngine d(var.block(), "", "@K 99999");
  d.SetFocus();
  d.Overstrike("x");
  EXPECT_TRUE(d.rejected());
  EXPECT_EQ(d.Buffer(), "hello");
  EXPECT_TRUE(d.clear());
  d.CondClear();
  EXPECT_EQ(d.Buffer(), "     ");
  EXPECT_FALSE(d.clear());
  d.CondClear();  // only once
  d.Overstrike("7");
  EXPECT_EQ(d.Buffer(), "7    ");
}

TEST(GetEngine, RTemplateSkipsLiteralsAndRejectsCharacters) {
  Var var(Value(""));
  GetEngine g(var.block(), "ADOSZAM", "@R 99999999-9-99");
  g.SetFocus();
  EXPECT_EQ(g.Buffer(), "        - -  ");
  EXPECT_EQ(g.Length(), 13);

  g.Overstrike("a");  // not a digit
  EXPECT_TRUE(g.rejected());
  EXPECT_EQ(g.Buffer(), "        - -  ");
  EXPECT_EQ(g.Pos(), 1);

  typeAll(g, "12345678", false);
  EXPECT_EQ(g.Pos(), 10);  // stepped over the "-" at 9
  typeAll(g, "912", false);
  EXPECT_EQ(g.Buffer(), "12345678-9-12");
  EXPECT_EQ(g.UnTransform().text(), "12345678912");

  g.Left();
  g.Left();
  EXPECT_EQ(g.Pos(), 10);
  g.Left();
  EXPECT_EQ(g.Pos(), 8);
  g.Insert("0");  // inserts within its group only: the group's last digit is lost
  EXPECT_EQ(g.Buffer(), "12345670-9-12");
  g.setPos(3);
  g.Delete();  // pulls its group left, blanks the group's end
  EXPECT_EQ(g.Buffer(), "1245670 -9-12");
  g.setPos(12);
  g.BackSpace();  // the position before 12 is 10, over the "-"
  EXPECT_EQ(g.Pos(), 10);
  EXPECT_EQ(g.Buffer(), "1245670 - -12");
  g.Home();
  g.Left();
  EXPECT_TRUE(g.typeOut());
  g.assign_();
  EXPECT_EQ(var.v->text(), "1245670  12");

  // Upper-case template positions and A / N checks, on accented letters too.
  Var name(Value("     "));
  GetEngine u(name.block(), "", "!AN9X");
  u.SetFocus();
  typeAll(u, "áé1", false);
  EXPECT_EQ(u.Buffer(), "Áé1  ");
  u.Overstrike("x");  // "9" takes digits only
  EXPECT_TRUE(u.rejected());
  u.Overstrike("5");
  u.Overstrike("-");
  EXPECT_EQ(u.Buffer(), "Áé15-");
  u.Home();
  u.Right();
  u.Overstrike("7");  // "A" takes letters only
  EXPECT_TRUE(u.rejected());
}

TEST(GetEngine, NumbersTypedReplaceTheValue) {
  Var var(Value::number(12.5, 8, 2));
  GetEngine g(var.block(), "ARA", "99999.99");
  g.SetFocus();
  EXPECT_EQ(g.Type(), 'N');
  EXPECT_EQ(g.Buffer(), "   12.50");
  EXPECT_EQ(g.decPos(), 6);
  EXPECT_TRUE(g.clear());  // the first digit typed replaces a number

  g.setPos(4);
  g.Overstrike("7");
  EXPECT_EQ(g.Buffer(), "7    .  ");
  g.Overstrike("5");
  g.Overstrike(",");  // the decimal key: reformat, go to the decimals
  EXPECT_EQ(g.Buffer(), "   75.00");
  EXPECT_EQ(g.Pos(), 7);
  g.Overstrike("2");
  EXPECT_EQ(g.Buffer(), "   75.20");
  EXPECT_EQ(g.UnTransform().num(), 75.2);
  g.Overstrike("x");
  EXPECT_TRUE(g.rejected());
  g.assign_();
  EXPECT_EQ(var.v->num(), 75.2);
  EXPECT_EQ(var.v->numWidth(), 8);  // keeps the field's shape
  EXPECT_EQ(var.v->numDecimals(), 2);

  // A minus typed before the point survives a zero whole part.
  g.Reset();
  typeAll(g, "-.5", false);
  EXPECT_EQ(g.Buffer(), "   -0.50");
  EXPECT_EQ(g.UnTransform().num(), -0.5);

  // Moving to the decimals keeps the number; the point typed first replaces it.
  g.Reset();
  g.ToDecPos();
  EXPECT_EQ(g.Buffer(), "   75.20");
  EXPECT_EQ(g.Pos(), 7);
  EXPECT_FALSE(g.clear());
  g.Reset();
  typeAll(g, ".5", true);
  EXPECT_EQ(g.Buffer(), "    0.50");

  // A number without template edits under the template STR implies.
  Var plain(Value(42));
  GetEngine p(plain.block(), "", "");
  p.SetFocus();
  EXPECT_EQ(p.Buffer(), "        42");
  EXPECT_EQ(p.decPos(), 0);
  p.Overstrike("7");
  p.ToDecPos();
  EXPECT_EQ(p.Buffer(), "         7");
}

TEST(GetEngine, NumericBufferWithDecimalCommaAndGroups) {
  // The numeric entry mode of the entry field writes "," for the point and edits the
  // buffer itself; the engine reads it back and moves and deletes in it.
  Var var(Value(0));
  GetEngine g(var.block(), "", "999.99");
  g.SetFocus();
  EXPECT_EQ(g.Buffer(), "  0.00");
  g.setBuffer(" 57,20");
  EXPECT_EQ(g.UnTransform().num(), 57.2);
  g.setPos(3);
  g.Right();  // over the decimal position
  EXPECT_EQ(g.Pos(), 5);
  g.Left();
  EXPECT_EQ(g.Pos(), 3);
  g.setPos(4);
  g.BackSpace();  // the integer part's last digit
  EXPECT_EQ(g.Buffer(), " 5 ,20");
  EXPECT_EQ(g.UnTransform().num(), 5.2);
  g.setBuffer(" 57,20");
  g.setPos(6);
  g.BackSpace();
  EXPECT_EQ(g.Buffer(), " 57,0 ");
  EXPECT_EQ(g.UnTransform().num(), 57.0);
  g.setBuffer("  -,00");
  EXPECT_EQ(g.UnTransform().num(), 0);
  g.setBuffer("-57,20");
  EXPECT_EQ(g.UnTransform().num(), -57.2);
  g.setBuffer("******");
  EXPECT_EQ(g.UnTransform().num(), 0);

  Var wide(Value(12345));
  GetEngine w(wide.block(), "", "999.99");
  w.SetFocus();
  EXPECT_EQ(w.Buffer(), "******");
  EXPECT_EQ(w.UnTransform().num(), 12345);  // not read back as 0
  w.Overstrike("5");
  EXPECT_EQ(w.UnTransform().num(), 5);

  Var sum(Value(1234.5));
  GetEngine k(sum.block(), "", "@KR 9 999.99");
  k.SetFocus();
  EXPECT_EQ(k.Buffer(), "1 234.50");
  k.setBuffer("1 234,50");
  EXPECT_EQ(k.UnTransform().num(), 1234.5);
  k.End();
  EXPECT_EQ(k.Pos(), 8);
  k.Home();
  EXPECT_EQ(k.Pos(), 1);
  k.Right();
  EXPECT_EQ(k.Pos(), 3);  // over the group blank
}

TEST(GetEngine, DatesAndBadDate) {
  Var var{Value(Date())};
  GetEngine g(var.block(), "DATUM", "@KD");
  g.SetFocus();
  EXPECT_EQ(g.Type(), 'D');
  EXPECT_EQ(g.Buffer(), "    .  .  ");
  EXPECT_FALSE(g.badDate());  // blank is the empty date, not a bad one

  typeAll(g, "202", false);
  EXPECT_EQ(g.Buffer(), "202 .  .  ");
  EXPECT_TRUE(g.badDate());  // partial
  g.Overstrike("x");
  EXPECT_TRUE(g.rejected());
  typeAll(g, "40229", false);
  EXPECT_EQ(g.Buffer(), "2024.02.29");
  EXPECT_FALSE(g.badDate());
  EXPECT_EQ(g.UnTransform().date(), Date::fromYmd(2024, 2, 29));

  g.setBuffer("2023.02.29");  // no such day
  EXPECT_TRUE(g.badDate());
  EXPECT_TRUE(g.UnTransform().date().isEmpty());

  Var set(Value(Date::fromYmd(2024, 1, 31)));
  GetEngine d(set.block(), "", "@D");
  d.SetFocus();
  EXPECT_EQ(d.Buffer(), "2024.01.31");
  d.setPos(6);
  d.Overstrike("0");
  d.Overstrike("3");
  EXPECT_EQ(d.Buffer(), "2024.03.31");
  EXPECT_EQ(d.Pos(), 9);
  d.KillFocus();
  EXPECT_EQ(set.v->date(), Date::fromYmd(2024, 3, 31));
}

TEST(GetEngine, Logicals) {
  Var var(Value(true));
  GetEngine g(var.block(), "", "Y");
  g.SetFocus();
  EXPECT_EQ(g.Type(), 'L');
  EXPECT_EQ(g.Buffer(), "Y");
  g.Overstrike("n");
  EXPECT_EQ(g.Buffer(), "N");
  EXPECT_FALSE(g.UnTransform().logical());
  g.Home();
  g.Overstrike("x");
  EXPECT_TRUE(g.rejected());
  g.Overstrike("t");  // either answer letter is taken
  EXPECT_EQ(g.Buffer(), "Y");

  Var plain(Value(false));
  GetEngine l(plain.block(), "", "");
  l.SetFocus();
  EXPECT_EQ(l.Buffer(), "F");
  l.Overstrike("y");
  EXPECT_EQ(l.Buffer(), "T");
  EXPECT_TRUE(l.UnTransform().logical());
}

TEST(GetEngine, UndoOriginalAndAssign) {
  Var var(Value("abcdefgh"));
  GetEngine g(var.block(), "", "XXXX");  // edits the front of a longer text
  g.SetFocus();
  EXPECT_EQ(g.Buffer(), "abcd");
  EXPECT_EQ(g.Original().text(), "abcdefgh");
  g.Overstrike("Z");
  g.assign_();
  EXPECT_EQ(var.v->text(), "Zbcdefgh");  // the tail beyond the buffer is kept

  g.Undo();  // back to the original, without writing the variable
  EXPECT_EQ(g.Buffer(), "abcd");
  EXPECT_FALSE(g.changed());
  EXPECT_EQ(var.v->text(), "Zbcdefgh");

  g.SetOriginal(Value());  // NIL changes nothing
  EXPECT_EQ(g.Original().text(), "abcdefgh");
  g.SetOriginal(Value("wxyz"));
  g.Overstrike("Q");
  g.Undo();
  EXPECT_EQ(g.Buffer(), "wxyz");

  // A formatted text given to SetOriginal restores the buffer of another type.
  Var num(Value(5));
  GetEngine n(num.block(), "", "@R 999 999");
  n.SetFocus();
  n.SetOriginal(Value("  1 234"));
  n.Overstrike("9");
  n.Undo();
  EXPECT_EQ(n.Buffer(), "  1 234");
  EXPECT_EQ(n.UnTransform().num(), 1234);

  // UpdateBuffer reads the variable again and keeps the cursor.
  *var.v = Value("12345678");
  g.setPos(3);
  g.UpdateBuffer();
  EXPECT_EQ(g.Buffer(), "1234");
  EXPECT_EQ(g.Pos(), 3);
}

TEST(GetEngine, WordAndEndDeletes) {
  Var var(Value("alpha beta gamma"));
  GetEngine g(var.block(), "", "");
  g.SetFocus();
  g.setPos(7);
  g.DelWordRight();  // "beta " goes
  EXPECT_EQ(g.Buffer(), "alpha gamma     ");
  EXPECT_EQ(g.Pos(), 7);
  g.setPos(12);
  g.DelWordLeft();  // "gamma" before the cursor goes
  EXPECT_EQ(g.Buffer(), "alpha           ");
  EXPECT_EQ(g.Pos(), 7);
  g.DelWordLeft();  // the blank, then "alpha"
  EXPECT_EQ(g.Buffer(), "                ");
  EXPECT_EQ(g.Pos(), 1);

  Var t(Value("12345678912"));
  GetEngine r(t.block(), "", "@R 99999999-9-99");
  r.SetFocus();
  r.setPos(5);
  r.DelEnd();  // blanks to the end, literals stay
  EXPECT_EQ(r.Buffer(), "1234    - -  ");
  EXPECT_EQ(r.Pos(), 5);
  r.setPos(3);
  r.DelWordRight();  // stays within its group
  EXPECT_EQ(r.Buffer(), "12      - -  ");
}

TEST(GetEngine, DisplayHookIsCalledAfterChanges) {
  struct Counting : GetEngine {
    using GetEngine::GetEngine;
    int shown = 0;
    GetEngine& display() override {
      ++shown;
      return *this;
    }
  };
  Var var(Value("ab"));
  Counting g(var.block(), "", "");
  g.SetFocus();
  g.Overstrike("x");
  g.Right();
  EXPECT_EQ(g.shown, 3);
  EXPECT_EQ(g.name(), "");

  // An engine without a block edits nothing and never crashes.
  GetEngine none(Value(), "", "999");
  none.SetFocus();
  EXPECT_EQ(none.Type(), 'U');
  EXPECT_EQ(none.Buffer(), "");
  none.Insert("1");
  none.BackSpace();
  EXPECT_TRUE(none.UnTransform().isNil());
}

namespace {

// The entry field's calculator-style numeric entry, reduced to typing without a marked
// block, written over the engine as the field drives it: the buffer shows the number with
// a decimal comma, digits push in at the end of the whole part, and every edit refills the
// buffer from its value through the picture.
struct NumericEntry {
  GetEngine& g;
  std::string pic;
  bool insert;
  bool whole = true;  // the caret is in the whole part

  int L() const { return g.Length(); }
  int T() const { return static_cast<int>(pic.find('.')) + 1; }  // 0: no decimals
  static std::string replaceAll(std::string s, char from, char to) {
    std::replace(s.begin(), s.end(), from, to);
    return s;
  }
  static double value(const std::string& text) {
    std::string s;
    for (char c : text)
      if (c != ' ') s += c == ',' ? '.' : c;
    return valNumber(s);
  }
  bool refill(const std::string& text) {
    const double n = value(text);
    std::string t = replaceAll(TRANSFORM(Value(n), pic), '.', ',');
    if (text.find('-') != std::string::npos && n == 0) t = text.substr(1);
    if (t.find('*') != std::string::npos) return false;
    g.setBuffer(t);
    return true;
  }
  void key(char d) {
    const std::string b = g.Buffer();
    int p = g.Pos();
    const int t = T();
    if (t > 0) {
      if (whole && std::abs(value(b)) < 1) p = t;
      g.setPos(p);
      if (d == '-') {
        if (value(b) == 0)
          g.setBuffer(std::string(static_cast<std::size_t>(t - 2), ' ') + "-," + std::string(static_cast<std::size_t>(L() - t), '0'));
        else if (b.find('-') != std::string::npos)
          g.setBuffer(replaceAll(b, '-', ' '));
        else
          refill("-" + b.substr(b.find_first_not_of(' ')));
        g.setPos(t);
        whole = true;
      } else if (d == ',') {
        g.setPos(whole ? t + 1 : (insert ? t : t - 1));
        whole = !whole;
      } else if (whole) {
        std::string n = b;
        if (insert)
          n.insert(static_cast<std::size_t>(p - 1), 1, d);
        else if (p == t)
          n.replace(static_cast<std::size_t>(p - 1), 1, std::string(1, d) + ",");
        else
          n[static_cast<std::size_t>(p - 1)] = d;
        if (!refill(n) && p == t) {
          std::string keep = b;
          keep[static_cast<std::size_t>(p - 2)] = d;
          g.setBuffer(keep);
        }
        if (!insert && p == t - 1) g.setPos(t);
        else if (!insert && p < t - 1) g.Right();
      } else {
        std::string n = b;
        n[static_cast<std::size_t>(p - 1)] = d;
        refill(n);
        g.Right();
      }
      return;
    }
    if (d == '-') {
      if (b.find('-') != std::string::npos) g.setBuffer(replaceAll(b, '-', ' '));
      else if (static_cast<int>(b.size() - b.find_first_not_of(' ')) < L()) refill("-" + b);
      return;
    }
    std::string n = b;
    if (insert) n.insert(static_cast<std::size_t>(p - 1), 1, d);
    else n[static_cast<std::size_t>(p - 1)] = d;
    if (!refill(n) && p == L() + 1) {
      std::string keep = b;
      keep.back() = d;
      g.setBuffer(keep);
    }
  }
};

}  // namespace

TEST(GetEngine, CarriesTheCalculatorStyleNumericEntry) {
  // buffers with "_" for a blank: picture, mode, buffer and caret before, key, after.
  struct Case {
    const char* pic;
    bool insert;
    const char* before;
    int pos;
    bool whole;
    char key;
    const char* after;
    int posAfter;
  } cases[] = {
      {"999.99", true, "__0,00", 4, true, '5', "__5,00", 4},
      {"999.99", true, "__5,00", 4, true, '7', "_57,00", 4},
      {"999.99", true, "_57,00", 4, true, ',', "_57,00", 5},
      {"999.99", true, "_57,00", 5, false, '2', "_57,20", 6},
      {"999.99", true, "_57,20", 6, false, '-', "-57,20", 4},
      {"999.99", true, "-57,20", 4, true, '-', "_57,20", 4},
      {"999.99", true, "__0,00", 4, true, '-', "__-,00", 4},
      {"999.99", true, "__-,00", 4, true, '5', "_-5,00", 4},
      {"999.99", true, "__-,00", 4, true, '0', "_-0,00", 4},
      {"999.99", false, "__0,00", 3, true, '5', "__5,00", 4},
      {"999.99", false, "__5,00", 4, true, '7', "_57,00", 4},
      {"999.99", false, "_57,20", 3, true, '9', "_59,20", 4},
      {"999.99", true, "123,45", 4, true, '6', "126,45", 4},
      {"9999", true, "___0", 5, true, '5', "___5", 5},
      {"9999", true, "_512", 5, true, '-', "-512", 5},
      {"9999", true, "-512", 5, true, '3', "-513", 5},
      {"9999", true, "-513", 5, true, '-', "_513", 5},
      {"9999", true, "5123", 5, true, '-', "5123", 5},
  };
  auto shown = [](std::string s) { return NumericEntry::replaceAll(std::move(s), '_', ' '); };
  for (const auto& c : cases) {
    Var var(Value(0));
    GetEngine g(var.block(), "", c.pic);
    g.SetFocus();
    g.setBuffer(shown(c.before));
    g.setPos(c.pos);
    NumericEntry mode{g, c.pic, c.insert, c.whole};
    mode.key(c.key);
    EXPECT_EQ(g.Buffer(), shown(c.after)) << c.pic << " \"" << c.before << "\" + " << c.key;
    EXPECT_EQ(g.Pos(), c.posAfter) << c.pic << " \"" << c.before << "\" + " << c.key;
  }
}

TEST(GetEngine, DecimalSignOfTheBuffer) {
  // A field working with a decimal comma has the engine build its buffers with one; a
  // value that does not fit keeps its "*".
  Var var(Value(1234.5));
  GetEngine g(var.block(), "", "99 999.99");
  g.setDecimalSign(U',');
  g.SetFocus();
  EXPECT_EQ(g.Buffer(), " 1 234,50");
  EXPECT_EQ(g.Transform(Value(7)), "     7,00");
  EXPECT_EQ(g.Transform(Value(1234567)), "*********");
  *var.v = Value(-3.25);
  g.UpdateBuffer();
  EXPECT_EQ(g.Buffer(), "    -3,25");
  EXPECT_EQ(g.UnTransform().num(), -3.25);
}
