/*
 * Shows the help text of one key and, with editing, writes it back to the help table, through a
 * server it is handed or opens from a file. A call of init comes first: it connects the server and
 * wires the blocks, and sets lOK to false if it got no server. ShowHelp then finds or adds the
 * record and displays it. The texts lie in numbered pairs of fields, TOPICn and HELPn, so changing
 * the language means linking two controls to other fields. StatusHandler turns the state changes
 * of the base into button captions and actions, and keeps the key list from moving the shared
 * record pointer during an edit.
 */
#include "classlib/dialog/kvdlghelp.h"

#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appsvc/textsplit.h"
#include "classlib/controls/ctrlhelpers.h"
#include "classlib/dbserver/dbserver.h"
#include "classlib/dialog/apphelp.h"
#include "classlib/dialog/kvdlgallhelp.h"
#include "classlib/sysutil/convert.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/desktop.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace db = platform::db;

namespace {

// The system message of a help id that has no entry.
constexpr int MsgNoHelp = 38;
// Button pictures the application supplies.
constexpr long BmpSave = 2034, BmpCancel = 2035, BmpBrowse = 2001, BmpEdit = 2076, BmpUndo = 2022;

// Only text is converted, so part has to be given in upper case: "ntx" would never be found.
bool contains(const std::string& text, const char* part) {
  return platform::UPPER(text).find(part) != std::string::npos;
}

// The index file of a table for the engine: the table's directory and base name with the
// engine's extension; empty for an engine of neither family.
std::string indexFileOf(const std::string& table, const std::string& dbe) {
  // The table C:\HELP\MAIN.DBF gives C:\HELP\MAIN.ntx for an engine named "DBFNTX" and
  // C:\HELP\MAIN.cdx for "DBFCDX".
  const PathParts p = SPLITPATH(table);
  const std::string base = p.drive + p.directory + p.name;
  if (contains(dbe, "NTX")) return base + ".ntx";
  if (contains(dbe, "CDX")) return base + ".cdx";
  return {};
}

Value block(std::function<Value(const Args&)> f) { return Value::block(std::move(f)); }

}  // namespace

kvDlgHelp::kvDlgHelp() : _kvDlgHelp(gui::AppDesktop(), nullptr) {}

// Beside HELPID each language has two fields. Three languages make 7 fields, and (7 - 1) / 2 is 3;
// with SECTION there are 8, and the integer division of 7 by 2 still gives 3.
int kvDlgHelp::languageCount() const { return server_ ? (server_->FCount() - 1) / 2 : 0; }

