// The table engine against SQLite on the same work: bulk append with two indexes, random
// indexed seeks (also on a shared open), rebuilding an index, a filtered full scan, shared-mode appends with locks
// (each record under its own lock, and all of them under one file lock), shared updates of a
// key by 1, 4 and 8 processes at once (each under its record's lock); and at 2,000,000
// rows (a year of a large kitchen's day lines) the bulk append and the rebuild of both
// indexes and a full scan in record order, with the CPU time and the peak resident memory of each.
// Each engine does the work in one transaction (the table engine: one exclusive open or
// one run of appends without intermediate commits), with the same rows and indexes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/db/dbfuncs.h"
#include "platform/db/readcount.h"

using namespace platform;
using namespace platform::db;

namespace {

constexpr int kRows = 200000;
constexpr int kSeeks = 100000;
constexpr int kSharedRows = 20000;
constexpr int kBigRows = 2000000;

// The folder of the run's tables, removed when the run ends (the large tables take some
// hundreds of MB; every benchmark closes its tables when done).
std::string scratch() {
  struct Folder {
    std::string path;
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "dorvan-dbbench-XXXXXX").string();
    return Folder{std::string(::mkdtemp(t.data())) + "/"};
  }();
  return dir.path;
}

std::string code(int i) {
  char b[16];
  // Past row 271,000 the product wraps, as it always has (the benchmark's keys stay what
  // they were); done unsigned, where the wrap is defined.
  std::snprintf(b, sizeof b, "K%09d", static_cast<int>(static_cast<unsigned>(i) * 7919U) % 1000003);
  return b;
}
double amount(int i) { return (i % 1000) * 1.25; }

// CPU seconds (user, system) and peak resident memory of one run, as counters: the machine
// the figures come from is usually busy with other work, which stretches the wall time but
// not the CPU time. The peak is the process's high-water mark, reset when the run starts.
class Usage {
 public:
  Usage() {
    std::ofstream("/proc/self/clear_refs") << "5";
    ::getrusage(RUSAGE_SELF, &start_);
    startMiB_ = status("VmRSS:");
  }
  void report(benchmark::State& state, int rows) const {
    rusage end {};
    ::getrusage(RUSAGE_SELF, &end);
    auto secs = [](const timeval& a, const timeval& b) {
      return static_cast<double>(b.tv_sec - a.tv_sec) + static_cast<double>(b.tv_usec - a.tv_usec) / 1e6;
    };
    const double user = secs(start_.ru_utime, end.ru_utime), sys = secs(start_.ru_stime, end.ru_stime);
    state.counters["user_s"] = user;
    state.counters["sys_s"] = sys;
    state.counters["cpu_us_row"] = (user + sys) * 1e6 / rows;
    state.counters["rss0_MiB"] = startMiB_;
    state.counters["peak_MiB"] = status("VmHWM:");
  }

 private:
  static double status(const char* field) {
    std::ifstream s("/proc/self/status");
    std::string line;
    while (std::getline(s, line))
      if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024.0;
    return 0;
  }
  rusage start_ {};
  double startMiB_ = 0;
};

Value fieldBlock(const char* name) {
  std::string n = name;
  return Value::block([n](const Args&) { return fieldGetByName(n); });
}

// ---- the table engine

void dbfCreate(const std::string& name) {
  DBCLOSEALL();
  DBCREATE(scratch() + name, std::vector<FieldSpec>{{"ID", 'N', 8, 0}, {"CODE", 'C', 10, 0}, {"NAME", 'C', 30, 0},
                                                     {"AMOUNT", 'N', 12, 2}});
}

// Where an open order takes its keys from: the key text kept in the index file, compiled at
// the open (as the program opens every index), or a code block the caller hands over.
enum class Keys { Text, Blocks };

void dbfOpen(const std::string& name, bool shared, Keys keys = Keys::Text) {
  DBCLOSEALL();
  DBUSEAREA(true, std::nullopt, scratch() + name, "t", shared);
  ORDLISTADD(scratch() + name + "_code", {}, keys == Keys::Blocks ? fieldBlock("CODE") : Value());
  ORDLISTADD(scratch() + name + "_id", {}, keys == Keys::Blocks ? fieldBlock("ID") : Value());
}

