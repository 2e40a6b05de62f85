#pragma once
// Ending the program from inside the library: the routines that must stop the program
// (a missing table, too many index files, a duplicate field name) throw ProgramEnd after
// their message. The program's main catches it and ends through platform::quitProgram,
// which runs the exit procedures; tests catch it to see that the program would end.

#include <stdexcept>
#include <string>

namespace kerno {

class ProgramEnd : public std::runtime_error {
 public:
  ProgramEnd(std::string reason, int code) : std::runtime_error(std::move(reason)), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

[[noreturn]] void endProgram(const std::string& reason, int code = 1);

}  // namespace kerno
