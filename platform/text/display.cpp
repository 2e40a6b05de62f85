/*
 * Turns a value into one line of text by a switch on its kind; arrays and blocks give a fixed
 * mark, so their contents are not walked.
 */
#include "platform/text/display.h"

#include "platform/core/object.h"
#include "platform/text/numbers.h"
#include "platform/time/dates.h"

namespace platform {

std::string displayForm(const Value& v) {
  switch (v.kind()) {
    case Kind::Nil: return "NIL";
    case Kind::Text: return v.text();
    case Kind::Number: return numToText(v);
    case Kind::Date: return DTOC(v.date());
    case Kind::Logical: return v.logical() ? ".T." : ".F.";
    case Kind::Array: return "{...}";
    case Kind::Block: return "{||...}";
    case Kind::Object: return v.object()->className();
  }
  return {};
}

}  // namespace platform
