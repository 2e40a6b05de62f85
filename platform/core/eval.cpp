// The evaluator of run-time text: a strict recursive-descent parser that compiles text
// into a tree of nodes. Names of functions are resolved while compiling; field indexes
// are cached against the area's stamp; nothing is looked up by name per evaluation except
// memvars, whose scope is dynamic.

#include "platform/core/eval.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <unordered_map>

#include "platform/core/condition.h"
#include "platform/core/errorsys.h"
#include "platform/core/eval_internal.h"
#include "platform/core/fieldsource.h"
#include "platform/core/memvar.h"
#include "platform/core/operators.h"
#include "platform/text/utf8.h"

namespace platform {

using namespace evalimpl;

// ======================================================================================
// Registry
// ======================================================================================

namespace evalimpl {
namespace {

std::string upperAscii(std::string_view s) {
  std::string out(s);
  // The cast matters: toupper() is undefined for a negative char, which bytes above 127 are where
  // char is signed.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Maps upper-case names to shared entries. Registering a name again replaces the entry in the map,
// while texts compiled earlier keep the old one through their own FnPtr.
struct Registry {
  std::shared_mutex mutex;
  std::unordered_map<std::string, FnPtr> fns;

  void add(std::string_view name, int minArgs, int maxArgs, char resultType, bool safe,
           NativeFn fn) {
    auto e = std::make_shared<FnEntry>();
    e->name = upperAscii(name);
    e->minArgs = minArgs;
    e->maxArgs = maxArgs;
    e->resultType = static_cast<char>(std::toupper(static_cast<unsigned char>(resultType)));
    e->safe = safe;
    e->fn = std::move(fn);
    std::unique_lock lock(mutex);
    // std::move() is only a cast here; the key is read from e before the assignment empties it.
    // The entry is filled before the lock is taken, so readers wait only for the insertion.
    fns[e->name] = std::move(e);
  }
};

// Set before addBuiltins() runs, so that addBuiltin() can reach the registry without entering
// registry() again while its static is being initialised.
Registry* g_registry = nullptr;

// Adds while the registry is being built (no call to registry(): it is not ready yet).
void addBuiltin(std::string_view name, int minArgs, int maxArgs, char resultType, bool safe,
                NativeFn fn) {
  g_registry->add(name, minArgs, maxArgs, resultType, safe, std::move(fn));
}

Registry& registry() {
  // Never destroyed: blocks and compiled texts may outlive static destruction.
  static Registry* r = [] {
    g_registry = new Registry;
    addBuiltins(&addBuiltin);
    return g_registry;
  }();
  return *r;
}

void addToRegistry(std::string_view name, int minArgs, int maxArgs, char resultType, bool safe,
                   NativeFn fn) {
  registry().add(name, minArgs, maxArgs, resultType, safe, std::move(fn));
}

}  // namespace

// Returns a shared entry, so the caller may use it after the lock is gone even if the name is
// registered anew. Lookups take the lock shared and do not hold each other up.
FnPtr findFunction(std::string_view name) {
  Registry& r = registry();
  std::string key = upperAscii(name);
  std::shared_lock lock(r.mutex);
  auto it = r.fns.find(key);
  return it == r.fns.end() ? nullptr : it->second;
}

}  // namespace evalimpl

// A negative maxArgs means no upper limit: a range of 2 to -1 is accepted as "2 or more", while 2
// to 1 throws invalid_argument. Names are stored in upper case, so calls match in any case.
void registerFunction(std::string_view name, int minArgs, int maxArgs, char resultType, bool safe,
                      NativeFn fn) {
  // Only a name the parser can read as a call can ever be reached.
  bool ident = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_');
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') ident = false;
  if (!ident || !fn || minArgs < 0 || (maxArgs >= 0 && maxArgs < minArgs))
    throw std::invalid_argument("registerFunction: bad name, argument range or function: " +
                                std::string(name));
  evalimpl::addToRegistry(name, minArgs, maxArgs, resultType, safe, std::move(fn));
}

bool isRegistered(std::string_view name) { return findFunction(name) != nullptr; }

// ======================================================================================
// Errors
// ======================================================================================

namespace {

ErrorObject evalError(int genCode, std::string description, const std::string& text,
                      std::size_t charPos) {
  ErrorObject e;
  e.genCode = genCode;
  e.subSystem = "EVAL";
  e.description = std::move(description);
  e.operation = text;
  // The order is relied on: refusalCause() reads the character position from the second item.
  e.args = Value::array({Value(text), Value(static_cast<double>(charPos))});
  return e;
}

// Position (1-based, in characters) of byte offset `at` of text.
std::size_t charPosition(std::string_view text, std::size_t at) {
  // Counts characters, not bytes, and clamps an offset past the end. In "é+*" the star is at byte
  // 3, as é takes two bytes, but two characters stand before it, so its position is 3.
  return utf8::length(text.substr(0, std::min(at, text.size()))) + 1;
}

// Throws straight away without asking the handler in force, since a text that does not compile
// offers nothing to retry or substitute. typeOf() and compileImpl() rely on catching it.
[[noreturn]] void compileError(int genCode, const std::string& what, const std::string& text,
                               std::size_t at) {
  std::size_t pos = charPosition(text, at);
  // A refusal of a table's text is the user's to read, in his words.
  if (genCode == gen::NotAllowed)
    throw RuntimeError(evalError(genCode, what + " (a(z) " + std::to_string(pos) + ". karakternél)", text, pos));
  throw RuntimeError(evalError(
      genCode, what + " at position " + std::to_string(pos) + " in \"" + text + "\"", text, pos));
}

// What to do after a raise(): the value to give, or nullopt to try again.
std::optional<Value> answer(ErrorObject& e) {
  ErrorAnswer a = raise(e);
  switch (a.kind) {
    case ErrorAnswer::Retry: return std::nullopt;
    // A default answer becomes NIL, so only a retry yields nullopt.
    case ErrorAnswer::Default: return Value();
    case ErrorAnswer::Substitute: return a.value;
  }
  return Value();
}

}  // namespace

namespace evalimpl {

ErrorObject argError(const std::string& operation, std::vector<Value> operands,
                     const std::string& what) {
  ErrorObject e;
  e.genCode = gen::ArgumentError;
  e.subSystem = "BASE";
  e.description = "Argument error: " + what;
  e.operation = operation;
  e.args = Value(std::make_shared<ArrayData>(ArrayData{std::move(operands)}));
  // canRetry stays off, so raise() turns a retry answer into Default unless the handler itself
  // switches canRetry on.
  e.canDefault = e.canSubstitute = true;
  return e;
}

namespace {

// The condition of IIF must be logical; the handler may substitute one (anything else
// counts as .F.).
bool truth(const Value& v, const char* op) {
  if (v.isLogical()) return v.logical();
  ErrorObject e = argError(op, {v}, "condition is not logical");
  std::optional<Value> s = answer(e);
  return s && s->isLogical() && s->logical();
}

Value unaryPlus(const Value& a) {
  // A number is returned unchanged, with its width and decimals.
  if (a.isNumber()) return a;
  ErrorObject e = argError("+", {a}, "operand of unary + is not a number");
  std::optional<Value> s = answer(e);
  return s ? *s : Value();
}

}  // namespace
}  // namespace evalimpl

// ======================================================================================
// Nodes
// ======================================================================================

namespace evalimpl {
namespace {

// Its type is known while compiling, which feeds the result types of the nodes above it. value()
// lets literalOf() read the constant without an evaluation.
class Literal final : public Node {
 public:
  Literal(int pos, Value v) : Node(pos, v.type()), v_(std::move(v)) {}
  Value eval(EvalCtx&) const override { return v_; }
  const Value& value() const { return v_; }

