#pragma once
// The lists of the code table: KATLIST asks for the list of the categories or the full
// list of every category with its items; the item browse lists the category it shows
// (kodTetelLista). Each list is drawn as a graphic list when pub_graflist is set, else as
// a character list: the category list as a document, the others through a list file.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/buttons/kvradiobutton.h"
#include "classlib/buttons/kvsettinggroup.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/core/value.h"

namespace kerno {

class DOCUMENT;
class MyPreview;
struct KodContext;

// Where a finished list goes: by default to the user (the document's print dialog, the
// graphic list's preview, the list file's viewer). Tests read the lists instead.
struct KodListOutput {
  std::function<void(DOCUMENT&)> document;
  std::function<void(const std::shared_ptr<MyPreview>&)> graphic;
  std::function<void(const std::string& file, const std::string& title)> textFile;
};
// Installs the outputs given (an empty member keeps the default); returns the previous.
KodListOutput setKodListOutput(KodListOutput output);

// The list of the categories, and the full list, from the selected work area (the code
// table in its key order); the table is left on the record it stood on.
void kodCategoryList();
void kodFullList();
// The items of the category under maintenance, in the item array's order, whatever their
// states.
void kodTetelLista(const KodContext& ctx);

class _KATLIST : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {521, 369}, {164, 164}, hidden; "8.Arial".
  _KATLIST(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<vexa2::kvPushButton> renben, megsem;
  std::shared_ptr<vexa2::kvSettingGroup> radiogroup;
  std::shared_ptr<vexa2::kvRadiobutton> radio1, radio2;
};

// The choice of the list: "~Rendben" produces it and closes the dialog.
class KATLIST : public _KATLIST {
  PLATFORM_CLASS();

 public:
  KATLIST(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          std::optional<bool> visible = std::nullopt);
  void indul();
  bool bezar();
};

}  // namespace kerno
