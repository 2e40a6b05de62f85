#pragma once
// The one describer's words of a failure of a file: every task that tells one (in its own
// box, after its own first line where it has one) reads them, so that one full disk or one
// read-only medium reads one way wherever it stops the work.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "platform/core/errorsys.h"
#include "proclib/syssvc/error_sys.h"

namespace testfault {

// What the describer says of the failure err of a file in folder: the cause as it follows the
// file's name (": <cause>."; a full disk names the folder) and the line of what to do
// ("Teendő: <the remedy of the cause>", before the task's own way on).
struct DescribedWords {
  std::string cause;
  std::string remedy;
};
inline DescribedWords describedWords(const std::string& folder, int err) {
  const std::string file = folder + "x";
  // The describer's own words, whatever the task in hand left unsure.
  auto unsure = std::exchange(kerno::unsureWork(), nullptr);
  struct Back {
    std::function<kerno::UnsureWork(const std::string&)>& hook;
    std::function<kerno::UnsureWork(const std::string&)> was;
    ~Back() { hook = std::move(was); }
  } back{kerno::unsureWork(), std::move(unsure)};
  const std::string told =
      kerno::failureForUser(kerno::fileFailure({}, file, platform::osCodeFromErrno(err), "~", "~~"));
  const std::size_t work = told.find(";~;"), todo = told.find(";Teendő: "), again = told.rfind(" ~~.");
  if (told.rfind(file, 0) != 0 || work == std::string::npos || todo == std::string::npos || again == std::string::npos)
    return {told, told};
  return {told.substr(file.size(), work - file.size()), told.substr(todo + 1, again - todo - 1)};
}

// Whether text tells the failure err of a file in folder in the describer's words: its step,
// the file and the describer's cause, then later the describer's "Teendő: " line.
inline ::testing::AssertionResult toldByTheDescriber(std::string text, const std::string& folder, int err) {
  // A box breaks its lines at either.
  std::replace(text.begin(), text.end(), '\r', ';');
  const DescribedWords words = describedWords(folder, err);
  const std::size_t cause = text.find(words.cause);
  if (cause == std::string::npos)
    return ::testing::AssertionFailure() << "no file with the cause \"" << words.cause << "\" in: " << text;
  if (text.find(";" + words.remedy, cause) == std::string::npos)
    return ::testing::AssertionFailure() << "no line \"" << words.remedy << "\" after the cause in: " << text;
  return ::testing::AssertionSuccess();
}

}  // namespace testfault
