/*
 * Binds a form or navigator object to one data source, a work area number or a database server
 * object, and moves through its records, positions for an append and detects foreign changes.
 * Skip, Goto, GoTop and GoBottom select the source's area, offer the move to the skip block, and
 * select the former area again at the end. SetReadBuffer keeps the values a record had when it was
 * read, and CheckReadBuffer compares them with the stored ones, so both must use the same buffer
 * layout. The method tables at the end make these calls available by name to the runtime.
 */
#include "classlib/dataform/navigatedb.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appwin/confirmbox.h"
#include "classlib/dbserver/dbopen.h"
#include "classlib/dbserver/dbserver.h"
#include "platform/core/operators.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/controls.h"
#include "platform/gui/dataref.h"
#include "platform/gui/window.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {

// Rows of the system message table.
constexpr int MsgLastRecord = 16, MsgAppendPosition = 17, MsgFirstRecord = 18, MsgRecordChanged = 22;

// Null for a nil value, a number, a text or an object of another class, so callers use it both as
// the type test and as the cast.
std::shared_ptr<kvDbServer> serverOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<kvDbServer>(v.object()) : nullptr;
}

// Zero means unbound, so it never reaches the workspace; callers must still expect null for a
// positive number.
db::WorkArea* areaAt(int n) { return n > 0 ? db::Workspace::current().area(n) : nullptr; }

// The runtime's "!=" of a buffered value (left) and the current one: texts by the prefix
// rule, so a fixed-width field compares character by character.
bool differs(const Value& buffered, const Value& current) {
  // A change of kind is a difference, including nil against a real value; two nils are equal.
  // Arrays, blocks and objects are compared by identity further down, not by content.
  if (buffered.kind() != current.kind()) return true;
  if (buffered.isNil()) return false;
  if (buffered.isArray() || buffered.isBlock() || buffered.isObject()) return !buffered.identical(current);
  // The buffered value must stay on the left, since the prefix rule is not symmetric. A comparison
  // without a logical answer counts as a difference, which errs towards reporting a change.
  return platform::opNotEqual(buffered, current).logicalOr(true);
}

// The last test counts an invisible control as hidden only while its parent is visible. A control
// that is invisible together with its parent, such as one on a page that is not in front, is still
// compared.
bool hiddenOrDisabled(const ObjectPtr& control) {
  if (auto w = asWindow(control); w && !w->isEnabled()) return true;
  if (control->hasMethod("IsHidden") && control->send("IsHidden").logicalOr(false)) return true;
  if (auto w = asWindow(control); w && !w->isVisible() && w->parent() && w->parent()->isVisible()) return true;
  return false;
}

}  // namespace

// The pointer leads into the control itself, so it may be used only while the control lives. Null
// means that the control is neither of the two text entry classes.
bool* editAbleSlot(const ObjectPtr& control) {
  if (auto* sle = dynamic_cast<gui::VygSLE*>(control.get())) return &sle->editAble;
  if (auto* mle = dynamic_cast<gui::VygMLE*>(control.get())) return &mle->editAble;
  return nullptr;
}

bool hasEditAble(const ObjectPtr& control) { return control->hasMember("editAble") || editAbleSlot(control); }

// A member published by the control's class wins over the field of the built-in entry classes.
// Controls with neither, or with a member that answers no logical, count as editable.
bool controlEditAble(const ObjectPtr& control) {
  if (control->hasMember("editAble")) return control->send("editAble").logicalOr(true);
  if (bool* slot = editAbleSlot(control)) return *slot;
  return true;
}

// The link is looked up first in the DataRef part of the control and then among the window's event
// slots. Nil means that the control is not bound to data, and callers test for a block before
// evaluating.
Value dataLinkOf(const ObjectPtr& control) {
  if (!control) return Value();
  if (auto* ref = dynamic_cast<gui::DataRef*>(control.get()); ref && ref->dataLink.isBlock()) return ref->dataLink;
  if (auto* w = dynamic_cast<gui::Window*>(control.get()); w && w->on.dataLink) return w->on.dataLink.block;
  return Value();
}

