#pragma once
// The person form: adds one person, adds a group of persons with consecutive codes,
// modifies a person with the dated history of the fee type, the committee discount, the
// lunch delivery and the delivery discount (recalculating the fees already recorded), or
// deletes (invalidates) a person. _DOLGJAV only makes and places the controls; DOLGJAV fills
// them from the current atorzs record, checks (ellenor) and saves (vege).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/persons/persontask.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/controls/kvcombobox.h"
#include "classlib/dataform/recordstamp.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/listbox/kvlistbox.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::journal {
class JournalUnit;
}

namespace dorvanw::persons {

class _DOLGJAV : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {415, 169}, {815, 514}, hidden; the font "8.Arial" appended.
  _DOLGJAV(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  // Creates the dialog, then every control in creation order (the tab order).
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> s_let, s_kod, s_nev, Static2, Static3, Static4, Static8, Static5, Static41,
      Static9, Static6, Static61, Static21, Static31, Static51, Static62, s_ikod, s_fkod, s_tkod, s_skod, Static1,
      s_biztol, sora2, s_bizke, s_eb, Static7, s_bizeb, s_bizebtol, Static10, Static11;
  std::shared_ptr<vexa2::kvListBox> elozmeny;
  std::shared_ptr<vexa2::kvSLE> let, kod, nev, ikod, fkod, skod, tkod, erv_tol, biztol, ebed_tol, bizebtol, torolt,
      inkasz, inkakod;
  std::shared_ptr<vexa2::kvComboBox> bizke, ebedki, bizebed;
  std::shared_ptr<vexa2::kvCheckBox> gondozas, simakiszall;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;

 protected:
  // Every control in creation order.
  std::vector<platform::gui::WindowPtr> controls() const;
};

// The modes of the form (the person chooser's actions).
enum PersonMode { ModeAdd = 1, ModeDelete = 2, ModeModify = 3, ModeGroupAdd = 9 };

class DOLGJAV : public _DOLGJAV {
  PLATFORM_CLASS();

 public:
  // Loads the current atorzs record into the controls and wires them; `mod` is set by the
  // caller before create.
  DOLGJAV(PersonTask& task, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  // Creates the form and sets its states by mode and edition.
  platform::gui::Window& create() override;

  // OK (true) checks and saves by mode, then ends the form; a refused check or save keeps
  // the form open with the focus on the field concerned. Cancel (false) only ends it.
  void vege(bool ok);
  // The delete question, asked once.
  void kerdes();
  // The check of one letter ("0" all before saving; "1" group, "2" payment mode, "3" fee
  // type, "5" addressee; "4", "6", "9", "A" leaving a date field). False when a test
  // failed: a failing code field lands in *failed.
  bool ellenor(const std::string& letter, platform::ObjectPtr* failed = nullptr);
  // F1 in the addressee field: the addressee chooser fills the code and its name.
  void szcimval(int key);
  // Shows the lines in the earlier-data list. True.
  bool korabbi(const std::vector<std::string>& lines);

  int mod = ModeModify;

  // The delivery choice a code stands for: a person without a code has chosen no delivery,
  // the choice "0" (also what the delivery box gives when the price table has no row "0").
  static std::string deliveryChoice(const std::string& stored);

 private:
  PersonTask& task_;
  // The savers by mode; false when the save was refused (nothing written).
  bool addOne();
  bool addGroup();
  // The person deleted, or invalidated while orders refer to it; nothing when another
  // workstation deleted it meanwhile (the user is told).
  void deletePerson();
  // False when the form stays open: the user kept another workstation's change, which the
  // form now shows; nothing was written.
  bool modify();
  // The modify's writes, in its unit, the person's record locked and selected.
  void writeModify(journal::JournalUnit& unit, const std::string& payer, const std::string& oldFee,
                   const std::string& newFee, int oldDiscount, int newDiscount, const std::string& regieb,
                   const std::string& uj_eb, int regiebb, int uj_ebb);
  // The person's fields as the form read them (taken when the form loads the record), so
  // that a save writes over the record only as it was.
  vexa2::kvRecordStamp stamp_;
  void takeStamp();
  // Under the file lock of atorzs: the first of count free codes from the one shown, or
  // false after telling the user that none is left.
  bool reserveCodes(int count, std::string& first);
  // One dated setting's check; false when it refused.
  struct DatedSetting;
  bool checkDated(const DatedSetting& s);
  // The recalculation's writes go in the modify's unit.
  void recalculate(const std::string& oldFeeType, const std::string& newFeeType, journal::JournalUnit& unit);
  std::string text(const std::shared_ptr<vexa2::kvSLE>& field) const;
  platform::Date date(const std::shared_ptr<vexa2::kvSLE>& field) const;
  platform::Value self();
};

}  // namespace dorvanw::persons
