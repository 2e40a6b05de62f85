#pragma once
// kvDbServer: the data server over one work area. Each operation makes the server's area
// current for its one platform step and then selects the previous area again (Select
// leaves the server's area current). A server is opened once: after Close the next use
// needs a new server.
//
// Built so far: opening and closing, the server stack, fields by name and position, the
// record, field, order and filter questions, record locks of one attempt, the controlling
// order, and positioning and skipping in the work area's own order. The scope rows are
// kept as long as the order list, but nothing sets a top, bottom or for scope yet, and
// user scopes, relations, client notifications and record recycling are not here: their
// messages are listed and raise "no exported method" when sent. The record locks with
// retries, the append with record recycling, the delete that tells the record to show next
// and the client registration and notifications of the area are here.

#include <optional>
#include <string>

#include "classlib/dbserver/baseserver.h"
#include "platform/core/error.h"

namespace vexa2 {

class kvDbServer : public kvBaseServer {
  PLATFORM_CLASS();

 public:
  kvDbServer() = default;

  // open: xDbf is an open work area's number, arg2 its alias and arg3 its structure;
  // otherwise, when xDbf is given, Use(xDbf, arg2, arg3, readOnly, dbe) (arg2 the index
  // flag, arg3 the shared flag).
  kvDbServer& Init(const platform::Value& xDbf = {}, const platform::Value& arg2 = {},
                   const platform::Value& arg3 = {}, const platform::Value& readOnly = {},
                   const platform::Value& dbe = {}, bool open = false);
  // Opens the server on a table (".DBF" added when the name has no dot), a work area
  // number, or the current area. True on success; false when the server is or was open
  // or the open failed (status 2, network-error flag set). Use() with no argument on an
  // open server closes it (the closed server as a value).
  platform::Value Use(const platform::Value& xDbf, const platform::Value& index = {},
                      const platform::Value& shared = {}, const platform::Value& readOnly = {},
                      const platform::Value& dbe = {});
  platform::Value Use();
  // Closes the work area; status 21 for good.
  kvDbServer& Close() override;

  // ---- identity and state
  std::string ClassName() const;
  int dbType() const override { return nType; }
  int dbSelect() const override { return nDbf; }
  // The area that was current; the server's area stays current.
  int Select() override;
  bool Used() const;
  bool IsUserScope() const { return nRyoOrder > 0; }

  // ---- records and fields
  long Recno() const;
  long LastRec() const;
  bool Deleted() const;
  bool Found() const;
  int FCount() const;
  // The name is trimmed and upper-cased first; 0 when the table lacks it.
  int Fieldpos(const std::string& name) const;
  std::string Fieldname(int pos) const;
  // A field by name or position; NIL for a name that is no field.
  platform::Value Fieldget(const platform::Value& field) override;
  // Writes without a lock (the caller holds the record lock); a name that is no field
  // returns the value unwritten.
  platform::Value Fieldput(const platform::Value& field, const platform::Value& value) override;
  platform::Value FieldBlock(const std::string& name) const;
  platform::Value FieldWBlock(const std::string& name) const;
  platform::Value Struct() { return DbStruct(); }

  // ---- orders
  int OrdNumber(const std::optional<std::string>& name = std::nullopt) const;
  std::string OrdName(std::optional<int> pos = std::nullopt) const;
  std::string OrdKey(std::optional<int> pos = std::nullopt) const;
  std::string IndexKey(std::optional<int> pos = std::nullopt) const { return OrdKey(pos); }
  long OrdKeyNo() const;
  int IndexOrd() const;
  int IndexCount() const;
  int OrdCount() const { return IndexCount(); }
  std::string OrdBagName(std::optional<int> pos = std::nullopt) const;
  bool OrdIsDescend() const;
  bool OrdIsUnique() const;
  // The controlling order by number, order name or index file name (an NTX file named
  // without its extension too); switches off a user scope. The previous controlling
  // order: its name, or its number when it has none.
  platform::Value SetOrder(const platform::Value& order = {});
  platform::Value OrdSetfocus(const platform::Value& order = {}) { return SetOrder(order); }
  platform::Value SelectIndex(const platform::Value& order = {}) { return SetOrder(order); }
  // The controlling key of the current record.
  platform::Value IndexKeyValue() const;

  // ---- filter
  kvDbServer& SetFilter(const platform::Value& block, const platform::Value& text = {});
  std::string GetFilter() const;
  kvDbServer& ClearFilter();