// Puts the binding, switches, blocks and buffer back to their start values. It closes nothing: a
// source still bound here is merely forgotten, even with auto-close on, because lDbClose is
// cleared too.
NavigateDBMixin& NavigateDBMixin::InitNavigator() {
  InitContainer();
  nDbSelect = 0;
  nPreviousRec = 0;
  cDbAlias = Value("");
  lDbClose = false;
  lLastDbMove = true;
  lEnableAppend = false;
  lCheckBuffer = true;
  lEnableEOF = false;
  bSkipper = bReadBlock = bWriteBlock = bAppendBlock = bDeleteBlock = bPreReadBlock = bPreWriteBlock =
      bPostWriteBlock = Value();
  aReadBuffer = Value::array();
  aReadBufferCtrl = Value();
  oServer.reset();
  return *this;
}

// The source is closed only with auto-close on; otherwise it stays open for whoever else uses it.
// The container is closed in either case.
NavigateDBMixin& NavigateDBMixin::DestroyNavigator() {
  if (lDbClose) {
    if (oServer && oServer->Used()) {
      oServer->Close();
    } else if (auto* a = areaAt(nDbSelect); a && a->used()) {
      // DBCLOSEAREA works on the selected area, so the form's area is selected just for the close
      // and the former one comes back afterwards.
      const int previous = db::DBSELECTAREA(nDbSelect);
      db::DBCLOSEAREA();
      db::DBSELECTAREA(previous);
    }
  }
  CloseDbContainer();
  return *this;
}

// ---- binding --------------------------------------------------------------------------

void NavigateDBMixin::bindServer(const std::shared_ptr<kvDbServer>& server) {
  // The server's area stays selected on return. _Use relies on that when it reads the record
  // number, while ConnectNavigator selects the remembered area again.
  oServer = server;
  oServer->Select();
  nDbSelect = oServer->dbSelect();
  cDbAlias = oServer->Alias();
}

// Opens or adopts a source for an object that has none; lServer decides whether a text or a number
// ends up as a server object or as a plain work area. A failed open returns before the binding and
// lDbClose are touched. Unlike ConnectNavigator, it does not select the former area again.
bool NavigateDBMixin::_Use(const Value& xSource, const Value& lAutoClose, const Value& lWithIndex, const Value& lShared,
                           const Value& lReadOnly, const Value& cDbe, bool lServer) {
  // An object already bound to an area must be released first, otherwise the old source would lose
  // its owner without being closed.
  if (nDbSelect > 0) return false;
  // Arguments that are not logical fall back to defaults: the present auto-close setting, shared
  // access, writable, and with the index.
  const bool autoClose = lAutoClose.logicalOr(lDbClose);
  const bool shared = lShared.logicalOr(true);
  const bool readOnly = lReadOnly.logicalOr(false);
  const bool withIndex = lWithIndex.logicalOr(true);
  const std::string engine = cDbe.textOr();
  if (xSource.isText()) {
    if (lServer) {
      auto server = serverOf(OPENDBSERVER(xSource, withIndex, shared, readOnly, engine));
      if (!server) return false;
      oServer = server;
      nDbSelect = server->dbSelect();
      cDbAlias = server->Alias();
    } else {
      std::vector<std::string> indexes;
      if (withIndex) {
        const std::string& file = xSource.text();
        const std::size_t dot = file.rfind('.');
        const std::size_t slash = file.find_last_of("/\\");
        // The extension is cut only when the last dot follows the last slash. So "data/cust.dbf"
        // gives "data/cust", while "my.dir/cust" keeps its whole name because its dot belongs to
        // the directory.
        const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? file.substr(0, dot) : file;
        indexes.push_back(base + db::INDEXEXT());
      }
      if (!DBOPEN(true, engine, xSource.text(), {}, shared, readOnly, indexes)) return false;
      oServer.reset();
      nDbSelect = db::SELECT();
      cDbAlias = Value(db::ALIAS());
    }
  } else if (xSource.isNumber()) {
    if (lServer) {
      auto server = serverOf(OPENDBSERVER(xSource));
      if (!server) return false;
      oServer = server;
      nDbSelect = server->dbSelect();
      cDbAlias = server->Alias();
    } else {
      db::DBSELECTAREA(int(xSource.num()));
      oServer.reset();
      nDbSelect = int(xSource.num());
      cDbAlias = Value(db::ALIAS());
    }
  } else if (auto server = serverOf(xSource)) {
    bindServer(server);
  }
  lDbClose = autoClose;
  // Reads the selected area, not nDbSelect, so the source's area has to be the current one at this
  // point.
  nPreviousRec = db::RECNO();
  return true;
}