kvDlgHelp& kvDlgHelp::init(const Value& xHelp, const Value& dbe, const Value& language, const Value& edit,
                           const Value& title) {
  lEdit = edit.logicalOr(false);
  lOK = true;
  cDbe = dbe.textOr(db::DBESETDEFAULT());
  // An object has to be a ready server; anything else is taken as the file name of the table.
  if (xHelp.isObject()) {
    auto server = std::dynamic_pointer_cast<kvDbServer>(xHelp.object());
    if (!server) {
      // Returning here leaves blocks and links unset, so the caller has to test lOK before it uses
      // the dialog.
      lOK = false;
      return *this;
    }
    Connect(server, false);
    cHelpDBF.clear();
  } else {
    const std::string file = xHelp.textOr();
    const std::string index = indexFileOf(file, cDbe);
    // An engine of neither family gives an empty name and skips the building; the table is then
    // opened as it is.
    if (!index.empty() && !platform::sys::FILE(index)) {
      // The index is built once, with the table opened exclusively.
      const Value table = OPENDBSERVER(Value(file), false, false, false, cDbe);
      auto server = std::dynamic_pointer_cast<kvDbServer>(table.isObject() ? table.object() : nullptr);
      if (!server) {
        lOK = false;
        return *this;
      }
      const PathParts p = SPLITPATH(index);
      const std::string bag = p.drive + p.directory + p.name;
      const int previous = db::DBSELECTAREA(server->dbSelect());
      // The sequence matters: HELPID becomes order 1 and SECTION order 2, and the column ids in
      // kvDlgAllHelp rely on it. Both keys are in upper case, so searches have to be as well.
      db::ORDCREATE(bag, "HELPID", "upper(HELPID)");
      // A .cdx file holds several orders, a .ntx file one, so the contents order is made for CDX
      // alone. FIELDNAME reads the selected area, which is why the former area comes back only
      // afterwards.
      if (contains(cDbe, "CDX") && platform::UPPER(db::FIELDNAME(1)) == "SECTION")
        db::ORDCREATE(bag, "SECTION", "upper(SECTION+HELPID)");
      db::DBSELECTAREA(previous);
      // The exclusive use has to end before the table is opened again below.
      server->Close();
    }
    const Value table = OPENDBSERVER(Value(file), true, true, false, cDbe);
    auto server = std::dynamic_pointer_cast<kvDbServer>(table.isObject() ? table.object() : nullptr);
    if (!server) {
      lOK = false;
      return *this;
    }
    Connect(server, true);
    cHelpDBF = file;
  }
  // The table decides on section mode, by having the field or not; the caller has no say in it.
  lSection = server_->Fieldpos("SECTION") > 0;
  Center();

  std::weak_ptr<Window> weak = weak_from_this();
  // The blocks are kept by the dialog and its controls. A strong reference in them would keep the
  // dialog alive through its own members.
  auto me = [weak] { return std::dynamic_pointer_cast<kvDlgHelp>(weak.lock()); };
  WriteBlock = block([me](const Args& a) {
    if (auto d = me()) d->DoWrite(a[1].isObject() ? a[1].object() : nullptr, a[2].logicalOr(false));
    return Value();
  });
  ChangeState(block([me](const Args& a) {
    if (auto d = me()) d->StatusHandler(a[1].numOr(0));
    return Value();
  }));
  PostWriteBlock = block([me](const Args&) {
    if (auto d = me()) d->DoPostWrite();
    return Value();
  });
  on.resize = block([me](const Args& a) {
    // The sizes arrive as arrays of width and height; any other value becomes an empty size.
    auto size = [](const Value& v) {
      return v.isArray() && v.items().size() > 1 ? gui::Size{v.items()[0].numOr(0), v.items()[1].numOr(0)}
                                                 : gui::Size{};
    };
    if (auto d = me()) d->DoChildResize(size(a[0]), size(a[1]));
    return Value();
  });
  EnableChildResize(true);

  // Field numbers start at 1, so a missing, zero or negative language becomes 1.
  nLanguage = std::max(1, int(language.numOr(1)));
  cID.clear();
  cTitle = title;
  if (title.isText()) setTitle(title.text());

  for (const auto& [control, code] : std::initializer_list<std::pair<kvParent*, int>>{
           {txtLanguage.get(), 3}, {txtTopic.get(), 4}, {txtSection.get(), 4}, {sleTopic.get(), 4},
           {sleSection.get(), 4}, {pbCancel.get(), 2}, {cmbLanguage.get(), 3}})
    control->SetResizePos(Value(code));
  mleText->EnableResize(Value(true));

  // Needs the server and nLanguage, both settled by now, to name the fields.
  relink();
  if (lSection) sleSection->dataLink = server_->FieldWBlock("SECTION");
  sleTopic->on.validate = block([me](const Args& a) {
    auto d = me();
    // If the dialog is gone the answer is true, so that a late validation does not hold the focus
    // in the field.
    return Value(!d || d->V_Topic(a[0].isObject() ? a[0].object() : nullptr));
  });
  mleText->wordWrap = true;
  mleText->ignoreTab = false;

  pbSave->SetBitmap(Value(BmpSave));
  pbCancel->SetBitmap(Value(BmpCancel));
  pbBrowse->SetBitmap(Value(BmpBrowse));
  pbEdit->SetBitmap(Value(BmpEdit));
  pbSave->Activate(block([me](const Args&) {
    if (auto d = me()) d->Save();
    return Value();
  }));
  // The blocks given here to pbCancel and pbEdit are the starting ones; StatusHandler swaps them
  // together with the captions.
  pbCancel->Activate(block([me](const Args&) {
    if (auto d = me()) d->EndDialog();
    return Value();
  }));
  pbBrowse->Activate(block([me](const Args&) {
    if (auto d = me()) d->ShowAll();
    return Value();
  }));
  pbEdit->Activate(block([me](const Args&) {
    if (auto d = me()) d->SetEditMode(true);
    return Value();
  }));

  cmbLanguage->AddItem(helpLanguages());
  cmbLanguage->SelectItem(Value(nLanguage));
  // Set after the first selection, which therefore does not run SelectLanguage.
  cmbLanguage->on.itemSelected = block([me](const Args&) {
    if (auto d = me()) d->SelectLanguage();
    return Value();
  });
  cmbLanguage->SuspendChangeState();

  Add2WinMenu(Value(false));
  SetFirstFocusCtrl(Value(gui::WindowPtr(pbCancel)));
  return *this;
}