 private:
  Value v_;
};

// A parameter of an enclosing block literal.
class LocalRef final : public Node {
 public:
  // depth counts blocks outward and index is the place in that block's parameter list. In {|a|
  // {|b| a+b}} the inner body sees b as depth 0, index 0 and a as depth 1, index 0.
  LocalRef(int pos, int depth, int index) : Node(pos), depth_(depth), index_(index) {}
  Value eval(EvalCtx& ctx) const override {
    const Frame* f = ctx.frame.get();
    for (int d = depth_; d > 0 && f; --d) f = f->parent.get();
    if (!f || index_ >= static_cast<int>(f->locals.size())) return Value();
    return f->locals[static_cast<std::size_t>(index_)];
  }

 private:
  int depth_;
  int index_;
};

// A field index looked up once per opening of the area. Entries are immutable once
// published, so readers on other threads never see a half-written one; replaced entries
// are kept until the node goes (a bounded number; past it lookups are simply not cached).
class FieldCache {
 public:
  struct Entry {
    const FieldSource* src;
    int area;
    std::uint64_t stamp;
    int index;
  };

  const Entry* current() const { return cur_.load(std::memory_order_acquire); }
  // An entry holds only for the same source object and while the area's stamp is unchanged; a null
  // entry is simply not valid. The area itself is not compared with the selected one, which is
  // left to callers that depend on the selection.
  bool valid(const Entry* e, const FieldSource& fs) const {
    return e && e->src == &fs && e->stamp == fs.areaStamp(e->area);
  }
  // The entry is complete before the release store publishes it, and current() loads with acquire,
  // so another thread sees it whole. Older entries stay in kept_ because a reader may still hold a
  // pointer to one. After 64 entries the function returns early and the caller works with the
  // index it has just looked up.
  void store(const FieldSource& fs, int area, int index) const {
    std::lock_guard lock(m_);
    if (kept_.size() >= 64) return;
    kept_.push_back(std::make_unique<Entry>(Entry{&fs, area, fs.areaStamp(area), index}));
    cur_.store(kept_.back().get(), std::memory_order_release);
  }

 private:
  mutable std::atomic<const Entry*> cur_{nullptr};
  mutable std::mutex m_;
  mutable std::vector<std::unique_ptr<Entry>> kept_;
};

// Raises an unknown name; the handler may retry (after creating the variable), default
// (NIL) or substitute. `tries` carries the count across retries, so a handler can see it.
Value unknownName(EvalCtx& ctx, int genCode, const std::string& what, const std::string& name,
                  int& tries) {
  // While TYPE() probes a text no handler is asked; the exception ends the probe, which typeOf()
  // reports as "U".
  if (ctx.probe) throw ProbeUnknownName{};
  ErrorObject e;
  e.genCode = genCode;
  e.subSystem = "EVAL";
  e.description = what;
  e.operation = name;
  e.args = Value::array({Value(name)});
  e.canRetry = e.canDefault = e.canSubstitute = true;
  // A new error object is made on each pass, so the count is loaded here and read back after
  // raise() has added one.
  e.tries = tries;
  std::optional<Value> v = answer(e);
  tries = e.tries;
  // A retry is signalled by an exception because the return value already stands for "use this
  // value". The loops of NameRef, MemvarRef and FieldRef catch it and look the name up afresh.
  if (!v) throw RetryLookup{};
  return *v;
}

// A bare name: a field of the current area, else the innermost private, else a public.
class NameRef final : public Node {
 public:
  NameRef(int pos, std::string name) : Node(pos), name_(std::move(name)) {}
  // Repeats the whole lookup after a retry, so a field or memvar the handler has brought into
  // being in the meantime is found.
  Value eval(EvalCtx& ctx) const override {
    int tries = 0;
    for (;;) {
      if (const FieldSource* fs = fieldSource()) {
        int area = fs->currentArea();
        if (area > 0) {
          const FieldCache::Entry* e = cache_.current();
          int index;
          // The selected area can change between two evaluations of the same node, so a valid
          // entry for another area must not be used.
          if (e && e->area == area && cache_.valid(e, *fs)) {
            index = e->index;
          } else {
            index = fs->fieldIndex(area, name_);
            // A name that is not a field is cached too, with its negative index, so that a memvar
            // in a filter does not cost a field lookup at every record.
            cache_.store(*fs, area, index);
          }
          if (index >= 0) return fs->fieldGet(area, index);
        }
      }
      if (std::optional<Value> v = memvarGet(name_)) return std::move(*v);
      try {
        return unknownName(ctx, gen::UnknownName, "unknown name: " + name_, name_, tries);
      } catch (const RetryLookup&) {
      }
    }
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  FieldCache cache_;
};

// M->name: a memvar only.
class MemvarRef final : public Node {
 public:
  MemvarRef(int pos, std::string name) : Node(pos), name_(std::move(name)) {}
  Value eval(EvalCtx& ctx) const override {
    int tries = 0;
    for (;;) {
      // Nothing is cached here: which variable a name means depends on the scope at the moment of
      // evaluation.
      if (std::optional<Value> v = memvarGet(name_)) return std::move(*v);
      try {
        return unknownName(ctx, gen::UnknownName, "unknown memvar: M->" + name_, name_, tries);
      } catch (const RetryLookup&) {
      }
    }
  }

 private:
  std::string name_;
};

// FIELD->name (alias empty) or alias->name.
class FieldRef final : public Node {
 public:
  FieldRef(int pos, std::string alias, std::string name)
      : Node(pos), alias_(std::move(alias)), name_(std::move(name)) {}
  // Finds the area first and then the field in it; unlike NameRef it never falls back to a memvar.
  // An empty alias follows the selected area, so its cached entry must match that area as well.
  Value eval(EvalCtx& ctx) const override {
    int tries = 0;
    for (;;) {
      if (const FieldSource* fs = fieldSource()) {
        const FieldCache::Entry* e = cache_.current();
        int area = 0, index = -1;
        if (alias_.empty()) {
          area = fs->currentArea();
          if (area > 0 && e && e->area == area && cache_.valid(e, *fs)) {
            index = e->index;
          } else if (area > 0) {
            index = fs->fieldIndex(area, name_);
            cache_.store(*fs, area, index);
          }
        } else if (cache_.valid(e, *fs)) {
          area = e->area;
          index = e->index;
        } else {
          area = fs->areaOf(alias_);
          if (area > 0) {
            index = fs->fieldIndex(area, name_);
            cache_.store(*fs, area, index);
          }
        }
        if (area > 0 && index >= 0) return fs->fieldGet(area, index);
      }
      std::string full = (alias_.empty() ? std::string("FIELD") : alias_) + "->" + name_;
      try {
        return unknownName(ctx, gen::UnknownName, "unknown field: " + full, full, tries);
      } catch (const RetryLookup&) {
      }
    }
  }
  const std::string& alias() const { return alias_; }
  const std::string& name() const { return name_; }

