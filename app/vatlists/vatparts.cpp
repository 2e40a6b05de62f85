/*
 * Splits gross amounts into net and VAT, and repeats a statement from filter question to drawing;
 * f belongs to the caller and is not reset between passes.
 */
#include "app/vatlists/vatparts.h"

#include "app/common/codelookup.h"
#include "app/orderlists/listparts.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/nyit.h"

namespace dorvanw::vatlists {

using platform::Value;

Amounts fromGross(double gross, double rate) {
  Amounts a;
  a.net = platform::ROUND(gross / (1 + rate), 0);
  // Subtracting keeps net plus vat equal to gross after the rounding: 1000 at 0.27 gives net 787
  // and vat 213.
  a.vat = gross - a.net;
  a.gross = gross;
  return a;
}

std::shared_ptr<kerno::MyPreview> startStatement(const std::string& title) {
  std::shared_ptr<kerno::MyPreview> obi = orderlists::startGraphicList(title);
  if (obi) obi->max_xpos = 1850;
  return obi;
}

std::string rangeLine(const orderlists::ListFilter& f) {
  std::string filter;
  // 00 to 99 is the full range and counts as not narrowed.
  if (f.ttol != "00" || f.tig != "99") filter = "Telephely: " + f.ttol + " - " + f.tig + std::string(15, ' ');
  if (f.cstol != "000" || f.csig != "999") filter += "Csoport: " + f.cstol + " - " + f.csig;
  return platform::ALLTRIM(filter);
}

void runStatementPasses(const std::string& title, orderlists::ListFilter& f,
                        const std::function<void(kerno::CSIKBOX&)>& pass) {
  if (shell::MENUTILT()) return;
  // Set up only after the MENUTILT check, so a refused start skips MENUIR; it also closes the
  // tables when the filter is cancelled or pass throws.
  shell::ScopeExit end([] {
    orderlists::closeListTables();
    shell::MENUIR();
  });
  while (true) {
    for (const char* t : {"afa", "cikk"}) kerno::NYIT(Value(0), t, std::nullopt, std::nullopt, true);
    for (const char* t : {"telep", "igenylo"}) NYIT_EXTRA(Value(0), t, std::nullopt, std::nullopt, true);
    if (!orderlists::askListFilter(f, title)) break;
    kerno::CSIKBOX bar;
    pass(bar);
    orderlists::closeListTables();
  }
}

}  // namespace dorvanw::vatlists
