#pragma once
// What the two VAT statements share: amounts split from a gross amount by the VAT rate, the
// graphic list they draw on, the filter line of their heading, and the loop of passes of
// their task.

#include <functional>
#include <memory>
#include <string>

#include "app/orderlists/szurok2.h"

namespace kerno {
class CSIKBOX;
class MyPreview;
}  // namespace kerno

namespace dorvanw::vatlists {

struct Amounts {
  double net = 0, vat = 0, gross = 0;
  void add(const Amounts& o) {
    net += o.net;
    vat += o.vat;
    gross += o.gross;
  }
  bool zero() const { return net + vat + gross == 0; }
};

// A gross amount split by the rate (a fraction): the net rounded to whole forints (a half
// away from zero), the VAT the rest.
Amounts fromGross(double gross, double rate);

// The statement's graphic list: page head and footer, no rule under the heading rows; its
// right edge at 1850. nullptr when it could not start.
std::shared_ptr<kerno::MyPreview> startStatement(const std::string& title);

// The filter line of the heading: the site range when narrowed, fifteen blanks, the group
// range when narrowed, trimmed; empty when neither is.
std::string rangeLine(const orderlists::ListFilter& f);

// The task's passes: the code tables opened, the filter asked, a pass run (with the progress
// window started on the persons) and its tables and work files dropped, until the filter is
// cancelled. pass answers nothing; it must close the progress window.
void runStatementPasses(const std::string& title, orderlists::ListFilter& f,
                        const std::function<void(kerno::CSIKBOX&)>& pass);

}  // namespace dorvanw::vatlists
