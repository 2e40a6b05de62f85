#pragma once
// The invoice making screen: the prepared invoices of one payer group above, the items of
// the invoice under the cursor below; a sample print, the issue of the current invoice and
// the issue of a range of serials. Issuing dates the invoice, makes it due, stores its
// copy counts, marks its items printed and prints it in the copies chosen. _SZLAKEP only
// makes and places the controls; SZUKELO asks the range.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/printparams.h"
#include "app/invoices/invoicedoc.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/value.h"
#include "platform/time/date.h"
#include "proclib/browse/abr.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::invoices {

// What the invoice making task hands its screen.
struct MakingTask {
  std::string keszit = "S";  // "S" making and printing, "E" preparation (view only)
  std::string progi = "N";   // "C" postal-cheque payers, "N" the others
  InvoicePrintSettings settings;
};

// The mark of an owed invoice in the list's "Nyomtatás" column: issued before, its print
// broke off, printed here in the copies it was issued in.
inline constexpr const char* kOwedMark = "félbemaradt";

// The prepared invoices of the group from szlafej (open, order 3 set here) as rows of
// eleven cells: ESORSZ, ETETEL, EPART, the addressee's name (part), EFM, ESZDAT, ESZOSSZ,
// record number, EPER, whether it is an invoice issued before whose print is owed (those
// follow the prepared ones), and the mark the clerk sees of it (kOwedMark, "" for a
// prepared one). forceLayout: the first row of the others' group makes the layout plain.
platform::Value preparedInvoices(MakingTask& task, bool forceLayout);

// The refusal when the group has no prepared invoice (szlafej and part open): "Nincs mit
// számlázni!", and where the other group's invoices wait, how many and the menu item that
// prints them.
std::string nothingToInvoiceText(const MakingTask& task);

// What follows the warning about prepared invoices not printed yet: how many wait in which
// print row (their numbers, the first few), and the menu items that print them ("" when
// none waits); owedToo: the storno, correcting and issued invoices whose print is owed as well.
// Reads szlafej, opened for the call when it is not open.
std::string waitingInvoicesText(bool owedToo = true);

// Issues the prepared invoice at record recno of szlafej (szlatet, fizmod and bnap open):
// the items TJEL 2, then the header status 2, invoice date today, due date by the payment
// mode's bank days (today for cash), transfer date (empty for postal cheque) and the copy
// counts, as one unit of the billing journal. False, with nothing written, when the
// calendar cannot give the due date (KER_BNAP has told the user).
bool issueInvoice(long recno, int copies, int stated);

class _SZLAKEP : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  _SZLAKEP(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::ABR> b_fej;
  std::shared_ptr<kerno::DBR> b_tet;
  std::shared_ptr<vexa2::kvPushButton> p_modt, p_felt, p_minta, p_vege;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class SZLAKEP : public _SZLAKEP {
  PLATFORM_CLASS();

 public:
  // Over szlatet (its area) and the task's rows.
  SZLAKEP(MakingTask& task, platform::Value tmbfej, platform::gui::WindowPtr parent = {},
          platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;

  void statirf();
  void minta();
  void nyomtat();
  void nyomtat2();

  MakingTask& task;
  platform::Value tmbfej;

 private:
  // The print lists of one issue: the main one and, for layouts W and X with more than one
  // copy, the second list of the further copies in layout N.
  struct Lists;
  // Issues the invoice of row n (1-based): issued, left prepared, or left prepared with the
  // rest of a range (the calendar lacks the due date's month).
  enum class Outcome { Issued, Skipped, Stop };
  // copies, stated: those chosen for the task's invoices, asked once (asked) unless escaped;
  // an invoice issued before whose print is owed keeps its own.
  // taken: where owed invoices another workstation took meanwhile are gathered, told once
  // for a range (none: told at once).
  Outcome issueRow(int n, std::unique_ptr<Lists>& lists, int& copies, int& stated, bool& asked,
                   TakenElsewhere* taken = nullptr);
  // Prints the invoice issueRow issued last in its copies.
  void printIssued(Lists& lists);
  void afterIssue();
  double wsorsz_ = 0;
  bool advance_ = false;
  int rowCopies_ = 1, rowStated_ = 0;
};

class _SZUKELO : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  _SZUKELO(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  std::shared_ptr<vexa2::kvStatic> s_elo, Static3;
  std::shared_ptr<vexa2::kvSLE> g_elotol, g_eloig;
  std::shared_ptr<vexa2::kvPushButton> p_igen, p_nem;
};

// The range of serials to issue; elotol and eloig are the caller's, written on OK only.
class SZUKELO : public _SZUKELO {
  PLATFORM_CLASS();

 public:
  SZUKELO(double& elotol, double& eloig, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});

  // The check of one field: accepts every value, clearing the status message and the frame.
  bool ell(const std::shared_ptr<vexa2::kvSLE>& field, bool flag, int number);
  bool valid_egy(bool check);
  void vege(bool confirm);

  struct Check {
    int number;
    std::shared_ptr<vexa2::kvSLE> field;
    bool stop;
  };
  std::vector<Check> ellt;

 private:
  double& elotol_;
  double& eloig_;
};

}  // namespace dorvanw::invoices
