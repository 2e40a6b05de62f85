#pragma once
// The text output channel: the runtime's line output ("?" and "??") with its console,
// printer, alternate and extra destinations, and the printer row and column counters.
// One channel per process; the callers save and restore the switches around each use.

#include <functional>
#include <string>
#include <string_view>

namespace platform::sys {

class TextChannel {
 public:
  // The process-wide channel.
  static TextChannel& instance();

  // Switches; each returns the previous state. There is no console here: console output
  // is dropped.
  bool setConsole(bool on);
  bool setPrinter(bool on);
  bool setAlternate(bool on);
  bool setExtra(bool on);
  bool console() const { return console_; }
  bool printer() const { return printer_; }
  bool alternate() const { return alternate_; }
  bool extra() const { return extra_; }

  // SET PRINTER TO / SET ALTERNATE TO / SET EXTRA TO: the file is created anew (an
  // existing one emptied) unless `append`; "" closes it. false when it cannot be opened.
  bool setPrinterFile(std::string_view name, bool append = false);
  bool setAlternateFile(std::string_view name, bool append = false);
  bool setExtraFile(std::string_view name, bool append = false);
  // SET ALTERNATE TO a file that must be new: false, FERROR() 80, when a file of that name
  // exists in any case (it is never emptied), so that numbered logs can take the next name.
  bool createAlternateFile(std::string_view name);
  // The files open now ("" when none), native paths.
  const std::string& printerFile() const { return printerName_; }
  const std::string& alternateFile() const { return alternateName_; }

  // QOut: CR LF, then the text, to each destination switched on; the printer row
  // advances and its column restarts. QQOut: the text only.
  void QOut(std::string_view text);
  void QQOut(std::string_view text);

  int PROW() const { return row_; }
  int PCOL() const { return col_; }
  void SETPRC(int row, int col);

  // Texts are UTF-8 inside; the encoder turns them into the bytes written. The default
  // writes CP852 (a character outside it as "?"); an empty function writes UTF-8 as is.
  void setEncoder(std::function<std::string(std::string_view)> encoder);

  // Closes every file (end of program, tests).
  void closeAll();
  // false once a write to a destination has failed (disk full, ...); reset by the setters.
  bool ok() const { return ok_; }

 private:
  // how: O_TRUNC, O_APPEND or O_EXCL.
  bool openDest(int& fd, std::string& nameOut, std::string_view name, int how);
  void write(std::string_view bytes);

  bool console_ = false, printer_ = false, alternate_ = false, extra_ = false, ok_ = true;
  int printerFd_ = -1, alternateFd_ = -1, extraFd_ = -1;
  std::string printerName_, alternateName_, extraName_;
  int row_ = 0, col_ = 0;
  std::function<std::string(std::string_view)> encoder_;
};

}  // namespace platform::sys
