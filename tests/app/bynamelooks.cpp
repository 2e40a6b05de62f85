/*
 * Puts its own stat, lstat and access calls in front of the C library's to record the paths looked
 * up by name. Each wrapper hands its path to note(), which keeps it only during a watch and below
 * the watched folder, then makes the real call with unchanged arguments. The watch state is
 * global, so a second ByNameLooks replaces the folder and list of the first.
 */
#include "bynamelooks.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::mutex g_mutex;
std::string g_under;
std::atomic<bool> g_watching{false};
std::vector<std::string> g_seen;

void note(const char* call, const char* path) {
  if (!g_watching.load(std::memory_order_relaxed) || !path) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  // A plain prefix test: with "/tmp/a/" watched, "/tmp/a/x" is kept, while "/tmp/a" and relative
  // paths are not.
  if (g_under.empty() || std::string_view(path).rfind(g_under, 0) != 0) return;
  if (g_seen.size() < 8) g_seen.push_back(std::string(call) + " " + path);
}

template <class F>
F next(const char* name) {
  // RTLD_NEXT skips this definition; a plain lookup could find the wrapper again and recurse.
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// The calls themselves, in front of the C library's: each notes its name and passes on.
extern "C" {
int stat(const char* path, struct stat* st) {
  static const auto real = next<int (*)(const char*, struct stat*)>("stat");
  note("stat", path);
  return real(path, st);
}
int lstat(const char* path, struct stat* st) {
  static const auto real = next<int (*)(const char*, struct stat*)>("lstat");
  note("lstat", path);
  return real(path, st);
}
int stat64(const char* path, struct stat64* st) {
  static const auto real = next<int (*)(const char*, struct stat64*)>("stat64");
  note("stat", path);
  return real(path, st);
}
int lstat64(const char* path, struct stat64* st) {
  static const auto real = next<int (*)(const char*, struct stat64*)>("lstat64");
  note("lstat", path);
  return real(path, st);
}
int access(const char* path, int mode) {
  static const auto real = next<int (*)(const char*, int)>("access");
  note("access", path);
  return real(path, mode);
}
}

namespace apptest {

ByNameLooks::ByNameLooks(std::string under) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_under = std::move(under);
  g_seen.clear();
  g_watching = true;
}

ByNameLooks::~ByNameLooks() {
  // Cleared before the lock is taken; a call already past the flag check then finds g_under empty
  // and records nothing.
  g_watching = false;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_under.clear();
}

std::string ByNameLooks::seen() const {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::string out;
  for (const auto& s : g_seen) out += s + "\n";
  return out;
}

}  // namespace apptest
