/*
 * Provides the application's help: one installed help object, the labels that tie windows to help
 * ids, and the dialog that shows a topic. SETAPPHELP makes or reuses a kvHelp, whose Create()
 * checks the help source and counts its languages. SETHELPLABEL gives a window a label bound to
 * the help installed at that moment, so the help should be set up first. A label's ShowHelpLink()
 * sends its id to that help, which either passes it to the base class or opens the topic dialog.
 * Until a help is installed, APPHELP() hands out a dummy that accepts the same calls.
 */
#include "classlib/dialog/apphelp.h"

#include <mutex>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/dbserver/dbopen.h"
#include "platform/core/errorsys.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/window.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace db = platform::db;

namespace {

// Guards both globals below. It is not recursive, so code holding it must not call
// installedHelp(), APPHELP() or the setters, nor send messages to objects that might.
std::mutex g_mutex;
ObjectPtr g_help;
// Optional maker of the topic dialog; while it is empty, kvHelp::ShowHelp creates the dialog by
// its class name.
DlgHelpMaker g_dlgMaker;

// Null when nothing is installed, unlike APPHELP(), which installs a dummy in that case. The
// caller gets its own reference and can use the object after the lock is gone.
ObjectPtr installedHelp() {
  std::lock_guard lock(g_mutex);
  return g_help;
}

void installHelp(ObjectPtr help) {
  std::lock_guard lock(g_mutex);
  g_help = std::move(help);
}

// A text, a number in its default text form, anything else "".
std::string asText(const Value& v) {
  if (v.isText()) return v.text();
  if (v.isNumber()) return platform::numToText(v);
  return {};
}

// The help table's number of columns, asked of a data server.
int serverFieldCount(const ObjectPtr& server) {
  // No server, or one that cannot tell its column count, counts as 0 columns.
  if (!server || !server->hasMethod("FCount")) return 0;
  return int(server->send("FCount").numOr(0));
}

// With drive C and directory data/help, "APPHELP.DBF" becomes "C:\data\help\APPHELP.DBF". In the
// root the directory is empty and its separator is left out, giving "C:\APPHELP.DBF".
std::string fileMarkers(const std::string& name) {
  // The current drive and directory in the form the help table's name is kept in.
  std::string dir = platform::sys::CURDIR();
  for (char& c : dir)
    if (c == '/') c = '\\';
  std::string prefix = platform::sys::CURDRIVE() + ":\\";
  if (!dir.empty()) prefix += dir + "\\";
  return prefix + name;
}

bool holdsDirectory(const std::string& name) { return name.find_first_of("\\/") != std::string::npos; }

}  // namespace

// ---- kvDummyHelp -------------------------------------------------------------------

