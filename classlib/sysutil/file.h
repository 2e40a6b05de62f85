#pragma once
// kvFile: line-by-line access to a text file through a file handle. One line is held in
// memory; the file is read in blocks (512 bytes by default, never more than the file) and
// searched for the line end (LF; a CR before it is dropped when the line is handed out),
// forwards and backwards. A line longer than a block reads as pieces of a block each.
// Bytes are moved as they are: the caller decides the code page of what it reads.

#include <string>
#include <string_view>

#include "classlib/sysutil/basefile.h"

namespace vexa2 {

class kvFile : public kvBaseFile {
  PLATFORM_CLASS();

 public:
  kvFile() = default;
  ~kvFile() override = default;
  kvFile& Init(std::string_view name = {});

  // Opens the file (an empty name: the object's name) with a mode of the platform's FOPEN
  // and reads its first line; on failure Error() tells the system's code.
  kvFile& Open(std::string_view name = {}, int mode = 0);
  // Creates the file, or empties an existing one, for writing.
  kvFile& Create(std::string_view name = {}, int attribute = 0);
  // Closes the handle; the object then holds none (a later Handle never closes it twice).
  kvFile& Close();
  // The handle; a handle above 0 is taken over (a held one is closed first) and the object
  // set up on the line that holds its present position. Both answer the handle held.
  int Handle() const { return hFile; }
  int Handle(int handle);
  kvFile& configure();
  int Error() const { return nError; }
  // Sets the block size (above 0); returns the previous one.
  long SetBufferSize(long size);
  long SetBufferSize() const { return nBuffer; }
  // One character: the line end, with no character dropped before it. Two: the dropped
  // character, then the line end.
  kvFile& EolSign(std::string_view sign);

  bool Eof() const { return dwCurrentPos >= dwLastByte; }
  bool Bof() const { return dwCurrentPos == 0 && dwNextPos == 0; }
  kvFile& GoTop();
  kvFile& GoBottom();
  // Moves n lines (back when negative); the number of single moves made.
  long Skip(long n = 1);
  // The current line, then Skip(1).
  std::string ReadLine();
  // The current line without its trailing CR.
  std::string CurrentLine();
  // Byte offset where the current line begins.
  long Recno() const { return dwCurrentPos; }
  // The present file position.
  long CurrentPos() const;
  // Moves the file position only (origin 0 start, 1 present position, 2 end); Skip(0)
  // then makes the line that holds it current.
  long Goto(long offset, int origin = 0);
  // Number of line ends in the whole file.
  long LineCount();
  // Writes the first len bytes of s (all of it by default) at the present position.
  long Write(std::string_view s, long len = -1);
  // Reads up to count bytes at the present position into buffer.
  long ReadByte(std::string& buffer, long count);
  // Up to count bytes, cut before the first NUL.
  std::string ReadStr(long count);

 protected:
  void Pos2NextLine();
  void Pos2PrevLine();
  void ReadCurrent();
  void ReadLast();
  void RePosition();

  int hFile = -1;
  int nError = 0;
  long nBuffer = 512;
  long dwLastByte = 0;
  long dwCurrentPos = 0;
  long dwNextPos = -1;  // -1: not yet known
  std::string cBuffer;
  char cEOL = '\n';
  std::string cPEOL = "\r";

 private:
  long tell() const;
  void seek(long pos);
  long length();
  std::string readBlock(long from, long count);
  void capBuffer();
};

// The class of kvFile.
const platform::ClassInfo& KVFILE();

}  // namespace vexa2
