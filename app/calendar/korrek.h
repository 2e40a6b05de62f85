#pragma once
// Monthly corrections (korrek): extra charge lines of one person (an article, a year and
// month, a gross amount and a line text) that the next final charging run bills and
// removes. KORIGAL picks persons one after the other and runs the form KORREK for each:
// a browse of the person's items with the current one's fields below it, adding,
// changing and deleting items. _KORREK only makes and places the controls.

#include <memory>
#include <optional>
#include <string>

#include "classlib/dataform/recordstamp.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/time/date.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::calendar {

// The article codes a correction may carry.
inline constexpr const char* kCorrectionArticles = "0001,0003,0004,0005,0006,0009";

class _KORREK : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {301, 71}, {760, 532}, hidden; the font "8.Arial" appended.
  _KORREK(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {}, bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> cim, Static1;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
  std::shared_ptr<vexa2::kvStatic> s_azon, s_nev, s_csop;
  std::shared_ptr<kerno::DBR> broz;
  std::shared_ptr<vexa2::kvStatic> Static11;
  std::shared_ptr<vexa2::kvSLE> ev, ho;
  std::shared_ptr<vexa2::kvStatic> Static2;
  std::shared_ptr<vexa2::kvSLE> ft;
  std::shared_ptr<vexa2::kvStatic> Static21, Static12;
  std::shared_ptr<vexa2::kvSLE> cikk;
  std::shared_ptr<vexa2::kvStatic> s_cikk, Static3;
  std::shared_ptr<vexa2::kvSLE> cikkn;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg, g_fel, g_del, g_mod, g_kil;
  std::shared_ptr<vexa2::kvSLE> cmegn;
  std::shared_ptr<vexa2::kvStatic> Static4, Static5;
};

class KORREK : public _KORREK {
  PLATFORM_CLASS();

 public:
  // Over the person atorzs stands on; korrek is open and limited to that person's code,
  // igenylo, afa and cikk (filtered to the correction articles) are open.
  KORREK(const std::string& mszsz, platform::Date kezd, platform::gui::WindowPtr parent = {},
         platform::gui::WindowPtr owner = {}, std::optional<platform::gui::Point> pos = std::nullopt,
         std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {}, bool visible = false);
  platform::gui::Window& create() override;

  // Shows the current item in the fields; its text split at the last "*".
  void stabil();
  // Ends an edit: true checks and writes it, false drops it.
  void ok(bool save);
  // Starts an edit: true a new item with the working period's year and month.
  void mod(bool add);
  // Deletes the current item after the question.
  void torol();
  // The checks: "0" all, "1" the year, "2" the month, "3" the article. The control of the
  // last failed check goes to failed.
  bool ellenor(const std::string& which, std::shared_ptr<vexa2::kvSLE>* failed = nullptr);

  const std::string mszsz;
  const platform::Date kezd;
  bool fut = false;
  bool felvitel = false;

 private:
  bool atEnd();
  void emptyRangeButtons();
  platform::Value self();
  // The stored line text in the prefix and free-text fields.
  void showLineText(const std::string& text);
  int area_ = 0;
  // The item as the fields show it, so that a change is written over it only as it was.
  vexa2::kvRecordStamp stamp_;
};

// KORIGAL(): the menu task of the monthly corrections. NIL.
platform::Value KORIGAL();

}  // namespace dorvanw::calendar
