#pragma once
// kvDataDialog and kvDataEditDialog, the record-bound dialogs the data forms derive from.
// So far the least the help dialogs need: binding to a data server (closing its table with
// the dialog when asked), reading the current record into the data-linked controls, the
// write sequence (validate, append or lock, write the changed controls through the write
// block or their own data links, post-write block, unlock and commit), and the edit dialog's
// read-only and edit modes. Client notifications of the server, the edit time-out's timer,
// append controls and the rest of the data forms are still to come.

#include <memory>

#include "classlib/dialog/kvdialog.h"

namespace vexa2 {

class kvDbServer;

class kvDataDialog : public kvDialog {
  PLATFORM_CLASS();

 public:
  kvDataDialog(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
               platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
               bool visible = true)
      : kvDialog(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {}

  // Binds the dialog to a data server; with dbClose the dialog closes it when destroyed.
  kvDataDialog& Connect(const std::shared_ptr<kvDbServer>& server, bool dbClose = false);
  std::shared_ptr<kvDbServer> Server() const { return server_; }

  // The first show reads the record and focuses the first focus control.
  kvDataDialog& Show();
  // Fills the data-linked controls from the current record; the change state becomes 5
  // when the dialog is read-only, 3 at the end of the file, else 0.
  virtual kvDataDialog& ReadData();
  // The write sequence; false when a control refused or the record could not be locked or
  // appended.
  virtual bool WriteData();
  // Read-only (5) or not (0); the record is read again.
  kvDataDialog& SetReadOnly(bool on);
  bool IsReadOnly() const { return readOnly_; }

  // {|dialog, control, append| } writes a changed control in place of its own GetData.
  platform::Value WriteBlock;
  // {|dialog, append| } runs after the controls are written.
  platform::Value PostWriteBlock;

  void destroy() override;

 protected:
  // The controls the dialog reads and writes: its edit controls that have a data link.
  std::vector<platform::ObjectPtr> dataControls();
  // Runs f with the server's work area selected; false without a server.
  template <class F>
  bool inArea(F&& f);

  std::shared_ptr<kvDbServer> server_;
  bool dbClose_ = false;
  bool readOnly_ = false;
};

class kvDataEditDialog : public kvDataDialog {
  PLATFORM_CLASS();

 public:
  kvDataEditDialog(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                   platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
                   bool visible = true)
      : kvDataDialog(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
    readOnly_ = true;
  }

  // On: locks the record (when the edit lock is on), enables the data controls, state 0.
  // Off: unlocks, disables them, back to read-only (5). False when the lock failed.
  bool SetEditMode(bool on);
  bool IsEditMode() const { return !readOnly_; }
  // Writes as the data dialog does and leaves edit mode.
  bool WriteData() override;
  // Restores the controls from the record.
  kvDataEditDialog& UndoAll();
  // The edit time-out in hundredths of a second, 0 for none (kept; no timer runs yet).
  double Timeout = 0;
  bool lEditLock = true;
};

const platform::ClassInfo& KVDATADIALOG();
const platform::ClassInfo& KVDATAEDITDIALOG();

}  // namespace vexa2
