// Moves an index gathers under its owner's file lock (private mode) and puts in at its next
// use: every read and change after them sees all of them, whichever way they went in (in
// place, or key by key), and the tree stays whole.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ntx_support.h"
#include "platform/db/ntx.h"

using platform::db::NtxEntry;
using platform::db::NtxFile;
using platform::db::NtxHeaderInfo;
using namespace ntxtest;

namespace {

using Model = std::set<std::pair<std::string, std::uint32_t>>;

NtxHeaderInfo lineInfo() {
  NtxHeaderInfo i;
  i.keyText = "CODE+STATE";
  i.keySize = 6;
  return i;
}

// A person's code and a line's state (" " open, "*" settled, "!" charged).
std::string key(std::uint32_t person, char state) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%05u%c", person, state);
  return buf;
}

std::vector<std::pair<std::string, std::uint32_t>> walk(NtxFile& f) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  for (auto e = f.first(); e; e = f.next(*e)) out.emplace_back(e->key, e->recno);
  return out;
}

// Persons with `lines` open lines each, their records one person after the other.
struct Lines {
  TempDir dir;
  std::string path = dir.file("lines.ntx");
  Model model;
  std::uint32_t persons, lines;
  Lines(std::uint32_t persons_, std::uint32_t lines_) : persons(persons_), lines(lines_) {
    std::vector<NtxEntry> start;
    for (std::uint32_t p = 0; p < persons; ++p)
      for (std::uint32_t l = 0; l < lines; ++l) {
        start.push_back({key(p, ' '), rec(p, l)});
        model.emplace(key(p, ' '), rec(p, l));
      }
    NtxFile::create(path, lineInfo(), start);
  }
  std::uint32_t rec(std::uint32_t p, std::uint32_t l) const { return p * lines + l + 1; }
  // Every other move's keys written straight where the index takes them, by its size, as a
  // table's change writes both keys there (keys that come out alike move nothing).
  bool byRoom = false;
  int moves = 0;
  void move(NtxFile& f, const std::string& from, const std::string& to, std::uint32_t r) {
    if (byRoom && ++moves % 2) {
      NtxFile::MoveKeys keys(from, to);
      EXPECT_EQ(f.move(r, keys), from == to ? NtxFile::MoveDone::Alike : NtxFile::MoveDone::Moved);
    } else {
      f.move(from, to, r);
    }
    model.erase({from, r});
    model.emplace(to, r);
  }
  // A person's lines from one state to another, one after the other.
  void settle(NtxFile& f, std::uint32_t p, char from, char to) {
    for (std::uint32_t l = 0; l < lines; ++l) move(f, key(p, from), key(p, to), rec(p, l));
  }
  std::vector<std::pair<std::string, std::uint32_t>> want() const { return {model.begin(), model.end()}; }
};

}  // namespace

