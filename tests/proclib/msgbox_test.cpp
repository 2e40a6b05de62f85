// The box engine and its short forms as the presenter sees them: which box each call
// describes (title, buttons, icon, default, font), and how the button chosen becomes the
// answer. The box window itself is driven in msgbox_window_test.cpp.

#include <gtest/gtest.h>

#include <deque>

#include "kernotest.h"
#include "platform/core/memvar.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/myconfirmbox.h"

using platform::Value;

namespace {

// Answers each box with the next scripted button number and keeps what it was shown.
struct ScriptedBoxes : kerno::MessageBoxPresenter {
  std::vector<kerno::MessageBoxRequest> shown;
  std::deque<int> answers;
  int show(const kerno::MessageBoxRequest& b) override {
    shown.push_back(b);
    if (answers.empty()) return b.defaultButton;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
};

class MsgBox : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    kerno::setMessageBoxPresenter(script);
  }
  // Runs the call with the answers given, one box per answer.
  int answer(std::initializer_list<int> chosen, const std::function<int()>& call) {
    script->answers.assign(chosen);
    return call();
  }
  const kerno::MessageBoxRequest& last() const { return script->shown.back(); }
  std::shared_ptr<ScriptedBoxes> script = std::make_shared<ScriptedBoxes>();
};

using Strings = std::vector<std::string>;

TEST_F(MsgBox, ShortFormsDescribeTheirBoxes) {
  // Before the main program sets pub_vastag the engine's own font applies.
  kerno::HIBAUZ("Nincs ilyen személy!");
  EXPECT_EQ(last().routine, "HIBAUZ");
  EXPECT_EQ(last().title, "Hiba!");
  EXPECT_EQ(last().style, kerno::icon::Error);
  EXPECT_EQ(last().buttons, Strings{"&Rendben"});
  EXPECT_EQ(last().font, "8.Helvetica");
  EXPECT_EQ(last().defaultButton, 1);

  platform::setPub("pub_vastag", Value("9.Arial Bold"));
  kerno::HIBAUZ("Hiba", "");
  EXPECT_EQ(last().title, "");  // an empty title stays empty
  EXPECT_EQ(last().font, "9.Arial Bold");
  kerno::HIBAUZ("Hiba", std::nullopt, {}, "10.Arial");
  EXPECT_EQ(last().font, "10.Arial");

  kerno::MYMSGBOX("Figyelem");
  EXPECT_EQ(last().routine, "MYMSGBOX");
  EXPECT_EQ(last().title, "Figyelem!");
  EXPECT_EQ(last().style, kerno::icon::Warning);
  EXPECT_EQ(last().buttons, Strings{"&Rendben"});
  kerno::MYMSGBOX("Kész", "Info", {}, std::nullopt, 64);
  EXPECT_EQ(last().style, kerno::icon::Information);

  // DONTES: Yes/No with the question icon; true only for Yes.
  EXPECT_TRUE(answer({1}, [] { return int(kerno::DONTES("Töröljem?")); }));
  EXPECT_EQ(last().routine, "DONTES");
  EXPECT_EQ(last().title, "Kérem döntsön!");
  EXPECT_EQ(last().style, kerno::icon::Question);
  EXPECT_EQ(last().buttons, (Strings{"&Igen", "&Nem"}));
  EXPECT_EQ(last().defaultButton, 1);
  EXPECT_FALSE(answer({2}, [] { return int(kerno::DONTES("Töröljem?")); }));
  EXPECT_FALSE(answer({0}, [] { return int(kerno::DONTES("Töröljem?", std::nullopt, false)); }));
  EXPECT_EQ(last().defaultButton, 2);

  // VALASZ: the caller's buttons, all as wide as the longest; the number chosen.
  const Value two = Value::array({Value("~Nyomtat"), Value("~Képernyő")});
  EXPECT_EQ(answer({2}, [&] { return kerno::VALASZ("Hová?", two); }), 2);
  EXPECT_EQ(last().routine, "VALASZ");
  EXPECT_EQ(last().title, "Figyelem!");
  EXPECT_EQ(last().style, kerno::icon::Question);
  EXPECT_TRUE(last().sameWidth);
  EXPECT_EQ(answer({0}, [&] { return kerno::VALASZ("Hová?", two); }), 0);
  kerno::VALASZ("Kész", Value::array({Value("~Tovább")}));
  EXPECT_EQ(last().style, kerno::icon::Warning);
}

