#pragma once
// kvDlgAllHelp, the help key list: all entries of the help table in a grid beside the help
// topic dialog, on that dialog's own data server, so that moving the cursor shows the entry
// in the topic dialog. With editing it adds entries and contents sections and deletes
// entries; in section mode it switches between the lookup and the contents order.

#include <memory>
#include <optional>
#include <vector>

#include "classlib/dialog/_kvdlgallhelp.h"

namespace vexa2 {

class kvDlgHelp;
class kvDbServer;

class kvDlgAllHelp : public _kvDlgAllHelp {
  PLATFORM_CLASS();

 public:
  // The list belongs to the desktop and is owned by the topic dialog.
  explicit kvDlgAllHelp(const std::shared_ptr<kvDlgHelp>& topicDialog = nullptr);

  // The help file and the title are accepted and not used (the title is "Help Topics").
  kvDlgAllHelp& init(const std::shared_ptr<kvDlgHelp>& topicDialog, const platform::Value& helpFile = {},
                     const platform::Value& language = {}, const platform::Value& edit = {},
                     const platform::Value& title = {});
  // Creates the window and stands it left of the topic dialog, with its bottom and height.
  platform::gui::Window& create() override;
  void destroy() override;

  // The index order of grid column n; without one the next key column's.
  kvDlgAllHelp& ChangeOrder(std::optional<int> column = std::nullopt);
  // A new contents section (true) or help entry, after a question.
  kvDlgAllHelp& AppendData(bool section = false);
  kvDlgAllHelp& DeleteData();
  kvDlgAllHelp& BuildMenu();
  // The data server the grid is connected to; none before it is.
  std::shared_ptr<kvDbServer> server() const;

  // Heading colours of the key columns: the active order's and the others'.
  static constexpr long ActiveHeading = 3, OtherHeading = 2;
  // Menu item ids.
  enum Item { ItemTop = 1001, ItemPrevious = 1002, ItemNext = 1003, ItemBottom = 1004, ItemNewRecord = 1006,
              ItemDelete = 1007, ItemNewSection = 1008, ItemClose = 1020 };

  std::weak_ptr<kvDlgHelp> oParentDlg;
  std::vector<std::shared_ptr<xgrid::kvXColumn>> aIndexCol;
  bool lOK = false;
  bool lEdit = false;
  bool lSection = false;
};

// The search of the grid over its server: the key in upper case is sought in the current
// order; not found, the server goes back to its record.
bool DOSEARCH(xgrid::kvXBrowse& browse, const std::string& key);

const platform::ClassInfo& KVDLGALLHELP();

}  // namespace vexa2
