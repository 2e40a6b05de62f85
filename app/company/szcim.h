#pragma once
// The maintenance of the invoice addressees (szamla) and of the sites (telep): the rows in a
// browse with the current one shown in fields below it; add (with a proposed code), modify,
// delete and list. Changing or deleting an addressee first warns that issued invoices show
// an addressee's latest data; the sites are only shown while GULARD keeps them. _SZLACIM
// only makes and places the controls.

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dataform/recordstamp.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::company {

class _SZLACIM : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {316, 140}, {802, 528}, hidden; the font "8.Arial" appended.
  _SZLACIM(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> broz;
  std::shared_ptr<vexa2::kvStatic> Static1, Static2, cim, Static3, Static21, Static11, St1, St2;
  std::shared_ptr<vexa2::kvSLE> kod, megn, irsz, varos, utca, padosz, pamegjsz;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg, g_lis, g_fel, g_del, g_mod, g_kil;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class SZLACIM : public _SZLACIM {
  PLATFORM_CLASS();

 public:
  // The form of a mode over the selected work area (1 and 11: szamla, 2: telep) with its title.
  SZLACIM(int progi, const std::string& qfej, platform::gui::WindowPtr parent = {},
          platform::gui::WindowPtr owner = {}, std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  platform::gui::Window& create() override;

  // Shows the current row in the fields.
  void stabil();
  // Starts an edit: true adds a row with the proposed code, false modifies the current one.
  void mod(bool add);
  // Ends an edit: true writes it (a changed name or address of an addressee after the
  // warning question), false drops it.
  void ok(bool write);
  // Deletes the current row after the warning and the question.
  void torol();
  // Lists the rows in the browse's order (graphic or text list by pub_graflist).
  void list();
  // The proposed code of a new row in the selected area: the first gap in the run of codes
  // from the lowest one, zero-filled to the width; "" when no code of that width is left.
  static std::string proposedCode(int width, const std::string& keyField = "SEKUL");

  bool fut = false;
  bool felvitel = false;
  int progi = 1;

 private:
  // The row as the fields show it, so that a change is written over it only as it was.
  vexa2::kvRecordStamp stamp_;
  bool addressees() const;
  // Sites kept by a GULARD system: shown only.
  bool readOnly() const;
  std::string keyField() const;
  int codeWidth() const;
  void disableRowButtonsWhenEmpty();
  // Appends the new row with its code, taking the next free one when the proposed code was
  // taken meanwhile; false (nothing appended) when none is left.
  bool appendWithFreeCode();
  void toBrowseState();
};

// The columns of the addressee browses (this form and the addressee chooser).
platform::Value addresseeColumns();

// The columns of the site browse.
platform::Value siteColumns();

// The addressee change warning (eight lines).
std::string addresseeWarning();

// SZCIM(progi): 1 the addressees and 2 the sites from the main menu (their own task bracket
// and table; the sites from GULARD's folder when it is linked), 11 the addressees from the
// addressee chooser over the szamla area the chooser has open, without the bracket and
// without closing tables. Every mode logs the title. NIL.
platform::Value SZCIM(int progi);

// Registers SZCIM, BCNEV, AFAKARB, CSBEALL and ESLEK for the menu texts.
void registerCompanyProcedures();

}  // namespace dorvanw::company
