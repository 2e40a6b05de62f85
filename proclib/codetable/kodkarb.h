#pragma once
// The code-table maintenance: KODKARBHIV opens the window KODKARB (layout _KODKARB) over
// the categories of kodtar; a category's items are edited in the item browse KODBROW,
// under the lock of the category row, and written back when it closes.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/dataform/recordstamp.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/core/value.h"
#include "proclib/browse/abr.h"
#include "proclib/codetable/kodstore.h"
#include "proclib/msgbox/helpgomb.h"

namespace kerno {

// KODKARBHIV([before delete], [after delete], [help]): runs the maintenance modally and
// returns its change texts, in the order the user confirmed them. Opens kodtar when no
// area holds it, and closes it again then.
std::vector<std::string> KODKARBHIV(const platform::Value& torlelott = {}, const platform::Value& torlutan = {},
                                    bool help = false);

// Makes KODKARBHIV and the access functions callable by name.
void registerCodeTableProcedures();

class _KODKARB : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {358, 52}, {579, 370}, hidden; "8.Arial" on colour 15.
  _KODKARB(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<ABR> obrowse;
  std::shared_ptr<vexa2::kvPushButton> karbgomb, listagomb, kilepgomb;
  std::shared_ptr<JIXHELP> pbHelp;
};

class KODKARB : public _KODKARB {
  PLATFORM_CLASS();

 public:
  // Reads the categories of kodtar into the context's category array.
  KODKARB(KodContext& ctx, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          std::optional<bool> visible = std::nullopt);
  KODKARB& Create();

  void bezar();
  // Edits the items of the current category; nothing on the placeholder of an empty table.
  void kodtet();
  bool kodstable();
  bool kattor();
  // Adds a category (add) or changes the current one in the category form.
  void katfelmod(bool add);
  // Opens the choice of the code table's lists.
  void lista();
  void pbeolvas();
  // The current row of the category array (NIL while it is empty).
  platform::Value currentRow() const;

  platform::Value torlelott, torlutan;
  bool fut = false;

 private:
  void reconnect();
  KodContext& ctx_;
};

// The item browse's columns, {element, heading, type, length, decimals, width}: code,
// name, fixed mark and the optional fields the category uses; the name columns take what
// is left of 53 width units.
platform::Value kodbrowColumns(const KodContext& ctx);
// Colours of an item's cells: brown text for an obsolete item, red ground for one marked
// for deletion, else the defaults (NIL).
platform::Value kodbrowColour(const platform::Value& itemRow);

// The item browse: the items of one category, written back by the caller when it closes.
// The layout of the category form: code and name, the lengths, the pictures.
class _KODKAT : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {295, 390}, {452, 174}, hidden; "8.Arial" on colour 15.
  _KODKAT(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<vexa2::kvStatic> Static9, Static10, Static3, Static5, Static51, Static52, Static53, Static54,
      Static55;
  std::shared_ptr<vexa2::kvSLE> wvalkod, wmegn, wkh, wmh, wrmh, we1h, we2h, werp, werp2;
  std::shared_ptr<vexa2::kvCheckBox> wfix;
  std::shared_ptr<vexa2::kvPushButton> rendbengomb, megsemgomb;
};

// The category form: one category row of kodtar, entered or changed (developer mode).
class KODKAT : public _KODKAT {
  PLATFORM_CLASS();

 public:
  KODKAT(KodContext& ctx, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;
  // Writes the category after the checks; .F. when a check failed (the message shown, the
  // focus on the field), and when another workstation changed the category since the form
  // read it and the user kept that change (the form shows it) or it was deleted meanwhile.
  bool rendben();
  // The check of one field: in a box when display is set, else on the status line.
  bool adatell(const std::shared_ptr<vexa2::kvSLE>& field, KatField which, const platform::Value& display);
  void bezar(const platform::Value& result);

  bool felv = false;
  int ttpoz = 1;

 private:
  KodCategoryEntry entered() const;
  platform::Value rowCode() const;
  KodContext& ctx_;
  vexa2::kvRecordStamp stamp_;
};

// Its buttons new, change and delete form control group 1.
class KODBROW : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  KODBROW(KodContext& ctx, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;

  // Adds an item (add) or changes the current one in the item form; the placeholder is
  // always added to. Nothing on a row marked for deletion, or in a fixed category
  // outside developer mode.
  bool modfelv(bool add);
  // Marks the current item for deletion or takes the mark back, in the item form.
  bool torol();
  // The delete button follows the row: disabled on an obsolete item, else its caption
  // tells marking from taking the mark back.
  void tetelstable();
  // Lists the category's items as the browse holds them.
  void tetlis();

  std::shared_ptr<ABR> obrowse;
  std::shared_ptr<vexa2::kvPushButton> modosit, felvisz, torles, listaz, kilepgomb;
  std::shared_ptr<JIXHELP> pbHelp;
  platform::Value torlelott, torlutan;
  bool fut = false;

 private:
  int currentRow() const;
  std::shared_ptr<class KODTETVIEW> itemForm(int row, bool add);
  void afterForm(const platform::Value& code);
  KodContext& ctx_;
};

// The layout of the item form, shared by the maintenance's item form and the lookup's form
// that adds an item: the category's header, then one row a field.
class _KODTETVIEW : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {143, 169}, {480, 370}, hidden; "8.Arial" on colour 15.
  _KODTETVIEW(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
              std::optional<platform::gui::Point> pos = std::nullopt,
              std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
              std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override;

  platform::Value editControls;
  // The header (category code, name and lengths) and the captions of the optional fields.
  std::shared_ptr<vexa2::kvStatic> Static1, skod, smegn, Static3, skh, Static5, smh, Static51, srmh, Static7,
      Static9, Static10, Static11, s_egyeb1, s_egyeb2, s_ertek, s_ertek2;
  std::shared_ptr<vexa2::kvSLE> wkod, wmegn, wrovmegn, wegyeb1, wegyeb2, wertek, wertek2;
  std::shared_ptr<vexa2::kvCheckBox> wfix, elavult;
  std::shared_ptr<vexa2::kvPushButton> rendbengomb, megsemgomb;
  std::shared_ptr<JIXHELP> pbHelp;

 protected:
  // What the fields hold, disabled ones included.
  KodItemEntry entered() const;
  // The captions of the two values and two other texts: a row {code, value, value 2,
  // other, other 2} of a caption table.
  void setCaptions(const platform::Value& captionRow);
  // The code and the name check themselves through check when they lose the focus (display
  // false) and on OK (display true); they form control group 2.
  void checkFieldsWith(std::function<bool(const std::shared_ptr<vexa2::kvSLE>&, const platform::Value&)> check);
};

// The item form: one row of the item array, entered, changed, deleted or undeleted.
class KODTETVIEW : public _KODTETVIEW {
  PLATFORM_CLASS();

 public:
  KODTETVIEW(KodContext& ctx, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;

  // Stores the fields into row ttpoz (a new row when felv) after the checks; .F. when a
  // check failed (the message shown, the focus on the field) or the form is busy.
  bool rendben();
  // The check of the code and of the name field: reported in a box when display is set,
  // else on the status line (the field left by the focus). A disabled field passes.
  bool adatell(const std::shared_ptr<vexa2::kvSLE>& field, const platform::Value& display);
  bool torolIt();
  bool vitorol();
  void bezar(const platform::Value& result);

  bool felv = false;
  int ttpoz = 1;
  bool fut = false;

 private:
  platform::Value rowCode() const;
  bool markRow(bool undo);
  KodContext& ctx_;
};

}  // namespace kerno
