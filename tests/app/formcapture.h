#pragma once
// What the tests of the program's forms read back: the form of a class open on top, and the
// text lists the forms hand to the user (their lines, pieces joined, tags kept).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/common/textlistshow.h"
#include "openwindow.h"
#include "proclib/textlist/document.h"

namespace apptest {

// The text lines a list hands to the user, each piece joined (tags kept).
struct CapturedLists {
  CapturedLists() {
    previous = dorvanw::setTextListPresenter([this](kerno::DOCUMENT& doc) {
      std::vector<std::string> lines(1);
      for (const auto& p : doc.pieces()) {
        // A line ends at its line feed and the header section at its end tag.
        if (p.type == 'C' && (p.text == "<LF>" || p.text == "<HE>")) lines.emplace_back();
        else if (p.type != 'C' || p.text != "<HS>") lines.back() += p.text;
      }
      lists.push_back(lines);
    });
  }
  ~CapturedLists() { dorvanw::setTextListPresenter(previous); }
  bool has(const std::string& line) const {
    for (const auto& l : lists)
      if (std::find(l.begin(), l.end(), line) != l.end()) return true;
    return false;
  }
  std::vector<std::vector<std::string>> lists;
  dorvanw::TextListPresenter previous;
};

}  // namespace apptest
