/*
 * Checks entry fields: not empty, key present, key not yet present, or accepted by a block. Each
 * check takes the field's value, pads it to a template where one applies, tests it, shows a
 * message on refusal and sends the focus back to the field. V_ISKEY() and V_UNIQUEKEY() share
 * keyCheck(), while XVALIDATE() has its own sequence in which a block can overrule the table. Both
 * hold a SourceState around the seek, and it is gone before the focus moves.
 */
#include "classlib/select/validate.h"

#include "classlib/appsvc/sysmsg.h"
#include "classlib/select/fieldvalue.h"
#include "classlib/select/source.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Value;

namespace {

constexpr int kEmpty = 56, kNotValid = 57, kNotUnique = 58;

bool isEmpty(const Value& v) { return platform::isEmptyValue(v); }

std::string sysText(int row) { return GETSYSMSG(row).textOr(); }

// The message argument: true (or anything but a text or a logical) the library's row, a
// text that text, false none.
void refuse(const Value& message, int row, bool textAllowed = true) {
  if (message.isLogical() && !message.logical()) return;
  // With textAllowed false a caller's text is passed over in favour of the library's row.
  // keyCheck() uses this for an empty value, so a text written for a wrong key does not appear
  // there.
  refusalBox(message.isText() && textAllowed ? message.text() : sysText(row));
}

Value rtrimText(const Value& v) { return v.isText() ? Value(platform::RTRIM(v.text())) : v; }

// The runtime's addition of a prefix or suffix: texts are joined, other values stay apart.
Value added(const Value& a, const Value& b) {
  if (a.isText() && b.isText()) return Value(a.text() + b.text());
  if (a.isNumber() && b.isNumber()) return Value(a.num() + b.num());
  return b.isNil() ? a : b;
}

// A check block's answer: a logical as it is, anything else true when not empty.
bool blockSays(const Value& check, const Value& arg) {
  const Value r = check.eval(platform::Args{arg});
  return r.isLogical() ? r.logical() : !isEmpty(r);
}

// unique turns the test round: false demands that the key is found, true that it is not.
bool keyCheck(bool unique, const Value& formArg, const Value& sle, const Value& allArg, const Value& padTemplate,
              const Value& table, const Value& order, const Value& prefix, const Value& suffix,
              const Value& emptyOkArg, const Value& messageArg, const Value& useSelectArg,
              const Value& onlyOnAllArg) {
  Value value = fieldValue(sle);
  const bool all = allArg.logicalOr(false), emptyOk = emptyOkArg.logicalOr(false),
             useSelect = useSelectArg.logicalOr(false), onlyOnAll = onlyOnAllArg.logicalOr(false);
  // Anything that is neither a logical nor a text, NIL included, counts as true and brings up the
  // library's message.
  const Value message = messageArg.isLogical() || messageArg.isText() ? messageArg : Value(true);
  if (onlyOnAll && !all) return true;
  if (emptyOk && isEmpty(value)) return true;

  bool result = true;
  {
    // The block ends before the focus is moved below, so the table has its old order and record
    // back by then. src must be declared before state, which refers to it.
    const SelectSource src(table);
    const SourceState state(src, order);
    const bool isField = sle.isObject() && sle.object();
    // A second try is allowed only for a real field checked by itself that has a selection block.
    // While it is pending, a refusal shows no message.
    bool pending = isField && !all && useSelect && sle.object()->send("SelectBlock").isBlock();
    for (;;) {
      result = true;
      // Inside the loop because the value offered by the selection needs the same padding as the
      // typed one.
      if (padsCode(value, padTemplate)) {
        value = padToTemplate(value, padTemplate);
        if (isField) writeField(sle, value, Value(true));
      }
      Value key = unique ? rtrimText(value) : value;
      if (!prefix.isNil()) key = added(prefix, key);
      if (!suffix.isNil()) key = added(key, suffix);
      // Tests the value and not the key, since a prefix alone would make the key look filled.
      if (isEmpty(value)) {
        if (!emptyOk) {
          result = false;
          if (!pending) refuse(message, kEmpty, false);
        }
      } else if (src.seek(key) == unique) {
        // Reached when the seek's answer equals unique: found although the key must be new, or not
        // found although it must exist.
        result = false;
        if (!pending) refuse(message, unique ? kNotUnique : kNotValid);
      }
      // Ends after two passes at most, because pending is cleared before the second one.
      if (!pending || result) break;
      // Refused as the field is left: the field's own selection offers a value, which is
      // checked once more, and that check decides.
      pending = false;
      sle.object()->send("EvalSelectBlock");
      value = fieldValue(sle);
    }
  }
  if (!result && !all) {
    // Without a form object refocusField() is given a null pointer.
    const platform::ObjectPtr form = formArg.isObject() ? formArg.object() : nullptr;
    refocusField(sle, form, true);
  }
  return result;
}

}  // namespace