// How a shared table is written: each appended record under its own lock, or every record
// under one file lock (as a run that adds many records at once holds it).
enum class Locking { PerRecord, FileLock };

void dbfFill(const std::string& name, bool shared, int rows, Locking locking = Locking::PerRecord) {
  dbfCreate(name);
  DBUSEAREA(true, std::nullopt, scratch() + name, "t", false);
  DBCREATEINDEX(scratch() + name + "_code", "CODE", fieldBlock("CODE"));
  DBCREATEINDEX(scratch() + name + "_id", "ID", fieldBlock("ID"));
  dbfOpen(name, shared);
  const bool fileLock = shared && locking == Locking::FileLock;
  if (fileLock) FLOCK();
  for (int i = 1; i <= rows; ++i) {
    DBAPPEND(!fileLock);
    FIELDPUT(1, Value(i));
    FIELDPUT(2, Value(code(i)));
    FIELDPUT(3, Value("name of row " + std::to_string(i)));
    FIELDPUT(4, Value(amount(i)));
    if (shared && !fileLock) DBUNLOCK();
  }
  DBCOMMIT();
  if (fileLock) DBUNLOCK();
}

void BM_Dbf_BulkAppend(benchmark::State& state) {
  for (auto _ : state) dbfFill("bulk", false, kRows);
  DBCLOSEALL();
}

void BM_Dbf_BulkAppend2M(benchmark::State& state) {
  for (auto _ : state) {
    Usage u;
    dbfFill("big", false, kBigRows);
    DBCLOSEALL();
    u.report(state, kBigRows);
  }
}

// The large append with both orders in random key order (codes, and names in another
// order): every leaf of both trees stays wanted to the end, so the two indexes' page caches
// meet the one bound they share, and pages changed past it go out early. (Worked out in
// 64 bits: code()'s product passes an int's range past row 271,000.)
std::string randomCode(char lead, int i, long long step, long long modulus) {
  char b[16];
  std::snprintf(b, sizeof b, "%c%09lld", lead, static_cast<long long>(i) * step % modulus);
  return b;
}
std::string otherCode(int i) { return randomCode('N', i, 104729, 2000003); }

// The table name with its two orders, opened alone, the 2 million rows appended and committed.
void appendRandomKeys2M(const std::string& name) {
  dbfCreate(name);
  DBUSEAREA(true, std::nullopt, scratch() + name, "t", false);
  DBCREATEINDEX(scratch() + name + "_code", "CODE", fieldBlock("CODE"));
  DBCREATEINDEX(scratch() + name + "_name", "NAME", fieldBlock("NAME"));
  DBCLOSEALL();
  DBUSEAREA(true, std::nullopt, scratch() + name, "t", false);
  ORDLISTADD(scratch() + name + "_code");
  ORDLISTADD(scratch() + name + "_name");
  for (int i = 1; i <= kBigRows; ++i) {
    DBAPPEND();
    FIELDPUT(1, Value(i));
    FIELDPUT(2, Value(randomCode('K', i, 7919, 1000003)));
    FIELDPUT(3, Value(otherCode(i)));
    FIELDPUT(4, Value(amount(i)));
  }
  DBCOMMIT();
}

void BM_Dbf_BulkAppend2MRandomKeys(benchmark::State& state) {
  for (auto _ : state) {
    Usage u;
    appendRandomKeys2M("bigr");
    DBCLOSEALL();
    u.report(state, kBigRows);
  }
}

