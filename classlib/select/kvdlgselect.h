#pragma once
// The record choice: a modal dialog with a data grid over a table (data server or work area)
// or an array, OK and Cancel. Depending on the select mode the user only looks (0), marks
// one row and confirms it (1), chooses one row at once (2) or marks several rows (3). Rows
// are named by record number, or by element number (from 1) in an array. The grid can
// switch between index orders (Ctrl+O, or a right click on a column heading) and search
// incrementally in the controlling order.

#include <optional>
#include <string>
#include <vector>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/xbrowse/xbrowse.h"

namespace vexa2 {

class _kvDlgSelect : public kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {627, 148}, 350 x 400, hidden; background colour -34 and the font
  // "8.Arial" are appended to the presentation parameters.
  _kvDlgSelect(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
               std::optional<platform::gui::Point> pos = std::nullopt,
               std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
               std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<xgrid::kvXBrowse> oBrowse;
  std::shared_ptr<kvPushButton> pbCancel, pbOK;
};

class kvDlgSelect : public _kvDlgSelect {
  PLATFORM_CLASS();

 public:
  enum Mode { BrowseOnly = 0, MarkAndConfirm = 1, Immediate = 2, Multiple = 3 };
  // Heading colours: the active order's column, the other order columns.
  static constexpr long ActiveOrderColour = 3, OrderColour = 2;

  // source: a data server, a work-area number or an array; columns: the grid's column
  // definitions; orders: {column number, order} pairs (or one pair); search: true, or
  // {search block, prefix}; size: a width or {width, height}.
  kvDlgSelect(const platform::Value& source = {}, const platform::Value& columns = {},
              const platform::Value& orders = {}, const platform::Value& search = {},
              const platform::Value& size = {}, const platform::Value& mode = {});

  platform::gui::Window& create() override;

  kvDlgSelect& ChangeOrder(const platform::Value& column = {});
  bool DoStdSearch(xgrid::kvXBrowse& browse, platform::Value& text);
  kvDlgSelect& SetWidth(const platform::Value& width);
  kvDlgSelect& SetDlgSize(const platform::Value& size);
  long EvalMarkCol();
  kvDlgSelect& ItemSelected();
  kvDlgSelect& DoOkay();
  // Modes 1 and 2: the chosen row (0 before a choice); mode 3: a copy of the marks; else NIL.
  platform::Value Selected() const;
  // An array replaces the marks (copied); anything else is ignored.
  void Selected(const platform::Value& rows);
  int SelectMode() const { return nSelectMode; }
  // A number 0 to 3 is taken; the mode before the call.
  int SelectMode(const platform::Value& mode);
  // The work area of the source (a server's), or the source itself.
  platform::Value dbSelect() const;

  int nSelectMode = 1;
  bool lGoTop = false;
  platform::Value nWidth;
  std::vector<long> aSelected;
  platform::Value aColumn;
  platform::gui::Size aXSize, aOrgSize;
  platform::Value uDbf;
  std::vector<std::pair<long, platform::Value>> aOrder;

 private:
  long currentRow() const;
  int markOffset() const { return nSelectMode > 0 ? 1 : 0; }
  void applySize(const platform::Value& size);
};

// The record choice in one call. Mode 1 or 2: the chosen row number, 0 when cancelled; mode
// 3: the marked rows in marking order ({} when cancelled); mode 0: 0, the table back on its
// record. 0 at once while another call's dialog is open. The parent form (a data edit
// dialog or a tab edit page) gets the dialog as its selection child meanwhile.
platform::Value KVBROWSECHOICE(const platform::Value& parent = {}, const platform::Value& mode = {},
                               const platform::Value& source = {}, const platform::Value& columns = {},
                               const platform::Value& selected = {}, const platform::Value& search = {},
                               const platform::Value& orders = {}, const platform::Value& childResize = {},
                               const platform::Value& size = {}, const platform::Value& helpId = {},
                               platform::Value texts = {});
platform::Value KVBROWSENOCHOICE(const platform::Value& parent = {}, const platform::Value& source = {},
                                 const platform::Value& columns = {}, const platform::Value& search = {},
                                 const platform::Value& orders = {}, const platform::Value& childResize = {},
                                 const platform::Value& size = {}, const platform::Value& helpId = {},
                                 const platform::Value& texts = {});
platform::Value KVBROWSESINGLECHOICE(const platform::Value& parent = {}, const platform::Value& source = {},
                                     const platform::Value& columns = {}, const platform::Value& preselect = {},
                                     const platform::Value& search = {}, const platform::Value& orders = {},
                                     const platform::Value& childResize = {}, const platform::Value& size = {},
                                     const platform::Value& helpId = {}, const platform::Value& texts = {});
platform::Value KVBROWSEMULTICHOICE(const platform::Value& parent = {}, const platform::Value& source = {},
                                    const platform::Value& columns = {}, const platform::Value& selected = {},
                                    const platform::Value& search = {}, const platform::Value& orders = {},
                                    const platform::Value& childResize = {}, const platform::Value& size = {},
                                    const platform::Value& helpId = {}, const platform::Value& texts = {});

const platform::ClassInfo& _KVDLGSELECT();
const platform::ClassInfo& KVDLGSELECT();

}  // namespace vexa2
