#pragma once
// Layer-private: the owner of the layer's own modal boxes and dialogs.
#include <QtWidgets/QDialog>

#include "platform/gui/window.h"

namespace platform::gui {

// The top-level widget a box or dialog of the layer belongs to (owningTopLevel), else the
// owner's, else the active window.
QWidget* ownerWidget(const WindowPtr& owner);
// Makes a dialog that lives on the stack stay above its owner and open centred over it,
// without making it a Qt child of the owner: a window taken down while the dialog's loop
// runs would otherwise free the dialog under that loop.
void placeOverOwner(QDialog& dlg, QWidget* owner);

}  // namespace platform::gui