// The large random-key append's table used on in the same exclusive open, as a year's
// take-over goes on to its look-ups and an index check: 100,000 seeks of random codes right
// after the append's commit, then one index built anew over the 2 million rows, then as many
// seeks in it. Each phase's time, the rebuild's peak (the high-water mark reset before it) and
// the resident memory after each phase.
double residentMiB(const char* field) {
  std::ifstream s("/proc/self/status");
  std::string line;
  while (std::getline(s, line))
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024.0;
  return 0;
}
void BM_Dbf_AppendSeekRebuild2M(benchmark::State& state) {
  constexpr int kPhaseSeeks = 100000;
  for (auto _ : state) {
    Usage u;
    const auto t0 = std::chrono::steady_clock::now();
    appendRandomKeys2M("bigs");
    const auto t1 = std::chrono::steady_clock::now();
    state.counters["rss_append_MiB"] = residentMiB("VmRSS:");
    ORDSETFOCUS(1);
    std::mt19937 rng(11);
    long hits = 0;
    const std::uint64_t pagesBefore = platform::db::indexPagesRead(), readsBefore = platform::db::indexReadCalls();
    for (int i = 0; i < kPhaseSeeks; ++i)
      hits += DBSEEK(Value(randomCode('K', 1 + static_cast<int>(rng() % kBigRows), 7919, 1000003)));
    const auto t2 = std::chrono::steady_clock::now();
    state.counters["seeks_pages_read"] = static_cast<double>(platform::db::indexPagesRead() - pagesBefore);
    state.counters["seeks_reads"] = static_cast<double>(platform::db::indexReadCalls() - readsBefore);
    state.counters["rss_seeks_MiB"] = residentMiB("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";
    DBCREATEINDEX(scratch() + "bigs_name2", "NAME", fieldBlock("NAME"));
    const auto t3 = std::chrono::steady_clock::now();
    state.counters["rebuild_peak_MiB"] = residentMiB("VmHWM:");
    state.counters["rss_rebuild_MiB"] = residentMiB("VmRSS:");
    for (int i = 0; i < kPhaseSeeks; ++i) hits += DBSEEK(Value(otherCode(1 + static_cast<int>(rng() % kBigRows))));
    const auto t4 = std::chrono::steady_clock::now();
    state.counters["rss_end_MiB"] = residentMiB("VmRSS:");
    DBCLOSEALL();
    if (hits != 2 * kPhaseSeeks) state.SkipWithError("a seek missed");
    const auto secs = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    state.counters["append_s"] = secs(t0, t1);
    state.counters["seeks_s"] = secs(t1, t2);
    state.counters["rebuild_s"] = secs(t2, t3);
    state.counters["seeks2_s"] = secs(t3, t4);
    u.report(state, kBigRows);
    state.counters["peak_MiB"] = residentMiB("VmHWM:");
  }
}

void reindex2M(benchmark::State& state, Keys keys) {
  dbfOpen("big", false, keys);
  for (auto _ : state) {
    Usage u;
    DBREINDEX();
    u.report(state, kBigRows);
  }
  DBCLOSEALL();
}
void BM_Dbf_Reindex2M(benchmark::State& state) { reindex2M(state, Keys::Text); }

// The same with the keys given as code blocks, which every key evaluates through the
// general evaluator.
void BM_Dbf_Reindex2MBlocks(benchmark::State& state) { reindex2M(state, Keys::Blocks); }

// Every record of the large table in record order, every field read, as a list over a year
// of day lines walks it, with its indexes open: alone with the table, and shared (as the
// program opens it), where the walk reads blocks of records that serve its next steps only
// for a moment, as another workstation may change them.
void fullScan2M(benchmark::State& state, bool shared) {
  dbfOpen("big", shared);
  ORDSETFOCUS(0);
  double sum = 0;
  long met = 0;
  for (auto _ : state) {
    Usage u;
    for (DBGOTOP(); !DBEOF(); DBSKIP()) {
      sum += FIELDGET(1).num() + FIELDGET(4).num();
      met += static_cast<long>(FIELDGET(2).text().size() + FIELDGET(3).text().size());
      ++met;
    }
    u.report(state, kBigRows);
  }
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(met);
  DBCLOSEALL();
}
void BM_Dbf_FullScan2M(benchmark::State& state) { fullScan2M(state, false); }
void BM_Dbf_SharedFullScan2M(benchmark::State& state) { fullScan2M(state, true); }

// The large table through a filter typed as text (as a list or a browse sets one): a text
// field and a number field compared with literals, the amount of every record it lets
// through summed.
constexpr const char* kBigFilter = "CODE >= 'K0005' .AND. AMOUNT < 500";
void filteredScan2M(benchmark::State& state, bool shared) {
  dbfOpen("big", shared);
  ORDSETFOCUS(0);
  double sum = 0;
  long met = 0;
  for (auto _ : state) {
    Usage u;
    DBSETFILTER(Value(), kBigFilter);
    for (DBGOTOP(); !DBEOF(); DBSKIP()) {
      sum += FIELDGET(4).num();
      ++met;
    }
    DBCLEARFILTER();
    u.report(state, kBigRows);
  }
  state.counters["met"] = static_cast<double>(met) / static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(sum);
  DBCLOSEALL();
}
void BM_Dbf_FilteredScan2M(benchmark::State& state) { filteredScan2M(state, false); }
void BM_Dbf_SharedFilteredScan2M(benchmark::State& state) { filteredScan2M(state, true); }

void randomSeeks(benchmark::State& state, bool shared) {
  dbfOpen("bulk", shared);
  ORDSETFOCUS(2);
  std::mt19937 rng(7);
  long hits = 0;
  for (auto _ : state)
    for (int i = 0; i < kSeeks; ++i) hits += DBSEEK(Value(1 + static_cast<int>(rng() % kRows)));
  if (hits != kSeeks) state.SkipWithError("a seek missed");
  DBCLOSEALL();
}
void BM_Dbf_RandomSeeks(benchmark::State& state) { randomSeeks(state, false); }
// The same on a shared open, as every workstation uses the tables: each seek checks that
// no other process changed the index and reads its record from the file.
void BM_Dbf_SharedRandomSeeks(benchmark::State& state) { randomSeeks(state, true); }

// Every record in the order of a key (the codes lie in no relation to the record numbers),
// as a list or a browse walks a table: each step lands on the record an entry names. In
// the order of the ids (order 2) the entries name the records in turn, as an index on the
// day of day lines appended day by day does.
void keyOrderWalk(benchmark::State& state, bool shared, Keys keys, int order = 1) {
  dbfOpen("bulk", shared, keys);
  ORDSETFOCUS(order);
  long met = 0;
  for (auto _ : state)
    for (DBGOTOP(); !DBEOF(); DBSKIP()) ++met;
  if (met != static_cast<long>(kRows) * static_cast<long>(state.iterations())) state.SkipWithError("a record missed");
  DBCLOSEALL();
}
void BM_Dbf_KeyOrderWalk(benchmark::State& state) { keyOrderWalk(state, false, Keys::Text); }
void BM_Dbf_SharedKeyOrderWalk(benchmark::State& state) { keyOrderWalk(state, true, Keys::Text); }
void BM_Dbf_SharedIdOrderWalk(benchmark::State& state) { keyOrderWalk(state, true, Keys::Text, 2); }
// With the key given as a code block, evaluated through the general evaluator.
void BM_Dbf_SharedKeyOrderWalkBlocks(benchmark::State& state) { keyOrderWalk(state, true, Keys::Blocks); }

void BM_Dbf_Reindex(benchmark::State& state) {
  dbfOpen("bulk", false);
  for (auto _ : state) DBREINDEX();
  DBCLOSEALL();
}

// A task's open of a table with its two indexes, shared, and its close: what every open
// pays for the checks of its header against its file.
void BM_Dbf_SharedOpen(benchmark::State& state) {
  for (auto _ : state) dbfOpen("bulk", true);
  DBCLOSEALL();
}

void BM_Dbf_FilteredScan(benchmark::State& state) {
  dbfOpen("bulk", false);
  ORDSETFOCUS(0);
  double sum = 0;
  for (auto _ : state) {
    DBSETFILTER(Value::block([](const Args&) { return Value(FIELDGET(4).num() > 1000); }), "AMOUNT > 1000");
    for (DBGOTOP(); !DBEOF(); DBSKIP()) sum += FIELDGET(4).num();
    DBCLEARFILTER();
  }
  benchmark::DoNotOptimize(sum);
  DBCLOSEALL();
}

void BM_Dbf_SharedAppends(benchmark::State& state) {
  for (auto _ : state) dbfFill("shared", true, kSharedRows);
  DBCLOSEALL();
}

void BM_Dbf_SharedAppendsFileLock(benchmark::State& state) {
  for (auto _ : state) dbfFill("sharedfl", true, kSharedRows, Locking::FileLock);
  DBCLOSEALL();
}

// Several workstations changing records of one table at once: kSharedRows updates shared
// out among `procs` processes, each of a random record under its lock, with its indexed
// code changed (an old and a new key in one index; the other index keeps its key). Every
// update after another process's change finds the index changed on file. Counters: the
// bytes all processes read (read_KiB) and their CPU time.
std::uint64_t bytesRead() {
  std::ifstream io("/proc/self/io");
  std::string name;
  std::uint64_t v = 0;
  while (io >> name >> v)
    if (name == "rchar:") return v;
  return 0;
}

template <class Work>
void inProcesses(benchmark::State& state, int procs, Work work) {
  int fds[2];
  if (::pipe(fds) != 0) return state.SkipWithError("no pipe");
  rusage before {};
  ::getrusage(RUSAGE_CHILDREN, &before);
  std::vector<pid_t> kids;
  for (int p = 0; p < procs; ++p) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      const std::uint64_t r0 = bytesRead();
      bool ok = false;
      try {
        ok = work(p);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "process %d: %s\n", p, e.what());
      }
      const std::uint64_t got = ok ? bytesRead() - r0 : ~std::uint64_t(0);
      (void)!::write(fds[1], &got, sizeof got);
      ::_exit(ok ? 0 : 1);
    }
    kids.push_back(pid);
  }
  ::close(fds[1]);
  bool ok = true;
  for (const pid_t pid : kids) {
    int st = 0;
    ::waitpid(pid, &st, 0);
    ok = ok && WIFEXITED(st) && WEXITSTATUS(st) == 0;
  }
  std::uint64_t total = 0, got = 0;
  while (::read(fds[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got)) total += got;
  ::close(fds[0]);
  if (!ok) return state.SkipWithError("a process failed");
  rusage after {};
  ::getrusage(RUSAGE_CHILDREN, &after);
  auto secs = [](const timeval& a, const timeval& b) {
    return static_cast<double>(b.tv_sec - a.tv_sec) + static_cast<double>(b.tv_usec - a.tv_usec) / 1e6;
  };
  state.counters["cpu_s"] = secs(before.ru_utime, after.ru_utime) + secs(before.ru_stime, after.ru_stime);
  state.counters["read_KiB"] = static_cast<double>(total) / 1024.0;
}