// Answers the server object when there is one, else the area number, where 0 stands for no
// binding. Both forms can be handed back to ConnectNavigator.
Value NavigateDBMixin::binding() const {
  if (oServer) return Value(ObjectPtr(oServer));
  return Value(nDbSelect);
}

bool NavigateDBMixin::IsConnected() const { return oServer != nullptr || nDbSelect > 0; }

// Binds to a source that is already open, replacing any earlier binding without closing it. A
// value that is no number, text or server leaves the binding alone, so a call with nil just
// answers the present one. The area selected by the caller is selected again before the return.
Value NavigateDBMixin::ConnectNavigator(const Value& xData, const Value& lAutoClose) {
  const int remembered = db::SELECT();
  if (xData.isNumber()) {
    // Selecting the area first lets ALIAS and RECNO, which read the current area, describe the new
    // source.
    db::DBSELECTAREA(int(xData.num()));
    nDbSelect = int(xData.num());
    cDbAlias = Value(db::ALIAS());
    oServer.reset();
    nPreviousRec = db::RECNO();
  } else if (xData.isText()) {
    db::DBSELECTAREA(xData.text());
    nDbSelect = db::SELECT();
    cDbAlias = xData;
    oServer.reset();
    nPreviousRec = db::RECNO();
  } else if (auto server = serverOf(xData)) {
    bindServer(server);
    nPreviousRec = server->Recno();
  }
  if (lAutoClose.isLogical()) lDbClose = lAutoClose.logical();
  if (remembered > 0) db::DBSELECTAREA(remembered);
  return binding();
}

// Answers the binding from before the call. Nil releases the source without closing it, and a
// value that is neither nil nor a server changes nothing.
Value NavigateDBMixin::AssignServer(const Value& server) {
  Value before = binding();
  if (auto s = serverOf(server)) {
    nDbSelect = 0;
    ConnectNavigator(Value(ObjectPtr(s)));
  } else if (server.isNil()) {
    nDbSelect = 0;
    oServer.reset();
  }
  return before;
}

Value NavigateDBMixin::DbAlias() const { return oServer ? oServer->Alias() : cDbAlias; }

// ---- selection ------------------------------------------------------------------------

int NavigateDBMixin::Select() {
  // Pairs with Select(previous): the answer is the area that was current before, and callers pass
  // it back when their work is done. An unbound object leaves the selection as it is.
  const int previous = db::SELECT();
  if (nDbSelect > 0) db::DBSELECTAREA(nDbSelect);
  return previous;
}

int NavigateDBMixin::Select(int n) {
  // Zero is skipped, so restoring is harmless when no area was selected before. The answer is this
  // object's own area, not the one that was current, so it cannot be used for a later restore.
  if (n > 0) db::DBSELECTAREA(n);
  return nDbSelect;
}

// ---- navigation -----------------------------------------------------------------------

bool NavigateDBMixin::askSkipper(int action, const Value& value, Value* answer) {
  // The action codes are 1 for top, 2 for bottom, 3 for a record number and 4 for a relative skip.
  // Any answer other than nil means that the block made the move itself; nil, or no block, leaves
  // the move to the caller.
  if (!bSkipper.isBlock()) return false;
  const Value result = bSkipper.eval(Args{containerSelf(), Value(action), value});
  if (answer) *answer = result;
  return !result.isNil();
}

// Without a server this moves the selected area, so the caller must have called Select first.
void NavigateDBMixin::moveTo(long recno) {
  if (oServer) oServer->Goto(recno);
  else db::DBGOTO(recno);
}

// An object without an area is at the end and at the beginning of the file at once, and Recno
// answers 0 for it.
bool NavigateDBMixin::Eof() const {
  if (oServer) return oServer->Eof();
  auto* a = areaAt(nDbSelect);
  return !a || a->eof();
}

bool NavigateDBMixin::Bof() const {
  if (oServer) return oServer->Bof();
  auto* a = areaAt(nDbSelect);
  return !a || a->bof();
}