bool V_NOTEMPTY(const Value& formArg, const Value& sle, const Value& allArg, const Value& messageArg,
                const Value& onlyOnAllArg) {
  Value value = fieldValue(sle);
  const bool all = allArg.logicalOr(false), onlyOnAll = onlyOnAllArg.logicalOr(false);
  const Value message = messageArg.isLogical() || messageArg.isText() ? messageArg : Value(true);
  if (onlyOnAll && !all) return true;
  // A text made of blanks alone counts as empty.
  value = rtrimText(value);
  if (!isEmpty(value)) return true;
  refuse(message, kEmpty);
  if (formArg.isObject()) refocusField(sle, formArg.object(), false);
  return false;
}

// The same test under a second name: true when the value is not empty.
bool V_EMPTY(const Value& form, const Value& sle, const Value& all, const Value& message, const Value& onlyOnAll) {
  return V_NOTEMPTY(form, sle, all, message, onlyOnAll);
}

bool V_ISKEY(const Value& form, const Value& sle, const Value& all, const Value& padTemplate, const Value& table,
             const Value& order, const Value& prefix, const Value& suffix, const Value& emptyOk, const Value& message,
             const Value& useSelect, const Value& onlyOnAll) {
  return keyCheck(false, form, sle, all, padTemplate, table, order, prefix, suffix, emptyOk, message, useSelect,
                  onlyOnAll);
}

// True when no record has the key; V_ISKEY() is true when one has.
bool V_UNIQUEKEY(const Value& form, const Value& sle, const Value& all, const Value& padTemplate, const Value& table,
                 const Value& order, const Value& prefix, const Value& suffix, const Value& emptyOk,
                 const Value& message, const Value& useSelect, const Value& onlyOnAll) {
  return keyCheck(true, form, sle, all, padTemplate, table, order, prefix, suffix, emptyOk, message, useSelect,
                  onlyOnAll);
}

bool XVALIDATE(const Value& field, const Value& prefix, const Value& valueArg, const Value& padTemplate,
               const Value& table, const Value& order, const Value& check, const Value& messageArg,
               const Value& uniqueArg, const Value& emptyOkArg) {
  const std::string message = messageArg.isText() ? messageArg.text() : std::string();
  const bool unique = uniqueArg.logicalOr(false), emptyOk = emptyOkArg.logicalOr(false);
  // A value passed in is used unchanged; only one read from the field loses its trailing blanks.
  Value value = valueArg.isNil() ? rtrimText(fieldValue(field)) : valueArg;
  if (emptyOk && isEmpty(value)) return true;
  // Pads on the left with the template's first character: "12" with template "0000" becomes
  // "0012". A value at least as long as the template is left alone, so nothing is cut off.
  if (padsCode(value, padTemplate) && platform::LEN(value.text()) < platform::LEN(padTemplate.text())) {
    value = Value(platform::PADL(value.text(), long(platform::LEN(padTemplate.text())),
                                 platform::LEFT(padTemplate.text(), 1)));
    writeField(field, value, Value(true));
  }
  const Value key = withPrefix(prefix, value);
  auto box = [&](int row) { refusalBox(message.empty() ? sysText(row) : message); };

  bool result = true;
  {
    const SelectSource src(table);
    // Only a positive number switches the order; for anything else the order already controlling
    // is used.
    SourceState state(src, order.isNumber() && order.num() > 0 ? order : Value());
    if (isEmpty(value)) {
      // An empty value is refused unless the check block accepts it, and the message appears even
      // when a block made the decision.
      result = check.isBlock() && blockSays(check, field);
      if (!result) box(kEmpty);
    } else {
      const bool found = src.seek(key);
      if (found == unique) {
        // The table speaks against the key, but the block may still accept it. If the block
        // refuses, no box is shown here, unlike for an empty value.
        result = check.isBlock() && blockSays(check, field);
        if (!result && !check.isBlock()) box(unique ? kNotUnique : kNotValid);
      }
    }
    // An accepted key stays current (the found record, or where the failed seek left the
    // table); a refused one puts the table back.
    if (result) state.keepPosition();
  }
  if (!result) refocusField(field, formOf(field), true);
  return result;
}

bool XCHECKVALUE(const Value& field, const Value& padTemplate, const Value& check, const Value& messageArg) {
  Value value = fieldValue(field);
  if (value.isText()) {
    value = Value(platform::ALLTRIM(value.text()));
    // An empty text is not padded, otherwise a field left blank would turn into a code. "7" is
    // shorter than a template "000" and is padded; "123" is not.
    if (!value.text().empty() && padsCode(value, padTemplate) &&
        platform::LEN(value.text()) < platform::LEN(padTemplate.text())) {
      value = padToTemplate(value, padTemplate);
      // Sent only after padding. Blanks removed by the trimming alone are not written back,
      // although the check block gets the trimmed value.
      if (field.isObject() && field.object()) field.object()->send("SetData", {value, Value(false), Value(false)});
    }
  }
  if (!check.isBlock()) return true;
  const Value answer = check.eval(platform::Args{value});
  // Only a logical false refuses. NIL or another type counts as accepted, unlike in blockSays(),
  // where an empty answer refuses.
  if (!answer.isLogical() || answer.logical()) return true;
  refusalBox(messageArg.isText() && !messageArg.text().empty() ? messageArg.text() : sysText(kNotValid));
  refocusField(field, formOf(field), true);
  return false;
}

}  // namespace vexa2
