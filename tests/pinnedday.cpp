/*
 * Parses the run's starting moment once and sets the clock to it again and again. A listener added
 * to GoogleTest during static initialisation calls PinnedDay::restore before each suite and test;
 * restore takes the moment from runMoment, which reads the environment at its first call and keeps
 * the result. Text that does not parse ends the process there with status 2.
 */
#include "pinnedday.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/time/dates.h"

namespace {

// Reads exactly n decimal digits from position at; too short a text or another character, a sign
// included, gives false, and out may then hold a partial number.
bool digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

const TestMoment& runMoment() {
  static const TestMoment m = [] {
    const char* env = std::getenv("DORVAN_TEST_CLOCK");
    // A variable set to an empty text counts as unset.
    const std::string_view text = env && *env ? std::string_view(env) : PinnedDay::kDefault;
    const std::optional<TestMoment> parsed = parseTestMoment(text);
    if (!parsed) {
      std::fprintf(stderr, "DORVAN_TEST_CLOCK=%.*s: not yyyy-mm-ddThh:mm[:ss][+hh:mm]\n",
                   static_cast<int>(text.size()), text.data());
      std::exit(2);
    }
    return *parsed;
  }();
  return m;
}

// Each test suite and each test starts at the run's moment; the clock goes back to the
// system's only when the run ends.
class Pin : public ::testing::EmptyTestEventListener {
  void OnTestProgramStart(const ::testing::UnitTest&) override { PinnedDay::restore(); }
  void OnTestSuiteStart(const ::testing::TestSuite&) override { PinnedDay::restore(); }
  void OnTestStart(const ::testing::TestInfo&) override { PinnedDay::restore(); }
  void OnTestProgramEnd(const ::testing::UnitTest&) override { platform::resetClock(); }
};

// The initialiser is run for its side effect; GoogleTest's listener list owns the Pin and deletes
// it.
[[maybe_unused]] const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new Pin);
  return true;
}();

}  // namespace

std::optional<TestMoment> parseTestMoment(std::string_view s) {
  int y, mo, d, h, mi, sec = 0;
  if (s.size() < 16 || !digits(s, 0, 4, y) || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
      !digits(s, 8, 2, d) || s[10] != 'T' || !digits(s, 11, 2, h) || s[13] != ':' || !digits(s, 14, 2, mi))
    return std::nullopt;
  std::size_t at = 16;
  if (at < s.size() && s[at] == ':') {
    if (!digits(s, at + 1, 2, sec)) return std::nullopt;
    at += 3;
  }
  // Checked before fromYmd, so only a real calendar day gets there: 02-29 passes in leap years
  // only.
  if (mo < 1 || mo > 12 || d < 1 || d > platform::daysInMonth(y, mo) || h > 23 || mi > 59 || sec > 59)
    return std::nullopt;
  TestMoment m;
  m.day = platform::Date::fromYmd(y, mo, d);
  m.secondOfDay = h * 3600 + mi * 60 + sec;
  if (at == s.size()) return m;
  int oh, om;
  if (s.size() != at + 6 || (s[at] != '+' && s[at] != '-') || !digits(s, at + 1, 2, oh) || s[at + 3] != ':' ||
      !digits(s, at + 4, 2, om))
    return std::nullopt;
  // Local time minus offset is UTC: 02:59+02:00 gives 10740 - 7200 = 3540, which is 00:59.
  const int offset = (s[at] == '-' ? -1 : 1) * (oh * 3600 + om * 60);
  const std::int64_t days = m.day.julian() - platform::Date::fromYmd(1970, 1, 1).julian();
  m.unixSeconds = days * 86400 + m.secondOfDay - offset;
  return m;
}

void PinnedDay::restore() {
  const TestMoment& m = runMoment();
  if (m.unixSeconds) platform::setClockAt(*m.unixSeconds);
  else platform::setClock(m.day, m.secondOfDay);
}

platform::Date PinnedDay::day() { return runMoment().day; }