// After a run of gathered moves (persons settled in place, one whose lines go elsewhere, a
// person cut short), each kind of use sees every one of them; the file holds them once the
// changes are out, and discarding the changes leaves the file as it was.
TEST(NtxGather, EveryUseAfterGatheredMovesSeesThemAll) {
  struct Case {
    const char* name;
    std::function<void(NtxFile&, Lines&)> use;  // checks what it answers against the model
  };
  const std::vector<Case> cases = {
      {"seek", [](NtxFile& f, Lines& t) { EXPECT_EQ(f.seek(key(7, '*'))->recno, t.rec(7, 0)); }},
      {"seekLast", [](NtxFile& f, Lines& t) { EXPECT_EQ(f.seekLast(key(7, '*'))->recno, t.rec(7, 30)); }},
      {"seekInto",
       [](NtxFile& f, Lines& t) {
         std::string found;
         std::uint32_t r = 0;
         ASSERT_TRUE(f.seekInto(key(8, ' '), false, found, r));
         EXPECT_EQ(found, key(8, '*'));
         EXPECT_EQ(r, t.rec(8, 0));
       }},
      {"step",
       [](NtxFile& f, Lines& t) {
         std::string k = key(7, ' ');
         std::uint32_t r = 0;
         ASSERT_TRUE(f.step(k, r, true));
         EXPECT_EQ(k, key(7, '*'));
         EXPECT_EQ(r, t.rec(7, 0));
       }},
      {"first and last",
       [](NtxFile& f, Lines& t) {
         EXPECT_EQ(*f.first(), (NtxEntry{t.model.begin()->first, t.model.begin()->second}));
         EXPECT_EQ(*f.last(), (NtxEntry{t.model.rbegin()->first, t.model.rbegin()->second}));
       }},
      {"next and prev",
       [](NtxFile& f, Lines& t) {
         EXPECT_EQ(f.next({key(7, '*'), t.rec(7, 30)})->key, key(8, '*'));
         EXPECT_EQ(f.prev({key(8, '*'), t.rec(8, 0)})->key, key(7, '*'));
       }},
      {"count and positions",
       [](NtxFile& f, Lines& t) {
         EXPECT_EQ(f.count(), t.model.size());
         const auto at = f.position({key(8, '*'), t.rec(8, 0)});
         EXPECT_EQ(f.atPosition(at)->recno, t.rec(8, 0));
       }},
      {"insert", [](NtxFile& f, Lines& t) { f.insert(key(7, '*'), 90000), t.model.emplace(key(7, '*'), 90000); }},
      {"remove", [](NtxFile& f, Lines& t) { f.remove(key(8, '*'), t.rec(8, 3)), t.model.erase({key(8, '*'), t.rec(8, 3)}); }},
      {"a move back", [](NtxFile& f, Lines& t) { t.move(f, key(7, '*'), key(7, ' '), t.rec(7, 4)); }},
      {"hold", [](NtxFile& f, Lines&) { f.hold(false), f.release(); }},
      {"flush", [](NtxFile& f, Lines&) { f.flush(true); }},
      {"unlock", [](NtxFile& f, Lines&) { f.setPrivate(false); }},
      {"close", [](NtxFile& f, Lines&) { f.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines t(40, 31);
    auto f = NtxFile::open(t.path);
    f->setPrivate(true);
    for (std::uint32_t p : {7u, 8u, 20u}) t.settle(*f, p, ' ', '*');
    t.move(*f, key(30, ' '), key(2, '!'), t.rec(30, 0));  // elsewhere
    t.move(*f, key(31, ' '), key(31, '*'), t.rec(31, 0));  // a person cut short
    t.move(*f, key(31, ' '), key(31, '*'), t.rec(31, 1));
    c.use(*f, t);
    if (std::string(c.name) != "close") {
      EXPECT_EQ(walk(*f), t.want());
      f->setPrivate(false);
      f->close();
    }
    EXPECT_EQ(rawWalk(t.path).entries, t.want());
    EXPECT_EQ(NtxFile::verify(t.path, 90000), t.model.size());
  }
  // Discarded: nothing of them reaches the file.
  Lines t(40, 31);
  const auto before = t.want();
  auto f = NtxFile::open(t.path);
  f->setPrivate(true);
  t.settle(*f, 7, ' ', '*');
  f->discardChanges();
  EXPECT_EQ(walk(*f), before);
  f->setPrivate(false);
  f->close();
  EXPECT_EQ(rawWalk(t.path).entries, before);
}

// Random work in private mode against a model: persons settled in an order of their own
// (in place), charged and opened again, moves elsewhere, equal keys of many records,
// inserts, removals and reads between them; the tree checked at every unlock. The last
// seeds write half of the moves into the index's room instead (a move to the key it had
// is left there untaken).
TEST(NtxGather, RandomWorkKeepsTheKeysAndTheTree) {
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Lines t(60 + seed * 40, 5 + (seed > 4 ? seed - 4 : seed) * 8);
    t.byRoom = seed > 4;  // the moves' keys written into the index's room
    auto f = NtxFile::open(t.path);
    std::uint32_t next = 100000;
    for (int stretch = 0; stretch < 6; ++stretch) {
      f->setPrivate(true);
      for (int step = 0; step < 120; ++step) {
        const std::uint32_t p = static_cast<std::uint32_t>(rng() % t.persons);
        const char states[] = {' ', '*', '!'};
        switch (rng() % 9) {
          case 0:
          case 1:
          case 2: {
            // A person's lines that share a state go on to another, one after the other.
            const char from = states[rng() % 3], to = states[rng() % 3];
            std::vector<std::uint32_t> recs;
            for (auto it = t.model.lower_bound({key(p, from), 0}); it != t.model.end() && it->first == key(p, from); ++it)
              recs.push_back(it->second);
            const std::size_t upTo = rng() % 4 == 0 ? recs.size() / 2 : recs.size();
            for (std::size_t i = 0; i < upTo; ++i) t.move(*f, key(p, from), key(p, to), recs[i]);
            break;
          }
          case 3: {
            // A record's key far off.
            const auto it = std::next(t.model.begin(), static_cast<long>(rng() % t.model.size()));
            const auto [k, r] = *it;
            t.move(*f, k, key(static_cast<std::uint32_t>(rng() % t.persons), states[rng() % 3]), r);
            break;
          }
          case 4: {
            const std::string k = key(p, states[rng() % 3]);
            f->insert(k, next);
            t.model.emplace(k, next++);
            break;
          }
          case 5: {
            const auto it = std::next(t.model.begin(), static_cast<long>(rng() % t.model.size()));
            const auto e = *it;
            f->remove(e.first, e.second);
            t.model.erase(e);
            break;
          }
          case 6: {
            const auto want = t.model.lower_bound({key(p, '*'), 0});
            const auto got = f->seek(key(p, '*'));
            ASSERT_EQ(got.has_value(), want != t.model.end());
            if (got) { EXPECT_EQ(std::make_pair(got->key, got->recno), *want); }
            break;
          }
          case 7: {
            std::string k = key(p, ' ');
            std::uint32_t r = 0;
            const auto want = t.model.upper_bound({k, 0});
            ASSERT_EQ(f->step(k, r, true), want != t.model.end());
            if (want != t.model.end()) { EXPECT_EQ(std::make_pair(k, r), *want); }
            break;
          }
          default:
            EXPECT_EQ(f->count(), t.model.size());
        }
        if (HasFatalFailure()) return;
      }
      ASSERT_EQ(walk(*f), t.want());
      f->setPrivate(false);
      ASSERT_EQ(rawWalk(t.path).entries, t.want());
    }
    f->close();
    EXPECT_EQ(NtxFile::verify(t.path, next + 1000), t.model.size());
  }
}

// Rows of moves that go far off, as the open-state index of the day lines has them: each
// person's lines leave a row of keys standing together (the open state) for a row of keys
// that all fall between the same two entries elsewhere (the settled state, among persons
// settled before), persons taken in an order of their own. The rows go out across one,
// two or more leaves and the separators between them, and in as one, splitting a leaf into
// as many pages as they need; keys of the size the day lines have (a page of 32).
TEST(NtxGather, RowsMovedFarOffKeepTheKeysAndTheTree) {
  struct Case {
    std::uint32_t persons, lines, stride;
  };
  for (const Case c : {Case{300, 31, 20}, Case{200, 31, 1}, Case{120, 70, 7}, Case{90, 200, 3}, Case{400, 5, 11},
                       Case{150, 17, 13}}) {
    SCOPED_TRACE(std::to_string(c.persons) + " persons of " + std::to_string(c.lines) + " lines, stride " +
                 std::to_string(c.stride));
    TempDir dir;
    const std::string path = dir.file("rows.ntx");
    NtxHeaderInfo info;
    info.keyText = "INDI6()+IG_KOD+DTOC(DATUM)+MENU_K";
    info.keySize = 20;
    auto lineKey = [](char state, std::uint32_t person, std::uint32_t line) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%c%05u%010u%04u", state, person, line, line % 2 + 1);
      return std::string(buf);
    };
    Model model;
    std::vector<NtxEntry> start;
    for (std::uint32_t p = 0; p < c.persons; ++p)
      for (std::uint32_t l = 0; l < c.lines; ++l) {
        start.push_back({lineKey('K', p, l), p * c.lines + l + 1});
        model.emplace(lineKey('K', p, l), p * c.lines + l + 1);
      }
    NtxFile::create(path, info, start);
    const auto want = [&] { return std::vector<std::pair<std::string, std::uint32_t>>(model.begin(), model.end()); };
    auto f = NtxFile::open(path);
    f->setPrivate(true);
    std::uint32_t done = 0;
    for (std::uint32_t first = 0; first < c.stride; ++first)
      for (std::uint32_t p = first; p < c.persons; p += c.stride) {
        for (std::uint32_t l = 0; l < c.lines; ++l) {
          const std::uint32_t r = p * c.lines + l + 1;
          f->move(lineKey('K', p, l), lineKey(' ', p, l), r);
          model.erase({lineKey('K', p, l), r});
          model.emplace(lineKey(' ', p, l), r);
        }
        // The next person's lines are sought (which puts the row in); now and then the
        // changes go out.
        const auto at = f->seek(lineKey('K', p + 1, 0).substr(0, 6));
        const auto there = model.lower_bound({lineKey('K', p + 1, 0).substr(0, 6) + std::string(14, ' '), 0});
        ASSERT_EQ(at.has_value(), there != model.end());
        if (at) { ASSERT_EQ(std::make_pair(at->key, at->recno), *there); }
        if (++done % 37 == 0) {
          ASSERT_EQ(walk(*f), want());
          f->setPrivate(false);
          ASSERT_EQ(rawWalk(path).entries, want());
          f->setPrivate(true);
        }
      }
    f->setPrivate(false);
    f->close();
    EXPECT_EQ(rawWalk(path).entries, want());
    EXPECT_EQ(NtxFile::verify(path, c.persons * c.lines), model.size());
  }
}

