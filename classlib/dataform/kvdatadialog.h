#pragma once
// kvDataDialog and kvDataEditDialog, the record-bound dialogs the data forms derive from.
// So far only what their layouts need: the dialog's construction and creation with the six
// arguments of every form, and the class names by which forms are told apart. Reading,
// writing, locking and edit mode are still to come.

#include "classlib/dialog/kvdialog.h"

namespace vexa2 {

class kvDataDialog : public kvDialog {
  PLATFORM_CLASS();

 public:
  kvDataDialog(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
               platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
               bool visible = true)
      : kvDialog(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {}
};

class kvDataEditDialog : public kvDataDialog {
  PLATFORM_CLASS();

 public:
  using kvDataDialog::kvDataDialog;
};

const platform::ClassInfo& KVDATADIALOG();
const platform::ClassInfo& KVDATAEDITDIALOG();

}  // namespace vexa2