TEST_F(MsgBox, ButtonSetsAnswerWithTheirCodes) {
  struct Case {
    int set;
    Strings captions;
    std::vector<int> answers;  // button 1, 2, 3 ...
    int closed;
  };
  const std::vector<Case> cases = {
      {0, {"&Rendben"}, {1}, 0},
      {1, {"&Rendben", "&Mégsem"}, {1, 2}, 0},
      {2, {"&Abort", "&Retry", "&Ignore"}, {3, 4, 5}, 2},
      {3, {"&Igen", "&Nem", "&Mégsem"}, {6, 7, 2}, 5},
      {4, {"&Igen", "&Nem"}, {6, 7}, 5},
      {5, {"&Ujra", "&Mégsem"}, {4, 2}, 2},
  };
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < c.answers.size(); ++i)
      EXPECT_EQ(answer({int(i) + 1}, [&] { return kerno::MYCONFIRMBOX({}, Value("x"), {}, Value(c.set)); }),
                c.answers[i])
          << "set " << c.set << " button " << i + 1;
    EXPECT_EQ(last().buttons, c.captions) << c.set;
    EXPECT_EQ(answer({0}, [&] { return kerno::MYCONFIRMBOX({}, Value("x"), {}, Value(c.set)); }), c.closed)
        << "set " << c.set << " closed";
  }
  // The caller's own buttons answer with their numbers.
  const Value own = Value::array({Value("Egy"), Value("Kettő"), Value("Három")});
  EXPECT_EQ(answer({3}, [&] { return kerno::MYCONFIRMBOX({}, Value("x"), {}, own); }), 3);
  EXPECT_EQ(answer({0}, [&] { return kerno::MYCONFIRMBOX({}, Value("x"), {}, own); }), 0);
}

TEST_F(MsgBox, MissingOrStrayArgumentsTakeTheirDefaults) {
  kerno::MYCONFIRMBOX();
  EXPECT_EQ(last().routine, "MYCONFIRMBOX");
  EXPECT_EQ(last().title, "");
  EXPECT_EQ(last().buttons, Strings{"&Rendben"});
  EXPECT_EQ(last().style, 0);  // no icon
  EXPECT_EQ(last().font, "8.Helvetica");
  EXPECT_EQ(last().colour, 1);
  EXPECT_FALSE(last().focusFrame);
  EXPECT_TRUE(last().sameWidth);
  EXPECT_EQ(*last().lines, Strings{" "});

  // Default flags and numbers; one beyond the buttons falls back to the first.
  const std::vector<std::pair<int, int>> defaults = {{0, 1}, {256, 2}, {512, 1}, {2, 2}, {3, 1}};
  for (const auto& [given, expected] : defaults) {
    kerno::MYCONFIRMBOX({}, Value("x"), Value(7), Value(4), Value(48), Value(given));
    EXPECT_EQ(last().defaultButton, expected) << given;
    EXPECT_EQ(last().style, kerno::icon::Warning);
    EXPECT_EQ(last().title, "");
  }

  // Button entries: a bitmap number, a disabled flag honoured only as the third of three.
  const Value entries = Value::array({Value::array({Value(2038), Value("~Súgó"), Value(false)}),
                                      Value::array({Value(), Value("~Tovább")}),
                                      Value::array({Value(7), Value("~Vissza"), Value(false), Value(1)})});
  kerno::MYCONFIRMBOX({}, Value("x"), {}, entries, {}, {}, Value(12), Value(4), Value(true), Value(false));
  EXPECT_EQ(last().buttons, (Strings{"~Súgó", "~Tovább", "~Vissza"}));
  EXPECT_EQ(last().bitmaps, (std::vector<int>{2038, 0, 7}));
  EXPECT_EQ(last().enabled, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(last().font, "8.Helvetica");  // a number is no font name
  EXPECT_EQ(last().colour, 4);
  EXPECT_TRUE(last().focusFrame);
  EXPECT_FALSE(last().sameWidth);

  // An empty button list or an unknown set still gets a button to end the box with.
  kerno::MYCONFIRMBOX({}, Value("x"), {}, Value::array());
  EXPECT_EQ(last().buttons, Strings{"&Rendben"});
  EXPECT_EQ(answer({1}, [] { return kerno::MYCONFIRMBOX({}, Value("x"), {}, Value(9)); }), 1);
}

TEST(MsgBoxText, LinesAndHotKeys) {
  const std::vector<std::pair<Value, Strings>> texts = {
      {Value("Első;Második"), {"Első", "Második"}},
      {Value("Első\rMásodik"), {"Első", "Második"}},
      {Value("Első;;Harmadik"), {"Első", " ", "Harmadik"}},
      {Value("Egy\nsor"), {"Egy\nsor"}},  // LF is no separator
      // A semicolon with a blank after it belongs to the sentence and breaks no line.
      {Value("fizeti vissza; amit addig nem\rTeendő: semmi"), {"fizeti vissza; amit addig nem", "Teendő: semmi"}},
      {Value(""), {" "}},
      {Value::array({Value("a;b"), Value("")}), {"a;b", " "}},
      {Value(12), {}},
  };
  for (const auto& [text, lines] : texts) EXPECT_EQ(kerno::boxLines(text), lines) << text.textOr("?");

  const std::vector<std::pair<std::string, std::pair<int, int>>> keys = {
      {"&Rendben", {327762, 'r'}},
      {"~Mégsem", {327757, 'm'}},
      {"Igen", {0, 'i'}},
      {"Ki&lépés ~most", {327756, 'l'}},  // "&" is looked for first
  };
  for (const auto& [caption, codes] : keys) EXPECT_EQ(kerno::boxHotKeys(caption), codes) << caption;

  // Centring truncates toward zero: 5 pixels too wide sits 2 to the left.
  EXPECT_EQ(kerno::CENTERPOS({105, 50}, {100, 60}), (platform::Point{-2, 5}));
}

}  // namespace