 private:
  std::string alias_;
  std::string name_;
  FieldCache cache_;
};

// An empty value of the declared type, so that the rest of a probed text can be evaluated without
// calling a function that has effects. A type it does not list, U among them, gives NIL.
Value probeStandIn(char type) {
  switch (type) {
    case 'C': return Value(std::string());
    case 'M': return Value::memo(std::string());
    case 'N': return Value(0);
    case 'D': return Value(Date());
    case 'L': return Value(false);
    case 'A': return Value::array();
    case 'B': return Value::block([](const Args&) { return Value(); });
    default: return Value();
  }
}

class Call final : public Node {
 public:
  Call(int pos, FnPtr fn, std::vector<NodePtr> args)
      : Node(pos, fn->resultType), fn_(std::move(fn)), args_(std::move(args)) {}
  Value eval(EvalCtx& ctx) const override {
    std::vector<Value> vals;
    vals.reserve(args_.size());
    // A null node is an argument left out and becomes NIL. Arguments are evaluated from left to
    // right.
    for (const auto& a : args_) vals.push_back(a ? a->eval(ctx) : Value());
    // Tested after the arguments, so that a probe still meets an unknown name inside them although
    // the function itself is not called.
    if (ctx.probe && !fn_->safe) return probeStandIn(fn_->resultType);
    Args args(std::move(vals));
    for (;;) {
      try {
        return fn_->fn(args);
      } catch (const TypeMismatch& tm) {
        if (ctx.probe) throw ProbeRunError{};
        ErrorObject e = argError(fn_->name, args.values(), tm.error().description);
        // Only a retry comes back to the top of the loop, and it calls the function again with the
        // same argument values; they are not evaluated a second time.
        if (std::optional<Value> v = answer(e)) return *v;
      } catch (const RuntimeError&) {
        throw;
      } catch (const std::exception& ex) {
        // A safe function that fails in C++ (a length error, say) is an error of the text,
        // not of the program; a program function's own exceptions are its caller's.
        if (!fn_->safe) throw;
        if (ctx.probe) throw ProbeRunError{};
        ErrorObject e = argError(fn_->name, args.values(), ex.what());
        if (std::optional<Value> v = answer(e)) return *v;
      }
    }
  }
  const FnEntry& fn() const { return *fn_; }
  const std::vector<NodePtr>& args() const { return args_; }

 private:
  FnPtr fn_;
  std::vector<NodePtr> args_;  // null for an omitted argument: f(a,,b)
};

// IIF/IF: only the chosen branch is evaluated.
class Iif final : public Node {
 public:
  // The base is initialised before the members, so the types are read before a and b are moved
  // away. Branches of different types make the result type U.
  Iif(int pos, NodePtr c, NodePtr a, NodePtr b)
      : Node(pos, a->type() == b->type() ? a->type() : 'U'),
        c_(std::move(c)),
        a_(std::move(a)),
        b_(std::move(b)) {}
  Value eval(EvalCtx& ctx) const override {
    return truth(c_->eval(ctx), "IIF") ? a_->eval(ctx) : b_->eval(ctx);
  }

 private:
  NodePtr c_, a_, b_;
};

using BinFn = Value (*)(const Value&, const Value&);

class Bin final : public Node {
 public:
  Bin(int pos, char type, BinFn op, NodePtr l, NodePtr r)
      : Node(pos, type), op_(op), l_(std::move(l)), r_(std::move(r)) {}
  // Both operands are evaluated, the left one first, and the operator function alone judges their
  // types. .AND. and .OR. have nodes of their own because they may skip operands.
  Value eval(EvalCtx& ctx) const override {
    Value a = l_->eval(ctx);
    Value b = r_->eval(ctx);
    return op_(a, b);
  }
  BinFn op() const { return op_; }
  const Node& left() const { return *l_; }
  const Node& right() const { return *r_; }

 private:
  BinFn op_;
  NodePtr l_, r_;
};

// a op b op c ... evaluated left to right without recursion, so that a long chain of
// one level cannot exhaust the stack.
class Chain final : public Node {
 public:
  Chain(int pos, char type, NodePtr first, std::vector<std::pair<BinFn, NodePtr>> rest)
      : Node(pos, type), first_(std::move(first)), rest_(std::move(rest)) {}
  Value eval(EvalCtx& ctx) const override {
    Value acc = first_->eval(ctx);
    // For 10-3-2 acc goes 10, 7, 5: the left operands group first, as subtraction and division
    // need.
    for (const auto& [op, rhs] : rest_) acc = op(acc, rhs->eval(ctx));
    return acc;
  }

 private:
  NodePtr first_;
  std::vector<std::pair<BinFn, NodePtr>> rest_;
};

// a .AND. b .AND. c ...: a false operand decides without the ones after it.
class And final : public Node {
 public:
  And(int pos, std::vector<NodePtr> items) : Node(pos, 'L'), items_(std::move(items)) {}
  // There are at least two items, since parseAnd() returns a single one unwrapped. Only a logical
  // .F. stops early; an operand that is not logical goes to opAnd(), which decides what becomes of
  // it.
  Value eval(EvalCtx& ctx) const override {
    Value acc = items_[0]->eval(ctx);
    for (std::size_t i = 1; i < items_.size(); ++i) {
      if (acc.isLogical() && !acc.logical()) return acc;
      acc = opAnd(acc, items_[i]->eval(ctx));
    }
    return acc;
  }
  const std::vector<NodePtr>& items() const { return items_; }

 private:
  std::vector<NodePtr> items_;
};

// a .OR. b .OR. c ...: a true operand decides without the ones after it.
class Or final : public Node {
 public:
  Or(int pos, std::vector<NodePtr> items) : Node(pos, 'L'), items_(std::move(items)) {}
  // The mirror of And: only a logical .T. ends the loop before its time.
  Value eval(EvalCtx& ctx) const override {
    Value acc = items_[0]->eval(ctx);
    for (std::size_t i = 1; i < items_.size(); ++i) {
      if (acc.isLogical() && acc.logical()) return acc;
      acc = opOr(acc, items_[i]->eval(ctx));
    }
    return acc;
  }
  const std::vector<NodePtr>& items() const { return items_; }

 private:
  std::vector<NodePtr> items_;
};

class Not final : public Node {
 public:
  Not(int pos, NodePtr x) : Node(pos, 'L'), x_(std::move(x)) {}
  Value eval(EvalCtx& ctx) const override { return opNot(x_->eval(ctx)); }
  const Node& operand() const { return *x_; }

 private:
  NodePtr x_;
};

// Also the form a negative constant takes, since the lexer has no signed numbers; literalOf()
// looks through it by way of operand().
class Neg final : public Node {
 public:
  Neg(int pos, NodePtr x) : Node(pos, x->type()), x_(std::move(x)) {}
  Value eval(EvalCtx& ctx) const override { return opNegate(x_->eval(ctx)); }
  const Node& operand() const { return *x_; }

 private:
  NodePtr x_;
};

class Pos final : public Node {
 public:
  Pos(int pos, NodePtr x) : Node(pos, x->type()), x_(std::move(x)) {}
  Value eval(EvalCtx& ctx) const override { return unaryPlus(x_->eval(ctx)); }

 private:
  NodePtr x_;
};

// a, b, c: each in turn, the value of the last.
class List final : public Node {
 public:
  explicit List(int pos, std::vector<NodePtr> items)
      : Node(pos, items.back()->type()), items_(std::move(items)) {}
  Value eval(EvalCtx& ctx) const override {
    // Values before the last are dropped; those expressions are evaluated for their effects only.
    for (std::size_t i = 0; i + 1 < items_.size(); ++i) items_[i]->eval(ctx);
    return items_.back()->eval(ctx);
  }

