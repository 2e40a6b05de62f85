#pragma once
// kvDbServer: the data server over one work area. Each operation makes the server's area
// current for its platform step and then selects the previous area again (Select leaves
// the server's area current). A server is opened once: after Close the next use needs a
// new server; a server that is not open answers as the abstract server and touches no work
// area.
//
// Navigation obeys two kinds of restriction. Every index order keeps a scope row {top value,
// bottom value, for block, beginning flag, end flag} in aCargo (row k + 1 for order k, row 1
// for the natural order): only records whose key lies between the top and bottom values
// (texts compared over the scope value's length, so a short value acts as a prefix) and that
// the for block admits are visited. A move that runs out of the scope parks the area on its
// phantom record (LastRec() + 1) with every related child area on its own, and the row's
// flags make EOF and BOF report the ends. While a user scope (a named list of record
// numbers) is active, navigation walks its list instead and ignores the index scopes.
//
// Multi-step moves run with the area's client notifications suspended and end with one
// skip by 0 records, so registered clients and related children hear only the final
// position.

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
  double Position() const;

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
  // Creates a single-order index file (empty order name) or an order, then resizes the
  // scope table.
  kvDbServer& CreateIndex(const std::string& key, const std::string& order, const std::string& file,
                          bool unique = false);
  kvDbServer& OrdCreate(const std::string& file, const std::string& order, const std::string& key,
                        bool unique = false);
  // Adds index files (a text or an array), each with the given order names when there are
  // any.
  kvDbServer& ordListAdd(const platform::Value& files, const platform::Value& orders = {});
  // Opens index files; without additive the open orders are closed first.
  kvDbServer& OpenIndex(const platform::Value& files, bool additive = false);
  // Closes every order whose name the given name begins with, keeping the others.
  kvDbServer& OrdClose(const std::string& name);
  kvDbServer& DeleteTag(const std::string& tag, const std::string& file = {});
  // Closes every order; ClearIndex cuts the scope table to the natural order's row,
  // OrdAllClose keeps it.
  kvDbServer& ClearIndex();
  kvDbServer& OrdAllClose();
  kvDbServer& ReIndex();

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
  // Writes the area's buffers, then re-reads the position inside the scopes.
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
  // Delete and Recall: the range form (a block first or second, a number third or fourth,
  // a logical fifth) marks every record dbEval visits, without locks; otherwise the
  // current record through DBRECDELETE / DBRECRECALL (a: ask or unused, tries, after).
  kvDbServer& Delete(const platform::Args& a = {});
  kvDbServer& Recall(const platform::Args& a = {});
  // Sums of the named fields over the records dbEval visits with the range arguments.
  platform::Value dbSum(const platform::Value& names, const platform::Args& range = {});
  long dbCount(const platform::Args& range = {});

  // ---- clients of the area's change notifications (the platform's list of the area)
  // Only objects that take notifications (data dialogs, views) are registered.
  kvDbServer& RegisterClient(const platform::ObjectPtr& client);
  kvDbServer& DeRegisterClient(const platform::ObjectPtr& client);
  platform::Value ClientList() const;
  kvDbServer& SuspendNotifications();
  kvDbServer& ResetNotifications();

  // ---- positioning inside the scopes
  kvDbServer& GoTop();
  kvDbServer& GoBottom();
  kvDbServer& Goto(long recno, bool noScopeCheck = false);
  kvDbServer& GoPosition(double percent);
  kvDbServer& Skip(long count = 1);
  bool Eof();
  bool Bof();
  // found; recnoOut receives the record the seek ended on. move false puts the pointer
  // back where it was. order: the order to seek in (empty: the controlling one).
  bool Seek(const platform::Value& value, std::optional<bool> soft = std::nullopt, bool move = true,
            long* recnoOut = nullptr, const platform::Value& order = {});
  kvDbServer& EvalScope() { return GoTop(); }

  // ---- index scopes (one row per order plus one for the natural order)
  // Keeps aCargo one row longer than the open orders; false (after the scope error) when
  // the server has no valid work area.
  bool InitScope();
  // The scope error object (subsystem "SCOPE", severity 2).
  static platform::ErrorObject ScopeError(const std::string& description, int genCode, const std::string& operation);
  // Sets element 1 (top), 2 (bottom) or 3 (for block) of the current row; NIL clears it.
  // Switches a user scope off. The previous value.
  platform::Value SetScopeValue(int element, const platform::Value& value);
  // Without an argument the current value; with one (NIL clears) SetScopeValue.
  platform::Value TopScope() const { return rowElement(1); }
  platform::Value TopScope(const platform::Value& v) { return SetScopeValue(1, v); }
  platform::Value BottomScope() const { return rowElement(2); }
  platform::Value BottomScope(const platform::Value& v) { return SetScopeValue(2, v); }
  platform::Value ForScope() const { return rowElement(3); }
  platform::Value ForScope(const platform::Value& v) { return SetScopeValue(3, v); }
  bool ClearScope(std::optional<int> element = std::nullopt);
  // One element for several orders (all orders when the list is empty).
  kvDbServer& SetIndexTopScope(const platform::Value& orders, const platform::Value& value);
  kvDbServer& SetIndexBottomScope(const platform::Value& orders, const platform::Value& value);
  kvDbServer& SetIndexForScope(const platform::Value& orders, const platform::Value& value);
  // {top, bottom, for block, active user scope}.
  platform::Value SaveScope();
  bool RestoreScope(const platform::Value& saved);
  bool IsScoped() const;
  // The records inside the active restriction.
  long ScopeLastRec();
  // The previous work area's cargo value; a value other than NIL replaces it.
  platform::Value dbCargo(const platform::Value& v = {}) override;
  // Brings the pointer onto a record the for block admits (modes 1, -1, 2, 3, 4); false
  // when a flag of the row is set afterwards. Needs the server's area selected.
  bool CheckForScope(int mode, const platform::Value& sought = {}, bool soft = false);

  // ---- user scopes
  kvDbServer& SetUserScope(const std::string& name, const platform::Value& records = {},
                           const platform::Value& whileBlock = {});
  kvDbServer& AddUserScope(const std::string& name, const platform::Value& records, bool append = true);
  platform::Value GetUserScope(const std::string& name) const;
  kvDbServer& EvalUserScope(const std::string& name, bool on = true);
  kvDbServer& ClearUserScope(const std::string& name = {});
  bool SaveUserScope(const std::string& name, const std::string& file);
  bool LoadUserScope(const std::string& name, const std::string& file);

  // ---- relations
  // child: area number, alias or server; block or text; id (empty: the next number). The
  // server, or 0 when neither a block nor a text is given.
  platform::Value SetRelation(const platform::Value& child, const platform::Value& block,
                              const platform::Value& text = {}, const platform::Value& id = {},
                              const platform::Value& option = {});
  kvDbServer& ClearRelation(const platform::Value& id = {});
  kvDbServer& SetChildPointer();

  // ---- evaluation, scatter and gather
  // block, for, while, next, start record, (unused), continue; the records evaluated.
  long dbEval(const platform::Value& block, const platform::Value& forBlock = {},
              const platform::Value& whileBlock = {}, const platform::Value& next = {},
              const platform::Value& record = {}, const platform::Value& rest = {},
              const platform::Value& continueBlock = {});
  platform::Value Scatter(const platform::Value& start = {}, const platform::Value& count = {});
  platform::Value Gather(const platform::Value& values, const platform::Value& start = {},
                         const platform::Value& count = {});

  // ---- file-level commands
  bool CopySDF(const std::string& file, const platform::Value& fields = {}, const platform::Args& scope = {});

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
  platform::Value& row();
  platform::Value rowElement(int element) const;
  void setFlag(int element, bool v);
  void setFlags(bool begin, bool end);
  bool flag(int element);
  bool forAdmits();
  bool beforeTop(const platform::Value& key);
  bool pastBottom(const platform::Value& key);
  void park();
  void suspend();
  void resume();
  void refresh();
  void openArea();
  platform::Value& userList();
  int userScopePos(const std::string& name) const;
  kvDbServer& userScopeEnd(bool first);
  // The index-mode step of a skip; needs the server's area selected.
  void dbSkipEx(long count);
  void resetScopeFlags();

 public:
  // The Value-level entry points of the class table (arguments as a caller sends them).
  platform::Value msgTopScope(const platform::Args& a);
  platform::Value msgBottomScope(const platform::Args& a);
  platform::Value msgForScope(const platform::Args& a);
  platform::Value msgSeek(const platform::Args& a);
  platform::Value msgCreateIndex(const platform::Args& a);
  platform::Value msgOrdCreate(const platform::Args& a);
  platform::Value msgOrdCondSet(const platform::Args& a);
  platform::Value msgLocate(const platform::Args& a);
  platform::Value msgCopy(const platform::Args& a, int form);
  platform::Value msgAppendFrom(const platform::Args& a, int form);
  platform::Value msgSort(const platform::Args& a);
  platform::Value msgTotal(const platform::Args& a);
  platform::Value msgJoin(const platform::Args& a);
  platform::Value msgUpdate(const platform::Args& a);
  platform::Value msgDbeInfo(const platform::Args& a);
  platform::Value msgInfo(const platform::Args& a);
};

// The controlling order's key of the current record of the current work area.
platform::Value GETINDEXVALUE();

// A new server on a work area number above 0, or on the table of a file name (opened
// in a new area: index = also the index file of the table's name, shared, readOnly, dbe,
// messages). NIL on failure, with the network-error flag set for a file.
platform::Value OPENDBSERVER(const platform::Value& xDbf, std::optional<bool> index = std::nullopt,
                             std::optional<bool> shared = std::nullopt, std::optional<bool> readOnly = std::nullopt,
                             const std::string& dbe = {}, std::optional<bool> messages = std::nullopt);

const platform::ClassInfo& KVDBSERVER();

}  // namespace vexa2

#include "classlib/dbserver/areaguard.h"

namespace vexa2 {
template <class F, class R>
R kvDbServer::inArea(F&& f, R def) const {
  // A server that is not open acts on no work area at all.
  if (nDbf <= 0) return def;
  AreaGuard guard(nDbf);
  return f();
}
}  // namespace vexa2
