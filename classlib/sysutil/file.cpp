/*
 * Walks a text file line by line over a file handle, keeping one line in cBuffer, its start in
 * dwCurrentPos and the start of the following line in dwNextPos. Open or Handle sets this state
 * up, Skip and the Go methods move it, and ReadLine hands out a line and moves on. A move leaves
 * the file position on the start of the current line, which stepping backwards relies on. Goto,
 * Write, ReadByte and ReadStr shift that position without touching the state, so Skip(0) has to
 * follow them before moving by lines again.
 */
#include "classlib/sysutil/file.h"

#include "platform/sys/files.h"

namespace vexa2 {

namespace sys = platform::sys;

const platform::ClassInfo& kvFile::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvFile", {&kvBaseFile::staticClassInfo()})
          .factory([] { return std::make_shared<kvFile>(); })
          .done();
  return info;
}

const platform::ClassInfo& KVFILE() { return kvFile::staticClassInfo(); }

kvFile& kvFile::Init(std::string_view name) {
  kvBaseFile::Init(name);
  hFile = -1;
  nError = 0;
  nBuffer = 512;
  dwLastByte = 0;
  dwCurrentPos = 0;
  // -1 keeps Bof() false until a read has set the positions.
  dwNextPos = -1;
  cBuffer.clear();
  cEOL = '\n';
  cPEOL.assign(1, '\r');
  return *this;
}

long kvFile::tell() const { return hFile < 0 ? 0 : sys::FSEEK(hFile, 0, 1); }

void kvFile::seek(long pos) {
  if (hFile >= 0) sys::FSEEK(hFile, pos, 0);
}

// Measures by seeking to the end, so the old position is noted first and put back afterwards.
long kvFile::length() {
  if (hFile < 0) return 0;
  long here = sys::FSEEK(hFile, 0, 1);
  long len = sys::FSEEK(hFile, 0, 2);
  sys::FSEEK(hFile, here, 0);
  return len < 0 ? 0 : len;
}

// Reads count bytes from offset `from` (the position is left after them).
std::string kvFile::readBlock(long from, long count) {
  std::string buf;
  if (hFile < 0 || count <= 0) return buf;
  seek(from);
  buf.assign(static_cast<std::size_t>(count), '\0');
  long got = sys::FREAD(hFile, buf, count);
  // The end of the file can cut the block short and a failed read empties it; callers take an
  // empty block as nothing left to read.
  buf.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return buf;
}

void kvFile::capBuffer() {
  // An empty file keeps the block size, since with a size of 0 readBlock would return nothing.
  if (dwLastByte > 0 && dwLastByte < nBuffer) nBuffer = dwLastByte;
}

kvFile& kvFile::Open(std::string_view name, int mode) {
  if (!name.empty()) cFile = std::string(name);
  hFile = sys::FOPEN(cFile, mode);
  if (hFile < 0) {
    nError = sys::FERROR();
  } else {
    dwLastByte = length();
    seek(0);
  }
  capBuffer();
  // Also runs after a failed open: without a handle no block comes back, both positions become 0
  // and Bof() holds.
  ReadCurrent();
  return *this;
}

kvFile& kvFile::Create(std::string_view name, int attribute) {
  if (!name.empty()) cFile = std::string(name);
  hFile = sys::FCREATE(cFile, attribute);
  if (hFile < 0) nError = sys::FERROR();
  return *this;
}

kvFile& kvFile::Close() {
  if (hFile >= 0) sys::FCLOSE(hFile);
  hFile = -1;
  return *this;
}

int kvFile::Handle(int handle) {
  if (handle > 0) {
    if (hFile >= 0) sys::FCLOSE(hFile);
    hFile = handle;
    configure();
  }
  return hFile;
}

kvFile& kvFile::configure() {
  nError = 0;
  nBuffer = 512;
  cBuffer.clear();
  long p = tell();
  dwLastByte = length();
  capBuffer();
  seek(p);
  RePosition();
  return *this;
}

long kvFile::SetBufferSize(long size) {
  long old = nBuffer;
  if (size > 0) {
    nBuffer = size;
    capBuffer();
  }
  return old;
}

kvFile& kvFile::EolSign(std::string_view sign) {
  if (sign.size() == 1) {
    cEOL = sign[0];
    cPEOL.clear();
  } else if (sign.size() >= 2) {
    cPEOL = std::string(1, sign[0]);
    cEOL = sign[1];
  }
  return *this;
}

// The line that begins at the present position becomes current.
void kvFile::ReadCurrent() {
  long p = tell();
  std::string block = readBlock(p, nBuffer);
  // At the end of the file only the positions change: cBuffer keeps the last line, and
  // dwCurrentPos reaching dwLastByte makes Eof() true.
  if (block.empty()) {
    seek(p);
    dwCurrentPos = dwNextPos = p;
    return;
  }
  std::size_t k = block.find(cEOL);
  if (k != std::string::npos) {
    dwNextPos = p + static_cast<long>(k) + 1;
    cBuffer = block.substr(0, k);
  } else {
    // Without a line end the whole block is the piece and the next one starts right behind it.
    // With 512-byte blocks a line of 1300 bytes comes as 512, 512 and 276.
    dwNextPos = p + static_cast<long>(block.size());
    cBuffer = std::move(block);
  }
  seek(p);
  dwCurrentPos = p;
}

void kvFile::Pos2NextLine() {
  seek(dwNextPos);
  dwCurrentPos = dwNextPos;
  ReadCurrent();
}