 private:
  std::vector<NodePtr> items_;
};

// {|p1, p2| body}: a code block whose parameters are its locals; it keeps the compiled
// text alive and sees the parameters of the blocks around it.
class BlockLit final : public Node {
 public:
  BlockLit(int pos, int nParams, NodePtr body, std::string text)
      : Node(pos, 'B'), nParams_(nParams), body_(std::move(body)), text_(std::move(text)) {}
  Value eval(EvalCtx& ctx) const override {
    // The lambda holds a raw pointer to this node, so it must also share ownership of the compiled
    // text the node belongs to; otherwise a block outliving its Expr would run a destroyed tree.
    // The outer frame is shared for the same reason: parameters of the enclosing block stay
    // readable after that block has returned.
    std::shared_ptr<const CompiledExpr> owner = ctx.owner ? *ctx.owner : nullptr;
    std::shared_ptr<Frame> outer = ctx.frame;
    bool probe = ctx.probe;
    const BlockLit* self = this;
    return Value::block(
        [owner, outer, probe, self](const Args& args) {
          EvalCtx inner;
          inner.owner = &owner;
          inner.probe = probe;
          inner.frame = std::make_shared<Frame>();
          // Each call gets a frame of its own, so recursive calls do not overwrite each other's
          // parameters. Parameters without an argument stay NIL, and surplus arguments are
          // ignored.
          inner.frame->locals.resize(static_cast<std::size_t>(self->nParams_));
          for (int i = 0; i < self->nParams_ && i < static_cast<int>(args.count()); ++i)
            inner.frame->locals[static_cast<std::size_t>(i)] = args[static_cast<std::size_t>(i)];
          inner.frame->parent = outer;
          return self->body_->eval(inner);
        },
        text_);
  }

 private:
  int nParams_;
  NodePtr body_;
  std::string text_;
};

}  // namespace
}  // namespace evalimpl

// ======================================================================================
// Lexer and parser
// ======================================================================================

namespace {

enum class Tok {
  End, Number, String, Ident, True, False, LParen, RParen, LBrace, RBrace, Pipe, Comma, Arrow,
  Plus, Minus, Star, Slash, Percent, Eq, EqEq, Ne, Lt, Le, Gt, Ge, Dollar, And, Or, Not,
  // recognised only to be refused with a clear message
  Assign, ColonColon, Colon, LBracket, Macro, Other
};

struct Token {
  Tok kind = Tok::End;
  // A byte offset; charPosition() turns it into characters when a message needs it.
  std::size_t at = 0;  // byte offset in the (expanded) text
  std::string text;    // identifier, string contents, number source
};

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Recursive descent with one token of lookahead: tok_ is the token under examination and i_ the
// first byte after it. A parse function starts with tok_ on its first token and leaves it on the
// first one it did not use. The levels run from the loosest to the tightest binding: list, .OR.,
// .AND., .NOT., comparison, sum, product, sign, operand. So in 2+3*4 parseAdd() takes 2, and
// parseMul() hands it 3*4 as one operand.
class Parser {
 public:
  Parser(std::string_view text, bool safeOnly = false) : original_(text), src_(text), safeOnly_(safeOnly) {}

  NodePtr parseAll() {
    next();
    if (tok_.kind == Tok::End) compileError(gen::SyntaxError, "empty expression", src_, 0);
    NodePtr n = parseList(Tok::End);
    // A complete expression followed by anything else, such as "A B", is refused rather than cut
    // short.
    if (tok_.kind != Tok::End) unexpected();
    return n;
  }
  const std::string& expanded() const { return src_; }

 private:
  // ---- lexer ----

  // Does the token before the current position end an operand? Decides whether "[" opens
  // a text (operand expected) or an index (refused).
  bool afterOperand() const {
    switch (prev_) {
      case Tok::Number: case Tok::String: case Tok::Ident: case Tok::True: case Tok::False:
      case Tok::RParen: case Tok::RBrace:
        return true;
      default:
        return false;
    }
  }

  void next() {
    // Saved before lex() clears tok_, as afterOperand() needs the kind of the token before.
    prev_ = tok_.kind;
    lex();
  }

  void lex() {
    const std::string& s = src_;
    while (i_ < s.size() && (s[i_] == ' ' || s[i_] == '\t' || s[i_] == '\r' || s[i_] == '\n'))
      ++i_;
    tok_ = Token{};
    tok_.at = i_;
    // The fresh token already has the kind End, and calling again at the end yields End again.
    if (i_ >= s.size()) return;
    char c = s[i_];
    char d = i_ + 1 < s.size() ? s[i_ + 1] : '\0';

    // Tested before the dot words, so ".5" is a number while ".T." goes on to lexDotWord().
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && std::isdigit(static_cast<unsigned char>(d)))) {
      lexNumber();
      return;
    }
    if (identStart(c)) {
      std::size_t b = i_;
      while (i_ < s.size() && identChar(s[i_])) ++i_;
      tok_.kind = Tok::Ident;
      tok_.text = s.substr(b, i_ - b);
      return;
    }
    if (c == '.') {
      if (lexDotWord()) return;
      compileError(gen::SyntaxError, "unexpected \".\"", src_, i_);
    }
    // There is no escape character: the text runs to the first closing mark, so a text holding a
    // double quote must be written with another delimiter, as in 'a"b'.
    if (c == '"' || c == '\'' || (c == '[' && !afterOperand())) {
      char close = c == '[' ? ']' : c;
      std::size_t e = s.find(close, i_ + 1);
      if (e == std::string::npos) compileError(gen::SyntaxError, "unterminated text", src_, i_);
      tok_.kind = Tok::String;
      tok_.text = s.substr(i_ + 1, e - i_ - 1);
      i_ = e + 1;
      return;
    }
    if (c == '&') {
      expandMacro();
      // Calls lex() and not next(), so prev_ still names the token before the "&" and a "[" at the
      // start of the inserted text is judged correctly.
      lex();
      return;
    }
    auto one = [&](Tok k) { tok_.kind = k; i_ += 1; };
    auto two = [&](Tok k) { tok_.kind = k; i_ += 2; };
    switch (c) {
      case '(': return one(Tok::LParen);
      case ')': return one(Tok::RParen);
      case '{': return one(Tok::LBrace);
      case '}': return one(Tok::RBrace);
      case '|': return one(Tok::Pipe);
      case ',': return one(Tok::Comma);
      // "++", "--" and "**" are taken as one token in order to be refused: "a--b" is an error,
      // while "a- -b" subtracts a negated b.
      case '+': return d == '+' ? two(Tok::Other) : one(Tok::Plus);
      case '-': return d == '>' ? two(Tok::Arrow) : d == '-' ? two(Tok::Other) : one(Tok::Minus);
      case '*': return d == '*' ? two(Tok::Other) : one(Tok::Star);
      case '/': return one(Tok::Slash);
      case '%': return one(Tok::Percent);
      case '$': return one(Tok::Dollar);
      case '#': return one(Tok::Ne);
      case '=': return d == '=' ? two(Tok::EqEq) : one(Tok::Eq);
      case '!': return d == '=' ? two(Tok::Ne) : one(Tok::Not);
      case '<': return d == '=' ? two(Tok::Le) : d == '>' ? two(Tok::Ne) : one(Tok::Lt);
      case '>': return d == '=' ? two(Tok::Ge) : one(Tok::Gt);
      case ':': return d == '=' ? two(Tok::Assign) : d == ':' ? two(Tok::ColonColon) : one(Tok::Colon);
      case '[': return one(Tok::LBracket);
      default: return one(Tok::Other);
    }
  }