Value kvDlgHelp::helpLanguages() const {
  // The help object's list of {name, number}; a dialog made without one names the table's
  // languages by number.
  if (auto help = std::dynamic_pointer_cast<kvHelp>(GETAPPHELP())) {
    const Value list = help->LangData();
    if (list.isArray() && !list.items().empty()) return list;
  }
  Value list = Value::array();
  // Two languages give {"Language1", 1} and {"Language2", 2}. The number is what SelectLanguage
  // expects from the chosen item.
  for (int n = 1; n <= languageCount(); ++n)
    list.items().push_back(Value::array({"Language" + std::to_string(n), n}));
  return list;
}

// The help object's count goes before the table's. With a count of 1 the language box stays
// disabled, as there is nothing to choose.
double kvDlgHelp::helpLanguageCount() const {
  if (auto help = std::dynamic_pointer_cast<kvHelp>(GETAPPHELP())) return help->LanguageCount();
  return languageCount();
}

// Changes the links only and shows nothing: SelectLanguage loads the controls itself afterwards,
// and ShowHelp leaves that to ReadData.
void kvDlgHelp::relink() {
  if (!server_) return;
  const std::string n = std::to_string(nLanguage);
  mleText->on.dataLink = server_->FieldWBlock("HELP" + n);
  // A created entry field keeps the link of its get: it is configured again.
  const Value topic = server_->FieldWBlock("TOPIC" + n);
  if (sleTopic->Status() == 1) sleTopic->ReConfigure(Value(), topic);
  else sleTopic->dataLink = topic;
}

gui::Window& kvDlgHelp::create() {
  if (Status() == 1) return *this;
  _kvDlgHelp::create();
  if (Status() != 1) return *this;
  mleText->setFontCompoundName("10.Courier");
  if (!lSection) sleSection->Disable();
  // Save stays disabled until StatusHandler gets a state that reports something to write.
  pbSave->Disable();
  if (!lEdit) {
    pbSave->Hide();
    pbEdit->Hide();
  }
  if (!lEdit || helpLanguageCount() == 1) cmbLanguage->Disable();
  return *this;
}

kvDlgHelp& kvDlgHelp::ShowHelp(const Value& id, const Value& language, const Value& edit, const Value& title) {
  if (!server_) return *this;
  // The place to return to if the key has no entry, so that the dialog and an open list stay on
  // their record.
  const long remembered = server_->Recno();
  pbSave->Disable();
  const bool editNow = edit.logicalOr(false);
  // Buttons are touched only when the mode differs from the last call; lEdit takes the new value
  // after both tests.
  if (lEdit && !editNow) {
    pbSave->Hide();
    pbEdit->Hide();
  } else if (!lEdit && editNow) {
    pbSave->Show();
    pbBrowse->Show();
    pbEdit->Show();
  }
  lEdit = editNow;
  // Linking again is needed only for another language; without a number the current one stays.
  if (language.isNumber() && int(language.num()) != nLanguage) {
    nLanguage = int(language.num());
    relink();
    cmbLanguage->SelectItem(Value(nLanguage));
  }
  cTitle = title;
  // In upper case, as the HELPID order is built over upper(HELPID) and a new record takes this
  // text as its key.
  cID = platform::UPPER(ASSTRING(id));

  if (server_->Seek(Value(cID), std::nullopt, true, nullptr, Value(1))) {
    ReadData();
    Show();
    return *this;
  }
  if (lEdit) {
    const int previous = db::DBSELECTAREA(server_->dbSelect());
    // DBAPPEND leaves the new record locked, so its fields can be written at once. If it fails,
    // the former area is restored and nothing is shown.
    if (db::DBAPPEND()) {
      const long recno = db::RECNO();
      db::fieldPutByName("HELPID", Value(cID));
      // Gives each blank topic the key as its first text. The id "PRINT" in a table of two
      // languages puts "PRINT" into HELPID, TOPIC1 and TOPIC2, and the new row is readable in
      // either language.
      for (int n = 1; n <= languageCount(); ++n) {
        const std::string topic = "TOPIC" + std::to_string(n);
        if (db::FIELDPOS(topic) > 0 && platform::TRIM(db::fieldGetByName(topic).textOr()).empty())
          db::fieldPutByName(topic, Value(cID));
      }
      db::DBCOMMIT();
      db::DBRUNLOCK();
      db::DBSELECTAREA(previous);
      // The record was added through the db functions; going there through the server brings the
      // server, and with it the dialog, to the new record.
      server_->Goto(recno);
      if (oDlgAll) oDlgAll->oBrowse->RefreshAll();
      ReadData();
      Show();
      SetFocus(Value(gui::WindowPtr(pbEdit)));
    } else {
      db::DBSELECTAREA(previous);
    }
    return *this;
  }
  // Without editing a missing key adds nothing: the pointer goes back and a message takes the
  // place of the dialog.
  server_->Goto(remembered);
  INFOBOX(GETSYSMSG(MsgNoHelp).textOr());
  return *this;
}