  // ---- locks
  // One attempt of the platform's own lock (the current record when none is given).
  bool RLock(std::optional<long> recno = std::nullopt);
  // Releases that record, or every lock of the area when none is given.
  kvDbServer& Unlock(std::optional<long> recno = std::nullopt);
  kvDbServer& RecUnlock(std::optional<long> recno = std::nullopt) { return Unlock(recno); }
  bool IsLocked() override;
  // Writes the area's buffers, then re-reads the position.
  kvDbServer& Commit();
  // DBRECLOCK, DBFILELOCK in the server's area; FLock: one retry, no question.
  bool RecLock(std::optional<long> recno = std::nullopt, long tries = 0, bool ask = false);
  bool FileLock(long tries = 0, bool ask = false);
  bool FLock() { return FileLock(1, false); }

  // ---- record changes
  // A blank record through the platform (no lock retries, no question); false while a user
  // scope is active or when the append failed. Clears the scope row's end flags.
  bool Append(std::optional<bool> releaseLocks = std::nullopt);
  // DBRECAPPEND in the server's area; on success the scope row's end flags are cleared.
  bool RecAppend(bool ask = false, std::optional<bool> release = std::nullopt,
                 std::optional<bool> recycle = std::nullopt, const platform::Value& keep = {});
  // Deletes the current record (DBRECDELETE, asking first when told to) after finding,
  // inside the server's scopes, the record to show next (0 when none).
  bool RecDeleteEx(long& next, bool ask = false, long tries = 0, std::optional<bool> recycle = std::nullopt);
  bool RecDelete(bool ask = false, long tries = 0, const platform::Value& after = {},
                 std::optional<bool> recycle = std::nullopt);

  // ---- clients of the area's change notifications (the platform's list of the area)
  // Only objects that take notifications (data dialogs, views) are registered.
  kvDbServer& RegisterClient(const platform::ObjectPtr& client);
  kvDbServer& DeRegisterClient(const platform::ObjectPtr& client);
  kvDbServer& SuspendNotifications();
  kvDbServer& ResetNotifications();

  // ---- positioning (in the controlling order)
  kvDbServer& GoTop();
  kvDbServer& GoBottom();
  kvDbServer& Goto(long recno, bool noScopeCheck = false);
  kvDbServer& Skip(long count = 1);
  bool Eof();
  bool Bof();
  // found; recnoOut receives the record the seek ended on. move false puts the pointer
  // back where it was. order: the order to seek in (empty: the controlling one).
  bool Seek(const platform::Value& value, std::optional<bool> soft = std::nullopt, bool move = true,
            long* recnoOut = nullptr, const platform::Value& order = {});

  // ---- scope rows (one per order plus one for the natural order)
  // Keeps aCargo one row longer than the open orders; false (after the scope error) when
  // the server has no valid work area.
  bool InitScope();
  // The scope error object (subsystem "SCOPE", severity 2).
  static platform::ErrorObject ScopeError(const std::string& description, int genCode, const std::string& operation);
  // The previous work area's cargo value; a value other than NIL replaces it.
  platform::Value dbCargo(const platform::Value& v = {}) override;

 protected:
  platform::Value aRyoIndex = platform::Value::array();
  long nRyoRec = 1;
  int nDbf = 0;
  int nRyoOrder = 0;
  int nType = 1;
  platform::Value aRelation = platform::Value::array();

 private:
  // Runs f with the server's area current and selects the previous area again; def when
  // the server has no work area.
  template <class F, class R>
  R inArea(F&& f, R def) const;
  platform::Value& scopeRow();
  void setFlags(bool begin, bool end);
  bool flag(int element);
  void park();
  void suspend();
  void resume();
  void refresh();
  void openArea();
  // The no-scope step of a skip: moves and sets the flags from the area's ends.
  void dbSkipEx(long count);
};

// A new server on a work area number above 0, or on the table of a file name (opened
// in a new area: index = also the index file of the table's name, shared, readOnly, dbe,
// messages). NIL on failure, with the network-error flag set for a file.
platform::Value OPENDBSERVER(const platform::Value& xDbf, std::optional<bool> index = std::nullopt,
                             std::optional<bool> shared = std::nullopt, std::optional<bool> readOnly = std::nullopt,
                             const std::string& dbe = {}, std::optional<bool> messages = std::nullopt);

const platform::ClassInfo& KVDBSERVER();

}  // namespace vexa2