long NavigateDBMixin::Recno() const {
  if (oServer) return oServer->Recno();
  auto* a = areaAt(nDbSelect);
  return a ? a->recNo() : 0;
}

// Answers whether the move reached a usable record, and keeps that in lLastDbMove. The default
// distance is 1. For example, at record 10 of 10, Skip(1) runs onto the end of file; with
// lEnableAppend off it returns to record 10, shows the last-record message and answers false,
// while with it on it stays there and answers true.
bool NavigateDBMixin::Skip(const Value& nRecs) {
  if (!IsConnected()) return false;
  const long n = nRecs.isNumber() ? long(nRecs.num()) : 1;
  const int previous = Select();
  // The record left behind is the way back from the end of file. At the end it is normally not
  // overwritten, so nPreviousRec still names a real record.
  if (!Eof() || lEnableEOF) nPreviousRec = Recno();
  int message = 0;
  // A forward skip from the end of file is refused without asking the skip block; a backward skip
  // from there goes on.
  if (Eof() && n > 0) {
    lLastDbMove = false;
  } else {
    lLastDbMove = true;
    Value answer;
    if (!askSkipper(4, Value(n), &answer)) {
      if (oServer) oServer->Skip(n);
      else db::DBSKIP(n);
    } else if (answer.isLogical()) {
      // Only a logical answer sets the result. Another non-nil answer counts as a successful move,
      // subject to the end and beginning tests below, which also apply to moves made by the block.
      lLastDbMove = answer.logical();
    }
    if (Eof()) {
      if (!lEnableAppend) {
        lLastDbMove = false;
        message = MsgLastRecord;
        moveTo(nPreviousRec);
        const bool deleted = oServer ? oServer->Deleted() : db::DELETED();
        // The way back may lead to a record deleted in the meantime. While deleted records are
        // filtered out it must not be shown, so the position goes to record 0, the empty position
        // at the end of file.
        if (platform::settings().deleted() && deleted) moveTo(0);
      } else {
        message = MsgAppendPosition;
      }
    } else if (Bof()) {
      lLastDbMove = false;
      message = MsgFirstRecord;
    }
    if (message) SETSTATUSMESSAGE(GETSYSMSG(message).textOr());
  }
  Select(previous);
  return lLastDbMove;
}

NavigateDBMixin& NavigateDBMixin::Goto(long nRecord) {
  if (!IsConnected()) return *this;
  const int previous = Select();
  // nPreviousRec is not updated here or in GoTop and GoBottom; Skip, Append and the binding calls
  // do that.
  if (!askSkipper(3, Value(nRecord))) moveTo(nRecord);
  Select(previous);
  return *this;
}

NavigateDBMixin& NavigateDBMixin::GoTop() {
  if (!IsConnected()) return *this;
  const int previous = Select();
  if (!askSkipper(1, Value(0))) {
    if (oServer) oServer->GoTop();
    else db::DBGOTOP();
  }
  Select(previous);
  return *this;
}

NavigateDBMixin& NavigateDBMixin::GoBottom() {
  if (!IsConnected()) return *this;
  const int previous = Select();
  if (!askSkipper(2, Value(0))) {
    if (oServer) oServer->GoBottom();
    else db::DBGOBOTTOM();
  }
  Select(previous);
  return *this;
}

// Moves to the empty position at the end of file; no record is added to the source by these moves.
// From record 7, Goto(0) reaches the end, nPreviousRec becomes 7 and the answer is true. If the
// end is not reached, the source goes back to record 7 and the answer is false.
bool NavigateDBMixin::Append() {
  const bool enableAppend = lEnableAppend;
  if (!IsConnected()) return false;
  bool result = true;
  long remembered = 0;
  if (oServer) {
    remembered = oServer->Recno();
    if (!oServer->Eof()) {
      // Raised only for the move, so that a Skip made meanwhile, for instance by the skip block,
      // may stay at the end of file. The former setting is put back below whatever the outcome.
      lEnableAppend = true;
      oServer->Goto(0);
      result = oServer->Eof();
      if (!result) oServer->Goto(remembered);
    }
  } else {
    const int previous = Select();
    remembered = db::RECNO();
    if (!Eof()) {
      lEnableAppend = true;
      // Unlike the server branch, this goes through the skip block, which may place the position
      // itself; Eof then decides whether the append can go on.
      Goto(0);
      result = Eof();
      if (!result) Goto(remembered);
    }
    Select(previous);
  }
  nPreviousRec = remembered;
  lEnableAppend = enableAppend;
  // The container follows only once this source is in append position.
  if (result) AppendDbContainer(false);
  return result;
}

