#pragma once
// The data source of the selection and validation helpers: a data server, a work area (by
// number or alias) or an array of rows. Table operations go to the server's methods or run
// in the work area, the caller's current area being selected again after each.

#include <memory>

#include "classlib/dbserver/dbserver.h"
#include "platform/core/value.h"

namespace vexa2 {

class SelectSource {
 public:
  explicit SelectSource(platform::Value source);

  bool isServer() const { return server_ != nullptr; }
  // A data server or a work area that exists.
  bool isTable() const { return server_ || area_ > 0; }
  bool isArray() const { return source_.isArray(); }
  int area() const { return server_ ? server_->dbSelect() : area_; }
  kvDbServer* server() const { return server_.get(); }
  const platform::Value& value() const { return source_; }

  long recno() const;
  bool eof() const;
  void go(long recno) const;
  void goTop() const;
  // Seeks on the controlling order (within the scope for a server).
  bool seek(const platform::Value& key) const;
  int order() const;
  // Makes the order (number or name) controlling; the number controlling before.
  int setOrder(const platform::Value& order) const;
  void suspend() const;
  void resume() const;
  // A field by name or position of the current record (NIL for no such field).
  platform::Value field(const platform::Value& which) const;

 private:
  platform::Value source_;
  std::shared_ptr<kvDbServer> server_;
  int area_ = 0;
};

// Saves a table's order, record and notifications, optionally switches the order, and puts
// all three back when it goes (every way out of the caller, a thrown error included).
class SourceState {
 public:
  SourceState(const SelectSource& source, const platform::Value& order = {});
  ~SourceState();
  SourceState(const SourceState&) = delete;
  SourceState& operator=(const SourceState&) = delete;
  long savedRecno() const { return recno_; }
  // The table stays where the caller left it instead of going back to the saved record.
  void keepPosition() { keep_ = true; }

 private:
  const SelectSource& source_;
  int order_ = 0;
  long recno_ = 0;
  bool keep_ = false;
};

}  // namespace vexa2