// The present position is the start of the current line; the line before it becomes
// current. A line longer than a block is not followed back to its start: it is taken to
// begin at 0, holding only its tail.
void kvFile::Pos2PrevLine() {
  long c = tell();
  dwNextPos = c;
  // Stepping back from offset 0 leaves cBuffer alone and sets both positions to 0, the state Bof()
  // tests for.
  if (c <= 0) {
    dwCurrentPos = 0;
    seek(0);
    return;
  }
  long from = c >= nBuffer ? c - nBuffer : 0;
  std::string block = readBlock(from, c - from);
  seek(c);
  std::string line;
  long start = 0;
  // The last line end closes the wanted line, and the one before it marks where that line starts.
  // For "ab\ncd\n" and c = 6, k is 5 and j is 2, so the line is "cd" and start is 3.
  std::size_t k = block.rfind(cEOL);
  if (k == std::string::npos) {
    line = std::move(block);
  } else {
    block.resize(k);
    std::size_t j = block.rfind(cEOL);
    if (j == std::string::npos) {
      line = std::move(block);
    } else {
      line = block.substr(j + 1);
      start = from + static_cast<long>(j) + 1;
    }
  }
  cBuffer = std::move(line);
  dwCurrentPos = start;
  seek(start);
}

void kvFile::ReadLast() {
  long l = length();
  dwNextPos = l;
  long from = l > nBuffer ? l - nBuffer : 0;
  std::string block = readBlock(from, l - from);
  if (block.empty()) {
    dwCurrentPos = dwNextPos = tell();
    return;
  }
  seek(l);
  long count = 0;
  std::size_t k = block.rfind(cEOL);
  // A final line end belongs to the last line, so it is removed before the search but still
  // counted: "ab\ncd\n" gives count 3 and a start of 6 - 3 = 3.
  if (k == block.size() - 1) {
    block.pop_back();
    count = 1;
    k = block.rfind(cEOL);
  }
  std::string last = k == std::string::npos ? block : block.substr(k + 1);
  count += static_cast<long>(last.size());
  cBuffer = std::move(last);
  dwCurrentPos = l - count;
  seek(dwCurrentPos);
}

// The line that holds the present position becomes current.
void kvFile::RePosition() {
  long c = tell();
  long from = c >= nBuffer ? c - nBuffer : 0;
  std::string block = readBlock(from, c - from);
  if (c > 0 && block.empty()) {
    dwCurrentPos = dwNextPos = from;
    return;
  }
  seek(c);
  std::size_t k = block.rfind(cEOL);
  // The number of bytes between the last line end and c. For "ab\ncd\n" and c = 4, k is 2, after
  // is 1 and s is 3; ReadCurrent then loads the full line from there.
  std::size_t after = k == std::string::npos ? block.size() : block.size() - k - 1;
  long s = c - static_cast<long>(after);
  cBuffer = block.substr(block.size() - after);
  dwCurrentPos = s;
  dwLastByte = length();
  seek(s);
  ReadCurrent();
}

kvFile& kvFile::GoTop() {
  seek(0);
  dwCurrentPos = 0;
  ReadCurrent();
  return *this;
}

kvFile& kvFile::GoBottom() {
  ReadLast();
  return *this;
}

// Stepping onto the state before the first line counts as a move: Skip(-3) on the second line
// returns -2.
long kvFile::Skip(long n) {
  if (n == 0) {
    RePosition();
    return 0;
  }
  long count = 0;
  if (n > 0) {
    if (Bof()) ++n;  // the first move only re-enters the first line
    while (!Eof() && count < n) {
      Pos2NextLine();
      ++count;
    }
  } else {
    if (Eof()) --n;  // in the end state the last line is still current
    while (!Bof() && count > n) {
      Pos2PrevLine();
      --count;
    }
  }
  return count;
}

std::string kvFile::ReadLine() {
  // Copied before Skip replaces cBuffer. In the end state the last line comes back again, so a
  // reading loop has to test Eof(), not the text.
  std::string line = CurrentLine();
  Skip(1);
  return line;
}

std::string kvFile::CurrentLine() {
  if (!cPEOL.empty() && !cBuffer.empty() && cBuffer.back() == cPEOL[0]) cBuffer.pop_back();
  return cBuffer;
}

long kvFile::CurrentPos() const { return tell(); }

long kvFile::Goto(long offset, int origin) {
  if (hFile < 0) return 0;
  return sys::FSEEK(hFile, offset, origin);
}

long kvFile::LineCount() {
  // readBlock moves the file position, so the start of the current line is noted here and restored
  // below.
  long r = Recno();
  long total = 0;
  long pos = 0;
  for (;;) {
    std::string block = readBlock(pos, 4096);
    if (block.empty()) break;
    pos += static_cast<long>(block.size());
    for (char c : block)
      if (c == cEOL) ++total;
  }
  Goto(r);
  return total;
}

long kvFile::Write(std::string_view s, long len) {
  if (hFile < 0) return 0;
  if (len < 0 || static_cast<std::size_t>(len) > s.size()) len = static_cast<long>(s.size());
  return sys::FWRITE(hFile, s, len);
}

long kvFile::ReadByte(std::string& buffer, long count) {
  if (hFile < 0 || count <= 0) return 0;
  if (buffer.size() < static_cast<std::size_t>(count)) buffer.resize(static_cast<std::size_t>(count));
  // The buffer is grown but not cut here, so the return value, not its size, tells how much was
  // read.
  return sys::FREAD(hFile, buffer, count);
}

std::string kvFile::ReadStr(long count) {
  if (hFile < 0 || count <= 0) return {};
  return sys::FREADSTR(hFile, count);
}

}  // namespace vexa2
