#pragma once
// kvNavigateDB, the record navigation of every data-bound window: bound to a work area (by
// alias, by number, or opened from a table file) or to a data server, it moves the record
// pointer (skip, go to, first, last, the append position), stops a forward move at the last
// record unless appending is allowed, tells the ends of the data on the status bar, holds
// the blocks with which a form replaces or extends its standard steps, and keeps the read
// buffer: the values as the form read them, compared before a write with the record as it
// is stored now, so that a change by another user is not overwritten.
//
// Like the container it extends, it lives in a mixin (NavigateDBMixin) so that the data
// dialogs, which are windows already, carry it; kvNavigateDB is the mixin as an object.
// Everything runs on the GUI thread. Each method selects the bound work area for its steps
// and the previously selected area again afterwards (except _Use and Select).

#include <memory>

#include "classlib/dataform/dbcontainer.h"

namespace vexa2 {

class kvDbServer;

class NavigateDBMixin : public DbContainerMixin {
 public:
  // The defaults: unbound, nothing remembered, blocks unset.
  NavigateDBMixin& InitNavigator();
  // Auto-close: the bound server (or work area) is closed; then the container's members.
  NavigateDBMixin& DestroyNavigator();

  // ---- binding
  // xSource: a table file name (opened in a new area), a work area number, or a server.
  // False (nothing changed) when already bound or the open failed. lServer binds a server.
  bool _Use(const platform::Value& xSource, const platform::Value& lAutoClose = {}, const platform::Value& lWithIndex = {},
            const platform::Value& lShared = {}, const platform::Value& lReadOnly = {}, const platform::Value& cDbe = {},
            bool lServer = false);
  bool UseNavigator(const platform::Value& xSource, const platform::Value& lAutoClose = {},
                    const platform::Value& lWithIndex = {}, const platform::Value& lShared = {},
                    const platform::Value& lReadOnly = {}, const platform::Value& cDbe = {}) {
    return _Use(xSource, lAutoClose, lWithIndex, lShared, lReadOnly, cDbe, false);
  }
  bool UseServerNavigator(const platform::Value& xSource, const platform::Value& lAutoClose = {},
                          const platform::Value& lWithIndex = {}, const platform::Value& lShared = {},
                          const platform::Value& lReadOnly = {}, const platform::Value& cDbe = {}) {
    return _Use(xSource, lAutoClose, lWithIndex, lShared, lReadOnly, cDbe, true);
  }
  // Binds an open work area (number or alias) or a server without opening anything; the
  // binding afterwards (the server, else the area number). With no source only answers it.
  platform::Value ConnectNavigator(const platform::Value& xData, const platform::Value& lAutoClose = {});
  platform::Value ConnectNavigator() const { return binding(); }
  // The binding: the server, else the work area number.
  platform::Value binding() const;
  bool IsConnected() const;

  // ---- work-area selection
  // Without a number: selects the bound area (nothing when unbound); the area selected before.
  int Select();
  // With one: selects area n when above 0; answers nDbSelect.
  int Select(int n);

  // ---- navigation (an unbound navigator does nothing and answers as noted)
  bool Skip(const platform::Value& nRecs = {});  // false unbound
  NavigateDBMixin& Goto(long nRecord);
  NavigateDBMixin& GoTop();
  NavigateDBMixin& GoBottom();
  bool Append();  // false unbound
  bool Eof() const;   // true unbound
  bool Bof() const;   // true unbound
  long Recno() const;  // 0 unbound
  long SetPreviousRec(const platform::Value& nRecord);
  // The record to go back to after an abandoned append.
  long PreviousRec() const { return nPreviousRec; }
  int DbSelect() const { return nDbSelect; }
  platform::Value DbAlias() const;