void BM_Dbf_SharedUpdates(benchmark::State& state) {
  const int procs = static_cast<int>(state.range(0));
  dbfFill("upd", false, kSharedRows);
  DBCLOSEALL();
  for (auto _ : state) {
    inProcesses(state, procs, [&](int p) {
      dbfOpen("upd", true);
      std::mt19937 rng(11 + p);
      for (int i = p; i < kSharedRows; i += procs) {
        DBGOTO(1 + static_cast<long>(rng() % kSharedRows));
        // A record another process holds: again, as a workstation's lock wait does.
        for (int tries = 0; !DBRLOCK(); ++tries) {
          if (tries > 100000) return false;
          ::usleep(100);
        }
        FIELDPUT(2, Value(code(kSharedRows + i)));
        DBUNLOCK();
      }
      DBCLOSEALL();
      return true;
    });
  }
}

// Several workstations appending to one shared table at once: kSharedRows appends shared
// out among `procs` processes, each record under its own lock, both indexes kept. Every
// append takes the table's append lock, which the others hold by turns.
void BM_Dbf_SharedAppendsInProcesses(benchmark::State& state) {
  const int procs = static_cast<int>(state.range(0));
  dbfFill("app", false, 0);
  DBCLOSEALL();
  for (auto _ : state) {
    inProcesses(state, procs, [&](int p) {
      dbfOpen("app", true);
      for (int i = p; i < kSharedRows; i += procs) {
        if (!DBAPPEND()) return false;
        FIELDPUT(1, Value(i + 1));
        FIELDPUT(2, Value(code(i + 1)));
        FIELDPUT(3, Value("name of row " + std::to_string(i + 1)));
        FIELDPUT(4, Value(amount(i + 1)));
        DBUNLOCK();
      }
      DBCLOSEALL();
      return true;
    });
  }
}