const platform::ClassInfo& kvDummyHelp::staticClassInfo() {
  // Every operation accepts any arguments and answers the dummy itself.
  auto me = [](Object& o) { return Value(ObjectPtr(dynamic_cast<kvDummyHelp&>(o).shared_from_this())); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDummyHelp")
          .method("Init", [=](Object& o, const Args&) {
            dynamic_cast<kvDummyHelp&>(o).Init();
            return me(o);
          })
          .method("Create", [=](Object& o, const Args&) { return me(o); })
          .method("ShowHelp", [=](Object& o, const Args&) { return me(o); })
          .method("Destroy", [=](Object& o, const Args&) { return me(o); })
          .member<kvDummyHelp>("HelpFile",
                               [](kvDummyHelp& h, const Args& a) { return platform::accessAssign(h.HelpFile, a); })
          .member<kvDummyHelp>("oVyg", [](kvDummyHelp& h, const Args& a) { return platform::accessAssign(h.oVyg, a); })
          .member("Cargo", [](Object& o, const Args& a) { return platform::accessAssign(o.cargo, a); })
          .done();
  return info;
}

// ---- kvHelp ------------------------------------------------------------------------

kvHelp::kvHelp(ObjectPtr parent, const Value& fileArray, const Value& title, const Value& languages)
    : parent_(std::move(parent)) {
  // The array holds the help source first, a file name or an open data server, then the text put
  // before an id and the text put after it. Missing elements read as nil.
  const Value file = fileArray.isArray() && !fileArray.items().empty() ? fileArray.items()[0] : Value();
  auto element = [&](std::size_t i) {
    return fileArray.isArray() && fileArray.items().size() > i ? fileArray.items()[i] : Value();
  };
  // A server is held as an object and leaves the file name empty; a name is kept in upper case,
  // the form sameSource() compares with.
  if (file.isObject()) oDbHelp = file.object();
  else cHelpFile = platform::UPPER(asText(file));
  cTitle = title;
  helpFile = cHelpFile;
  this->title = title.textOr();
  if (!platform::isEmptyValue(element(1))) cPreTag = asText(element(1));
  if (!platform::isEmptyValue(element(2))) cPostTag = asText(element(2));
  if (languages.isArray()) {
    // The entries go into a new array, so adding to or shortening the caller's list later does not
    // change this one.
    aLangData = Value::array(languages.items().size());
    aLangData.items() = languages.items();
    nLangCnt = double(languages.items().size());
  } else {
    aLangData = Value::array();
  }
  cDbe = db::DBESETDEFAULT();
}

kvHelp& kvHelp::Create(const Value& parent, const Value& file, const Value& titleArg) {
  // Once created, the object ignores further calls, including a new file or title.
  if (Status() == 1) return *this;
  // Parent and title count only together with a file; without one the values from the constructor
  // stand.
  if (!platform::isEmptyValue(file)) {
    if (file.isObject()) {
      oDbHelp = file.object();
      // Clears the name so that file and server do not both describe the source.
      cHelpFile.clear();
    } else {
      cHelpFile = platform::UPPER(asText(file));
    }
    if (parent.isObject()) parent_ = parent.object();
    helpFile = cHelpFile;
    title = titleArg.textOr();
    cTitle = titleArg;
  }
  create();
  if (!cTitle.isText()) cTitle = Value("Help");
  title = cTitle.text();

  // An open server needs no file check; its columns alone tell the number of languages.
  if (oDbHelp) {
    lOK = true;
    lDbf = true;
    nLangCnt = languagesOfFields(serverFieldCount(oDbHelp));
    return *this;
  }
  // "C:\DATA\APPHELP.DBF" gives "DBF" and is handled as a table. A name without a dot is compared
  // whole, so "APPHELP" is not a table and just has to exist as a file.
  const auto dot = cHelpFile.rfind('.');
  const std::string ext = platform::UPPER(dot == std::string::npos ? cHelpFile : cHelpFile.substr(dot + 1));
  if (ext == "DBF") {
    tableFromFile();
  } else if (!platform::sys::FILE(cHelpFile)) {
    WARNINGBOX("Nem találom a Súgó fájlt! (" + cHelpFile + ")" + "\r" + "A súgó funkció nem használható.", "Hiba");
    lOK = false;
  }
  return *this;
}

void kvHelp::tableFromFile() {
  // A bare name lies in the current directory; a name with a path (either separator) is kept.
  if (!holdsDirectory(cHelpFile)) cHelpFile = fileMarkers(cHelpFile);
  helpFile = cHelpFile;
  lDbf = true;
  if (!platform::sys::FILE(cHelpFile)) {
    // Answer 1 creates an empty table; any other answer marks the help as unusable.
    if (QUESTIONBOX("DBF-Helpfile not found!;File: " + cHelpFile + "; Create it?", "Error") == 1) {
      BuildHelpDB();
    } else {
      lDbf = false;
      lOK = false;
    }
    return;
  }
  // The table is opened just to count its language columns and is closed again, after which the
  // caller's work area is selected.
  const int area = db::SELECT();
  bool opened = false;
  // Without a dictionary object the table is opened directly with the engine in cDbe; otherwise
  // the dictionary opens it and the column count comes from the server it returns.
  if (!oDic) {
    if (DBOPEN(true, cDbe, cHelpFile, {}, std::nullopt, false, {}, false)) {
      opened = true;
      nLangCnt = languagesOfFields(db::FCOUNT());
      db::DBCLOSEAREA();
      db::DBSELECTAREA(area);
    }
  } else if (oDic->hasMethod("OpenServer")) {
    if (const ObjectPtr server = objectOf(oDic->send("OpenServer", {Value(cHelpFile)}))) {
      opened = true;
      nLangCnt = languagesOfFields(serverFieldCount(server));
      if (server->hasMethod("Close")) server->send("Close");
    }
  }
  // Reached when the open failed on either route, and also when the dictionary has no OpenServer
  // method.
  if (!opened) {
    ERRORBOX("Can not open DBF-Helpfile!File: " + cHelpFile);
    lDbf = false;
    lOK = false;
  }
}

kvHelp& kvHelp::BuildHelpDB() {
  Value columns = Value::array({Value::array({"SECTION", "C", 3, 0}), Value::array({"HELPID", "C", 50, 0})});
  // A memo for the text and a title column for each language: nLangCnt 2 gives SECTION, HELPID,
  // HELP1, TOPIC1, HELP2, TOPIC2. SetLanguage() builds its field name from the same HELP prefix
  // and number.
  for (int i = 1; i <= int(nLangCnt); ++i) {
    columns.items().push_back(Value::array({"HELP" + std::to_string(i), "M", 10, 0}));
    columns.items().push_back(Value::array({"TOPIC" + std::to_string(i), "C", 50, 0}));
  }
  const auto dot = cHelpFile.rfind('.');
  // The index takes the table's path without the extension: "C:\DATA\APPHELP.DBF" gives
  // "C:\DATA\APPHELP".
  cIFile = dot == std::string::npos ? cHelpFile : cHelpFile.substr(0, dot);
  if (!db::DBCREATE(cHelpFile, columns, cDbe)) return *this;
  // Remembered before the new table is opened, so that the caller's area can be selected again
  // after the close.
  const int area = db::SELECT();
  if (!DBOPEN(true, cDbe, cHelpFile, {}, false, false, {}, false)) return *this;
  // The index file holds the lookup order. The contents order ("upper(SECTION+HELPID)")
  // needs an engine that keeps several orders in one file; the engines here keep one
  // order per file, so it is not made.
  db::ORDCREATE(cIFile, "HELPID", "upper(HELPID)");
  db::DBCLOSEAREA();
  db::DBSELECTAREA(area);
  return *this;
}

kvHelp& kvHelp::Destroy() {
  if (const ObjectPtr dlg = oDlgHelp) {
    // Cleared before the dialog is told to go, so a call back into this object during its
    // destruction finds no dialog. The local reference keeps the dialog alive until both messages
    // are sent.
    oDlgHelp = nullptr;
    if (dlg->hasMethod("Hide")) dlg->send("Hide");
    if (dlg->hasMethod("Destroy")) dlg->send("Destroy");
  }
  oDbHelp = nullptr;  // the caller owns the server; it stays open
  destroy();
  return *this;
}

Value kvHelp::ShowHelp(const Value& id) {
  // A source that is not a table is left to the base class, with the id wrapped in the two tags:
  // "h_", INTRO and ".htm" give "h_INTRO.htm".
  if (!lDbf) return Value(showHelp(cPreTag + asText(id) + cPostTag));
  const Value self{ObjectPtr(shared_from_this())};

  // The form that asks: from the focus up to a dialog, a view, the desktop or a window
  // that has no parent.
  ObjectPtr focus = gui::SetAppFocus();
  oCtrl = focus;
  ObjectPtr w = focus;
  // Climbs parent by parent, by message where the object has GetParent and through the window
  // class otherwise. When no parent is left, w stays on the last window found instead of becoming
  // null.
  while (w && !w->isDerivedFrom("VygDialog") && !w->isDerivedFrom("kvSdiView") && !w->isDerivedFrom("VygDesktop")) {
    ObjectPtr up;
    if (w->hasMethod("GetParent")) up = objectOf(w->send("GetParent"));
    else if (auto win = asWindow(w)) up = win->parent();
    else break;
    if (!up) break;
    w = up;
  }
  oDlg = w;
  // A request from inside the topic dialog itself is dropped, so the dialog is not recorded as the
  // form that asked for it.
  if (isA(oDlg, "kvDlgHelp")) return self;

  if (!oDlgHelp) {
    // The order is a contract with the maker and with the dialog's init: help source, engine,
    // language number, edit flag, title.
    const Args args{HelpFile(), Value(cDbe), Value(nLanguage), Value(lEdit), cTitle};
    DlgHelpMaker maker;
    {
      // The maker is copied under the lock and called after it is released, since building a
      // dialog may reach APPHELP(), which takes the same mutex.
      std::lock_guard lock(g_mutex);
      maker = g_dlgMaker;
    }
    ObjectPtr dlg;
    if (maker) {
      dlg = maker(args);
    } else if ((dlg = platform::createObject("kvDlgHelp")) && dlg->hasMethod("init")) {
      dlg->send("init", args);
    }
    if (!dlg) return self;
    // A dialog may report through lOK that it cannot work. It is then dropped without being
    // stored, and the next request tries again with a new one.
    if (IsMemberVar(Value(dlg), "lOK") || IsMethod(Value(dlg), "lOK")) {
      if (!dlg->send("lOK").logicalOr(false)) return self;
    }
    if (dlg->hasMethod("create")) dlg->send("create");
    // Stored for reuse: later requests skip the creation and just send ShowHelp with the new id.
    oDlgHelp = dlg;
  }
  const ObjectPtr dlg = oDlgHelp;
  if (dlg->hasMethod("ShowHelp")) dlg->send("ShowHelp", {id, Value(nLanguage), Value(lEdit), cTitle});
  // Tells the dialog which form and control asked. It is renewed on each request, because the same
  // dialog serves different forms.
  dlg->cargo = Value::array({objectValue(oDlg), objectValue(oCtrl)});
  return self;
}

double kvHelp::SetLanguage(const Value& language) {
  const double before = nLanguage;
  if (language.isNumber()) {
    const double n = language.num();
    // Takes whole numbers from 1 to nLangCnt. With two languages, 2 selects HELP2, while 0, 3 and
    // 1.5 change nothing; the answer is the earlier number in all cases.
    if (n >= 1 && n <= nLangCnt && n == platform::INT(n)) {
      nLanguage = n;
      cHelpField = "HELP" + std::to_string(int(n));
    }
  }
  return before;
}

Value kvHelp::HelpTitle(const Value& t) {
  const Value before = cTitle;
  // Anything but text is a plain query. A text goes to both cTitle, which is passed to the dialog,
  // and the window title, which must stay in step.
  if (t.isText()) {
    cTitle = t;
    title = t.text();
  }
  return before;
}

bool kvHelp::EnableEdit(const Value& on) {
  const bool before = lEdit;
  // A value that is not logical leaves the setting as it is, so the call can also serve as a
  // query.
  if (on.isLogical()) lEdit = on.logical();
  return before;
}

// The server takes precedence over the file name; sameSource() and the dialog both see the source
// in this form.
Value kvHelp::HelpFile() const { return oDbHelp ? Value(oDbHelp) : Value(cHelpFile); }

const platform::ClassInfo& kvHelp::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](Object& o) -> kvHelp& { return dynamic_cast<kvHelp&>(o); };
  // Hands back the object itself so that calls can be chained. This needs the help to be owned by
  // a shared pointer.
  auto me = [](Object& o) { return Value(ObjectPtr(dynamic_cast<kvHelp&>(o).shared_from_this())); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvHelp", {&VygHelp::staticClassInfo()})
          .method("Create", MessageFn([=](Object& o, const Args& a) {
                    self(o).Create(a[0], a[1], a[2]);
                    return me(o);
                  }))
          .method("Destroy", MessageFn([=](Object& o, const Args&) {
                    self(o).Destroy();
                    return me(o);
                  }))
          .method("ShowHelp", MessageFn([=](Object& o, const Args& a) { return self(o).ShowHelp(a[0]); }))
          .method("ShowHelpContents", MessageFn([=](Object& o, const Args&) { return Value(self(o).ShowHelpContents()); }))
          .method("ShowHelpIndex", MessageFn([=](Object& o, const Args&) { return Value(self(o).ShowHelpIndex()); }))
          .method("RemoveDlgHelp", MessageFn([=](Object& o, const Args&) {
                    self(o).RemoveDlgHelp();
                    return me(o);
                  }))
          .method("SetLanguage", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetLanguage(a[0])); }))
          .method("HelpTitle", MessageFn([=](Object& o, const Args& a) { return self(o).HelpTitle(a[0]); }))
          .member("EnableEdit", MessageFn([=](Object& o, const Args& a) { return Value(self(o).EnableEdit(a[0])); }))
          .member("HelpFile", MessageFn([=](Object& o, const Args&) { return self(o).HelpFile(); }))
          .member("LanguageCount", MessageFn([=](Object& o, const Args&) { return Value(self(o).LanguageCount()); }))
          .member("LangData", MessageFn([=](Object& o, const Args&) { return self(o).LangData(); }))
          .member("lOK", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(self(o).lOK, a); }))
          .member("oCtrl", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(self(o).oCtrl, a); }))
          .member("oDlg", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(self(o).oDlg, a); }))
          .member("Cargo", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(self(o).Cargo, a); }))
          .member("cDbe", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(self(o).cDbe, a); }))
          .member("oDic", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(self(o).oDic, a); }))
          .done();
  return info;
}