long NavigateDBMixin::SetPreviousRec(const Value& nRecord) {
  // Zero, negative and non-numeric values are ignored. The answer is the value in force after the
  // call, unlike the property setters below, which answer the one before.
  if (nRecord.isNumber() && nRecord.num() > 0) nPreviousRec = long(nRecord.num());
  return nPreviousRec;
}

// ---- properties -------------------------------------------------------------------------

namespace {
// Answers the value before the call, so callers can save a switch and restore it later. Anything
// but a logical is a pure query.
bool assignLogical(bool& slot, const Value& v) {
  const bool before = slot;
  if (v.isLogical()) slot = v.logical();
  return before;
}
}  // namespace

bool NavigateDBMixin::DbAutoClose(const Value& v) { return assignLogical(lDbClose, v); }
bool NavigateDBMixin::EnableAppend(const Value& v) { return assignLogical(lEnableAppend, v); }
bool NavigateDBMixin::EnableCheckRecord(const Value& v) { return assignLogical(lCheckBuffer, v); }
bool NavigateDBMixin::EnableEOF(const Value& v) { return assignLogical(lEnableEOF, v); }

Value NavigateDBMixin::assignBlock(Value& slot, const Value& v) {
  // Nil is ignored like any other non-block, so a block once set can be replaced here but not
  // cleared.
  Value before = slot;
  if (v.isBlock()) slot = v;
  return before;
}

// ---- notifications of the source --------------------------------------------------------

void NavigateDBMixin::suspendSource() {
  // Suspend and reset each look up the source anew. The binding must not change between the two
  // calls, or the wrong source would be resumed.
  if (oServer) {
    oServer->SuspendNotifications();
  } else if (auto* a = areaAt(nDbSelect)) {
    a->suspendNotifications();
  }
}

void NavigateDBMixin::resetSource() {
  if (oServer) {
    oServer->ResetNotifications();
  } else if (auto* a = areaAt(nDbSelect)) {
    a->resetNotifications();
  }
}

// ---- the read buffer --------------------------------------------------------------------

NavigateDBMixin& NavigateDBMixin::SetReadBuffer() {
  // Selected first because data links and FIELDGET read the current area. The buffer holds one
  // value per listed control, or one per field with field i + 1 at index i; a pre-read block takes
  // the place of both.
  const int previous = Select();
  auto& buffer = aReadBuffer.items();
  if (bPreReadBlock.isBlock()) {
    bPreReadBlock.eval(Args{containerSelf(), aReadBuffer, aReadBufferCtrl});
  } else if (aReadBufferCtrl.isArray()) {
    const auto& controls = aReadBufferCtrl.items();
    buffer.resize(controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const Value link = controls[i].isObject() ? dataLinkOf(controls[i].object()) : Value();
      // A control without a link keeps its place with nil, so buffer and control list stay aligned
      // by index.
      buffer[i] = link.isBlock() ? link.eval() : Value();
    }
  } else if (oServer) {
    // The clamp matters because a negative count converted to size_t would ask for an enormous
    // buffer.
    buffer.resize(std::size_t(std::max(0, oServer->FCount())));
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = oServer->Fieldget(Value(int(i + 1)));
  } else {
    buffer.resize(std::size_t(std::max(0, db::FCOUNT())));
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = db::FIELDGET(int(i + 1));
  }
  Select(previous);
  return *this;
}

void NavigateDBMixin::showDifference() {
  KVCONFIRMBOX(boxOwner(), GETSYSMSG(MsgRecordChanged).textOr(), "Access", 0, 48);
}