  // ---- properties: each answers the value before; a value of the wrong kind is ignored
  bool DbAutoClose(const platform::Value& v = {});
  bool EnableAppend(const platform::Value& v = {});
  bool EnableCheckRecord(const platform::Value& v = {});
  bool EnableEOF(const platform::Value& v = {});
  platform::Value SkipBlock(const platform::Value& v = {}) { return assignBlock(bSkipper, v); }
  platform::Value ReadBlock(const platform::Value& v = {}) { return assignBlock(bReadBlock, v); }
  platform::Value WriteBlock(const platform::Value& v = {}) { return assignBlock(bWriteBlock, v); }
  platform::Value AppendBlock(const platform::Value& v = {}) { return assignBlock(bAppendBlock, v); }
  platform::Value DeleteBlock(const platform::Value& v = {}) { return assignBlock(bDeleteBlock, v); }
  platform::Value PreReadBlock(const platform::Value& v = {}) { return assignBlock(bPreReadBlock, v); }
  platform::Value PreWriteBlock(const platform::Value& v = {}) { return assignBlock(bPreWriteBlock, v); }
  platform::Value PostWriteBlock(const platform::Value& v = {}) { return assignBlock(bPostWriteBlock, v); }
  // The bound server, or the work area number when none is.
  platform::Value ServerBinding() const { return binding(); }
  // Binds a server object (nDbSelect first 0); NIL (an explicit one) unbinds without closing.
  // The binding before.
  platform::Value AssignServer(const platform::Value& server);

  // ---- the read buffer (for the forms)
  NavigateDBMixin& SetReadBuffer();
  // True when the record may be written; false (after the "Access" box) when another user
  // changed it since SetReadBuffer.
  bool CheckReadBuffer();

  const std::shared_ptr<kvDbServer>& serverObject() const { return oServer; }

  // A block is stored, anything else ignored; the value before.
  static platform::Value assignBlock(platform::Value& slot, const platform::Value& v);

 protected:
  // The owner of the "Access" box.
  virtual platform::ObjectPtr boxOwner() { return nullptr; }
  // Work-area client notifications of the bound server or area.
  void suspendSource();
  void resetSource();

  int nDbSelect = 0;
  long nPreviousRec = 0;
  platform::Value cDbAlias = platform::Value("");
  bool lDbClose = false;
  bool lLastDbMove = true;
  bool lEnableAppend = false;
  bool lCheckBuffer = true;
  bool lEnableEOF = false;
  platform::Value bSkipper, bReadBlock, bWriteBlock, bAppendBlock, bDeleteBlock, bPreReadBlock, bPreWriteBlock,
      bPostWriteBlock;
  platform::Value aReadBuffer = platform::Value::array();
  // The controls whose values the buffer holds; NIL: the record's fields.
  platform::Value aReadBufferCtrl;
  std::shared_ptr<kvDbServer> oServer;

 private:
  // Evaluates the skip block: true when it answered (the navigator does not move then).
  bool askSkipper(int action, const platform::Value& value, platform::Value* answer = nullptr);
  void moveTo(long recno);
  void bindServer(const std::shared_ptr<kvDbServer>& server);
  void showDifference();
};

class kvNavigateDB : virtual public platform::Object,
                     public NavigateDBMixin,
                     public std::enable_shared_from_this<kvNavigateDB> {
  PLATFORM_CLASS();

 public:
  kvNavigateDB() = default;
  kvNavigateDB& Init() {
    InitNavigator();
    return *this;
  }
  kvNavigateDB& Destroy() {
    DestroyNavigator();
    return *this;
  }
  platform::Value containerSelf() override;
};

// The navigator's class table entries (the container's are added by the caller), shared
// by every class that carries the mixin.
void navigateDBMethods(platform::ClassDef& def);

// A control's data link: the block of its data-link member or callback slot (NIL without).
platform::Value dataLinkOf(const platform::ObjectPtr& control);
// A control's editAble member: one of its class table, or the platform entry field's and
// multi-line edit's (nullptr / true when it has none).
bool* editAbleSlot(const platform::ObjectPtr& control);
bool hasEditAble(const platform::ObjectPtr& control);
bool controlEditAble(const platform::ObjectPtr& control);

const platform::ClassInfo& KVNAVIGATEDB();

}  // namespace vexa2
