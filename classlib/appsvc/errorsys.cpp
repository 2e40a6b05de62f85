/*
 * Installs an error handler, settles with the user what happens after a runtime error, and writes
 * numbered logs. SETERRORSYSTEM puts VEXAERROR, a code block or the first-seen handler into force.
 * VEXAERROR answers a few arithmetic and sharing errors without asking; for the others a GUI
 * program shows the text of ERRORMESSAGE with the call levels, and ERRORLOG runs before the
 * handler gives up. ERRORLOG borrows the shared text channel and puts its state back before it
 * tells the user the file name. The mutex guards the remembered handler and the log folder.
 */
#include "classlib/appsvc/errorsys.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "classlib/appsvc/dbesys.h"
#include "classlib/appsvc/textsplit.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/sysutil/dirs.h"
#include "classlib/sysutil/filecopy.h"
#include "classlib/sysutil/winapi.h"
#include "classlib/sysutil/winhelp.h"
#include "platform/gui/events.h"
#include "platform/gui/modal.h"
#include "platform/sys/files.h"
#include "platform/sys/textout.h"
#include "platform/sys/winapi.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace vexa2 {

using platform::ErrorHandler;
using platform::ErrorObject;
using platform::Value;

namespace {
std::mutex g_mutex;
bool g_haveDefault = false;
ErrorHandler g_default;
std::string g_folder;

// Whole numbers below 1e15 print without decimals, the rest with up to 15 significant digits: 3
// gives "3", 2.5 gives "2.5", 1e15 gives "1e+15".
std::string num(double n) {
  char buf[64];
  if (n == std::floor(n) && std::fabs(n) < 1e15)
    std::snprintf(buf, sizeof buf, "%.0f", n);
  else
    std::snprintf(buf, sizeof buf, "%.15g", n);
  return buf;
}

// The console's display form of a value.
std::string display(const Value& v) {
  switch (v.kind()) {
    case platform::Kind::Nil: return "NIL";
    case platform::Kind::Text: return v.text();
    case platform::Kind::Number: return num(v.num());
    case platform::Kind::Date: return platform::DTOC(v.date());
    case platform::Kind::Logical: return v.logical() ? ".T." : ".F.";
    case platform::Kind::Array: return "{...}";
    case platform::Kind::Block: return "{||...}";
    case platform::Kind::Object: return v.object()->className();
  }
  return {};
}

// The call levels of the error, innermost first, as "Called from NAME(line)".
std::vector<std::string> calledFrom(const ErrorObject& e) {
  std::vector<std::string> out;
  for (const std::string& level : ASTREXTRACT(e.getCallstack("\n"), "\n", 3))
    if (!level.empty()) out.push_back(sysMsgText(msg::XerrCalledFrom) + " " + level);
  return out;
}

// An error on a thread other than the GUI thread counts as having no window, even in a GUI
// program.
bool guiProgram() { return platform::gui::APPTYPE() == 3 && platform::gui::isGuiThread(); }

void tellUser(const std::string& text, const std::string& title) {
  if (guiProgram()) {
    platform::gui::MsgBox(text, title);
  } else {
    std::fprintf(stderr, "\n\r%s\n", text.c_str());
  }
}
}  // namespace

std::string errorLogFolder() {
  std::lock_guard lock(g_mutex);
  return g_folder;
}

ErrorHandler SETERRORSYSTEM(const Value& choice, const std::optional<std::string>& folder) {
  ErrorHandler before = platform::errorBlock();
  {
    std::lock_guard lock(g_mutex);
    // Only the first call records it, whatever it was asked to do; by a later call VEXAERROR may
    // be in force, and NATIVE would then lead back to it.
    if (!g_haveDefault) {
      g_haveDefault = true;
      g_default = before;
    }
  }
  if (choice.isBlock()) {
    // The handler outlives this call, so it holds its own Value of the block; what the block
    // returns is the answer to the error.
    const Value block = choice;
    platform::errorBlock(ErrorHandler([block](ErrorObject& e) { return block.eval(platform::Args{platform::errorValue(e)}); }));
  } else if (choice.isText()) {
    const std::string word = platform::UPPER(platform::ALLTRIM(choice.text()));
    if (word == "VEXA") {
      platform::errorBlock(ErrorHandler([](ErrorObject& e) { return VEXAERROR(e); }));
    } else if (word == "NATIVE") {
      std::lock_guard lock(g_mutex);
      platform::errorBlock(g_default);
    }
  }
  if (folder && !folder->empty() && ISDIR(*folder)) {
    std::string f = *folder;
    // ERRORLOG puts the file name straight behind the folder, so "logs" is kept as "logs/" to give
    // "logs/xerr000.txt".
    if (f.back() != '/' && f.back() != '\\') f += '/';
    std::lock_guard lock(g_mutex);
    g_folder = f;
  }
  return before;
}