kvDataDialog& kvDlgHelp::ReadData() {
  // The base loads the controls first. The list calls this method as its cursor moves, so the
  // caption below changes with the kind of record.
  kvDataDialog::ReadData();
  if (!server_) return *this;
  // A section record's key is "__SECTION" padded with blanks.
  const std::string key = server_->Fieldget(Value("HELPID")).textOr();
  txtTopic->setCaption(key.rfind("__SECTION", 0) == 0 ? "Sec&tion:" : "&Topic:");
  return *this;
}

// WriteBlock calls this with a control and the append flag. GetData brings the control's content
// to its field; a control without that method is passed over.
kvDlgHelp& kvDlgHelp::DoWrite(const ObjectPtr& control, bool append) {
  if (!control) return *this;
  if (control->hasMethod("GetData")) control->send("GetData");
  // Tied to one control, so that the key and the blank topics of an appended record are filled in
  // once and not again for the others.
  if (append && control == ObjectPtr(mleText)) {
    server_->Fieldput(Value("HELPID"), Value(cID));
    for (int n = 1; n <= languageCount(); ++n) {
      const Value topic("TOPIC" + std::to_string(n));
      if (server_->Fieldpos(topic.text()) > 0 && platform::TRIM(server_->Fieldget(topic).textOr()).empty())
        server_->Fieldput(topic, Value(cID));
    }
  }
  if (oDlgAll) oDlgAll->oBrowse->RefreshAll();
  return *this;
}

kvDlgHelp& kvDlgHelp::DoPostWrite() {
  // Entries made by AppendData(false) arrive here without a key. A topic "Printing" then gives the
  // key "PRINTING", in the upper case the searches use.
  if (platform::TRIM(server_->Fieldget(Value("HELPID")).textOr()).empty())
    server_->Fieldput(Value("HELPID"), Value(platform::UPPER(sleTopic->GetValue().textOr())));
  if (oDlgAll) oDlgAll->oBrowse->RefreshCurrent();
  return *this;
}

bool kvDlgHelp::V_Topic(const ObjectPtr& control) {
  std::string value;
  if (auto sle = std::dynamic_pointer_cast<kvSLE>(control)) value = sle->GetValue().textOr();
  value = platform::TRIM(value);
  const std::string key = platform::TRIM(server_ ? server_->Fieldget(Value("HELPID")).textOr() : std::string());
  // An empty topic is refused only while the record has no key, because DoPostWrite would then
  // have nothing to make one from. A record with a key may have its topic blank.
  if (value.empty() && key.empty()) {
    ERRORBOX("Please enter a value for Topic");
    return false;
  }
  return true;
}

