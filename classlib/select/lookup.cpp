/*
 * Shows the text that belongs to a code and lets the user pick a code from a table. Both jobs wrap
 * the table in a SelectSource and do their moves while a SourceState lives, so seeks and jumps
 * stay inside that block. Whatever is needed from the found record must be read before the block
 * closes. Caption, form validation and moving on follow after it, when the table is back in place.
 */
#include "classlib/select/lookup.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/eventloop.h"
#include "classlib/select/fieldvalue.h"
#include "classlib/select/selectvalue.h"
#include "classlib/select/source.h"
#include "classlib/sle/kvsle.h"
#include "classlib/sysutil/convert.h"
#include "classlib/xbrowse/xbrowse.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "platform/gui/window.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {
constexpr int kFocusGained = 1048628, kFocusLost = 1048629;
}

void SHOWLONGTEXT(const Value& label, const Value& codeArg, const Value& table, const Value& order,
                  const Value& what, const Value& prefix, const Value& suffix) {
  // An object is taken as an entry field and its value is read; anything else is the code itself.
  const Value code = codeArg.isObject() ? fieldValue(codeArg) : codeArg;
  const SelectSource src(table);
  Value text;
  {
    const SourceState state(src, platform::isEmptyValue(order) ? Value() : order);
    // A server's scope does not hide the code: it is lifted for the seek and put back.
    kvDbServer* server = src.server();
    const Value scope = server ? server->SaveScope() : Value();
    if (server) server->ClearScope();
    Value key = code;
    // Prefix and suffix join only text: prefix "A", code "12" and suffix "X" seek "A12X", while a
    // numeric code is sought unchanged.
    if (prefix.isText() && code.isText()) key = Value(prefix.text() + code.text());
    if (suffix.isText() && key.isText()) key = Value(key.text() + suffix.text());
    if (!key.isNil()) {
      // The test is on the finished key, so an empty code with a prefix is still sought. Record 0
      // gives the empty record's field values.
      if (key.isText() && key.text().empty()) src.go(0);
      else src.seek(key);
    }
    if (what.isBlock()) {
      // A block may use fields of the current work area, so a plain area is selected while it
      // runs. A server is reached through the block's argument instead.
      if (src.area() > 0 && !server) {
        db::AreaSelect sel(src.area());
        text = what.eval(platform::Args{table});
      } else {
        text = what.eval(platform::Args{table});
      }
    } else {
      text = src.field(what);
    }
    // The text is already read here, so putting the scope back cannot change it.
    if (server) server->RestoreScope(scope);
  }
  if (auto w = label.isObject() ? std::dynamic_pointer_cast<gui::Window>(label.object()) : nullptr)
    w->setCaption(platform::RTRIM(ASSTRING(text)));
}

void KVSHOWLONGTEXT(const Value& label, const Value& code, const Value& table, const Value& order, const Value& what,
                    const Value& prefix, const Value& suffix) {
  SHOWLONGTEXT(label, code, table, order, what, prefix, suffix);
}

Value LOOKUPTAB(const Value& table, const Value& order, const Value& field, const Value& prefixArg, const Value& sle,
                const Value& padTemplate, const Value& headings, const Value& fields, const Value& colInfo,
                const Value& scope, const Value& title, const Value& helpId, const Value& viewOnlyArg,
                const Value& size, const Value& moveOnArg, bool* postEnter) {
  const int areaBefore = db::SELECT();
  const bool viewOnly = viewOnlyArg.logicalOr(false), moveOn = moveOnArg.logicalOr(true);
  const std::string prefix = prefixArg.isText() ? prefixArg.text() : std::string();
  const SelectSource src(table);
  const bool isField = sle.isObject() && sle.object();
  platform::ObjectPtr form;
  Value result("");
  bool written = false;
  {
    const SourceState state(src, platform::isEmptyValue(order) ? Value() : order);
    Value value;
    if (isField) {
      value = fieldValue(sle);
      if (padsCode(value, padTemplate)) {
        value = padToTemplate(value, padTemplate);
        writeField(sle, value, Value(true));
      }
      const Value parent = sle.object()->hasMethod("GetParent") ? sle.object()->send("GetParent") : Value();
      form = parent.isObject() ? parent.object() : KVGETPARENTFORM(sle.object());
      // Validation of the form stays off while the dialog is open and the field is written; it
      // must be switched on again below.
      if (form && form->hasMethod("SetValidation")) form->send("SetValidation", {Value(false)});
    } else {
      value = sle;
      // A plain value is brought to the template's width, a longer one cut to it as well.
      if (padsCode(value, padTemplate))
        value = Value(platform::PADL(platform::ALLTRIM(value.text()), long(platform::LEN(padTemplate.text())),
                                     platform::LEFT(padTemplate.text(), 1)));
    }
    // The prefix is added after the padded code went back into the field, so it only steers the
    // search. With template "00000" and prefix "A", a plain "42" becomes "00042", then "A00042".
    if (value.isText()) value = Value(prefix + value.text());
    YIELDEVENTLOOP(std::vector<int>{kFocusGained, kFocusLost});
    const Value columns = xgrid::XBUILDCOLUMN(headings, fields, colInfo);
    // Mode 0 only browses; mode 2 returns the chosen row at once, or 0 when cancelled.
    const Value record = KVSELECTVALUE(Value(form), Value(viewOnly ? 0 : 2), title, table, columns, scope, value,
                                       Value(), size, helpId, Value());
    if (!viewOnly && record.isNumber() && record.num() > 0) {
      src.go(long(record.num()));
      if (isField) {
        const Value chosen = src.field(field);
        writeField(sle, chosen, Value(true));
        result = chosen;
        written = true;
      }
    }
  }
  db::DBSELECTAREA(areaBefore);
  if (form && form->hasMethod("SetValidation")) form->send("SetValidation", {Value(true)});
  // A written value implies an entry field, so the object is present here. Validation runs only
  // now because the form accepts it again.
  if (written && moveOn) {
    auto entry = std::dynamic_pointer_cast<kvSLE>(sle.object());
    if (entry && entry->IsSelectMode()) {
      if (postEnter) *postEnter = true;
    } else if (entry) {
      entry->Validate();
    } else if (sle.object()->hasMethod("Validate")) {
      sle.object()->send("Validate");
    }
  }
  return result;
}

}  // namespace vexa2