  void lexNumber() {
    const std::string& s = src_;
    std::size_t b = i_;
    while (i_ < s.size() && std::isdigit(static_cast<unsigned char>(s[i_]))) ++i_;
    if (i_ < s.size() && s[i_] == '.') {
      if (i_ + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i_ + 1]))) {
        ++i_;
        while (i_ < s.size() && std::isdigit(static_cast<unsigned char>(s[i_]))) ++i_;
      } else if (!startsDotWord(i_)) {
        ++i_;  // "1." is 1
      }
    }
    // Letters directly after the digits, as in "12abc", are an error and not a number followed by
    // a name.
    if (i_ < s.size() && identChar(s[i_]))
      compileError(gen::SyntaxError, "malformed number", src_, b);
    tok_.kind = Tok::Number;
    tok_.text = s.substr(b, i_ - b);
  }

  static constexpr struct {
    const char* word;
    Tok kind;
  } kDotWords[] = {{".T.", Tok::True},  {".F.", Tok::False}, {".Y.", Tok::True},
                   {".N.", Tok::False}, {".AND.", Tok::And}, {".OR.", Tok::Or},
                   {".NOT.", Tok::Not}};

  bool startsDotWord(std::size_t at) const {
    for (const auto& w : kDotWords) {
      std::size_t n = std::strlen(w.word);
      // Near the end of the text substr() gives fewer characters, and iequals() then fails on the
      // length.
      if (iequals(std::string_view(src_).substr(at, n), w.word)) return true;
    }
    return false;
  }

  bool lexDotWord() {
    for (const auto& w : kDotWords) {
      std::size_t n = std::strlen(w.word);
      if (iequals(std::string_view(src_).substr(i_, n), w.word)) {
        tok_.kind = w.kind;
        i_ += n;
        return true;
      }
    }
    return false;
  }

  // &name (optionally ended by "."): replaced by the memvar's text, now (early binding).
  void expandMacro() {
    const std::string& s = src_;
    std::size_t b = i_;
    std::size_t p = i_ + 1;
    if (p < s.size() && s[p] == '(')
      compileError(gen::SyntaxError, "&(...) is not supported", src_, b);
    if (p >= s.size() || !identStart(s[p]))
      compileError(gen::SyntaxError, "\"&\" must be followed by a name", src_, b);
    std::size_t e = p;
    while (e < s.size() && identChar(s[e])) ++e;
    std::string name = s.substr(p, e - p);
    // One point ends the name and vanishes. With F holding "KOD>5", "&F..AND.X" becomes
    // "KOD>5.AND.X": the first point is used up and the second begins .AND.
    if (e < s.size() && s[e] == '.') ++e;
    // Counts all substitutions of one text, so a memvar that contains its own &name ends with an
    // error at the seventeenth instead of looping.
    if (++expansions_ > 16)
      compileError(gen::SyntaxError, "too many nested & substitutions", src_, b);
    std::optional<Value> v = memvarGet(name);
    if (!v) compileError(gen::UnknownName, "unknown name in &" + name, src_, b);
    if (!v->isText())
      compileError(gen::SyntaxError, "&" + name + " does not hold a text", src_, b);
    // s refers to src_ itself, so the new text is put together completely before the assignment
    // replaces it.
    src_ = s.substr(0, b) + v->text() + s.substr(e);
    i_ = b;
  }

  // ---- parser ----

  [[noreturn]] void unexpected() {
    switch (tok_.kind) {
      case Tok::End: compileError(gen::SyntaxError, "unexpected end of text", src_, tok_.at);
      case Tok::Assign:
        compileError(gen::SyntaxError, "assignment (:=) is not supported", src_, tok_.at);
      case Tok::ColonColon:
        compileError(gen::SyntaxError, "\"::\" is not supported", src_, tok_.at);
      case Tok::Colon:
        compileError(gen::SyntaxError, "messages (\":\") are not supported", src_, tok_.at);
      case Tok::LBracket:
        compileError(gen::SyntaxError, "array indexes are not supported", src_, tok_.at);
      default: {
        // Takes the whole UTF-8 character, so the message does not end in half of one.
        std::size_t n = utf8::seqLen(static_cast<unsigned char>(src_[tok_.at]));
        compileError(gen::SyntaxError, "unexpected \"" + src_.substr(tok_.at, n) + "\"", src_,
                     tok_.at);
      }
    }
  }

  void expect(Tok k) {
    if (tok_.kind != k) unexpected();
    next();
  }

  int pos() const { return static_cast<int>(tok_.at); }

  // expr {, expr}: the value of the last.
  NodePtr parseList(Tok closing) {
    std::vector<NodePtr> items;
    items.push_back(parseOr());
    while (tok_.kind == Tok::Comma) {
      next();
      // A comma must be followed by another expression, so "(a,)" is refused.
      if (tok_.kind == closing) unexpected();
      items.push_back(parseOr());
    }
    if (items.size() == 1) return std::move(items.front());
    // Read before the vector is moved into the node.
    int p = items.front()->pos();
    return std::make_unique<List>(p, std::move(items));
  }

  // Nesting (parentheses, calls, blocks, prefix operators) is bounded, so that no text
  // can exhaust the stack of the parser or of the evaluation.
  struct Nest {
    // Counted by parseOr(), .NOT. and the signs. Each parenthesis enters parseOr() once more on
    // top of the outermost call, so 99 nested pairs still parse and the hundredth is refused.
    explicit Nest(Parser& p) : p_(p) {
      if (++p_.nest_ > kMaxNesting)
        compileError(gen::SyntaxError, "expression nested too deeply", p_.src_, p_.tok_.at);
    }
    ~Nest() { --p_.nest_; }
    Parser& p_;
  };
  static constexpr int kMaxNesting = 100;

  NodePtr parseOr() {
    Nest nest(*this);
    int p = pos();
    std::vector<NodePtr> items;
    items.push_back(parseAnd());
    while (tok_.kind == Tok::Or) {
      next();
      items.push_back(parseAnd());
    }
    if (items.size() == 1) return std::move(items.front());
    return std::make_unique<Or>(p, std::move(items));
  }

  NodePtr parseAnd() {
    int p = pos();
    std::vector<NodePtr> items;
    items.push_back(parseNot());
    while (tok_.kind == Tok::And) {
      next();
      items.push_back(parseNot());
    }
    if (items.size() == 1) return std::move(items.front());
    return std::make_unique<And>(p, std::move(items));
  }

  // Binds looser than a comparison: .NOT. A=1 negates the whole of A=1. The recursion lets several
  // .NOT. stand in a row.
  NodePtr parseNot() {
    if (tok_.kind == Tok::Not) {
      Nest nest(*this);
      int p = pos();
      next();
      return std::make_unique<Not>(p, parseNot());
    }
    return parseRel();
  }

  // Null for any other token, which ends the loop in parseRel(). comparisonOf() maps the same
  // function pointers back, so an operator added here needs an entry there to be recognised in a
  // Condition.
  static BinFn relOp(Tok k) {
    switch (k) {
      case Tok::Eq: return &opEqual;
      case Tok::EqEq: return &opExactEqual;
      case Tok::Ne: return &opNotEqual;
      case Tok::Lt: return &opLess;
      case Tok::Le: return &opLessEqual;
      case Tok::Gt: return &opGreater;
      case Tok::Ge: return &opGreaterEqual;
      case Tok::Dollar: return &opContains;
      default: return nullptr;
    }
  }

  // The type of a sum as far as operand types tell before evaluation: a date plus or minus a
  // number is a date, a date minus a date is a number, and a number minus a date is U like any
  // other mix. It only labels the node; the operator works from the actual values.
  static char sumType(char a, char b, bool minus) {
    if ((a == 'C' || a == 'M') && (b == 'C' || b == 'M')) return 'C';
    if (a == 'N' && b == 'N') return 'N';
    if (a == 'D' && b == 'N') return 'D';
    if (!minus && a == 'N' && b == 'D') return 'D';
    if (minus && a == 'D' && b == 'D') return 'N';
    return 'U';
  }

  // One precedence level of left-associative binary operators.
  NodePtr chain(NodePtr first, std::vector<std::pair<BinFn, NodePtr>> rest, char type, int p) {
    // Without an operator the operand passes through unwrapped, so parentheses and precedence
    // levels leave no node behind. compileMenuAction() and shapeOf() depend on that when they look
    // at a node's class.
    if (rest.empty()) return first;
    if (rest.size() == 1)
      return std::make_unique<Bin>(p, type, rest[0].first, std::move(first),
                                   std::move(rest[0].second));
    return std::make_unique<Chain>(p, type, std::move(first), std::move(rest));
  }

  NodePtr parseRel() {
    int p = pos();
    NodePtr first = parseAdd();
    std::vector<std::pair<BinFn, NodePtr>> rest;
    while (BinFn op = relOp(tok_.kind)) {
      // The node takes the position of its first operator; without one it is never used.
      if (rest.empty()) p = pos();
      next();
      rest.emplace_back(op, parseAdd());
    }
    return chain(std::move(first), std::move(rest), 'L', p);
  }

  NodePtr parseAdd() {
    int p = pos();
    NodePtr first = parseMul();
    std::vector<std::pair<BinFn, NodePtr>> rest;
    char t = first->type();
    while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
      bool minus = tok_.kind == Tok::Minus;
      if (rest.empty()) p = pos();
      next();
      NodePtr r = parseMul();
      // Carries the type so far to the next step: for date - date + number, t goes from D to N and
      // stays N.
      t = sumType(t, r->type(), minus);
      rest.emplace_back(minus ? &opSub : &opAdd, std::move(r));
    }
    return chain(std::move(first), std::move(rest), t, p);
  }

  NodePtr parseMul() {
    int p = pos();
    NodePtr first = parseUnary();
    std::vector<std::pair<BinFn, NodePtr>> rest;
    char t = first->type();
    for (;;) {
      BinFn op;
      if (tok_.kind == Tok::Star) op = &opMul;
      else if (tok_.kind == Tok::Slash) op = &opDiv;
      else if (tok_.kind == Tok::Percent) op = &opMod;
      else break;
      if (rest.empty()) p = pos();
      next();
      NodePtr r = parseUnary();
      t = t == 'N' && r->type() == 'N' ? 'N' : 'U';
      rest.emplace_back(op, std::move(r));
    }
    return chain(std::move(first), std::move(rest), t, p);
  }

  // A sign binds tighter than multiplication, so -2*3 is read as (-2)*3. Repeated signs recurse
  // and count toward the nesting limit.
  NodePtr parseUnary() {
    if (tok_.kind == Tok::Minus || tok_.kind == Tok::Plus) {
      Nest nest(*this);
      bool minus = tok_.kind == Tok::Minus;
      int p = pos();
      next();
      NodePtr x = parseUnary();
      if (minus) return std::make_unique<Neg>(p, std::move(x));
      return std::make_unique<Pos>(p, std::move(x));
    }
    NodePtr n = parsePrimary();
    // Nothing may follow an operand but an operator: refuse indexes, messages and
    // assignments by name.
    switch (tok_.kind) {
      // Left to the callers, these tokens would end up in a vaguer error; here "x[1]" or "x:=1" is
      // answered with the reason.
      case Tok::LBracket: case Tok::Colon: case Tok::ColonColon: case Tok::Assign:
      case Tok::LParen: case Tok::Arrow:
        unexpected();
      default:
        break;
    }
    return n;
  }

  NodePtr parsePrimary() {
    int p = pos();
    switch (tok_.kind) {
      case Tok::Number: {
        // Copied first, because next() overwrites tok_.
        std::string t = tok_.text;
        next();
        return std::make_unique<Literal>(p, numberLiteral(t));
      }
      case Tok::String: {
        std::string t = tok_.text;
        next();
        return std::make_unique<Literal>(p, Value(std::move(t)));
      }
      case Tok::True: next(); return std::make_unique<Literal>(p, Value(true));
      case Tok::False: next(); return std::make_unique<Literal>(p, Value(false));
      case Tok::LParen: {
        next();
        if (tok_.kind == Tok::RParen) unexpected();
        NodePtr n = parseList(Tok::RParen);
        expect(Tok::RParen);
        return n;
      }
      case Tok::LBrace: return parseBlock();
      case Tok::Ident: return parseName();
      default: unexpected();
    }
  }

  static Value numberLiteral(const std::string& t) {
    double v = std::strtod(t.c_str(), nullptr);
    std::size_t dot = t.find('.');
    // The decimals written are kept with the value: "2.50" has its point at index 1 of 4
    // characters, so 4 - 1 - 1 = 2, while "1." gives 0.
    int decimals = dot == std::string::npos ? 0 : static_cast<int>(t.size() - dot - 1);
    Value n(v);
    if (decimals > 0) n.setNumFormat(0, decimals);
    return n;
  }

  // Reads "{", the parameters between bars and the body. The lexer has no token for "||", so an
  // empty list is simply two bars in succession.
  NodePtr parseBlock() {
    std::size_t start = tok_.at;
    int p = pos();
    next();
    if (tok_.kind != Tok::Pipe)
      compileError(gen::SyntaxError, "array literals are not supported", src_, start);
    next();
    std::vector<std::string> params;
    if (tok_.kind != Tok::Pipe) {
      for (;;) {
        if (tok_.kind != Tok::Ident) unexpected();
        for (const auto& q : params)
          if (iequals(q, tok_.text))
            compileError(gen::SyntaxError, "parameter " + tok_.text + " given twice", src_, tok_.at);
        params.push_back(tok_.text);
        next();
        if (tok_.kind == Tok::Comma) {
          // After a comma the loop demands a name again, so "{|a,| a}" is refused.
          next();
          continue;
        }
        break;
      }
    }
    expect(Tok::Pipe);
    // The names are visible only while the body is parsed. The push and pop must stay paired,
    // because parseName() derives the depth of a parameter from the number of open scopes.
    scopes_.push_back(params);
    if (tok_.kind == Tok::RBrace) unexpected();
    NodePtr body = parseList(Tok::RBrace);
    scopes_.pop_back();
    if (tok_.kind != Tok::RBrace) unexpected();
    // Both braces are included, and the text comes from src_, so any & substitution appears
    // already carried out.
    std::string text = src_.substr(start, tok_.at + 1 - start);
    next();
    return std::make_unique<BlockLit>(p, static_cast<int>(params.size()), std::move(body),
                                      std::move(text));
  }

  // The token after the name decides: "(" makes a call and "->" a qualified name. Only a bare name
  // can be NIL or a block parameter, and a parameter hides a field or memvar of the same name.
  NodePtr parseName() {
    std::string name = tok_.text;
    std::size_t at = tok_.at;
    int p = pos();
    next();
    if (tok_.kind == Tok::LParen) return parseCall(name, at);
    if (tok_.kind == Tok::Arrow) {
      next();
      if (tok_.kind == Tok::LParen)
        compileError(gen::SyntaxError, "alias->(...) is not supported", src_, tok_.at);
      if (tok_.kind != Tok::Ident) unexpected();
      std::string field = tok_.text;
      next();
      // Tested before aliases, so a work area called M or MEMVAR cannot be reached through "->".
      if (iequals(name, "M") || iequals(name, "MEMVAR"))
        return std::make_unique<MemvarRef>(p, field);
      if (iequals(name, "FIELD") || iequals(name, "_FIELD"))
        return std::make_unique<FieldRef>(p, std::string(), field);
      return std::make_unique<FieldRef>(p, name, field);
    }
    if (iequals(name, "NIL")) return std::make_unique<Literal>(p, Value());
    // A parameter of an enclosing block, innermost first.
    for (std::size_t d = 0; d < scopes_.size(); ++d) {
      // d = 0 is the innermost block; the same number is the count of parent steps LocalRef takes
      // at run time.
      const auto& scope = scopes_[scopes_.size() - 1 - d];
      for (std::size_t k = 0; k < scope.size(); ++k)
        if (iequals(scope[k], name))
          return std::make_unique<LocalRef>(p, static_cast<int>(d), static_cast<int>(k));
    }
    return std::make_unique<NameRef>(p, name);
  }

  // Gaps count as arguments: f(a,,b) has 3, f(a,) has 2 with the last one null, and f() has none.
  // Arguments are parsed with parseOr(), as a comma separates them here instead of forming a list.
  NodePtr parseCall(const std::string& name, std::size_t at) {
    int p = static_cast<int>(at);
    next();  // (
    std::vector<NodePtr> args;
    if (tok_.kind != Tok::RParen) {
      for (;;) {
        if (tok_.kind == Tok::Comma || tok_.kind == Tok::RParen) args.push_back(nullptr);
        else args.push_back(parseOr());
        if (tok_.kind == Tok::Comma) {
          next();
          if (tok_.kind == Tok::RParen) args.push_back(nullptr);
          else continue;
        }
        break;
      }
    }
    expect(Tok::RParen);
    int n = static_cast<int>(args.size());
    // Handled before the registry is asked, so registering a function under either name does not
    // change what they do.
    if (iequals(name, "IIF") || iequals(name, "IF")) {
      if (n != 3)
        compileError(gen::WrongArgCount, upperAscii(name) + " takes 3 arguments, " +
                                             std::to_string(n) + " given", src_, at);
      for (auto& a : args)
        if (!a) a = std::make_unique<Literal>(p, Value());
      return std::make_unique<Iif>(p, std::move(args[0]), std::move(args[1]), std::move(args[2]));
    }
    FnPtr fn = findFunction(name);
    if (!fn) compileError(gen::UnknownFunction, "unknown function " + upperAscii(name) + "()", src_, at);
    // Refused while compiling, so no part of the text has run. This covers calls at any depth,
    // block bodies and skipped IIF branches included.
    if (safeOnly_ && !fn->safe)
      compileError(gen::NotAllowed, "a(z) " + fn->name + "() a képernyőn kívül is hatna", src_, at);
    if (n < fn->minArgs || (fn->maxArgs >= 0 && n > fn->maxArgs)) {
      std::string range = fn->maxArgs < 0 ? std::to_string(fn->minArgs) + " or more"
                          : fn->minArgs == fn->maxArgs
                              ? std::to_string(fn->minArgs)
                              : std::to_string(fn->minArgs) + " to " + std::to_string(fn->maxArgs);
      compileError(gen::WrongArgCount, fn->name + "() takes " + range + " arguments, " +
                                           std::to_string(n) + " given", src_, at);
    }
    return std::make_unique<Call>(p, std::move(fn), std::move(args));
  }

  std::string original_;
  std::string src_;
  std::size_t i_ = 0;
  Token tok_;
  // End before the first token, which is not an operand, so a "[" at the very start opens a text.
  Tok prev_ = Tok::End;
  bool safeOnly_ = false;
  int expansions_ = 0;
  int nest_ = 0;
  std::vector<std::vector<std::string>> scopes_;
};