// State 5 offers Edit and lets Cancel close the dialog, state 0 turns them into Undo and a Cancel
// that ends the edit, and states 2 and 4 enable Undo and Save. Other states change nothing.
kvDlgHelp& kvDlgHelp::StatusHandler(double state) {
  std::weak_ptr<Window> weak = weak_from_this();
  auto me = [weak] { return std::dynamic_pointer_cast<kvDlgHelp>(weak.lock()); };
  const int s = int(state);
  if (s == 5) {
    if (lEdit) {
      pbEdit->SetCaption(Value("&Edit"));
      pbEdit->SetBitmap(Value(BmpEdit));
      pbEdit->Enable();
      // Caption, picture and action are replaced together, since the same button serves as Edit
      // and as Undo.
      pbEdit->Activate(block([me](const Args&) {
        if (auto d = me()) d->SetEditMode(true);
        return Value();
      }));
      pbSave->Disable();
    }
    pbCancel->SetCaption(Value("&Cancel"));
    pbCancel->SetBitmap(Value(BmpCancel));
    pbCancel->Enable();
    pbCancel->Activate(block([me](const Args&) {
      if (auto d = me()) d->EndDialog();
      return Value();
    }));
    if (lEdit && helpLanguageCount() > 1) cmbLanguage->Enable();
    else cmbLanguage->Disable();
    if (oDlgAll) oDlgAll->enable();
    SetFocus(Value(gui::WindowPtr(lEdit ? pbEdit : pbCancel)));
  } else if (s == 0) {
    pbEdit->SetCaption(Value("&Undo"));
    pbEdit->SetBitmap(Value(BmpUndo));
    pbEdit->Activate(block([me](const Args&) {
      if (auto d = me()) d->UndoAll();
      return Value();
    }));
    // There is nothing to undo until state 2 or 4 arrives.
    pbEdit->Disable();
    pbCancel->SetCaption(Value("&Cancel"));
    pbCancel->SetBitmap(Value(BmpCancel));
    pbCancel->Activate(block([me](const Args&) {
      // During an edit Cancel leaves edit mode and keeps the dialog open; state 5 gives the button
      // its closing action back.
      if (auto d = me()) d->SetEditMode(false);
      return Value();
    }));
    cmbLanguage->Disable();
    // The list shares the server, so moving its cursor now would take the record away from under
    // the input.
    if (oDlgAll) oDlgAll->disable();
    Timeout = 0;
  } else if (s == 2 || s == 4) {
    pbEdit->Enable();
    pbSave->Enable();
  }
  return *this;
}

kvDlgHelp& kvDlgHelp::Save() {
  WriteData();
  SetFocus(Value(gui::WindowPtr(pbCancel)));
  return *this;
}

// There is one list for each topic dialog: while oDlgAll is set, the open list gets the focus and
// no second one is made.
kvDlgHelp& kvDlgHelp::ShowAll() {
  if (oDlgAll) {
    oDlgAll->setInputFocus();
    oDlgAll->oBrowse->setInputFocus();
    return *this;
  }
  auto list = std::make_shared<kvDlgAllHelp>(std::dynamic_pointer_cast<kvDlgHelp>(shared_from_this()));
  list->init(std::dynamic_pointer_cast<kvDlgHelp>(shared_from_this()), Value(cHelpDBF), Value(nLanguage),
             Value(lEdit), Value("All Helpkeys"));
  if (!list->lOK) return *this;
  // Stored only after a successful init, yet before create and Show, so that a resize or a close
  // during these calls already finds the list.
  oDlgAll = list;
  list->create();
  list->Show();
  return *this;
}

kvDlgHelp& kvDlgHelp::SelectLanguage() {
  const Value chosen = cmbLanguage->GetSelectedData();
  if (!chosen.isNumber()) return *this;
  nLanguage = int(chosen.num());
  relink();
  // SetData puts other texts into the controls, which must not pass for input by the user. The
  // former flag is put back, not false, in case the state was suspended already.
  const bool suspended = lSuspendState;
  lSuspendState = true;
  mleText->SetData();
  sleTopic->SetData();
  lSuspendState = suspended;
  if (oDlgAll) {
    const std::string wanted = "TOPIC" + std::to_string(nLanguage);
    auto& grid = *oDlgAll->oBrowse;
    for (int i = 1; i <= grid.colCount(); ++i) {
      auto column = grid.column(i);
      const std::string id = column ? column->ColumnID().textOr() : std::string();
      // The topic column is known by its id, so this works with and without the section column.
      if (id.rfind("TOPIC", 0) != 0) continue;
      if (id != wanted) {
        // A column is bound to its field, so it is replaced, for example TOPIC1 by TOPIC2. Topic
        // is the last definition in both layouts, so an added column takes the same place.
        grid.DelColumn(Value(i));
        const Value added = grid.AddColumnDB(Value::array({Value::array({"Topic", wanted, "", Value()})}));
        for (const Value& c : added.items())
          if (auto topic = std::dynamic_pointer_cast<xgrid::kvXColumn>(c.object())) {
            // The id is set anew; without it the next change of language would not find the
            // column.
            topic->ColumnID({Value(wanted)});
            topic->EnableColMove({Value(false)});
          }
        grid.RefreshAll();
      }
      // There is one topic column, and the grid's columns may just have changed, so the search
      // ends here.
      break;
    }
  }
  return *this;
}

