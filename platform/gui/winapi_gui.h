#pragma once
// The Windows window-system calls the program makes by name, answered from our own windows:
// system metrics (the nominal frame metrics the layer sizes top-level windows with), system
// colours, text metrics, and the window functions on window handles (getHWnd values).
// They are registered as DLL stand-ins under USER32 and GDI32 when the layer loads.

#include <cstdint>
#include <vector>

namespace platform::gui {

// Registers the stand-ins (again: harmless).
void registerWindowStandIns();

// SM_* index -> metric; 0 for an index this system has no counterpart of, as Windows does.
int GetSystemMetrics(int index);
// COLOR_* index -> R + 256 G + 65536 B (Windows' form, not the runtime's RGB numbers); 0 for
// an unknown index.
long GetSysColor(int index);
// The 20 values of a text-metric record for the font of a window (0 or an unknown handle:
// the default font of the screen): height, ascent, descent, internal leading, external
// leading, average and maximum character width, weight, overhang, horizontal and vertical
// resolution (dpi), first, last, default and break character, italic, underlined, struck
// out, pitch and family, character set.
std::vector<long> GetTextMetrics(std::uintptr_t hwnd);

}  // namespace platform::gui