std::shared_ptr<const CompiledExpr> compileImpl(std::string_view text, bool safeOnly = false) {
  Parser parser(text, safeOnly);
  auto c = std::make_shared<CompiledExpr>();
  try {
    c->root = parser.parseAll();
  } catch (RuntimeError& err) {
    // After a &name substitution the position counts in the substituted text: show both.
    if (parser.expanded() == text) throw;
    ErrorObject e = err.error();
    e.description += e.genCode == gen::NotAllowed ? " (a behelyettesítés előtt: „" + std::string(text) + "”)"
                                                  : " (written \"" + std::string(text) + "\")";
    throw RuntimeError(std::move(e));
  }
  // text is what was written and expanded what was parsed; token positions refer to the latter.
  c->text = std::string(text);
  c->expanded = parser.expanded();
  return c;
}

}  // namespace

// ======================================================================================
// API
// ======================================================================================

const std::string& Expr::text() const {
  static const std::string empty;
  return impl_ ? impl_->text : empty;
}

// The type inferred from the tree without evaluating it; U when it depends on run-time values or
// the Expr is empty.
char Expr::resultType() const { return impl_ ? impl_->root->type() : 'U'; }

Expr compile(std::string_view text) {
  Expr e;
  e.impl_ = compileImpl(text);
  return e;
}

