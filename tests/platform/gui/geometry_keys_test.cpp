/*
 * Checks the conversions between a GUI whose origin is the lower left corner and Qt, whose origin
 * is the upper left, along with key codes, presentation parameters, colours and font names. The
 * tests feed fixed inputs to free functions and compare exact results. Where a conversion has an
 * inverse, the result is also led back: child positions, points, outer window sizes, and key codes
 * through qtKeyForCode and translateKey. The tests share constants and the KeyCase rows but no
 * changing state, so their order does not matter.
 */
#include <QtCore/Qt>

#include <gtest/gtest.h>

#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/presparam.h"
#include "platform/gui/harness.h"

using namespace platform::gui;

TEST(Geometry, ChildRectanglesFlipWithTheParentHeight) {
  // The y handed to Qt is parent height - y - own height: 200 - 20 - 30 = 150. The child's height
  // counts because Qt places the top edge, while the position given is that of the bottom edge.
  EXPECT_EQ(toQt({10, 20}, {100, 30}, 200), (QtRect{10, 150, 100, 30}));
  EXPECT_EQ(toQt({10, 20}, {100, 30}, 300), (QtRect{10, 250, 100, 30}));
  EXPECT_EQ(posFromQt({10, 250, 100, 30}, 300), (Point{10, 20}));
  // Fractional positions round half away from zero.
  EXPECT_EQ(toQt({102.4, 52.5}, {452.4, 8.5}, 100), (QtRect{102, 100 - 53 - 9, 452, 9}));
  // Tells rounding away from zero apart from floor(x + 0.5), which would give 0 here.
  EXPECT_EQ(roundPixel(-0.5), -1);
  EXPECT_EQ(roundPixel(13.109), 13);
  EXPECT_EQ(roundPixel(18.5), 19);
}

TEST(Geometry, PointsCountRowsFromTheBottom) {
  // A point names a pixel, not an edge, hence the extra 1: 100 - 1 - 0 = 99.
  EXPECT_EQ(pointFromQt(5, 0, 100), (Point{5, 99}));
  EXPECT_EQ(pointFromQt(5, 99, 100), (Point{5, 0}));
  EXPECT_EQ(pointToQt({5, 0}, 100), (Point{5, 99}));
  // A box between two corners holds both, whichever is given first.
  EXPECT_EQ(pixelBoxToQt(10, 0, 19, 4, 100), (QtRect{10, 95, 10, 5}));
  // Both corners belong to the box: 19 - 10 + 1 = 10 wide, 4 - 0 + 1 = 5 high, and its top row is
  // 100 - 1 - 4 = 95.
  EXPECT_EQ(pixelBoxToQt(19, 4, 10, 0, 100), (QtRect{10, 95, 10, 5}));
}

TEST(Geometry, TopLevelOuterSizesUseNominalFrameMetrics) {
  // A fixed-frame dialog with a caption, 400x300 outer, at {100, 50} on a 768-high desktop.
  const QtRect c = clientFromOuter({100, 50}, {400, 300}, 768, Frame::Fixed, true);
  // The outer top edge lies 50 + 300 = 350 above the desktop's bottom, so at 418 for Qt. The
  // border of 3 and the caption of 19 push the client area down to 440. The width loses two
  // borders, the height two borders and the caption.
  EXPECT_EQ(c, (QtRect{103, 768 - 350 + 3 + 19, 394, 300 - 6 - 19}));
  Point p;
  Size s;
  outerFromClient(c, 768, Frame::Fixed, true, p, s);
  EXPECT_EQ(p, (Point{100, 50}));
  EXPECT_EQ(s, (Size{400, 300}));
  // A sizing border takes 4 on each side: 100 - 8 = 92.
  EXPECT_EQ(clientFromOuter({0, 0}, {100, 100}, 768, Frame::Sizing, false).w, 92);
  // Without a frame the caption flag takes no height.
  EXPECT_EQ(clientFromOuter({0, 0}, {100, 100}, 768, Frame::None, true).h, 100);
}

namespace {
constexpr int S = qtmod::Shift, C = qtmod::Control, A = qtmod::Alt, K = qtmod::Keypad;
struct KeyCase {
  int key;
  int mods;
  const char* text;
  int code;
};
}  // namespace

