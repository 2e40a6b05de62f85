#pragma once
// kvBaseServer: the abstract data server. It stands for one table and answers every
// message of the server interface with a fixed default, so that any message may be sent
// to any server; a subclass overrides what it supports. It keeps the state every server
// shares (alias, status, structure, cargo) and the dynamic members: a field of the current
// record is read as server:NAME and written as server:NAME := value, and names that are no
// field become the server's own virtual fields.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/object.h"

namespace vexa2 {

class kvBaseServer : public platform::Object, public std::enable_shared_from_this<kvBaseServer> {
  PLATFORM_CLASS();

 public:
  kvBaseServer() = default;

  // alias: registers the server on the server stack when not empty.
  kvBaseServer& Init(const platform::Value& alias = {}, bool dynClass = false);
  // Takes the server off the server stack and empties Cargo.
  virtual kvBaseServer& Close();

  // The object model's Status() answers the server's status: 0 created, 2 the last open
  // failed, 20 open, 21 closed.
  int Status() const override { return nStatus; }
  int XStatus() const { return nStatus; }
  // A copy of the structure, its rows copied too.
  platform::Value DbStruct() const;
  // The previous aCargo; a value other than NIL replaces it.
  virtual platform::Value dbCargo(const platform::Value& v = {});
  const platform::Value& Alias() const { return cAlias; }
  // A text is stored; anything else changes nothing. The alias as it stands afterwards.
  platform::Value Alias(const platform::Value& v);
  kvBaseServer& AddVFieldBlock(const platform::Value& name, const platform::Value& block);
  // The block of that name, or the server itself when there is none.
  platform::Value GetVFieldBlock(const platform::Value& name);

  // The dynamic member handler: Message names the member (empty: the last field reached);
  // no argument or NIL reads, a value writes.
  platform::Value NoIVarCallBack(const platform::Args& args = {});
  // Reading and writing a member by name through the handler.
  platform::Value get(std::string_view name);
  platform::Value set(std::string_view name, const platform::Value& value);

  // ---- the interface as far as subclasses answer it; the defaults answer as the
  // abstract server does.
  // The number of the work area selected at the time of the call.
  virtual int Select();
  virtual platform::Value Fieldget(const platform::Value& field);
  virtual platform::Value Fieldput(const platform::Value& field, const platform::Value& value);
  virtual bool IsLocked() = 0;
  virtual int dbType() const = 0;
  virtual int dbSelect() const = 0;

  platform::Value Cargo;
  std::string Message;

  // The server as a value (for "returns the server itself").
  platform::Value self() { return platform::Value(platform::ObjectPtr(shared_from_this())); }

 protected:
  bool lDynClass = false;
  bool lRead = false;
  platform::Value aCargo = platform::Value::array();
  platform::Value aStruct = platform::Value::array();
  platform::Value aVField = platform::Value::array();   // {{NAME, value}, ...}
  platform::Value aField = platform::Value::array();    // upper-case field names
  platform::Value aVFBlock = platform::Value::array();  // {{NAME, block}, ...}
  int nStatus = 0;
  platform::Value cAlias;
  platform::Value uLastValue;
  int nLastFieldPos = 0;
};

const platform::ClassInfo& KVBASESERVER();

}  // namespace vexa2