std::string ERRORMESSAGE(const ErrorObject& e) {
  std::string m = sysMsgText(e.severity > 1 ? msg::XerrError : msg::XerrWarning);
  m += e.subSystem.empty() ? "????" : e.subSystem;
  m.append("/").append(std::to_string(e.subCode));
  if (!e.description.empty()) m += sysMsgText(msg::XerrDescription) + e.description;
  if (!e.fileName.empty()) m += sysMsgText(msg::XerrFile) + e.fileName;
  if (!e.operation.empty()) m += sysMsgText(msg::XerrOperation) + e.operation;
  m += ";Thread ID : " + std::to_string(e.thread);
  return m;
}

Value VEXAERROR(ErrorObject& e) {
  // A missing argument gives an empty Value, so the number tests below fail instead of reading
  // past the array.
  const auto arg = [&](std::size_t i) -> Value {
    return e.args.isArray() && i < e.args.items().size() ? e.args.items()[i] : Value();
  };
  if (e.genCode == platform::gen::ZeroDivide) return Value(0);
  if (e.genCode == platform::gen::ArithmeticError &&
      (e.operation.find('/') != std::string::npos || e.operation.find('%') != std::string::npos) &&
      arg(0).isNumber() && arg(0).num() == 0) {
    // Arguments {0} and {0, 0} yield 0 as the result; {5, 0} and {0, 5} go on to the handling
    // below.
    if (e.args.items().size() == 1 || (arg(1).isNumber() && arg(1).num() == 0)) return Value(0);
  }
  // Contention over a file or a new record takes the default silently; without canDefault it is
  // handled like the other errors.
  if (e.genCode == platform::gen::OpenError && e.osCode == platform::os::SharingViolation && e.canDefault)
    return Value(false);
  if (e.genCode == platform::gen::AppendLock && e.canDefault) return Value(false);

  std::string message = ERRORMESSAGE(e);
  if (e.osCode != 0) message += sysMsgText(msg::XerrOsError) + std::to_string(e.osCode);

  if (!guiProgram()) {
    // No window to ask in: the error is logged and the program ends.
    ERRORLOG(e);
    platform::quitProgram(1);
  }
  namespace mb = platform::gui::mb;
  // Ignore, which answers false, is on offer only when the error allows both a default and a
  // retry.
  const int buttons = e.canDefault && e.canRetry ? mb::AbortRetryIgnore
                      : e.canRetry               ? mb::RetryCancel
                      : e.canDefault             ? mb::OkCancel
                                                 : mb::Ok;
  for (const std::string& line : calledFrom(e)) message += ";" + line;
  // Done last, so that the OS error and the call levels break into lines too; a semicolon inside a
  // description becomes a line break as well.
  for (char& c : message)
    if (c == ';') c = '\r';
  const int pressed = platform::gui::ConfirmBox(nullptr, message, sysMsgText(msg::XerrTitle), buttons, 131072 + 48);
  if (pressed == mb::IdRetry) return Value(true);
  if (pressed == mb::IdIgnore) return Value(false);
  // Abort, Ok and Cancel arrive here and log first. Cancel then hands the error to the recovery
  // scope, while the others end the program.
  ERRORLOG(e);
  if (pressed == mb::IdCancel) platform::breakWith(platform::errorValue(e));
  platform::quitProgram(1);
}

