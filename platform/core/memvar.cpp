#include "platform/core/memvar.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

#include "platform/core/error.h"

namespace platform {

namespace {

// Memvar names are identifiers: ASCII letters fold, anything else is kept as it is.
std::string key(std::string_view name) {
  std::string k(name);
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return k;
}

// PUBLIC: one registry for the run, shared by every thread.
struct Publics {
  std::shared_mutex mutex;
  std::unordered_map<std::string, Value> vars;
};
Publics& publics() {
  static Publics p;
  return p;
}

// PRIVATE: each thread's stack of frames; a frame is a short list of declared names.
struct PrivateVar {
  std::string key;
  Value value;
};
using Frame = std::vector<PrivateVar>;
thread_local std::vector<Frame> t_frames;

// The innermost private of that name, nullptr when none.
Value* findPrivate(const std::string& k) {
  for (auto f = t_frames.rbegin(); f != t_frames.rend(); ++f)
    for (auto& v : *f)
      if (v.key == k) return &v.value;
  return nullptr;
}

[[noreturn]] void unknownName(std::string_view name) {
  ErrorObject e;
  e.genCode = gen::UnknownName;
  e.description = "Variable does not exist: " + std::string(name);
  e.operation = std::string(name);
  throw RuntimeError(e);
}

Value publicValue(std::string_view name) {
  auto& p = publics();
  std::shared_lock lock(p.mutex);
  auto it = p.vars.find(key(name));
  if (it == p.vars.end()) unknownName(name);
  return it->second;
}

Value visibleValue(std::string_view name) {
  auto v = memvarGet(name);
  if (!v) unknownName(name);
  return std::move(*v);
}

}  // namespace

void publicDeclare(std::string_view name) {
  auto& p = publics();
  std::unique_lock lock(p.mutex);
  p.vars.try_emplace(key(name), Value(false));
}

void publicDeclare(std::string_view name, Value value) {
  auto& p = publics();
  std::unique_lock lock(p.mutex);
  std::swap(p.vars[key(name)], value);  // the old value dies after the lock is released
}

void setPub(std::string_view name, Value value) { publicDeclare(name, std::move(value)); }

void publicRelease(std::string_view name) {
  Value dying;  // released outside the lock: an object's destructor may use memvars
  auto& p = publics();
  std::unique_lock lock(p.mutex);
  auto it = p.vars.find(key(name));
  if (it == p.vars.end()) return;
  dying = std::move(it->second);
  p.vars.erase(it);
}

bool memvarExists(std::string_view name) { return memvarGet(name).has_value(); }

std::optional<Value> memvarGet(std::string_view name) {
  std::string k = key(name);
  if (Value* v = findPrivate(k)) return *v;
  auto& p = publics();
  std::shared_lock lock(p.mutex);
  auto it = p.vars.find(k);
  if (it == p.vars.end()) return std::nullopt;
  return it->second;
}

void memvarSet(std::string_view name, Value value) {
  std::string k = key(name);
  // Old values are swapped out and die when this function returns, outside the lock and
  // after the frames are no longer touched: a dying object may use memvars itself.
  if (Value* v = findPrivate(k)) {
    std::swap(*v, value);
    return;
  }
  {
    auto& p = publics();
    std::unique_lock lock(p.mutex);
    auto it = p.vars.find(k);
    if (it != p.vars.end() || t_frames.empty()) {
      std::swap(p.vars[k], value);
      return;
    }
  }
  t_frames.back().push_back({std::move(k), std::move(value)});
}

PrivateFrame::PrivateFrame() : depth_(t_frames.size()) { t_frames.emplace_back(); }

PrivateFrame::~PrivateFrame() {
  if (t_frames.size() <= depth_) return;
  // Move the frames out before their values die: a dying object may open frames itself.
  std::vector<Frame> dying(std::make_move_iterator(t_frames.begin() + static_cast<long>(depth_)),
                           std::make_move_iterator(t_frames.end()));
  t_frames.resize(depth_);
}

void PrivateFrame::declare(std::string_view name, Value value) {
  Frame& f = t_frames.at(depth_);
  std::string k = key(name);
  for (auto& v : f)
    if (v.key == k) {
      std::swap(v.value, value);
      return;
    }
  f.push_back({std::move(k), std::move(value)});
}

template <>
Value pub<Value>(std::string_view name) {
  return publicValue(name);
}
template <>
std::string pub<std::string>(std::string_view name) {
  return publicValue(name).text();
}
template <>
double pub<double>(std::string_view name) {
  return publicValue(name).num();
}
template <>
int pub<int>(std::string_view name) {
  return static_cast<int>(publicValue(name).num());
}
template <>
bool pub<bool>(std::string_view name) {
  return publicValue(name).logical();
}
template <>
Date pub<Date>(std::string_view name) {
  return publicValue(name).date();
}

template <>
Value memvar<Value>(std::string_view name) {
  return visibleValue(name);
}
template <>
std::string memvar<std::string>(std::string_view name) {
  return visibleValue(name).text();
}
template <>
double memvar<double>(std::string_view name) {
  return visibleValue(name).num();
}
template <>
int memvar<int>(std::string_view name) {
  return static_cast<int>(visibleValue(name).num());
}
template <>
bool memvar<bool>(std::string_view name) {
  return visibleValue(name).logical();
}
template <>
Date memvar<Date>(std::string_view name) {
  return visibleValue(name).date();
}

}  // namespace platform
