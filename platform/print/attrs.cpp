// The attribute sets as the runtime's arrays: line (4), area (5) and string (12) elements,
// NIL for "unchanged" going in and the complete set coming out.
#include "platform/print/pres.h"

namespace platform::print {

namespace {

// A missing, short or non-numeric element leaves the field unset, which the setters of PresSpace
// take as "keep the current value". The array {3} thus changes only the first attribute.
template <class T>
void readNum(const Value& arr, std::size_t i, std::optional<T>& into) {
  if (!arr.isArray() || i >= arr.items().size()) return;
  const Value& v = arr.items()[i];
  if (v.isNumber()) into = T(v.num());
}

// An unset field goes out as NIL, not 0, so that reading the array back gives an unset field
// again.
template <class T>
Value num(const std::optional<T>& v) {
  return v ? Value(double(*v)) : Value();
}

}  // namespace

// The indexes here and the order in toValue must stay in step; a change to one alone would swap
// attributes without any error.
LineAttrs lineAttrsFromValue(const Value& arr) {
  LineAttrs a;
  readNum(arr, 0, a.color);
  readNum(arr, 1, a.mix);
  readNum(arr, 2, a.width);
  readNum(arr, 3, a.type);
  return a;
}

Value toValue(const LineAttrs& a) { return Value::array({num(a.color), num(a.mix), num(a.width), num(a.type)}); }

AreaAttrs areaAttrsFromValue(const Value& arr) {
  AreaAttrs a;
  readNum(arr, 0, a.color);
  readNum(arr, 1, a.bgColor);
  readNum(arr, 2, a.mix);
  readNum(arr, 3, a.bgMix);
  readNum(arr, 4, a.pattern);
  return a;
}

Value toValue(const AreaAttrs& a) {
  return Value::array({num(a.color), num(a.bgColor), num(a.mix), num(a.bgMix), num(a.pattern)});
}

StringAttrs stringAttrsFromValue(const Value& arr) {
  StringAttrs a;
  readNum(arr, 0, a.color);
  readNum(arr, 1, a.bgColor);
  readNum(arr, 2, a.mix);
  readNum(arr, 3, a.bgMix);
  // The box is the one nested element, {w, h}. It is taken only when both numbers are there;
  // otherwise it stays unset while the elements after it are still read.
  if (arr.isArray() && arr.items().size() > 4) {
    const Value& box = arr.items()[4];
    if (box.isArray() && box.items().size() >= 2 && box.items()[0].isNumber() && box.items()[1].isNumber())
      a.box = Size{box.items()[0].num(), box.items()[1].num()};
  }
  readNum(arr, 5, a.angle);
  readNum(arr, 6, a.shear);
  readNum(arr, 7, a.direction);
  readNum(arr, 8, a.hAlign);
  readNum(arr, 9, a.vAlign);
  readNum(arr, 10, a.extra);
  readNum(arr, 11, a.breakExtra);
  return a;
}

Value toValue(const StringAttrs& a) {
  // The box may be NIL even in the set a PresSpace hands back, since no default is filled in for
  // it.
  const Value box = a.box ? Value::array({Value(a.box->w), Value(a.box->h)}) : Value();
  return Value::array({num(a.color), num(a.bgColor), num(a.mix), num(a.bgMix), box, num(a.angle), num(a.shear),
                       num(a.direction), num(a.hAlign), num(a.vAlign), num(a.extra), num(a.breakExtra)});
}

}  // namespace platform::print
