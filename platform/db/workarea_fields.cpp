#include "platform/db/workarea_internal.h"
#include "platform/sys/stepcode.h"

namespace platform::db {

// ------------------------------------------------------------------------ fields

std::string WorkArea::fieldName(int pos) const {
  if (pos < 1 || pos > fieldCount()) return {};
  return dbf_->fields()[static_cast<std::size_t>(pos - 1)].name;
}

PLATFORM_CHARGE_CODE int WorkArea::fieldPos(std::string_view name) const {
  if (!dbf_) return 0;
  std::size_t b = 0, e = name.size();
  while (b < e && name[b] == ' ') ++b;
  while (e > b && name[e - 1] == ' ') --e;
  return fieldSlots_.find(dbf_->fields(), name.substr(b, e - b), stamp());
}

std::vector<FieldSpec> WorkArea::structure() const {
  std::vector<FieldSpec> out;
  if (!dbf_) return out;
  for (const auto& f : dbf_->fields()) out.push_back(f);
  return out;
}

int WorkArea::headerLen() const { return dbf_ ? dbf_->headerLen() : 0; }
int WorkArea::recordLen() const { return dbf_ ? dbf_->recordLen() : 0; }

PLATFORM_CHARGE_CODE Value WorkArea::fieldGet(int pos) const {
  if (pos < 1 || pos > fieldCount()) return Value();
  return dbf_->getField(buf().data(), pos - 1);
}

PLATFORM_STEP_EVAL_CODE Value WorkArea::fieldGet(std::string_view name) const { return fieldGet(fieldPos(name)); }

PLATFORM_CHARGE_CODE std::string_view WorkArea::fieldsBytes() const {
  if (!dbf_ || dbf_->fields().empty() || buf().size() != static_cast<std::size_t>(dbf_->recordLen())) return {};
  const FieldInfo& last = dbf_->fields().back();
  return std::string_view(buf()).substr(1, static_cast<std::size_t>(last.offset + last.len - 1));
}

bool WorkArea::writeRefused() {
  if (!dbf_) {
    ErrorObject e = makeError(dbgen::NoTable, "no table in use in the work area");
    e.canDefault = true;
    raise(e);
    return true;
  }
  if (readOnly()) {
    ErrorObject e = makeError(dbgen::ReadOnly, path() + ": table is open read-only", path());
    e.canDefault = true;
    raise(e);
    return true;
  }
  checkWritable();
  return false;
}

void WorkArea::checkWritable() const {
  // Opened read-only because the file or its file system refuses writing (the mode changed
  // while the program runs, say): no lock or write can ever succeed, so no wait for one.
  if (const int err = dbf_ ? dbf_->writeRefusal() : 0)
    fail(dbgen::Write, std::string("no write access: ") + std::strerror(err), path(), osCodeOf(err));
}

void WorkArea::closeAfterFailure() {
  // Nothing kept back is written: it belongs to what just failed. The mark stays.
  markStuck(*this);
  try {
    closeDiscarding();
  } catch (const RuntimeError&) {
  }
}

bool WorkArea::fieldPut(int pos, const Value& v) {
  if (pos == 0 || !dbf_) return false;
  if (pos < 0 || pos > fieldCount()) {
    ErrorObject e = makeError(gen::ArgumentError, "field position " + std::to_string(pos) + " out of range", path());
    e.canDefault = true;
    raise(e);
    return false;
  }
  // The checks of writeRefused, its errors only where one applies (every field write asks).
  if ((readOnly() || dbf_->writeRefusal() != 0) && writeRefused()) return false;
  if (walk_.eof()) return false;  // the phantom record is never written
  if (beforeMemoPutHook && dbf_->fields()[static_cast<std::size_t>(pos - 1)].type == 'M') [[unlikely]]
    beforeMemoPutHook(*this, pos, v);
  // A record already changed takes the value in place: a field other than a memo is
  // written only once its value is known to fit, so a refused value leaves it as it was.
  if (buf().dirty() && dbf_->fields()[static_cast<std::size_t>(pos - 1)].type != 'M' &&
      dbf_->putField(buf().data(), pos - 1, v).empty()) {
    buf().touch(FastKey::fieldBit(pos - 1));
    return true;
  }
  // Otherwise into a spare record of the same length, which then changes places with the
  // buffer: no copy of the value, no new record per write. A value the field refuses
  // goes the long way, which raises the error.
  std::string& spare = buf().spare();
  spare.assign(buf().bytes());
  if (dbf_->putField(spare.data(), pos - 1, v).empty()) {
    if (!buf().dirty()) RecordChange::begin(*this);
    buf().touch(FastKey::fieldBit(pos - 1));
    buf().bytes().swap(spare);
    return true;
  }
  auto rec = encodeInto(buf().bytes(), pos, v);
  if (!rec) return false;
  if (!buf().dirty()) RecordChange::begin(*this);
  buf().touch(FastKey::fieldBit(pos - 1));
  buf().bytes() = std::move(*rec);
  return true;
}

std::optional<std::string> WorkArea::encodeInto(const std::string& rec, int pos, const Value& v) {
  const FieldInfo& f = dbf_->fields()[static_cast<std::size_t>(pos - 1)];
  Value value = v;
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::string scratch = rec;
    std::string r = dbf_->putField(scratch.data(), pos - 1, value);
    if (r.empty()) return scratch;
    ErrorObject e;
    if (r == "overflow") {
      e = makeError(gen::NumericOverflow, "numeric overflow: " + f.name, path(), 0, f.name + ":=");
    } else if (r == "memolength") {
      e = makeError(gen::ArgumentError,
                    "memo " + f.name + " longer than " + std::to_string(kDbtMaxMemo) + " bytes", path(), 0,
                    f.name + ":=");
    } else if (r == "readonly") {
      e = makeError(gen::ArgumentError, "field " + f.name + " has an unsupported type and cannot be written", path(), 0,
                    f.name + ":=");
    } else {
      e = makeError(gen::ArgumentError, "data type error: " + f.name, path(), 0, f.name + ":=");
    }
    e.args = Value::array({value});
    e.canDefault = true;
    e.canSubstitute = r != "readonly";
    ErrorAnswer a = raise(e);
    if (a.kind == ErrorAnswer::Substitute) {
      value = a.value;
      continue;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

PLATFORM_CHARGE_CODE std::size_t WorkArea::fieldOffset(int pos) const {
  if (pos < 1 || pos > fieldCount()) return 0;
  return static_cast<std::size_t>(dbf_->fields()[static_cast<std::size_t>(pos - 1)].offset);
}

bool WorkArea::putFieldInto(std::string& record, int pos, const Value& v) {
  if (pos < 1 || pos > fieldCount() || record.size() != static_cast<std::size_t>(dbf_->recordLen())) return false;
  if (dbf_->fields()[static_cast<std::size_t>(pos - 1)].type == 'M') {
    // A memo's value goes to the memo file at once: only through the record it belongs to.
    ErrorObject e = makeError(gen::ArgumentError, "memo field " + fieldName(pos) + " put apart from its record", path());
    e.canDefault = true;
    raise(e);
    return false;
  }
  if (dbf_->putField(record.data(), pos - 1, v).empty()) return true;
  auto rec = encodeInto(record, pos, v);
  if (!rec) return false;
  record = std::move(*rec);
  return true;
}

bool WorkArea::fieldPut(std::string_view name, const Value& v) {
  int pos = fieldPos(name);
  if (pos == 0) {
    if (dbf_) {
      ErrorObject e = makeError(gen::UnknownName, "no field " + std::string(name), path());
      e.canDefault = true;
      raise(e);
    }
    return false;
  }
  return fieldPut(pos, v);
}

}  // namespace platform::db
