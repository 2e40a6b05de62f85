#pragma once
// The calls the library made into the Windows system libraries, kept with their names,
// arguments and results. There are no such libraries here: each call does the nearest
// honest thing on this system, and a call that has no counterpart (device contexts,
// moving the pointer, Windows resource libraries) answers with the failure value Windows
// itself gives, never with a pretended success. The window-system calls go to the GUI
// layer, which answers them from our own windows and the screen.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace vexa2 {

// Calls a window-system function of the system modules ("USER32", "GetSystemMetrics") by
// the stand-in the GUI layer registers for it; nullopt when there is none. Arguments
// answered by reference come back in args.
std::optional<platform::Value> callSystem(std::string_view module, std::string_view function,
                                          std::vector<platform::Value>& args);
// The number such a call answers; 0, a failed call, when there is no stand-in.
long callSystemNumber(std::string_view module, std::string_view function, std::vector<platform::Value> args);

// ---- Loading ----------------------------------------------------------------------------
// The system module table is filled once (later calls change nothing). The stand-in
// modules are always present, so loading never fails here.
bool KVOPENAPI();
// Loads the table and the data server helper; ends the program when either fails.
void OPENAPI();
// The same, returning false instead of ending the program.
bool OPENAPIEX();
// The handles of the table, slots 1 to 4.
long USER32();
long GDI32();
long KERNEL32();
long SHELL32();

// ---- Points and rectangles --------------------------------------------------------------
using PointArray = std::array<long, 2>;  // {x, y}
using RectArray = std::array<long, 4>;   // {left, top, right, bottom}
// Binary forms: signed 32-bit little-endian integers, 8 and 16 bytes.
std::string ARRAYTOPOINT(const PointArray& point);
PointArray POINTTOARRAY(std::string_view point);
std::string ARRAYTORECT(const RectArray& rect);
RectArray RECTTOARRAY(std::string_view rect);

// ---- Drawing (no device contexts exist here: the failure values) -------------------------
long APIFRAMERECT(long dc, std::string_view rect, long brush);
long APIDRAWFOCUSRECT(long dc, std::string_view rect);
long APIGETDC(long window);
long APIRELEASEDC(long window, long dc);
long APIGETSTOCKOBJECT(long index);
long APIDELETEOBJECT(long object);
long APISETBKCOLOR(long dc, long colour);

// ---- Windows ----------------------------------------------------------------------------
// {left, top, width, height} in screen pixels; {0, 0, 0, 0} when the window cannot tell.
RectArray APIGETWINDOWRECT(const platform::Value& window);
// The metric of that Windows index (screen, frame, scroll bar, caption sizes...).
long APIGETSYSTEMMETRICS(int index);
// The colour number of that display element.
long APIGETSYSCOLOR(int index);
long APISCREENTOCLIENT(long window, PointArray& point);
long APIGETTOPWINDOW(long window = 0);
bool APISHOWWINDOW(long window, int command);
bool APIISZOOMED(long window);
bool APISETCURSORPOS(long x, long y);
void SETMOUSEPOS(const PointArray& position);

// ---- Modules ----------------------------------------------------------------------------
// The program's own module, a system module of the table by name, or a handle as given.
long APIGETMODULEHANDLE();
long APIGETMODULEHANDLE(std::string_view module);
long APIGETMODULEHANDLE(long module);
// The program file for the program's module; "" for any other.
std::string APIGETMODULEFILENAME(long module = 0);
long APILOADLIBRARY(std::string_view file);
bool APIFREELIBRARY(long module);
long APILOADSTRING(long instance, long id, std::string& buffer, long max);
long GETAPPINSTANCE();
// The full path of the running program's file.
std::string GETCURRENTPROCESS();

}  // namespace vexa2