TEST(Keys, TranslationTable) {
  harness::ensureApplication();
  // Plain characters give their CP852 code, and Ctrl with a letter gives its place in the alphabet
  // (C is 3). The other codes are sums: 65536 for a key without a character, 131072 for Shift,
  // 262144 for Alt, 524288 for Ctrl, plus a key number. Ctrl+Shift+Left is 524288 + 131072 + 65536
  // + 37 = 720933. Shift+Tab and Ctrl+Backspace go without the 65536.
  const KeyCase cases[] = {
      {'A', 0, "a", 97},           {'A', S, "A", 65},            {0xF5, 0, "ő", 139},
      {Qt::Key_Backspace, 0, "\b", 8}, {Qt::Key_Tab, 0, "\t", 9},  {Qt::Key_Return, 0, "\r", 13},
      {Qt::Key_Enter, K, "\r", 13}, {Qt::Key_Escape, 0, "", 27},
      {'C', C, "", 3},              {'O', C, "", 15},             {'P', C, "\x10", 16},
      {'Z', C | S, "", 26},         {Qt::Key_Backspace, C, "", 524415},
      {Qt::Key_PageUp, 0, "", 65569}, {Qt::Key_PageDown, 0, "", 65570}, {Qt::Key_End, 0, "", 65571},
      {Qt::Key_Home, 0, "", 65572}, {Qt::Key_Left, 0, "", 65573},  {Qt::Key_Up, 0, "", 65574},
      {Qt::Key_Right, 0, "", 65575}, {Qt::Key_Down, 0, "", 65576}, {Qt::Key_Insert, 0, "", 65581},
      {Qt::Key_Delete, 0, "", 65582}, {Qt::Key_F1, 0, "", 65648},  {Qt::Key_F12, 0, "", 65659},
      {Qt::Key_Backtab, S, "", 131081}, {Qt::Key_Tab, S, "", 131081},
      {Qt::Key_F1, S, "", 196720},  {Qt::Key_F5, S, "", 196724},  {Qt::Key_F7, S, "", 196726},
      {Qt::Key_Insert, S, "", 196653}, {Qt::Key_Delete, S, "", 196654}, {Qt::Key_Left, S, "", 196645},
      {Qt::Key_Right, S, "", 196647}, {Qt::Key_Home, S, "", 196644}, {Qt::Key_End, S, "", 196643},
      {Qt::Key_Tab, C, "", 589833}, {Qt::Key_PageUp, C, "", 589857}, {Qt::Key_PageDown, C, "", 589858},
      {Qt::Key_End, C, "", 589859}, {Qt::Key_Home, C, "", 589860}, {Qt::Key_Left, C, "", 589861},
      {Qt::Key_Up, C, "", 589862},  {Qt::Key_Right, C, "", 589863}, {Qt::Key_Down, C, "", 589864},
      {Qt::Key_Insert, C, "", 589869}, {'0', C, "", 589872},       {'9', C, "", 589881},
      {Qt::Key_F1, C, "", 589936},  {Qt::Key_F4, C, "", 589939},  {Qt::Key_F10, C, "", 589945},
      {Qt::Key_F12, C, "", 589947}, {Qt::Key_Left, C | S, "", 720933}, {Qt::Key_Right, C | S, "", 720935},
      {'A', A, "a", 327745},        {'Z', A, "", 327770},          {'0', A, "", 327728},
      {'9', A, "", 327737},         {Qt::Key_F1, A, "", 327792},  {Qt::Key_F4, A, "", 327795},
      {Qt::Key_F12, A, "", 327803}, {Qt::Key_PageUp, A, "", 327713}, {Qt::Key_PageDown, A, "", 327714},
      {Qt::Key_Up, A, "", 327718},  {Qt::Key_Down, A, "", 327720}, {Qt::Key_Home, A, "", 327716},
      {Qt::Key_End, A, "", 327715}, {Qt::Key_Return, A, "", 327693},
      {Qt::Key_Plus, A | K, "+", 327787}, {Qt::Key_Minus, A | K, "-", 327789},
      {0xF5, A, "ő", 327680 + 138},  // Alt + accented letter: CP852 code of the upper case (Ő 138)
      {0x151, 0, "ő", 139},
      {Qt::Key_Shift, S, "", 0},    {Qt::Key_Control, C, "", 0},
      {0x20AC, 0, "€", 0},  // not in CP852: dropped
  };
  for (const auto& c : cases) {
    EXPECT_EQ(translateKey(c.key, c.mods, c.text), c.code)
        << "key " << std::hex << c.key << " mods " << c.mods << " text '" << c.text << "'";
  }
}

