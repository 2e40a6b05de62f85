#pragma once
// The records the open units of the data folder's journal name (a table and its record
// number), as a workstation's lock would meet them: the appending lines name no record yet.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "app/journal/journalfile.h"
#include "app/journal/undo.h"

namespace apptest {

inline std::set<std::pair<std::string, long>> recordsOfOpenUnits() {
  std::set<std::pair<std::string, long>> written;
  const int fd = dorvanw::journal::openJournalToRead();
  EXPECT_GE(fd, 0) << "the journal can be read";
  if (fd < 0) return written;
  const auto kinds = dorvanw::journal::recordLineKinds();
  for (const auto& [id, unit] : dorvanw::journal::units(dorvanw::journal::readLines(fd))) {
    if (unit.closed) continue;
    for (const auto& f : unit.lines)
      if (f.size() > 3 && std::find(kinds.begin(), kinds.end(), f[0]) != kinds.end() && f[0] != "ADDING" &&
          f[0] != "APPENDS")
        written.insert({f[2], std::atol(f[3].c_str())});
  }
  ::close(fd);
  return written;
}

}  // namespace apptest

namespace apptest {

// The same of the units whose closing line is not on the disk yet: the open ones, and those
// closed by a line at or past `synced` (the journal's bytes the syncs so far put there).
inline std::set<std::pair<std::string, long>> recordsOfUnitsNotClosedOnDisk(off_t synced) {
  std::set<std::pair<std::string, long>> written;
  const int fd = dorvanw::journal::openJournalToRead();
  EXPECT_GE(fd, 0) << "the journal can be read";
  if (fd < 0) return written;
  const auto lines = dorvanw::journal::readLines(fd);
  ::close(fd);
  std::set<long> closedOnDisk;
  for (const auto& l : lines)
    if ((l.f[0] == "DONE" || l.f[0] == "DROP") && l.f.size() > 1 && l.at < synced)
      closedOnDisk.insert(std::atol(l.f[1].c_str()));
  const auto kinds = dorvanw::journal::recordLineKinds();
  for (const auto& l : lines) {
    const auto& f = l.f;
    if (f.size() > 3 && std::find(kinds.begin(), kinds.end(), f[0]) != kinds.end() && f[0] != "ADDING" &&
        f[0] != "APPENDS" && !closedOnDisk.count(std::atol(f[1].c_str())))
      written.insert({f[2], std::atol(f[3].c_str())});
  }
  return written;
}

}  // namespace apptest
