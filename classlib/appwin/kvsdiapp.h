#pragma once
// kvSdiApp, the single-document application window the program opens at start: the
// application window with a stack of views, panels shown one at a time in the drawing area
// that each edit one record source. It keeps the current view, forwards record navigation
// and clipboard commands to it, and turns Esc (with the text-mode keys on) and Ctrl+F4 into
// the menu procedure's request to close the current view.
//
// A view is any object answering ViewID, Show, Hide, Destroy, Skip, Goto, GoTop, GoBottom,
// NewRecord, ReadData, CopyMarked, CutMarked, PasteMarked (and optionally Status).

#include <memory>
#include <utility>
#include <vector>

#include "classlib/appwin/kvapp.h"

namespace vexa2 {

class kvSdiApp : public kvApp {
  PLATFORM_CLASS();

 public:
  using kvApp::kvApp;
  platform::gui::Window& create() override;

  kvSdiApp& AddView(const platform::Value& view);
  platform::ObjectPtr GetView(const platform::Value& id) const;
  // A view given as object or identifier; anything else matches none.
  kvSdiApp& RemoveView(const platform::Value& item);
  kvSdiApp& ShowView(const platform::Value& item);
  platform::ObjectPtr CurrentView() const;
  // NIL: the current view. The entry stays in the stack.
  kvSdiApp& HideView(const platform::Value& item = {});
  kvSdiApp& CloseView(const platform::Value& item = {});
  kvSdiApp& ViewSkip(const platform::Value& n);
  kvSdiApp& ViewGoto(const platform::Value& record);
  kvSdiApp& ViewGoTop() { return toView("GoTop", {}, true); }
  kvSdiApp& ViewGoBottom() { return toView("GoBottom", {}, true); }
  kvSdiApp& ViewAppend() { return toView("NewRecord", {}, true); }
  kvSdiApp& ViewCopyMarked() { return toView("CopyMarked", {}, false); }
  kvSdiApp& ViewCutMarked() { return toView("CutMarked", {}, false); }
  kvSdiApp& ViewPasteMarked() { return toView("PasteMarked", {}, false); }
  kvDialog& Keyboard(int key) override;
  std::size_t Current() const { return nCurrent; }

 private:
  std::size_t find(const platform::Value& item) const;
  kvSdiApp& toView(const char* message, const platform::Args& args, bool reread);

  std::vector<std::pair<platform::Value, platform::ObjectPtr>> aViewStack;
  std::size_t nCurrent = 0;
};

// The main program's window: a single-document application, initialised and registered.
std::shared_ptr<kvSdiApp> INITSDIAPP(platform::gui::Point pos, platform::gui::Size size);
// The same from a size description, as the application window takes it (kvApp::placement).
std::shared_ptr<kvSdiApp> INITSDIAPP(const platform::Value& posOrSize, const platform::Value& size = {},
                                     const platform::Value& presParam = {});

const platform::ClassInfo& KVSDIAPP();

}  // namespace vexa2