TEST(Keys, CodesReplayAsTheKeysThatGiveThem) {
  harness::ensureApplication();
  for (int code : {8, 9, 13, 27, 1, 26, 97, 65, 139, 131081, 524415, 65569, 65576, 65648, 65659, 196645,
                   589939, 589872, 327745, 327795, 327787, 720933}) {
    QtKeyPress k;
    ASSERT_TRUE(qtKeyForCode(code, k)) << code;
    // Compares codes, not keys, since several keys can share one: Return and keypad Enter both
    // give 13.
    EXPECT_EQ(translateKey(k.key, k.modifiers, k.text), code) << code;
  }
  QtKeyPress k;
  EXPECT_FALSE(qtKeyForCode(1048580, k));
  // 0 is what translateKey gives for a lone modifier or a dropped character, so no key can stand
  // for it.
  EXPECT_FALSE(qtKeyForCode(0, k));
}

TEST(PresParam, FirstPairWinsAndBadEntriesAreIgnored) {
  platform::Value pp = platform::Value::array(
      {platform::Value::array({2, 3}), platform::Value("junk"), platform::Value::array({2, 5}),
       platform::Value::array({15, "9.Arial Bold"})});
  EXPECT_EQ(findPresParam(pp, 2).num(), 3);
  EXPECT_TRUE(findPresParam(pp, 99).isNil());
  setPresParam(pp, 4, platform::Value(-34));
  EXPECT_EQ(findPresParam(pp, 4).num(), -34);
  // Four entries plus the new pair: setting a parameter leaves the junk entry and the duplicate in
  // place.
  EXPECT_EQ(pp.items().size(), 5u);
}

TEST(PresParam, ColoursAndFonts) {
  harness::ensureApplication();
  EXPECT_EQ(colorRgb(0), (Rgb{255, 255, 255}));
  EXPECT_EQ(colorRgb(1), (Rgb{0, 0, 0}));
  EXPECT_EQ(colorRgb(2), (Rgb{0, 0, 255}));
  EXPECT_EQ(colorRgb(15), (Rgb{192, 192, 192}));
  EXPECT_EQ(colorRgb(RGB(225, 225, 225)), (Rgb{225, 225, 225}));
  // Three different channel values, so that swapped channels would show, which the grey above
  // cannot reveal.
  EXPECT_EQ(colorRgb(RGB(1, 2, 3)), (Rgb{1, 2, 3}));
  EXPECT_TRUE(colorRgb(-34).has_value());
  EXPECT_FALSE(colorRgb(-999).has_value());
  // Palette indexes end at 15; 16 is neither an index nor a known colour and gives an empty
  // result.
  EXPECT_FALSE(colorRgb(16).has_value());

  // The number before the dot is the point size, style words at the end become flags, and the
  // remaining face name is mapped to a Liberation family.
  auto f = parseFontName("9.Arial Bold");
  EXPECT_EQ(f.points, 9);
  EXPECT_TRUE(f.bold);
  EXPECT_EQ(f.family, "Liberation Sans");
  f = parseFontName("12.Courier New Bold Italic");
  EXPECT_EQ(f.family, "Liberation Mono");
  EXPECT_TRUE(f.bold && f.italic);
  EXPECT_EQ(parseFontName("10.Arial CE").family, "Liberation Sans");
  EXPECT_EQ(parseFontName("50.Times New Roman Bold").family, "Liberation Serif");
  // An unknown face falls back to the sans family instead of failing.
  EXPECT_EQ(parseFontName("8.No Such Face").family, "Liberation Sans");
}