kvDlgHelp& kvDlgHelp::RemoveDlgAll() {
  // Drops the reference and no more; closing the window is the business of the list's own destroy,
  // which calls this.
  oDlgAll = nullptr;
  return *this;
}

kvDlgHelp& kvDlgHelp::DoChildResize(gui::Size, gui::Size after) {
  if (!oDlgAll || oDlgAll->Status() != 1) return *this;
  // The list takes over the y and the new height and keeps its x and width: a topic dialog now 600
  // high makes the list 600 high, no wider.
  const gui::Point at = oDlgAll->currentPos();
  oDlgAll->setPosAndSize({at.x, currentPos().y}, {oDlgAll->currentSize().w, after.h});
  return *this;
}

// The pairs of tag and meaning are left in aTagHelp; the return value is the dialog, not the list.
Value kvDlgHelp::DoTagHelp() {
  aTagHelp = Value::array({Value::array({"<B>", "Bold on"}), Value::array({"</B>", "Bold off"}),
                           Value::array({"<N>", "New line"}), Value::array({"<T>", "Table on"}),
                           Value::array({"</T>", "Table off"}), Value::array({"$", "start table row"}),
                           Value::array({";", "delimiter for table columns"}),
                           Value::array({"<L>", "Link to keyword"})});
  return self();
}

void kvDlgHelp::destroy() {
  if (Status() != 1) return;
  hide();
  // The focus goes back to the form and then to the control that asked for help.
  if (cargo.isArray()) {
    // At most two entries of cargo are used, and those that are not objects are skipped. The later
    // one gets the focus last and so keeps it.
    for (std::size_t i = 0; i < 2 && i < cargo.items().size(); ++i) {
      const Value& v = cargo.items()[i];
      if (!ISOBJECTEX(v)) continue;
      if (auto w = asWindow(v.object())) w->setInputFocus();
    }
  }
  // The help object may hold another topic dialog, or none; it is told to forget its dialog only
  // if that is this one.
  if (auto help = std::dynamic_pointer_cast<kvHelp>(GETAPPHELP()); help && help->topicDialog().get() == this)
    help->RemoveDlgHelp();
  // The local reference keeps the list alive until its destroy has returned. The member is cleared
  // first, so the RemoveDlgAll that the list calls back has nothing left to release.
  if (auto list = oDlgAll) {
    oDlgAll = nullptr;
    list->hide();
    list->destroy();
  }
  _kvDlgHelp::destroy();
}

const platform::ClassInfo& kvDlgHelp::staticClassInfo() {
  using platform::MessageFn;
  // The cast to a reference throws std::bad_cast for an object of another class.
  auto self = [](Object& o) -> kvDlgHelp& { return dynamic_cast<kvDlgHelp&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<kvDlgHelp&>(o).shared_from_this()); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDlgHelp", {&_kvDlgHelp::staticClassInfo()})
          .factory([] { return std::make_shared<kvDlgHelp>(); })
          .method("init", MessageFn([=](Object& o, const Args& a) {
                    // Arguments go on by position, in the order in which init declares them.
                    self(o).init(a[0], a[1], a[2], a[3], a[4]);
                    return me(o);
                  }))
          .method("create", MessageFn([=](Object& o, const Args&) {
                    self(o).create();
                    return me(o);
                  }))
          .method("ShowHelp", MessageFn([=](Object& o, const Args& a) {
                    self(o).ShowHelp(a[0], a[1], a[2], a[3]);
                    return me(o);
                  }))
          .method("RemoveDlgAll", MessageFn([=](Object& o, const Args&) {
                    self(o).RemoveDlgAll();
                    return me(o);
                  }))
          .method("DoTagHelp", MessageFn([=](Object& o, const Args&) { return self(o).DoTagHelp(); }))
          .member("lOK", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(self(o).lOK, a); }))
          .member("lSection", MessageFn([=](Object& o, const Args&) { return Value(self(o).lSection); }))
          .member("cID", MessageFn([=](Object& o, const Args&) { return Value(self(o).cID); }))
          .done();
  return info;
}

const platform::ClassInfo& KVDLGHELP() { return kvDlgHelp::staticClassInfo(); }

namespace {
// The help object makes its topic dialog by class name: the class is known from the
// library's load on.
[[maybe_unused]] const platform::ClassInfo& registered = KVDLGHELP();
}  // namespace

}  // namespace vexa2
