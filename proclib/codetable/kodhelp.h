#pragma once
// Choosing one item of a code-table category for an entry field: KODHELP reads the
// category's current items (obsolete ones left out) and KODHELP2 runs the choice dialog
// KODVAL over them. Only one lookup runs at a time (pub_hlpKey).

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/core/value.h"
#include "proclib/browse/abr.h"
#include "proclib/codetable/kodkarb.h"
#include "proclib/table/rectrans.h"

namespace kerno {

// The category's values a lookup hands to its dialog.
struct KodCategory {
  std::string wvalkod, werp, werp2;
  bool wfix = false;
  double wkh = 0, wmh = 0, wrmh = 0, we1h = 0, we2h = 0;
};

// What a lookup's dialog works with besides the category: the help flag of the form that
// adds an item, and whether the code table has the obsolete flag.
struct KodLookupOptions {
  bool xjixhelp = false;
  bool lAvult = false;
};

// KODHELP(category, [current code], [title], [label], [sort column], [alias], [help]): the
// code to put into the field; the current code when nothing is chosen or the category is
// missing; nullopt (the caller changes nothing) while another lookup runs.
std::optional<std::string> KODHELP(const std::string& category, const std::optional<std::string>& current = {},
                                   const std::optional<std::string>& title = {}, CaptionTarget* label = nullptr,
                                   std::optional<int> sortColumn = {}, const std::string& alias = "kodtar",
                                   bool help = false);
// KODHELP2: the dialog over rows {code, name}, opened on the row whose code equals the
// current one exactly; the current code when the dialog ends without a choice. The code
// table's area is the selected one.
std::string KODHELP2(const std::string& category, const std::string& title, const std::string& current,
                     std::optional<int> sortColumn, const platform::Value& rows, const KodCategory& values,
                     const KodLookupOptions& options = {});
// The offered items of a category from the selected area, in its key order: {first KH
// characters of the code, first MH characters of the name}, obsolete ones left out.
platform::Value kodOfferedItems(const KodCategory& values, bool lAvult);

// KODHELP and KODHELP2 by name. Called by name, KODHELP2 takes its rows from the caller's
// variable tmb, and the help flag and the obsolete flag from xjixhelp and lAvult.
void registerCodeLookups();

// The choice dialog: the rows in a browse; "~Választás" takes the current row's code,
// "~Felvitel" adds an item to the category through KODTET.
class _KODVAL : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {143, 306}, {469, 320}, hidden; "8.Arial" on colour 15.
  _KODVAL(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<ABR> kodbrow;
  std::shared_ptr<vexa2::kvPushButton> ok_kod, felviszgomb, nem_kod;
};

class KODVAL : public _KODVAL {
  PLATFORM_CLASS();

 public:
  KODVAL(const platform::Value& rows, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<int> pindsor = std::nullopt, const std::string& jixValkod = {},
         const KodLookupOptions& options = {});
  platform::gui::Window& create() override;
  // Ends the dialog with the current row's code; vege with an empty text.
  void valaszt();
  void vege();
  // Adds an item in KODTET; after a save the rows are read again and the new one is current.
  void felvisz();

  KodCategory values;

 private:
  platform::Value rows_;
  std::string jixValkod_;
  KodLookupOptions options_;
};

// The form that adds one item of the lookup's category straight to the code table.
class KODTET : public _KODTETVIEW {
  PLATFORM_CLASS();

 public:
  // captionRow: {code, value, value 2, other, other 2}.
  KODTET(const platform::Value& captionRow, const KodLookupOptions& options, platform::gui::WindowPtr parent = {},
         platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;
  // With save: checks the code and the name, appends the item and ends with its code
  // (.F. when a check failed); without: ends with an empty text.
  bool bezar(bool save);
  bool adatell(const std::shared_ptr<vexa2::kvSLE>& field, const platform::Value& display);

  KodCategory values;  // the category: code, lengths, pictures, fixed

 private:
  KodLookupOptions options_;
};

}  // namespace kerno