// ---- kvHelpLabel -------------------------------------------------------------------

namespace {
std::string labelId(const Value& id) { return platform::UPPER(asText(id)); }
}  // namespace

kvHelpLabel::kvHelpLabel(const Value& id) {
  if (!platform::isEmptyValue(id)) uID_ = labelId(id);
  helpID = uID_;
}

kvHelpLabel& kvHelpLabel::Create(const Value& id) {
  // An id from the constructor wins over the argument, and the procedure name is the last resort.
  if (uID_.empty()) uID_ = labelId(id);
  if (uID_.empty()) uID_ = platform::UPPER(platform::procName(0));
  helpID = uID_;
  // The label keeps the help installed now; it does not follow a later change.
  helpObj_ = installedHelp();
  // Null when the installed help is not a VygHelp. helpObj_ still holds it, so ShowHelpLink() can
  // reach it by message.
  helpObject = std::dynamic_pointer_cast<gui::VygHelp>(helpObj_);
  return *this;
}

Value kvHelpLabel::ShowHelpLink() {
  // Sent by name, so any object with a ShowHelp method can serve; the base class is the fallback
  // when no help was installed or it lacks the method.
  if (helpObj_ && helpObj_->hasMethod("ShowHelp")) return helpObj_->send("ShowHelp", {Value(helpID)});
  return Value(VygHelpLabel::ShowHelpLink());
}