// Answers true when the record still holds the values that were read, or when the check is
// switched off. A pre-write block replaces the whole comparison, including the message box, and
// passes unless it answers a logical false.
bool NavigateDBMixin::CheckReadBuffer() {
  if (!lCheckBuffer) return true;
  const int previous = Select();
  bool result = true;
  const auto& buffer = aReadBuffer.items();
  if (bPreWriteBlock.isBlock()) {
    result = bPreWriteBlock.eval(Args{containerSelf(), aReadBuffer, aReadBufferCtrl}).logicalOr(true);
    Select(previous);
    return result;
  }
  // The record as stored now: what another workstation wrote since the form read it must
  // be seen, also through the controls' data links, which read the area's record buffer.
  // The moves of the check are not announced.
  suspendSource();
  // Only values that were really read are compared, so an empty buffer passes.
  std::size_t n = buffer.size();
  if (oServer) {
    oServer->Goto(oServer->Recno());
  } else if (nDbSelect > 0) {
    db::DBGOTO(db::RECNO());
  }
  if (aReadBufferCtrl.isArray()) {
    const auto& controls = aReadBufferCtrl.items();
    for (std::size_t i = 0; i < n && i < controls.size(); ++i) {
      const ObjectPtr control = controls[i].isObject() ? controls[i].object() : nullptr;
      // Controls the user cannot edit at the moment are left out; a foreign change to their values
      // does not stop the write.
      if (!control || !controlEditAble(control) || hiddenOrDisabled(control)) continue;
      const Value link = dataLinkOf(control);
      if (!link.isBlock() || !differs(buffer[i], link.eval())) continue;
      result = false;
      break;
    }
  } else {
    // The smaller count keeps both sides in range: with 12 buffered values and 10 fields, 10 are
    // compared.
    n = std::min(n, std::size_t(std::max(0, oServer ? oServer->FCount() : db::FCOUNT())));
    for (std::size_t i = 0; i < n; ++i) {
      const Value current = oServer ? oServer->Fieldget(Value(int(i + 1))) : db::FIELDGET(int(i + 1));
      if (!differs(buffer[i], current)) continue;
      result = false;
      break;
    }
  }
  // Notifications and selection are restored before the box is shown, so code that runs while it
  // is open does not find them altered.
  resetSource();
  Select(previous);
  // One box however many values differ.
  if (!result) showDifference();
  return result;
}

// ---- the object and the class table ---------------------------------------------------------

Value kvNavigateDB::containerSelf() { return Value(std::static_pointer_cast<Object>(shared_from_this())); }

// Adds the navigation methods to a class definition. The object is reached by dynamic_cast to the
// mixin, so the class must derive from NavigateDBMixin, otherwise a call throws std::bad_cast.
void navigateDBMethods(platform::ClassDef& def) {
  using platform::MessageFn;
  auto nav = [](Object& o) -> NavigateDBMixin& { return dynamic_cast<NavigateDBMixin&>(o); };
  // The helpers are captured by value because the stored functions outlive this call. The answer
  // is containerSelf, which turns the mixin back into a runtime object and allows calls to be
  // chained.
  auto chain = [=](auto fn) {
    return MessageFn([=](Object& o, const Args& a) {
      fn(nav(o), a);
      return nav(o).containerSelf();
    });
  };
  auto property = [=](auto member) {
    return MessageFn([=](Object& o, const Args& a) { return Value((nav(o).*member)(a[0])); });
  };
  def.method("Skip", MessageFn([=](Object& o, const Args& a) { return Value(nav(o).Skip(a[0])); }))
      .method("Goto", MessageFn([=](Object& o, const Args& a) {
                if (!nav(o).IsConnected()) return Value(true);
                nav(o).Goto(long(a[0].numOr(0)));
                return nav(o).containerSelf();
              }))
      .method("GoTop", chain([](NavigateDBMixin& n, const Args&) { n.GoTop(); }))
      .method("GoBottom", chain([](NavigateDBMixin& n, const Args&) { n.GoBottom(); }))
      .method("Recno", MessageFn([=](Object& o, const Args&) { return Value(nav(o).Recno()); }))
      .method("IsConnected", MessageFn([=](Object& o, const Args&) { return Value(nav(o).IsConnected()); }))
      .method("SetPreviousRec", MessageFn([=](Object& o, const Args& a) { return Value(nav(o).SetPreviousRec(a[0])); }))
      .method("EOF", MessageFn([=](Object& o, const Args&) { return Value(nav(o).Eof()); }))
      .method("BOF", MessageFn([=](Object& o, const Args&) { return Value(nav(o).Bof()); }))
      .member("DbSelect", MessageFn([=](Object& o, const Args&) { return Value(nav(o).DbSelect()); }))
      .member("DbAlias", MessageFn([=](Object& o, const Args&) { return nav(o).DbAlias(); }))
      .member("DbAutoClose", property(&NavigateDBMixin::DbAutoClose))
      .member("EnableAppend", property(&NavigateDBMixin::EnableAppend))
      .member("EnableCheckRecord", property(&NavigateDBMixin::EnableCheckRecord))
      .member("EnableEOF", property(&NavigateDBMixin::EnableEOF))
      .member("SkipBlock", property(&NavigateDBMixin::SkipBlock))
      .member("ReadBlock", property(&NavigateDBMixin::ReadBlock))
      .member("WriteBlock", property(&NavigateDBMixin::WriteBlock))
      .member("AppendBlock", property(&NavigateDBMixin::AppendBlock))
      .member("DeleteBlock", property(&NavigateDBMixin::DeleteBlock))
      .member("PreReadBlock", property(&NavigateDBMixin::PreReadBlock))
      .member("PreWriteBlock", property(&NavigateDBMixin::PreWriteBlock))
      .member("PostWriteBlock", property(&NavigateDBMixin::PostWriteBlock));
}

