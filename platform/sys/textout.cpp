/*
 * Writes one stream of text to up to three files, the printer, alternate and extra ones, each
 * needing both its switch on and its descriptor open. The setters go through openDest, which
 * replaces descriptor and name together; QOut and QQOut go through write, which encodes once and
 * hands the same bytes to each active file. The three share ok_, so opening or closing one through
 * its setter also resets what a write to another recorded.
 */
#include "platform/sys/textout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/path.h"
#include "platform/text/cp852.h"
#include "platform/text/utf8.h"

namespace platform::sys {

TextChannel& TextChannel::instance() {
  static TextChannel c = [] {
    TextChannel t;
    t.encoder_ = [](std::string_view s) { return cp852::encodeLossy(s); };
    return t;
  }();
  return c;
}

bool TextChannel::setConsole(bool on) { return std::exchange(console_, on); }
bool TextChannel::setPrinter(bool on) { return std::exchange(printer_, on); }
bool TextChannel::setAlternate(bool on) { return std::exchange(alternate_, on); }
bool TextChannel::setExtra(bool on) { return std::exchange(extra_, on); }

bool TextChannel::openDest(int& fd, std::string& nameOut, std::string_view name, int how) {
  // Another output in place of an earlier one: what that one left is its closer's to check.
  if (fd >= 0) io::closeChecked(fd, nameOut);
  // The old state is emptied before the new name is tried, so a failed open leaves the destination
  // closed, not on its earlier file.
  fd = -1;
  nameOut.clear();
  ok_ = true;
  if (name.empty()) return true;
  std::string file = path::forCreate(name);
  if (file.empty() || path::isUnmapped(file)) {
    setFError(2);
    return false;
  }
  {
    // Beneath a held shared folder (a list into the lists folder): never through a link.
    path::forgetListingsOf(file);
    const Beneath b(file);
    // The comma expression puts Beneath's own error into errno, so that it is reported by the same
    // branch as a failed openat.
    fd = b.err() ? (errno = b.err(), -1)
                 : ::openat(b.at(), b.name(), O_WRONLY | O_CREAT | O_CLOEXEC | how | (b.held() ? O_NOFOLLOW : 0), 0666);
  }
  if (fd < 0) {
    setFError(osCodeFromErrno(errno));
    return false;
  }
  nameOut = file;
  return true;
}

bool TextChannel::setPrinterFile(std::string_view name, bool append) {
  // The position restarts even when the name is empty or the open fails.
  row_ = col_ = 0;
  return openDest(printerFd_, printerName_, name, append ? O_APPEND : O_TRUNC);
}
bool TextChannel::setAlternateFile(std::string_view name, bool append) {
  return openDest(alternateFd_, alternateName_, name, append ? O_APPEND : O_TRUNC);
}
bool TextChannel::createAlternateFile(std::string_view name) {
  // forCreate names an existing file of any case, which O_EXCL then refuses.
  return openDest(alternateFd_, alternateName_, name, O_EXCL);
}
bool TextChannel::setExtraFile(std::string_view name, bool append) {
  return openDest(extraFd_, extraName_, name, append ? O_APPEND : O_TRUNC);
}

void TextChannel::write(std::string_view text) {
  std::string bytes = encoder_ ? encoder_(text) : std::string(text);
  auto put = [&](int fd, const std::string& name) {
    if (io::writeAll(fd, bytes.data(), bytes.size(), name) != 0) ok_ = false;
  };
  if (printer_ && printerFd_ >= 0) put(printerFd_, printerName_);
  if (alternate_ && alternateFd_ >= 0) put(alternateFd_, alternateName_);
  if (extra_ && extraFd_ >= 0) put(extraFd_, extraName_);
}

void TextChannel::QOut(std::string_view text) {
  write("\r\n");
  // The counters follow the switch alone: with the printer on and no file set they still advance.
  if (printer_) {
    ++row_;
    col_ = 0;
  }
  QQOut(text);
}

void TextChannel::QQOut(std::string_view text) {
  write(text);
  // The column grows by the length of the text as passed in, not by the bytes the encoder made of
  // it.
  if (printer_) col_ += static_cast<int>(utf8::length(text));
}

void TextChannel::SETPRC(int row, int col) {
  row_ = row;
  col_ = col;
}

void TextChannel::setEncoder(std::function<std::string(std::string_view)> encoder) { encoder_ = std::move(encoder); }

void TextChannel::closeAll() {
  // A close that fails (a share telling a late write error) leaves the output unsure.
  const std::pair<int*, const std::string*> dests[] = {{&printerFd_, &printerName_}, {&alternateFd_, &alternateName_}, {&extraFd_, &extraName_}};
  // The pairs hold pointers so that the loop resets the members themselves; the names are cleared
  // after it because closeChecked still takes them.
  for (auto [fd, name] : dests) {
    if (*fd >= 0 && io::closeChecked(*fd, *name) != 0) ok_ = false;
    *fd = -1;
  }
  printerName_.clear();
  alternateName_.clear();
  extraName_.clear();
}

}  // namespace platform::sys