const platform::ClassInfo& kvHelpLabel::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](Object& o) -> kvHelpLabel& { return dynamic_cast<kvHelpLabel&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvHelpLabel", {&VygHelpLabel::staticClassInfo()})
          .method("Create", MessageFn([=](Object& o, const Args& a) {
                    return Value(ObjectPtr(self(o).Create(a[0]).shared_from_this()));
                  }))
          .method("ShowHelpLink", MessageFn([=](Object& o, const Args&) { return self(o).ShowHelpLink(); }))
          .member("helpObject", MessageFn([=](Object& o, const Args&) { return objectValue(self(o).help()); }))
          .done();
  return info;
}

// ---- the installed help ------------------------------------------------------------

ObjectPtr APPHELP() {
  std::lock_guard lock(g_mutex);
  // Made under the lock, so two threads asking first at the same time get the same dummy.
  if (!g_help) g_help = std::make_shared<kvDummyHelp>();
  return g_help;
}

ObjectPtr GETAPPHELP() { return APPHELP(); }

ObjectPtr setAppHelp(ObjectPtr help) {
  // The previous help is returned without being destroyed, so the caller can put it back. Setting
  // null makes the next APPHELP() install a new dummy.
  std::lock_guard lock(g_mutex);
  ObjectPtr old = std::move(g_help);
  g_help = std::move(help);
  return old;
}