// ---- SQLite

sqlite3* sqlOpen(const std::string& name, bool fresh) {
  std::string p = scratch() + name + ".sqlite";
  if (fresh) std::filesystem::remove(p);
  sqlite3* db = nullptr;
  sqlite3_open(p.c_str(), &db);
  return db;
}

// All rows in one transaction; or each row in a transaction of its own, the counterpart of
// one lock per appended record (without a sync per row, as our appends have none).
// randomNames: the names in another random order, indexed instead of the ids (as
// BM_Dbf_BulkAppend2MRandomKeys).
void sqlFill(const std::string& name, int rows, bool perRow = false, bool randomNames = false) {
  sqlite3* db = sqlOpen(name, true);
  sqlite3_exec(db,
               randomNames ? "CREATE TABLE t(id INTEGER, code TEXT, name TEXT, amount REAL);"
                             "CREATE INDEX t_code ON t(code); CREATE INDEX t_name ON t(name);"
                           : "CREATE TABLE t(id INTEGER, code TEXT, name TEXT, amount REAL);"
                             "CREATE INDEX t_code ON t(code); CREATE INDEX t_id ON t(id);",
               nullptr, nullptr, nullptr);
  if (perRow) sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  else sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?)", -1, &st, nullptr);
  for (int i = 1; i <= rows; ++i) {
    std::string c = randomNames ? randomCode('K', i, 7919, 1000003) : code(i),
                n = randomNames ? otherCode(i) : "name of row " + std::to_string(i);
    sqlite3_bind_int(st, 1, i);
    sqlite3_bind_text(st, 2, c.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, n.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 4, amount(i));
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  if (!perRow) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void BM_Sqlite_BulkAppend(benchmark::State& state) {
  for (auto _ : state) sqlFill("bulk", kRows);
}

void BM_Sqlite_BulkAppend2M(benchmark::State& state) {
  for (auto _ : state) {
    Usage u;
    sqlFill("big", kBigRows);
    u.report(state, kBigRows);
  }
}

void BM_Sqlite_BulkAppend2MRandomKeys(benchmark::State& state) {
  for (auto _ : state) {
    Usage u;
    sqlFill("bigr", kBigRows, false, true);
    u.report(state, kBigRows);
  }
}

void BM_Sqlite_Reindex2M(benchmark::State& state) {
  sqlite3* db = sqlOpen("big", false);
  for (auto _ : state) {
    Usage u;
    sqlite3_exec(db, "REINDEX t", nullptr, nullptr, nullptr);
    u.report(state, kBigRows);
  }
  sqlite3_close(db);
}

void BM_Sqlite_FullScan2M(benchmark::State& state) {
  sqlite3* db = sqlOpen("big", false);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT id, code, name, amount FROM t", -1, &st, nullptr);
  double sum = 0;
  long met = 0;
  for (auto _ : state) {
    Usage u;
    while (sqlite3_step(st) == SQLITE_ROW) {
      sum += sqlite3_column_double(st, 0) + sqlite3_column_double(st, 3);
      met += sqlite3_column_bytes(st, 1) + sqlite3_column_bytes(st, 2);
      ++met;
    }
    sqlite3_reset(st);
    u.report(state, kBigRows);
  }
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(met);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// The same filter on every row, no index used.
void BM_Sqlite_FilteredScan2M(benchmark::State& state) {
  sqlite3* db = sqlOpen("big", false);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT amount FROM t NOT INDEXED WHERE code >= 'K0005' AND amount < 500", -1, &st,
                     nullptr);
  double sum = 0;
  long met = 0;
  for (auto _ : state) {
    Usage u;
    while (sqlite3_step(st) == SQLITE_ROW) {
      sum += sqlite3_column_double(st, 0);
      ++met;
    }
    sqlite3_reset(st);
    u.report(state, kBigRows);
  }
  state.counters["met"] = static_cast<double>(met) / static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(sum);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

void BM_Sqlite_RandomSeeks(benchmark::State& state) {
  sqlite3* db = sqlOpen("bulk", false);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT code, name, amount FROM t WHERE id = ?", -1, &st, nullptr);
  std::mt19937 rng(7);
  long hits = 0;
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kSeeks; ++i) {
      sqlite3_bind_int(st, 1, 1 + static_cast<int>(rng() % kRows));
      if (sqlite3_step(st) == SQLITE_ROW) ++hits;
      sqlite3_reset(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  if (hits != kSeeks) state.SkipWithError("a seek missed");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

void BM_Sqlite_Reindex(benchmark::State& state) {
  sqlite3* db = sqlOpen("bulk", false);
  for (auto _ : state) sqlite3_exec(db, "REINDEX t", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void BM_Sqlite_FilteredScan(benchmark::State& state) {
  sqlite3* db = sqlOpen("bulk", false);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT amount FROM t WHERE amount > 1000", -1, &st, nullptr);
  double sum = 0;
  for (auto _ : state) {
    while (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_double(st, 0);
    sqlite3_reset(st);
  }
  benchmark::DoNotOptimize(sum);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

void BM_Sqlite_SharedAppends(benchmark::State& state) {
  for (auto _ : state) sqlFill("shared", kSharedRows);
}

void BM_Sqlite_SharedAppendsPerRow(benchmark::State& state) {
  for (auto _ : state) sqlFill("sharedpr", kSharedRows, true);
}

void BM_Sqlite_SharedAppendsFileLock(benchmark::State& state) {
  for (auto _ : state) sqlFill("sharedfl", kSharedRows);
}

// The same updates, each in a transaction of its own (without a sync, as ours have none);
// a process that finds the database locked tries again.
void BM_Sqlite_SharedUpdates(benchmark::State& state) {
  const int procs = static_cast<int>(state.range(0));
  sqlFill("upd", kSharedRows);
  for (auto _ : state) {
    inProcesses(state, procs, [&](int p) {
      sqlite3* db = sqlOpen("upd", false);
      sqlite3_busy_timeout(db, 60000);
      sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "UPDATE t SET code=? WHERE rowid=?", -1, &st, nullptr);
      std::mt19937 rng(11 + p);
      bool ok = true;
      for (int i = p; i < kSharedRows && ok; i += procs) {
        std::string c = code(kSharedRows + i);
        sqlite3_bind_text(st, 1, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, 1 + static_cast<int>(rng() % kSharedRows));
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
      }
      sqlite3_finalize(st);
      sqlite3_close(db);
      return ok;
    });
  }
}

}  // namespace

BENCHMARK(BM_Dbf_BulkAppend)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_BulkAppend)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_RandomSeeks)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_RandomSeeks)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_SharedRandomSeeks)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_KeyOrderWalk)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_SharedKeyOrderWalk)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_SharedKeyOrderWalkBlocks)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_SharedIdOrderWalk)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_Reindex)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_SharedOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_Reindex)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_FilteredScan)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_FilteredScan)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_SharedAppends)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_SharedAppends)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_SharedAppendsPerRow)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_SharedAppendsFileLock)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_SharedAppendsFileLock)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_SharedUpdates)->Arg(1)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dbf_SharedAppendsInProcesses)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite_SharedUpdates)->Arg(1)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// A year of a large kitchen's day lines: run these with --benchmark_filter=2M (each engine's
// append before its rebuild, which works on the appended table).
BENCHMARK(BM_Dbf_BulkAppend2M)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_BulkAppend2M)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_BulkAppend2MRandomKeys)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_BulkAppend2MRandomKeys)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_AppendSeekRebuild2M)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_Reindex2M)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_Reindex2MBlocks)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_Reindex2M)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_FullScan2M)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_SharedFullScan2M)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_FullScan2M)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_FilteredScan2M)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_SharedFilteredScan2M)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_FilteredScan2M)->Iterations(1)->Unit(benchmark::kMillisecond);