// Unlike compile(), refuses a call of any function registered with its safe flag off, even where
// the call would never be reached.
Expr compileCondition(std::string_view text) {
  Expr e;
  e.impl_ = compileImpl(text, true);
  return e;
}

namespace {
// Function-local statics, here and in menuTasks(), so tasks may be allowed from static
// initialisers elsewhere.
std::mutex& menuTaskMutex() {
  static std::mutex m;
  return m;
}
std::set<std::string>& menuTasks() {
  static std::set<std::string> s;
  return s;
}
[[noreturn]] void actionRefused(std::string_view text, const std::string& what) {
  throw RuntimeError(evalError(gen::NotAllowed, what, std::string(text), 1));
}
}  // namespace

std::string refusedRowMessage(const std::string& table, const std::string& row, const std::string& why) {
  std::string t = table;
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // "menu" and "menu.dbf" both come out as "MENU.DBF". The length test comes first because size()
  // - 4 would wrap around for a shorter name.
  if (t.size() < 4 || t.compare(t.size() - 4, 4, ".DBF") != 0) t += ".DBF";
  return t + ", " + row + ": a program nem futtatja (" + why + ")";
}

std::string refusalCause(const RuntimeError& e) {
  const ErrorObject& o = e.error();
  if (o.genCode == gen::NotAllowed) return o.description;
  std::string at;
  // The position is taken only where the arguments have the form evalError() gives them; otherwise
  // the message goes without it.
  if (o.args.isArray() && o.args.items().size() >= 2 && o.args.items()[1].isNumber())
    at = " (a(z) " + std::to_string(static_cast<long>(o.args.items()[1].num())) + ". karakternél)";
  if (o.genCode == gen::UnknownFunction) return "ismeretlen függvényt hív" + at;
  if (o.genCode == gen::WrongArgCount) return "egy függvényt nem annyi adattal hív, amennyit az vár" + at;
  return "a szövege nem értelmezhető" + at;
}

void allowMenuTask(std::string_view name) {
  // Names are kept in upper case, the form registry entries have, so the lookup ignores case.
  std::lock_guard g(menuTaskMutex());
  menuTasks().insert(upperAscii(name));
}

bool isMenuTask(std::string_view name) {
  std::lock_guard g(menuTaskMutex());
  return menuTasks().count(upperAscii(name)) != 0;
}

