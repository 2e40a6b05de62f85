#include "platform/db/recordfilter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "platform/db/dbf.h"
#include "platform/text/cp852.h"

namespace platform::db {

namespace {

// The bytes whose character orders, equals and contains as the byte does: its text read
// and written back gives the byte again. A field holding another byte is left to the
// evaluator.
struct CleanBytes {
  std::array<bool, 256> clean{};
  bool every = true;  // no byte needs looking at
  CleanBytes() {
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      const std::string text = cp852::decode(std::string_view(&c, 1));
      const std::optional<std::string> back = cp852::encode(text);
      clean[static_cast<std::size_t>(b)] = back && back->size() == 1 && (*back)[0] == c;
      every = every && clean[static_cast<std::size_t>(b)];
    }
  }
};

const CleanBytes& cleanBytes() {
  static const CleanBytes table;
  return table;
}

bool allClean(std::string_view bytes) {
  static const CleanBytes& table = cleanBytes();
  if (table.every) return true;
  const auto& t = table.clean;
  for (char c : bytes)
    if (!t[static_cast<unsigned char>(c)]) return false;
  return true;
}

// The evaluator's three-way text comparison on CP852 bytes: byte by byte, a text that is
// the other's start first.
int compareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// "=" on texts: b empty or the start of a.
bool prefixEquals(std::string_view a, std::string_view b) {
  return b.size() <= a.size() && std::memcmp(a.data(), b.data(), b.size()) == 0;
}

bool relation(BinaryOp op, int c) {
  switch (op) {
    case BinaryOp::Less: return c < 0;
    case BinaryOp::LessEqual: return c <= 0;
    case BinaryOp::Greater: return c > 0;
    case BinaryOp::GreaterEqual: return c >= 0;
    default: return false;
  }
}

bool isRelational(BinaryOp op) {
  return op == BinaryOp::Less || op == BinaryOp::LessEqual || op == BinaryOp::Greater ||
         op == BinaryOp::GreaterEqual;
}

bool isEquality(BinaryOp op) {
  return op == BinaryOp::Equal || op == BinaryOp::ExactEqual || op == BinaryOp::NotEqual;
}

}  // namespace

int RecordFilter::add(const Condition& c, const DbfFile& dbf,
                      const std::function<int(const std::string&)>& fieldIndex) {
  Node n;
  switch (c.kind) {
    case Condition::Kind::And:
    case Condition::Kind::Or:
    case Condition::Kind::Not: {
      n.kind = c.kind == Condition::Kind::And ? Kind::And : c.kind == Condition::Kind::Or ? Kind::Or : Kind::Not;
      for (const Condition& item : c.items) {
        const int i = add(item, dbf, fieldIndex);
        if (i < 0) return -1;
        n.items.push_back(i);
      }
      if (n.items.empty()) return -1;
      break;
    }
    case Condition::Kind::Name:
    case Condition::Kind::Compare: {
      const int index = fieldIndex(c.name);
      if (index < 0 || static_cast<std::size_t>(index) >= dbf.fields().size()) return -1;
      const FieldInfo& f = dbf.fields()[static_cast<std::size_t>(index)];
      if (!f.supported || f.len <= 0) return -1;
      n.offset = static_cast<std::uint32_t>(f.offset);
      n.len = static_cast<std::uint32_t>(f.len);
      n.op = c.op;
      n.nameFirst = c.nameFirst;
      if (c.kind == Condition::Kind::Name) {
        // A logical field standing on its own; any other is no condition.
        if (f.type != 'L') return -1;
        n.kind = Kind::Logical;
        n.bare = true;
        break;
      }
      if (f.type == 'C' && c.literal.isText() && !c.literal.isMemo()) {
        // A literal with a character CP852 lacks compares as "?" would: the evaluator's.
        const std::optional<std::string> bytes = cp852::encode(c.literal.text());
        if (!bytes || !allClean(*bytes)) return -1;
        if (!isEquality(c.op) && !isRelational(c.op) && c.op != BinaryOp::Contains) return -1;
        n.kind = Kind::Text;
        n.text = *bytes;
      } else if (f.type == 'N' && c.literal.isNumber()) {
        if (!isEquality(c.op) && !isRelational(c.op)) return -1;
        n.kind = Kind::Number;
        n.number = c.literal.num();
      } else if (f.type == 'L' && c.literal.isLogical()) {
        if (!isEquality(c.op) && !isRelational(c.op)) return -1;
        n.kind = Kind::Logical;
        n.logical = c.literal.logical();
      } else {
        return -1;
      }
      break;
    }
  }
  nodes_.push_back(std::move(n));
  return static_cast<int>(nodes_.size() - 1);
}

RecordFilter::Answer RecordFilter::test(const char* rec) const {
  const int r = eval(root_, rec);
  return r < 0 ? Answer::Evaluate : (r ? Answer::Yes : Answer::No);
}

int RecordFilter::eval(int node, const char* rec) const {
  const Node& n = nodes_[static_cast<std::size_t>(node)];
  switch (n.kind) {
    case Kind::And:
    case Kind::Or: {
      // An operand the evaluator would have to decide makes the whole its; one that decides
      // before it does not.
      const bool decides = n.kind == Kind::Or;
      for (int item : n.items) {
        const int r = eval(item, rec);
        if (r < 0) return -1;
        if ((r != 0) == decides) return decides;
      }
      return !decides;
    }
    case Kind::Not: {
      const int r = eval(n.items[0], rec);
      return r < 0 ? -1 : !r;
    }
    case Kind::Text: {
      const std::string_view field(rec + n.offset, n.len);
      if (!allClean(field)) return -1;
      const std::string_view lit(n.text);
      const std::string_view a = n.nameFirst ? field : lit, b = n.nameFirst ? lit : field;
      switch (n.op) {
        case BinaryOp::Equal: return prefixEquals(a, b);
        case BinaryOp::NotEqual: return !prefixEquals(a, b);
        case BinaryOp::ExactEqual: return a == b;
        case BinaryOp::Contains: return b.find(a) != std::string_view::npos;
        default: return relation(n.op, compareBytes(a, b));
      }
    }
    case Kind::Number: {
      // A number that is none goes to the evaluator's read, which tells it as damage.
      double field = 0;
      if (!soundNumberField(std::string_view(rec + n.offset, n.len), field)) return -1;
      const double a = n.nameFirst ? field : n.number, b = n.nameFirst ? n.number : field;
      switch (n.op) {
        case BinaryOp::Equal:
        case BinaryOp::ExactEqual: return a == b;
        case BinaryOp::NotEqual: return a != b;
        default: return relation(n.op, a < b ? -1 : (a > b ? 1 : 0));
      }
    }
    case Kind::Logical: {
      const char c = rec[n.offset];
      const bool field = c == 'T' || c == 't' || c == 'Y' || c == 'y';
      // Neither a yes nor a no: the evaluator's read tells it.
      if (!field && std::string_view("FfNn ?\0", 7).find(c) == std::string_view::npos) return -1;
      if (n.bare) return field;
      const int a = n.nameFirst ? field : n.logical, b = n.nameFirst ? n.logical : field;
      switch (n.op) {
        case BinaryOp::Equal:
        case BinaryOp::ExactEqual: return a == b;
        case BinaryOp::NotEqual: return a != b;
        default: return relation(n.op, a - b);
      }
    }
  }
  return -1;
}

}  // namespace platform::db