DlgHelpMaker setDlgHelpMaker(DlgHelpMaker maker) {
  std::lock_guard lock(g_mutex);
  DlgHelpMaker old = std::move(g_dlgMaker);
  g_dlgMaker = std::move(maker);
  return old;
}

namespace {

// Whether the installed help serves the help source given (its first file-array element).
bool sameSource(const ObjectPtr& help, const Value& source) {
  // A help that cannot name its source counts as a different one, and SETAPPHELP then replaces it.
  if (!help->hasMember("HelpFile") && !help->hasMethod("HelpFile")) return false;
  const Value held = help->send("HelpFile");
  // A data server is the same source only as the same object.
  if (source.isObject() || held.isObject()) return source.isObject() && held.isObject() && source.object() == held.object();
  return held.textOr() == platform::UPPER(asText(source));
}

}  // namespace

ObjectPtr SETAPPHELP(const Value& source, const Value& titleArg, const Value& editArg, const Value& languageArg,
                     const Value& languages, const Value& dicOrEngine) {
  // Three fixed slots for source, text before and text after; shorter arrays leave nil behind and
  // further elements are ignored.
  Value files = Value::array(3);
  if (source.isArray()) {
    for (std::size_t i = 0; i < 3 && i < source.items().size(); ++i) files.items()[i] = source.items()[i];
  } else {
    files.items()[0] = source;
  }
  if (platform::isEmptyValue(files.items()[0])) files.items()[0] = Value("AppHelp.dbf");
  const Value edit = editArg.isLogical() ? editArg : Value(false);
  const Value language = languageArg.isNumber() ? languageArg : Value(1);

  Value list;
  if (languages.isArray()) {
    list = languages;  // changed in place, as the caller's array
  } else {
    // A number gives that many made-up names and anything else gives two, "Language1" and
    // "Language2".
    const int count = languages.isNumber() ? int(languages.num()) : 2;
    list = Value::array();
    for (int i = 1; i <= count; ++i) list.items().push_back(Value("Language" + std::to_string(i)));
  }
  // Turns each entry into a pair of name and number, counted from 1 as SetLanguage() expects: the
  // second of two names, "German", becomes {"German", 2}.
  for (std::size_t i = 0; i < list.items().size(); ++i)
    list.items()[i] = Value::array({list.items()[i], Value(int(i + 1))});

  ObjectPtr help = installedHelp();
  // A help for another source is destroyed and taken out before its successor is made, so the two
  // are not open side by side.
  if (help && !sameSource(help, files.items()[0])) {
    if (help->hasMethod("Destroy")) help->send("Destroy");
    installHelp(nullptr);
    help = nullptr;
  }
  // A dummy is replaced even when its source compares equal.
  if (!help || help->isDerivedFrom("kvDummyHelp")) {
    auto made = std::make_shared<kvHelp>(GETAPP(), files, titleArg, list);
    installHelp(made);
    // The dictionary or engine has to be set before Create(), which uses it to open or build the
    // table.
    if (dicOrEngine.isObject()) made->oDic = dicOrEngine.object();
    else if (dicOrEngine.isText()) made->cDbe = dicOrEngine.text();
    else made->cDbe = db::DBESETDEFAULT();
    made->Create();
    // From here on the new help and a reused one are treated alike.
    help = made;
  } else if (!platform::isEmptyValue(titleArg) && help->hasMethod("HelpTitle")) {
    help->send("HelpTitle", {titleArg});
  }
  // Applied to new and reused helps: leaving out the edit argument switches editing off, and
  // leaving out the language selects 1. The language comes after Create() because its range check
  // needs the counted languages.
  if (help->hasMember("EnableEdit") || help->hasMethod("EnableEdit")) help->send("EnableEdit", {edit});
  if (help->hasMethod("SetLanguage")) help->send("SetLanguage", {language});
  return help;
}

