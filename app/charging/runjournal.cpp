#include "app/charging/runjournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/table/reclock.h"

namespace dorvanw::charging {

namespace db = platform::db;
using platform::Value;

namespace {

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> parts;
  std::string cur;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      parts.push_back(cur);
      cur.clear();
    } else if (c == '\\' && i + 1 < line.size()) {
      const char e = line[++i];
      cur += e == 't' ? '\t' : e == 'n' ? '\n' : e;
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

std::string encode(const Value& v) {
  if (v.isText()) return std::string(1, 'C').append(escape(v.text()));
  if (v.isNumber()) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v.num());
    return std::string("N") + buf;
  }
  if (v.isDate()) return std::string(1, 'D').append(platform::DTOS(v.date()));
  if (v.isLogical()) return v.logical() ? "LT" : "LF";
  return "U";
}

Value decode(const std::string& s) {
  if (s.empty()) return Value();
  const std::string rest = s.substr(1);
  switch (s[0]) {
    case 'C': return Value(rest);
    case 'N': return Value(std::strtod(rest.c_str(), nullptr));
    case 'D': return Value(platform::STOD(rest));
    case 'L': return Value(rest == "T");
    default: return Value();
  }
}

}  // namespace

std::function<void()>& RunJournal::onWrite() {
  static std::function<void()> hook;
  return hook;
}

RunJournal::RunJournal() {
  const auto dir = platform::memvarGet("pub_ut");
  path_ = (dir && dir->isText() ? dir->text() : std::string()) + "terheles.jnl";
}

void RunJournal::add(const std::string& line) {
  // Each line is written through at once, so that a killed run leaves it complete.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

std::vector<std::string> RunJournal::lines() const {
  std::vector<std::string> out;
  std::ifstream in(path_);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::optional<RunJournal::Pending> RunJournal::unfinished() const {
  const auto all = lines();
  if (all.empty()) return std::nullopt;
  const auto head = split(all[0]);
  if (head.size() < 4 || head[0] != "RUN") return std::nullopt;
  Pending p;
  p.kezd = platform::STOD(head[1]);
  p.veg = platform::STOD(head[2]);
  p.year = head[3];
  for (const auto& line : all) {
    const auto f = split(line);
    if (f[0] == "NUM" && f.size() > 1) p.invoices.push_back(std::strtod(f[1].c_str(), nullptr));
    if (f[0] == "DONE" && f.size() > 3) {
      p.wot2 = std::atoi(f[1].c_str());
      p.volt = f[2] == "T";
      p.wtvzar = platform::STOD(f[3]);
    }
  }
  return p;
}

void RunJournal::undoOpenUnit() {
  const auto all = lines();
  std::size_t open = all.size();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string kind = split(all[i])[0];
    if (kind == "UNIT") open = i;
    if (kind == "DONE") open = all.size();
  }
  if (open == all.size()) return;
  const int area = db::SELECT();
  for (std::size_t i = all.size(); i-- > open + 1;) {
    const auto f = split(all[i]);
    if (f[0] == "NUM" && f.size() > 1) {
      const double taken = std::strtod(f[1].c_str(), nullptr);
      db::DBSELECTAREA("PARAMET");
      db::DBGOTOP();
      kerno::REC_LOCK();
      if (db::fieldGetByName("CUTSZLA").numOr(0) == taken) db::fieldPutByName("CUTSZLA", Value(taken - 1));
      db::DBCOMMIT();
      db::DBUNLOCK();
      continue;
    }
    if ((f[0] != "APPEND" && f[0] != "BEFORE") || f.size() < 3 || db::SELECT(f[1]) == 0) continue;
    db::DBSELECTAREA(f[1]);
    db::DBGOTO(std::atol(f[2].c_str()));
    kerno::REC_LOCK();
    if (f[0] == "APPEND") {
      db::DBDELETE();
    } else {
      for (std::size_t k = 4; k + 1 < f.size(); k += 2) db::fieldPutByName(f[k], decode(f[k + 1]));
      if (f.size() > 3 && f[3] == "1") db::DBDELETE();
      else db::DBRECALL();
    }
    db::DBCOMMIT();
    db::DBUNLOCK();
  }
  add("DROP");
  db::DBSELECTAREA(area);
}

void RunJournal::start(platform::Date kezd, platform::Date veg, const std::string& year) {
  if (!lines().empty()) return;
  add("RUN\t" + platform::DTOS(kezd) + "\t" + platform::DTOS(veg) + "\t" + escape(year));
}

void RunJournal::begin() { add("UNIT"); }

void RunJournal::before() {
  if (onWrite()) onWrite()();
  std::string line = "BEFORE\t" + escape(db::ALIAS()) + "\t" + std::to_string(db::RECNO()) + "\t" +
                     (db::DELETED() ? "1" : "0");
  for (int i = 1; i <= db::FCOUNT(); ++i) {
    line += '\t';
    line += escape(db::FIELDNAME(i));
    line += '\t';
    line += encode(db::FIELDGET(i));
  }
  add(line);
}

void RunJournal::appended() {
  add("APPEND\t" + escape(db::ALIAS()) + "\t" + std::to_string(db::RECNO()));
  if (onWrite()) onWrite()();
}

void RunJournal::number(double taken) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.0f", taken);
  add(std::string("NUM\t") + buf);
}

void RunJournal::done(int wot2, bool volt, platform::Date wtvzar) {
  add("DONE\t" + std::to_string(wot2) + "\t" + (volt ? "T" : "F") + "\t" + platform::DTOS(wtvzar));
}

void RunJournal::finish() { std::remove(path_.c_str()); }

}  // namespace dorvanw::charging
