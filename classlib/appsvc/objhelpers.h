#pragma once
// The small conversions the library makes between values, objects and windows (and of
// arguments that may be left out), shared so that every file asks them the same way.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/core/object.h"
#include "platform/gui/window.h"

namespace vexa2 {

// Whether the object exists and is of the class or one derived from it.
inline bool isA(const platform::ObjectPtr& o, std::string_view cls) { return o && o->isDerivedFrom(cls); }
// The object a value holds; nullptr for any other value.
inline platform::ObjectPtr objectOf(const platform::Value& v) { return v.isObject() ? v.object() : nullptr; }
// An object value, NIL for a null pointer.
inline platform::Value objectValue(const platform::ObjectPtr& o) { return o ? platform::Value(o) : platform::Value(); }
// Whether the object exists and its window is created (status 1).
inline bool alive(const platform::ObjectPtr& o) { return o && o->Status() == 1; }
// An argument that may be left out: its logical (number) when it is one, else nullopt.
inline std::optional<bool> optLogical(const platform::Value& v) {
  return v.isLogical() ? std::optional<bool>(v.logical()) : std::nullopt;
}
template <class T>
std::optional<T> optNumber(const platform::Value& v) {
  return v.isNumber() ? std::optional<T>(static_cast<T>(v.num())) : std::nullopt;
}
// The object as a window; nullptr when it is none.
inline platform::gui::WindowPtr asWindow(const platform::ObjectPtr& o) {
  return std::dynamic_pointer_cast<platform::gui::Window>(o);
}

}  // namespace vexa2