std::string SETHELPLABEL(const Value& window, const Value& idArg) {
  if (!window.isObject()) return {};
  // Without an id the procedure name serves. Colons become underscores, so "kvForm:init" gives
  // "KVFORM_INIT".
  std::string id = platform::isEmptyValue(idArg) ? platform::procName(0) : asText(idArg);
  id = platform::UPPER(id);
  for (char& c : id)
    if (c == ':') c = '_';
  auto label = std::make_shared<kvHelpLabel>();
  // Binds the label to the help installed now; with none installed it holds no help object, and a
  // later SETAPPHELP does not reach it.
  label->Create(Value(id));
  const ObjectPtr& w = window.object();
  // A window gets the label directly and another object through its helpLink member. The id is
  // returned even when the object has neither and the label is dropped.
  if (auto win = asWindow(w)) win->helpLink = Value(ObjectPtr(label));
  else if (w->hasMember("helpLink")) w->send("helpLink", {Value(ObjectPtr(label))});
  return id;
}

const platform::ClassInfo& KVHELP() { return kvHelp::staticClassInfo(); }
const platform::ClassInfo& KVHELPLABEL() { return kvHelpLabel::staticClassInfo(); }
const platform::ClassInfo& KVDUMMYHELP() { return kvDummyHelp::staticClassInfo(); }

}  // namespace vexa2