const platform::ClassInfo& kvNavigateDB::staticClassInfo() {
  using platform::MessageFn;
  // The table is built once, on the first request, and the same reference is answered from then
  // on.
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto self = [](Object& o) -> kvNavigateDB& { return dynamic_cast<kvNavigateDB&>(o); };
    platform::ClassDef def("kvNavigateDB", {&kvDbContainer::staticClassInfo()});
    // containerSelf uses shared_from_this, so instances have to be owned by a shared_ptr, as they
    // are here.
    def.factory([] { return std::make_shared<kvNavigateDB>(); })
        .method("Init", MessageFn([=](Object& o, const Args&) { return self(o).Init().containerSelf(); }))
        .method("Create", MessageFn([=](Object& o, const Args&) { return self(o).containerSelf(); }))
        .method("Destroy", MessageFn([=](Object& o, const Args&) { return self(o).Destroy().containerSelf(); }))
        .method("Use", MessageFn([=](Object& o, const Args& a) {
                  return Value(self(o).UseNavigator(a[0], a[1], a[2], a[3], a[4], a[5]));
                }))
        .method("UseServer", MessageFn([=](Object& o, const Args& a) {
                  return Value(self(o).UseServerNavigator(a[0], a[1], a[2], a[3], a[4], a[5]));
                }))
        .method("Select", MessageFn([=](Object& o, const Args& a) {
                  // The answer depends on the form used: with a number it is the object's own
                  // area, without one the area that was selected before.
                  return Value(a[0].isNumber() ? self(o).Select(int(a[0].num())) : self(o).Select());
                }))
        .method("Append", MessageFn([=](Object& o, const Args&) { return Value(self(o).Append()); }))
        .method("Connect", MessageFn([=](Object& o, const Args& a) {
                  return a.count() == 0 ? self(o).ConnectNavigator() : self(o).ConnectNavigator(a[0], a[1]);
                }))
        .method("ConnectDB", MessageFn([=](Object& o, const Args& a) { return self(o).ConnectNavigator(a[0], a[1]); }))
        .method("ConnectServer",
                MessageFn([=](Object& o, const Args& a) { return self(o).ConnectNavigator(a[0], a[1]); }))
        .member("Server", MessageFn([=](Object& o, const Args& a) {
                  // The argument count is tested instead of nil because the two differ: no
                  // argument reads the binding, an explicit nil releases it.
                  return a.count() == 0 ? self(o).ServerBinding() : self(o).AssignServer(a[0]);
                }));
    navigateDBMethods(def);
    dbContainerMethods(def);
    return def.done();
  }();
  return info;
}

const platform::ClassInfo& KVNAVIGATEDB() { return kvNavigateDB::staticClassInfo(); }

}  // namespace vexa2
