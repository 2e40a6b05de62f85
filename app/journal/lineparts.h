#pragma once
// The parts of journal lines that the writing of units and their undo share: the running
// sums, the hash of a record as a unit left it, numbers as text, and the moment, the
// workstation and the task as the lines hold them and the user reads them.

#include <sys/stat.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::db {
class WorkArea;
}

namespace dorvanw::journal {

// The menu item of the event log, as the texts of the undo name it.
inline constexpr const char* kMenuEventLog = "Karbantartás / Esemény file lekérdezése";

// The fields that hold running sums: undone by the inverse of the change, never from a
// before-image, so that what another workstation added meanwhile stays.
extern const std::set<std::string> kSumFields;

// The stretches of a record's field bytes that are no running sum.
using Stretches = std::vector<std::pair<std::size_t, std::size_t>>;
Stretches apartFromSums(const platform::db::WorkArea& area);

// A hash (FNV-1a, in hex) of the stretches of a record's field bytes, written as sixteen
// digits at out; returns their end.
char* hashTo(char* out, std::string_view bytes, const Stretches& stretches);
// The same of all the bytes.
char* hashTo(char* out, std::string_view bytes);
std::string hashOf(std::string_view bytes, const Stretches& stretches);
// A hash of records appended at once (their whole bytes, one after the other), in sixteen
// hex digits, as an APPENDS line holds it; written at out, returning their end.
char* appendedHashTo(char* out, std::string_view records);
std::string appendedHash(std::string_view records);
// The same hash of records given a part at a time, one after the other: what to() writes
// is what appendedHashTo writes of all of them at once.
class AppendedHash {
 public:
  void add(std::string_view bytes);
  char* to(char* out) const;

 private:
  std::uint64_t lane_[4] = {0x9e3779b97f4a7c15ULL, 0xc2b2ae3d27d4eb4fULL, 0x165667b19e3779f9ULL, 0x27d4eb2f165667c5ULL};
  std::uint64_t size_ = 0;
  char tail_[32] = {};
  std::size_t tailLen_ = 0;
};

// n in decimal digits, written at out (at most twenty of them and a sign); returns their end.
char* decimalTo(char* out, std::int64_t n);
// n in decimal digits, written into digits.
std::string_view numberText(char (&digits)[24], std::int64_t n);
// The shortest text that reads back as the very same number, written into buf.
std::string_view exactNumberText(char (&buf)[40], double v);
void appendNumber(std::string& out, long n);

// The menu item a task of the journal is started from, as the user knows it.
std::string taskCaption(const std::string& task);
// "yyyymmdd hh:mm" of a journal line as the program shows a day and a time.
std::string shownWhen(const std::string& when);
// The moment and the workstation of a line written now.
std::string nowAndHere();

// A file's identity (its device and inode, which a rename keeps), as a NAMED line holds it.
std::string fileIdentity(const struct stat& st);

// The selected area's fields as the record holds them, one after the other.
std::string_view recordBytes();

}  // namespace dorvanw::journal
