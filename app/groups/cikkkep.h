#pragma once
// The goods and services that invoice lines name (cikk): CIKKEK runs the form CIKKKEP, a
// browse of the articles with the current one's fields below it. New articles are checked
// and appended, the texts, unit and VAT code of any article can be corrected, articles
// outside the system codes 0000 to 0013 deleted, and the articles listed; every stored
// change goes to the event log. _CIKKKEP only makes and places the controls.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/dataform/recordstamp.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::groups {

class _CIKKKEP : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {317, 127}, {616, 502}, hidden; the font "8.Arial" appended.
  _CIKKKEP(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> b_cikk;
  std::shared_ptr<vexa2::kvStatic> Static2, Static1, Static21, gn_cafasz, Static31, Static211;
  std::shared_ptr<vexa2::kvSLE> g_cikksz, g_ciszov1, g_ciszov2, g_ciszov3, g_cafasz, g_cmbjel;
  std::shared_ptr<vexa2::kvPushButton> p_igen, p_nem, p_mod, p_fel, p_tor, p_lis, p_vege;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

// The form's modes.
enum ArticleMode { ArticleNew = 0, ArticleChange = 1, ArticleDelete = 3 };

// The first article code the user may add or delete; lower ones are the system's.
inline constexpr const char* kFirstFreeArticle = "0014";

class CIKKKEP : public _CIKKKEP {
  PLATFORM_CLASS();

 public:
  // Over the selected work area (cikk); afa is open.
  explicit CIKKKEP(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                   std::optional<platform::gui::Point> pos = std::nullopt,
                   std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                   bool visible = false);
  platform::gui::Window& create() override;

  // Enters the new (0), change (1) or delete (3) state.
  void cikkkarb(int mode);
  // The text list and the graphic list of the articles in the browse's order.
  void cikklist();
  void cikkgra();
  // Shows the browse's current article in the fields.
  void statir();
  // Finishes the state: true carries it out, false cancels it.
  void rendben(bool confirm);
  // One check by its number (1 code, 2 name, 3 unit, 6 VAT code); messages only when
  // report is set (an empty VAT code also goes to the status line otherwise).
  bool cikkell(const std::shared_ptr<vexa2::kvSLE>& field, bool report, int number);
  // True runs every check in order up to the first failure; false resets the frames.
  bool valid_egy(bool check);

  int fmod = ArticleChange;

 private:
  // The form's fields into the current article record.
  void putArticle();
  // The row as the fields show it, so that a change is written over it only as it was.
  vexa2::kvRecordStamp stamp_;
  struct Check {
    int number;
    std::shared_ptr<vexa2::kvSLE> field;
    bool stop;
  };
  std::vector<Check> ellt;
  // The list's order text: " - kód sorrendben", " - megnevezés sorrendben" or nothing.
  std::optional<std::string> orderText() const;
  void backToBrowse();
  platform::Value self();
};

// CIKKEK(): the menu task of the goods and services. NIL.
platform::Value CIKKEK();

}  // namespace dorvanw::groups