// Compiles without the safe restriction, as a task may well have effects, and limits the form of
// the text instead: the root must be one call of an allowed task with constants or gaps for
// arguments. Nothing is evaluated before these checks have passed. An IIF at the root is refused,
// since it compiles to a node other than Call.
Expr compileMenuAction(std::string_view text) {
  Expr e;
  e.impl_ = compileImpl(text);
  const auto* call = dynamic_cast<const Call*>(e.impl_->root.get());
  if (!call) actionRefused(text, "egy menüpont szövege a program egyetlen feladatának hívása lehet");
  if (!isMenuTask(call->fn().name)) actionRefused(text, "a(z) " + call->fn().name + "() nem a program menüpontból hívható feladata");
  for (const auto& a : call->args())
    if (a && !dynamic_cast<const Literal*>(a.get()))
      actionRefused(text, "egy menüpont hívásának adatai csak állandók lehetnek");
  return e;
}

Value eval(const Expr& e) {
  if (!e.impl_) return Value();
  EvalCtx ctx;
  // Points at the owner held by e; a block literal in the text copies it to keep the tree alive
  // after this call.
  ctx.owner = &e.impl_;
  return e.impl_->root->eval(ctx);
}

Value evalText(std::string_view text) { return eval(compile(text)); }

namespace {

// The function of a block made from text: the table engine finds the tree through it
// (conditionOf), as only this evaluator makes blocks of this type.
struct CompiledBlock {
  // Shares the tree, so the block stays usable after the Expr it came from is gone. The arguments
  // of the block are ignored, as the text has no parameters.
  std::shared_ptr<const CompiledExpr> impl;
  Value operator()(const Args&) const {
    EvalCtx ctx;
    ctx.owner = &impl;
    return impl->root->eval(ctx);
  }
};

}  // namespace

Value toBlock(const Expr& e) {
  std::shared_ptr<const CompiledExpr> impl = e.impl_;
  // An empty Expr gives a plain lambda, so conditionOf() finds no shape in it.
  if (!impl) return Value::block([](const Args&) { return Value(); }, "{|| NIL}");
  std::string text = "{|| " + impl->text + "}";
  return Value::block(CompiledBlock{std::move(impl)}, std::move(text));
}

namespace {

std::optional<BinaryOp> comparisonOf(BinFn f) {
  if (f == &opEqual) return BinaryOp::Equal;
  if (f == &opExactEqual) return BinaryOp::ExactEqual;
  if (f == &opNotEqual) return BinaryOp::NotEqual;
  if (f == &opLess) return BinaryOp::Less;
  if (f == &opLessEqual) return BinaryOp::LessEqual;
  if (f == &opGreater) return BinaryOp::Greater;
  if (f == &opGreaterEqual) return BinaryOp::GreaterEqual;
  if (f == &opContains) return BinaryOp::Contains;
  return std::nullopt;
}

// A bare name or FIELD->name: its name.
const std::string* nameOf(const Node& n) {
  // Block parameters, M->name and names with a real alias yield null, as they do not mean a field
  // of the selected area.
  if (const auto* r = dynamic_cast<const NameRef*>(&n)) return &r->name();
  if (const auto* f = dynamic_cast<const FieldRef*>(&n); f && f->alias().empty()) return &f->name();
  return nullptr;
}

// A literal, or a number literal negated (-5 is parsed so): its value.
std::optional<Value> literalOf(const Node& n) {
  if (const auto* l = dynamic_cast<const Literal*>(&n)) return l->value();
  // Only a number directly under one minus sign is folded; the result is a new Value holding the
  // negated number.
  if (const auto* g = dynamic_cast<const Neg*>(&n))
    if (const auto* l = dynamic_cast<const Literal*>(&g->operand()); l && l->value().isNumber())
      return Value(-l->value().num());
  return std::nullopt;
}

// All or nothing: one part that does not fit makes the whole text nullopt, as a partial shape
// would test something else. JEL=='I' .AND. KOD<2500 becomes an And with two Compare items, name
// JEL with literal 'I' and name KOD with literal 2500. The depth limit bounds the recursion.
std::optional<Condition> shapeOf(const Node& n, int depth) {
  if (depth > 64) return std::nullopt;
  Condition c;
  auto listOf = [&](const std::vector<NodePtr>& items, Condition::Kind kind) -> std::optional<Condition> {
    c.kind = kind;
    for (const NodePtr& item : items) {
      std::optional<Condition> sub = shapeOf(*item, depth + 1);
      if (!sub) return std::nullopt;
      c.items.push_back(std::move(*sub));
    }
    return c;
  };
  if (const auto* a = dynamic_cast<const And*>(&n)) return listOf(a->items(), Condition::Kind::And);
  if (const auto* o = dynamic_cast<const Or*>(&n)) return listOf(o->items(), Condition::Kind::Or);
  if (const auto* x = dynamic_cast<const Not*>(&n)) {
    std::optional<Condition> sub = shapeOf(x->operand(), depth + 1);
    if (!sub) return std::nullopt;
    c.kind = Condition::Kind::Not;
    c.items.push_back(std::move(*sub));
    return c;
  }
  if (const std::string* name = nameOf(n)) {
    c.kind = Condition::Kind::Name;
    c.name = *name;
    return c;
  }
  if (const auto* b = dynamic_cast<const Bin*>(&n)) {
    std::optional<BinaryOp> op = comparisonOf(b->op());
    if (!op) return std::nullopt;
    c.kind = Condition::Kind::Compare;
    c.op = *op;
    const std::string* name = nameOf(b->left());
    std::optional<Value> lit = literalOf(b->right());
    // For 5<KOD the left side is no name, so the sides are tried the other way round and nameFirst
    // is false. The operator stays Less and is not mirrored, so the reader of the Condition must
    // put the literal on the left. Two names or two literals fail both ways.
    c.nameFirst = name && lit;
    if (!c.nameFirst) {
      name = nameOf(b->right());
      lit = literalOf(b->left());
    }
    if (!name || !lit) return std::nullopt;
    c.name = *name;
    c.literal = std::move(*lit);
    return c;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Condition> conditionOf(const Value& block) {
  if (!block.isBlock() || !block.blockPtr()) return std::nullopt;
  // target() answers null unless the stored function is exactly a CompiledBlock, which rules out
  // blocks written in C++ and block literals inside an evaluated text.
  const auto* compiled = block.blockPtr()->fn.target<CompiledBlock>();
  if (!compiled || !compiled->impl || !compiled->impl->root) return std::nullopt;
  return shapeOf(*compiled->impl->root, 0);
}

std::string typeOf(std::string_view text) {
  bool blank = true;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') blank = false;
  if (blank) return "U";
  std::shared_ptr<const CompiledExpr> impl;
  try {
    impl = compileImpl(text);
  } catch (const RuntimeError& err) {
    // While compiling, an unknown name can only come from an & substitution; other names are
    // looked up during the probe.
    return err.error().genCode == gen::UnknownName ? "U" : "UE";
  } catch (...) {
    return "UE";
  }
  // A program function alone takes its declared type without being called.
  if (auto* call = dynamic_cast<const Call*>(impl->root.get()); call && !call->fn().safe)
    return std::string(1, call->fn().resultType);
  try {
    // Errors raised inside end the probe instead of reaching the handler in force.
    ErrorScope scope([](ErrorObject&) -> Value { throw ProbeRunError{}; });
    EvalCtx ctx;
    ctx.owner = &impl;
    ctx.probe = true;
    Value v = impl->root->eval(ctx);
    return std::string(1, v.type());
  } catch (const ProbeUnknownName&) {
    return "U";
  } catch (...) {
    // Takes ProbeRunError along with any other exception. The scope has ended by then, so the
    // previous handler is back in force.
    return "UE";
  }
}

}  // namespace platform