std::string ERRORLOG(const ErrorObject& e, int /*skip*/) {
  const std::string folder = errorLogFolder();
  auto& out = platform::sys::TextChannel::instance();
  // The channel is shared by the whole program, so its state is saved here, and the other outputs
  // are turned off to keep the log lines in the file alone.
  const bool printer = out.printer(), console = out.console(), alternate = out.alternate(), extra = out.extra();
  const std::string alternateFile = out.alternateFile();
  out.setExtra(false);
  out.setPrinter(false);
  out.setConsole(false);
  // The first free number. A name is free only when no file of it exists in any case (as
  // every lookup sees it), and the log is created exclusively: a name taken meanwhile (by
  // another workstation's log) makes it try the next, an existing log is never emptied.
  // When the folder takes none, "xerr.NNN" in the current folder, the same way.
  std::string name;
  bool opened = false;
  auto tryNumbered = [&](const std::string& prefix, const char* format, int first, int last) {
    char buf[32];
    for (int n = first; n <= last && !opened; ++n) {
      std::snprintf(buf, sizeof buf, format, n);
      name = prefix + buf;
      if (platform::sys::FILE(name)) continue;
      opened = out.createAlternateFile(name);
      // A failure other than an existing name would likely repeat for the next number, so this
      // folder is given up at once.
      if (!opened && platform::sys::FERROR() != platform::os::FileExists) return;
    }
  };
  tryNumbered(folder, "xerr%03d.txt", 0, 999);
  if (!opened) tryNumbered("", "xerr.%03d", 1, 999);
  // Used on both ways out. An earlier alternate file is set again before the alternate switch gets
  // its old value.
  auto restore = [&] {
    out.setAlternateFile("");
    out.setPrinter(printer);
    out.setConsole(console);
    if (!alternateFile.empty()) out.setAlternateFile(alternateFile, true);
    out.setAlternate(alternate);
    out.setExtra(extra);
  };
  if (!opened) {
    restore();
    tellUser(sysMsgText(msg::XerrLogOpenFailed), "");
    platform::quitProgram(1);
  }
  out.setAlternate(true);
  const std::string rule(78, '-');
  auto line = [&](const std::string& s) { out.QOut(s); };
  // The width of 13 is exactly that of canSubstitute, the longest name here; a longer one would
  // not fit the column.
  auto label = [](const char* field) { return "oError:" + platform::PADR(field, 13) + ":"; };
  line(rule);
  line(sysMsgText(msg::XerrErrorLogOf) + " \"" + GETCURRENTPROCESS() + "\" " + sysMsgText(msg::XerrDate) + " " +
       platform::DTOC(platform::DATE()) + " " + platform::TIME());
  line("");
  line(sysMsgText(msg::XerrRuntimeVersion) + " DorvanW runtime 1.0");
  line(sysMsgText(msg::XerrOsVersion) + " " + platform::sys::win::osVersionText());
  line(sysMsgText(msg::XerrVexaVersion) + " " + KVVERSION());
  line("User :" + GETUSERNAME() + "/" + GETCOMPUTERNAME());
  line(rule);
  line(label("args"));
  if (e.args.isArray()) {
    for (const Value& a : e.args.items()) {
      std::string t(1, a.type());
      // Objects show their class and arrays only "{...}", so the contents of nested values are not
      // in the log.
      line(std::string(9, ' ') + " -> VALTYPE: " + t + " " +
           (a.isObject() ? " CLASS: " + a.object()->className() : " VALUE: " + display(a)));
    }
  } else {
    line(std::string(10, ' ') + " -> NIL");
  }
  line(label("canDefault") + " " + display(Value(e.canDefault)));
  line(label("canRetry") + " " + display(Value(e.canRetry)));
  line(label("canSubstitute") + " " + display(Value(e.canSubstitute)));
  line(label("cargo") + " " + display(e.cargo));
  line(label("description") + " " + e.description);
  line(label("filename") + " " + e.fileName);
  line(label("genCode") + " " + std::to_string(e.genCode));
  line(label("operation") + " " + e.operation);
  line(label("osCode") + " " + std::to_string(e.osCode));
  line(label("severity") + " " + std::to_string(e.severity));
  line(label("subCode") + " " + std::to_string(e.subCode));
  line(label("subSystem") + " " + e.subSystem);
  line(label("thread") + " " + std::to_string(e.thread));
  line(label("tries") + " " + std::to_string(e.tries));
  line(rule);
  line("CALLSTACK:");
  line(rule);
  for (const std::string& l : calledFrom(e)) line(l);
  line("");
  // Restored before the message, so that anything printed from here on goes to the earlier targets
  // and not into the log.
  restore();
  tellUser(sysMsgText(msg::XerrLogWrittenTo) + name, "Information");
  return name;
}

}  // namespace vexa2
