#include "classlib/dialog/apphelp.h"

#include <mutex>

namespace vexa2 {

using platform::Args;
using platform::Value;

const platform::ClassInfo& kvDummyHelp::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDummyHelp")
          .method("ShowHelp", [](platform::Object&, const Args&) { return Value(); })
          .method("Create", [](platform::Object&, const Args&) { return Value(); })
          .method("Destroy", [](platform::Object&, const Args&) { return Value(); })
          .member<kvDummyHelp>("HelpFile",
                               [](kvDummyHelp& h, const Args& a) { return platform::accessAssign(h.HelpFile, a); })
          .done();
  return info;
}

namespace {
std::mutex g_mutex;
platform::ObjectPtr g_help;
}  // namespace

platform::ObjectPtr APPHELP() {
  std::lock_guard lock(g_mutex);
  if (!g_help) g_help = std::make_shared<kvDummyHelp>();
  return g_help;
}

platform::ObjectPtr setAppHelp(platform::ObjectPtr help) {
  std::lock_guard lock(g_mutex);
  platform::ObjectPtr old = std::move(g_help);
  g_help = std::move(help);
  return old;
}

}  // namespace vexa2
