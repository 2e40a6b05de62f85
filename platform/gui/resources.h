#pragma once
// Bitmaps, icons and mouse pointers of the program by resource number. A picture the program
// ships as a Qt resource (":/bmp/<n>", ":/ico/<n>", ":/cur/<n>", or under a module's prefix
// ":/<module>/bmp/<n>") wins; the layer draws the ones the program uses but does not ship.

#include <string>

#include <QtGui/QCursor>
#include <QtGui/QPixmap>

namespace platform::gui {

// A null pixmap for a number nobody knows.
QPixmap resourceBitmap(int id, const std::string& module = {});
QPixmap resourceIcon(int id, const std::string& module = {});
// Resource pointers (kind 1 of setPointer); false when the number is unknown.
bool resourcePointer(int id, QCursor& cursor, const std::string& module = {});
// Whether a number is drawn by the layer rather than loaded (tests, diagnostics).
bool isDrawnResource(int id);
// The pictures of the report window (tool bar and printer choice); null for other numbers.
QPixmap drawnReportBitmap(int id);

}  // namespace platform::gui
