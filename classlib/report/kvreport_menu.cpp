// The report window's context menu and tool bar, in the language of the message table.

#include "classlib/appsvc/sysmsg.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/report/kvreport.h"
#include "classlib/report/reppreview.h"
#include "classlib/statics/kvtoolbar.h"

namespace vexa2 {

using platform::Args;
using platform::Value;

namespace menuid {
// The tool bar uses the same ids as the menu. Buttons added without a block have the id of a menu
// item, so an id must be changed for both together.
inline constexpr int First = 1001, Prev = 1002, Next = 1003, Last = 1004, ZoomIn = 1005, ZoomOut = 1006, Print = 1007,
                     PrintPage = 1008, Help = 1009, Cancel = 1010, Normal = 1020, Maximal = 1021, Separator = -2;
}

// The menu is built before the tool bar. If either object is not of the expected class, building
// stops there and what was already added stays.
kvReport& kvReport::BuildMenu(const Value& help) {
  // The window holds the menu and the menu holds these blocks; a strong pointer would keep the
  // window alive for good.
  std::weak_ptr<kvReport> weak = std::static_pointer_cast<kvReport>(shared_from_this());
  // An action on the window; the navigation ones give the focus back to the preview.
  auto action = [weak](std::function<void(kvReport&)> fn, bool refocus) {
    return Value::block([weak, fn, refocus](const Args&) {
      // The locked pointer keeps the window object alive until the action returns, even when the
      // action ends the dialog.
      if (auto r = weak.lock()) {
        fn(*r);
        // Tested after the action has run, since the preview may not exist.
        if (refocus && r->oPreView && r->oPreView->drawingArea()) r->oPreView->drawingArea()->setInputFocus();
      }
      return Value();
    });
  };
  // Caption and status text share their number: item 3 of both message groups belongs to Next.
  // Numbers 10 and 11 are used for status texts only, by the two tool bar buttons that have no
  // menu item.
  auto caption = [](int n) { return Value(sysMsgItem(49, n)); };
  auto status = [](int n) { return Value(sysMsgItem(50, n)); };

  auto menu = std::dynamic_pointer_cast<kvMenu>(CreateContextMenu(Value("Edit Activities")));
  if (!menu) return *this;
  const Value top;
  const Value sep(menuid::Separator);
  menu->AddItem(top, Value(menuid::First), caption(1), action([](kvReport& r) { r.goTop(); }, true), status(1));
  menu->AddItem(top, Value(menuid::Prev), caption(2), action([](kvReport& r) { r.Skip(Value(-1)); }, true), status(2));
  // Skip without an argument moves one page forward, the counterpart of the -1 above.
  menu->AddItem(top, Value(menuid::Next), caption(3), action([](kvReport& r) { r.Skip(); }, true), status(3));
  menu->AddItem(top, Value(menuid::Last), caption(4), action([](kvReport& r) { r.goBottom(); }, true), status(4));
  menu->AddItem(top, sep);
  menu->AddItem(top, Value(menuid::ZoomIn), caption(5), action([](kvReport& r) { r.Zoom(Value(1)); }, true), status(5));
  menu->AddItem(top, Value(menuid::ZoomOut), caption(6), action([](kvReport& r) { r.Zoom(Value(0)); }, true),
                status(6));
  menu->AddItem(top, sep);
  menu->AddItem(top, Value(menuid::Print), caption(7), action([](kvReport& r) { r.Print(); }, false), status(7));
  // The page is read when the item is chosen, not when the menu is built. Passing a number also
  // makes DoPrint skip the range question.
  menu->AddItem(top, Value(menuid::PrintPage), caption(8), action([](kvReport& r) {
                  if (r.oPreView) r.Print(r.oPreView->currentPage());
                }, false),
                status(8));
  menu->AddItem(top, sep);
  if (help.isBlock()) {
    menu->AddItem(top, Value(menuid::Help), Value(sysMsgItem(54, 1)), help, Value(sysMsgItem(54, 2)));
    menu->AddItem(top, sep);
  }
  // Does not ask for the focus back, as the action ends the window.
  menu->AddItem(top, Value(menuid::Cancel), caption(9), action([](kvReport& r) { r.bezar(); }, false), status(9));

  auto bar = std::dynamic_pointer_cast<kvToolBar>(CreateToolbar());
  if (!bar) return *this;
  bar->AddItem(Value(menuid::Cancel), Value(2002));
  bar->AddItem(sep);
  bar->AddItem(Value(menuid::First), Value(2007));
  bar->AddItem(Value(menuid::Prev), Value(2018));
  bar->AddItem(Value(menuid::Next), Value(2019));
  bar->AddItem(Value(menuid::Last), Value(2006));
  bar->AddItem(sep);
  bar->AddItem(Value(menuid::ZoomIn), Value(2084));
  bar->AddItem(Value(menuid::ZoomOut), Value(2085));
  bar->AddItem(sep);
  // This button and the next have no menu item to share an id with, so they bring their own action
  // and status text.
  bar->AddItem(Value(menuid::Normal), Value(2086), action([](kvReport& r) { r.normalize(); }, false), status(10));
  bar->AddItem(Value(menuid::Maximal), Value(2087), action([](kvReport& r) { r.maximize(); }, false), status(11));
  bar->AddItem(sep);
  bar->AddItem(Value(menuid::Print), Value(2012));
  if (help.isBlock()) {
    bar->AddItem(sep);
    bar->AddItem(Value(menuid::Help), Value(2038));
  }
  return *this;
}

}  // namespace vexa2
