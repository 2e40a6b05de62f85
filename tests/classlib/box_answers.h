#pragma once
// Answers the message boxes of a test instead of showing them, and keeps what they said.

#include <string>
#include <vector>

#include "classlib/appsvc/msgbox.h"

namespace testbox {

struct Boxes {
  std::vector<std::string> shown;  // title "|" text
  std::vector<std::string> texts;
  bool yes = false;
  vexa2::BoxPresenter old;
  Boxes() {
    old = vexa2::setBoxPresenter([this](vexa2::BoxKind, const std::string& text, const std::string& title) {
      shown.push_back(title + "|" + text);
      texts.push_back(text);
      return yes;
    });
  }
  ~Boxes() { vexa2::setBoxPresenter(std::move(old)); }
  Boxes(const Boxes&) = delete;
  Boxes& operator=(const Boxes&) = delete;
};

}  // namespace testbox
