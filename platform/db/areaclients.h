#pragma once
// Who an area tells of its moves and changes (data dialogs, views, servers), and whether it
// tells them now: each client once, in the order they came, while no stretch of bulk work
// has the telling suspended.

#include <algorithm>
#include <vector>

namespace platform::db {

class NotifyClient;

class AreaClients {
 public:
  void add(NotifyClient* c) {
    if (c && std::find(list_.begin(), list_.end(), c) == list_.end()) list_.push_back(c);
  }
  void remove(NotifyClient* c) { list_.erase(std::remove(list_.begin(), list_.end(), c), list_.end()); }
  const std::vector<NotifyClient*>& list() const { return list_; }

  // Suspended stretches nest: each resume ends one.
  void suspend() { ++suspended_; }
  void resume() {
    if (suspended_ > 0) --suspended_;
  }
  int suspended() const { return suspended_; }

  // Tells every client of code: asked inline, since most areas have none.
  void tell(int code) {
    if (suspended_ == 0 && !list_.empty()) tellEach(code);
  }

  // The area closes: no client, nothing suspended.
  void reset() {
    list_.clear();
    suspended_ = 0;
  }

 private:
  // (a client told may remove itself or another: each one still registered is told once)
  void tellEach(int code);

  std::vector<NotifyClient*> list_;
  int suspended_ = 0;
};

}  // namespace platform::db
