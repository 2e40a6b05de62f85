/*
 * Reads, writes and refocuses an entry field by sending it messages by name, so a plain value can
 * stand where a field object is expected. The padding and prefix helpers work on values alone and
 * hand back unchanged what they do not apply to. Refocusing goes through the form when it has
 * SetValidation, and otherwise straight to the field's window.
 */
#include "classlib/select/fieldvalue.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Value;
namespace gui = platform::gui;

namespace {
constexpr int kFocusGained = 1048628, kFocusLost = 1048629;
constexpr int kValidCaption = 55;
}  // namespace

Value fieldValue(const Value& field) {
  if (!field.isObject() || !field.object()) return field;
  return field.object()->send("GetValue");
}

void writeField(const Value& field, const Value& value, const Value& changed) {
  if (field.isObject() && field.object()) field.object()->send("SetData", {value, Value(), changed});
}

bool padsCode(const Value& value, const Value& padTemplate) {
  return value.isText() && padTemplate.isText() && !padTemplate.text().empty();
}

Value padToTemplate(const Value& value, const Value& padTemplate) {
  if (!padsCode(value, padTemplate)) return value;
  std::string code = platform::ALLTRIM(value.text());
  const long width = long(platform::LEN(padTemplate.text()));
  // With the template "0000" the code " 42 " is trimmed to "42" and becomes "0042". A code as long
  // as the template or longer is only trimmed, never cut.
  if (long(platform::LEN(code)) < width) code = platform::PADL(code, width, platform::LEFT(padTemplate.text(), 1));
  return Value(code);
}

Value withPrefix(const Value& prefix, const Value& value) {
  return prefix.isText() && value.isText() ? Value(prefix.text() + value.text()) : value;
}

void refusalBox(const std::string& text) {
  YIELDEVENTLOOP(std::vector<int>{kFocusGained, kFocusLost});
  ERRORBOX(text, GETSYSMSG(kValidCaption).textOr());
}

platform::ObjectPtr formOf(const Value& field) {
  if (!field.isObject() || !field.object() || !field.object()->hasMethod("GetParent")) return nullptr;
  return KVGETPARENTFORM(field.object());
}

void refocusField(const Value& field, const platform::ObjectPtr& form, bool direct) {
  // Validation goes off before the focus event is posted, and the event loop runs before the
  // return so that the event does not stay queued. On this path the direct flag plays no part.
  if (form && form->hasMethod("SetValidation")) {
    form->send("SetValidation", {Value(false)});
    if (auto w = std::dynamic_pointer_cast<gui::Window>(form)) gui::PostAppEvent(kvDialog::EvRefocus, field, Value(), w);
    YIELDEVENTLOOP();
    return;
  }
  if (!direct) return;
  if (auto w = field.isObject() ? std::dynamic_pointer_cast<gui::Window>(field.object()) : nullptr) w->setInputFocus();
}

}  // namespace vexa2