// A person's row whose new keys come before its old ones goes in place only where no entry
// stands between the first new key and the first old one. Here the entry before the row is
// the person's own line already in the new state: with a lower record the row may go in
// place, with a higher one it stands between and the row goes out and in. The rows' first
// old keys fall at every place in their leaves (first of a leaf, the separator above it
// before them, or a separator themselves), by persons of several sizes taken in strides;
// each person's lines are walked before they move, and some rows leave the walk's leaf.
TEST(NtxGather, RowsWhoseNewKeysComeFirstGoInPlaceOnlyWithNothingBetween) {
  struct Case {
    std::uint32_t persons, lines, stride;
  };
  for (const Case c : {Case{400, 7, 1}, Case{300, 9, 7}, Case{250, 13, 3}, Case{500, 4, 11}}) {
    SCOPED_TRACE(std::to_string(c.persons) + " persons of " + std::to_string(c.lines) + " lines, stride " +
                 std::to_string(c.stride));
    // Person p's lines: those below `split` settled ('*') and the rest open (' '), or the
    // other way round; the settled ones are opened again, one after the other.
    const auto split = [&](std::uint32_t p) { return c.lines / 2 + p % 2; };
    const auto settledFirst = [](std::uint32_t p) { return p % 3 == 1; };
    const auto state = [&](std::uint32_t p, std::uint32_t l) {
      return (l < split(p)) == settledFirst(p) ? '*' : ' ';
    };
    const auto recOf = [&](std::uint32_t p, std::uint32_t l) { return p * c.lines + l + 1; };
    // The file's bytes after the work; walkFirst: each person's settled lines walked before
    // they move, as a run reads them before it changes them.
    const auto work = [&](bool walkFirst) {
      TempDir dir;
      const std::string path = dir.file("between.ntx");
      Model model;
      std::vector<NtxEntry> start;
      for (std::uint32_t p = 0; p < c.persons; ++p)
        for (std::uint32_t l = 0; l < c.lines; ++l) {
          start.push_back({key(p, state(p, l)), recOf(p, l)});
          model.emplace(key(p, state(p, l)), recOf(p, l));
        }
      std::sort(start.begin(), start.end(),
                [](const NtxEntry& a, const NtxEntry& b) { return std::tie(a.key, a.recno) < std::tie(b.key, b.recno); });
      NtxFile::create(path, lineInfo(), start);
      const auto want = [&] { return std::vector<std::pair<std::string, std::uint32_t>>(model.begin(), model.end()); };
      auto f = NtxFile::open(path);
      f->setPrivate(true);
      for (std::uint32_t first = 0; first < c.stride; ++first)
        for (std::uint32_t p = first; p < c.persons; p += c.stride) {
          if (walkFirst) {
            std::string k = key(p, '*');
            std::uint32_t r = 0, walked = 0;
            while (f->step(k, r, true) && k == key(p, '*')) ++walked;
            EXPECT_EQ(walked, settledFirst(p) ? split(p) : c.lines - split(p));
          }
          for (std::uint32_t l = 0; l < c.lines; ++l) {
            if (state(p, l) != '*') continue;
            f->move(key(p, '*'), key(p, ' '), recOf(p, l));
            model.erase({key(p, '*'), recOf(p, l)});
            model.emplace(key(p, ' '), recOf(p, l));
          }
          // The next person's lines sought (which puts the row in).
          const auto at = f->seek(key(p + 1, ' '));
          const auto there = model.lower_bound({key(p + 1, ' '), 0});
          EXPECT_EQ(at.has_value(), there != model.end());
          if (at && there != model.end()) { EXPECT_EQ(std::make_pair(at->key, at->recno), *there); }
        }
      EXPECT_EQ(walk(*f), want());
      f->setPrivate(false);
      f->close();
      EXPECT_EQ(rawWalk(path).entries, want());
      EXPECT_EQ(NtxFile::verify(path, c.persons * c.lines), model.size());
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The walk only shows the rows their way down: the file comes out the same.
    EXPECT_EQ(work(true), work(false));
  }
}

// The index rebuilt in place by another writer with a longer key (a table's structure
// changed) while this handle stays open: the moves gathered after it hold keys of the new
// size, in room of that size (handed to a writer of them with the room), and go in whole.
TEST(NtxGather, MovesAfterTheFileWasRebuiltWithALongerKeyGoInWhole) {
  Lines t(40, 31);
  auto f = NtxFile::open(t.path);
  f->setPrivate(true);
  t.settle(*f, 7, ' ', '*');
  f->setPrivate(false);
  // The same entries under 60-byte keys, written over the file's own bytes (same inode).
  const auto wide = [](const std::string& k) { return k + std::string(54, '.'); };
  NtxHeaderInfo info = lineInfo();
  info.keySize = 60;
  std::vector<NtxEntry> entries;
  Model model;
  for (const auto& [k, r] : t.model) {
    entries.push_back({wide(k), r});
    model.emplace(wide(k), r);
  }
  const std::string other = t.dir.file("other.ntx");
  NtxFile::create(other, info, entries);
  {
    std::ifstream in(other, std::ios::binary);
    std::fstream out(t.path, std::ios::binary | std::ios::in | std::ios::out);
    out << in.rdbuf();
  }
  f->setPrivate(true);
  ASSERT_EQ(f->info().keySize, 60);
  for (std::uint32_t p : {20u, 21u, 22u, 23u, 24u, 25u, 26u, 27u, 28u})
    for (std::uint32_t l = 0; l < 31; ++l) {
      const std::uint32_t r = t.rec(p, l);
      // Every other one written straight where the index takes it, by the index's own size.
      if (l % 2) {
        const std::string from = wide(key(p, ' ')), to = wide(key(p, '*'));
        NtxFile::MoveKeys keys(from, to);
        ASSERT_EQ(f->move(r, keys), NtxFile::MoveDone::Moved);
        ASSERT_EQ(keys.nowSize, 60u);
      } else {
        f->move(wide(key(p, ' ')), wide(key(p, '*')), r);
      }
      model.erase({wide(key(p, ' ')), r});
      model.emplace(wide(key(p, '*')), r);
    }
  f->setPrivate(false);
  f->close();
  EXPECT_EQ(rawWalk(t.path).entries, (std::vector<std::pair<std::string, std::uint32_t>>{model.begin(), model.end()}));
  EXPECT_EQ(NtxFile::verify(t.path, 90000), model.size());
}

// Rows of moves gone far off under a long key, then the index rebuilt in place by another
// writer with a short one while this handle stays open: the rows after it (more entries to
// a page, so more to work aside at once, each of fewer bytes) go in whole. The room the
// rows are worked in must fit both the count and the bytes of the new entries.
TEST(NtxGather, RowsAfterTheFileWasRebuiltWithAShorterKeyGoInWhole) {
  TempDir dir;
  const std::string path = dir.file("rows.ntx");
  constexpr std::uint32_t kPersons = 60, kLines = 10;
  const auto code = [](char state, std::uint32_t person, std::size_t width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%05u", state, person);
    return (std::string(buf) + std::string(width, '.')).substr(0, width);
  };
  // The model's entries under keys of `width` bytes, written over the file's own bytes.
  Model model;
  const auto rebuild = [&](std::size_t width) {
    NtxHeaderInfo info;
    info.keyText = "STATE+CODE";
    info.keySize = static_cast<int>(width);
    std::vector<NtxEntry> entries;
    Model cut;
    for (const auto& [k, r] : model) {
      entries.push_back({(k + std::string(width, '.')).substr(0, width), r});
      cut.emplace(entries.back().key, r);
    }
    model = cut;
    const std::string other = dir.file("other.ntx");
    NtxFile::create(other, info, entries);
    {
      std::ifstream in(other, std::ios::binary);
      std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
      out << in.rdbuf();
    }
    std::filesystem::resize_file(path, std::filesystem::file_size(other));
  };
  for (std::uint32_t p = 0; p < kPersons; ++p)
    for (std::uint32_t l = 0; l < kLines; ++l) model.emplace(code('K', p, 60), p * kLines + l + 1);
  {
    std::ofstream make(path);
  }
  rebuild(60);
  auto f = NtxFile::open(path);
  // Every third person's lines settled, beginning at `first`: each row's new keys fall
  // between those of the persons settled before it.
  const auto settle = [&](std::uint32_t first, std::size_t width) {
    f->setPrivate(true);
    ASSERT_EQ(f->info().keySize, static_cast<int>(width));
    for (std::uint32_t p = first; p < kPersons; p += 3) {
      for (std::uint32_t l = 0; l < kLines; ++l) {
        const std::uint32_t r = p * kLines + l + 1;
        f->move(code('K', p, width), code(' ', p, width), r);
        model.erase({code('K', p, width), r});
        model.emplace(code(' ', p, width), r);
      }
      (void)f->seek(code('K', p + 1, width));  // (puts the row in)
    }
    f->setPrivate(false);
    ASSERT_EQ(walk(*f), (std::vector<std::pair<std::string, std::uint32_t>>{model.begin(), model.end()}));
  };
  settle(0, 60);
  rebuild(6);
  settle(1, 6);
  settle(2, 6);
  f->close();
  EXPECT_EQ(rawWalk(path).entries, (std::vector<std::pair<std::string, std::uint32_t>>{model.begin(), model.end()}));
  EXPECT_EQ(NtxFile::verify(path, kPersons * kLines), model.size());
}

// Keys gathered by a file opened alone go back to the heap once they are in (at the next
// seek): an index kept open after a large append holds its pages, not the keys' room too.
// Beside it the same keys with a seek after every few hundred, which puts them in before
// they are many: the room the cache takes for the pages alone.
TEST(NtxGather, TheRoomOfGatheredKeysGoesOnceTheyAreIn) {
  TempDir dir;
  NtxHeaderInfo info;
  info.keyText = "CODE";
  info.keySize = 1;  // a tiny key: the tree takes far less room than the gathered keys do
  constexpr std::uint32_t kKeys = 200000;
  std::vector<std::pair<char, std::uint32_t>> keys;
  std::mt19937 rng(5);
  for (std::uint32_t r = 1; r <= kKeys; ++r) keys.emplace_back(static_cast<char>('A' + rng() % 26), r);
  // The heap in use, its large blocks (mapped apart) too.
  const auto inUse = [] {
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  const auto heldAfter = [&](const char* name, std::uint32_t seekEvery) {
    const std::string path = dir.file(name);
    NtxFile::create(path, info, {});
    auto f = NtxFile::open(path, false);
    const std::size_t before = inUse();
    for (const auto& [k, r] : keys)
      if (f->insert(std::string(1, k), r); r % seekEvery == 0) f->seek("M");
    EXPECT_TRUE(f->seek("M"));
    EXPECT_EQ(f->count(), kKeys);
    return inUse() - before;
  };
  const std::size_t gathered = heldAfter("gathered.ntx", kKeys);
  const std::size_t few = heldAfter("few.ntx", 500);
  EXPECT_LT(gathered, few + kKeys * 24 * 3 / 4) << "the gathered keys' room kept beside the pages";
}

// Two keys the caller has, of any size: cut or padded with blanks to the index's, whether
// the move goes in now (a shared open) or is gathered first (private mode), and a key of
// the index's size read where it is. The moved record is found under its new key alone.
TEST(NtxGather, TwoKeysOfAnySizeMoveAsTheIndexsOwn) {
  struct Case {
    const char* name;
    std::string from, to;
  };
  const std::vector<Case> cases = {
      {"both of the index's size", key(3, ' '), key(3, '*')},
      {"both short", "00003", "00004"},
      {"both long", key(3, ' ') + "xyz", key(4, '!') + "abc"},
      {"short to long", "00003", key(5, '*') + "tail"},
      {"long to short", key(3, ' ') + "q", "00006"},
  };
  const auto padded = [](const std::string& k) { return (k + std::string(6, ' ')).substr(0, 6); };
  for (const bool gathered : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (gathered ? ", gathered" : ", now"));
      Lines t(10, 4);
      auto f = NtxFile::open(t.path);
      if (gathered) f->setPrivate(true);
      const std::uint32_t r = t.rec(3, 2);  // (under key(3, ' '), as every `from` is padded)
      NtxFile::MoveKeys keys(c.from, c.to);
      ASSERT_EQ(f->move(r, keys), NtxFile::MoveDone::Moved);
      EXPECT_EQ(std::string(keys.now, keys.nowSize), padded(c.to));
      t.model.erase({padded(c.from), r});
      t.model.emplace(padded(c.to), r);
      if (gathered) f->setPrivate(false);
      std::vector<std::pair<std::string, std::uint32_t>> want(t.model.begin(), t.model.end());
      EXPECT_EQ(walk(*f), want);
      f->close();
      EXPECT_EQ(NtxFile::verify(t.path, 1000), t.model.size());
    }
}
