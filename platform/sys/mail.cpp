/*
 * Composes mail messages and hands them to one of four routes: an SMTP server, a sendmail-like
 * command, a folder of .eml files or the desktop mail client. The settings must be in place first,
 * then SocMapiLogon checks the route, and only then do SocMapiSendMail and SocMapiPostMail
 * deliver; MAPISendMail checks the route itself instead. Both ways meet in deliverLocked, which
 * validates addresses and attachments, composes the text and picks the route. Results are numeric
 * codes, with the explanation kept in g_lastError. One mutex guards all shared state and is held
 * for the whole of a delivery, so sends run one after another.
 */
#include "platform/sys/mail.h"

#include <fcntl.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <random>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/ini.h"
#include "platform/sys/path.h"
#include "platform/text/utf8.h"

namespace platform::sys::mail {

namespace {

struct Outgoing {
  std::string from;
  std::vector<std::string> to, cc, bcc;
  std::string subject, body;
  std::vector<std::pair<std::string, std::string>> attachments;  // file, name shown
};
// Declared ahead because deliverLocked calls it and the body stands further down; both unnamed
// namespaces are the same one within this source file.
std::string composeMessage(const Outgoing& m, bool withBcc, std::string* error);

// Guards the variables below. It is not recursive: the public functions take it, and the helpers
// that touch this state (failWith, routeProblem, deliverLocked and the send functions) expect it
// to be held and must not lock it again.
std::mutex g_mutex;
Settings g_settings;
bool g_init = false;
// Set only by a successful SocMapiLogon; configure and SocMapiLogoff clear it.
bool g_loggedOn = false;
std::string g_lastError;
std::string g_lastOutbox;
// Why the settings file's password was not taken ("" when it was, or there was none).
std::string g_passwordRefused;

// Hands the code back so that a caller can record the text and return in one statement.
int failWith(int code, std::string text) {
  g_lastError = std::move(text);
  return code;
}

std::string hostName() {
  // The buffer starts zeroed and gethostname is told one byte less, so a name that is cut short
  // still ends in a NUL.
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "localhost";
  return buf;
}

std::string defaultSender() {
  std::string user = GETENV("USER");
  if (user.empty()) user = "dorvanw";
  return user + "@" + hostName();
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A bare address: one "@", no blanks, no line breaks, no angle brackets.
bool plausibleAddress(std::string_view a) {
  // Addresses go unquoted into SMTP command lines, between angle brackets, and into
  // comma-separated headers. A line break, bracket or comma in one would end it early and start
  // something else.
  if (a.empty() || hasLineBreak(a) || a.find_first_of(" \t<>,;\"") != std::string_view::npos) return false;
  auto at = a.find('@');
  // "a@b" passes with the "@" at 1; "@b" and "a@" fail for want of a part on one side, and "a@b@c"
  // for its second "@".
  return at != std::string_view::npos && at > 0 && at + 1 < a.size() && a.find('@', at + 1) == std::string_view::npos;
}

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(std::string_view in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < in.size(); i += 3) {
    // Three bytes make one 24-bit number that is cut into four 6-bit indexes. "Hi" gives 0x486900,
    // the indexes 18, 6 and 36, and one "=" for the missing third byte: "SGk=".
    std::uint32_t v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    if (i + 2 < in.size()) v |= static_cast<unsigned char>(in[i + 2]);
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kB64[v & 63] : '=';
  }
  return out;
}

std::string base64Lines(std::string_view in) {
  std::string b = base64(in), out;
  // 76 is the longest encoded line MIME allows, and as a multiple of four it never splits a group.
  // Empty input gives no line at all.
  for (std::size_t i = 0; i < b.size(); i += 76) out += b.substr(i, 76) + "\r\n";
  return out;
}

// An RFC 2047 encoded word for a header text that is not plain ASCII.
std::string headerText(std::string_view s) {
  if (utf8::isAscii(s)) return std::string(s);
  return "=?UTF-8?B?" + base64(s) + "?=";
}

std::string rfc2822Date() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S %z", &tm);
  return buf;
}

std::string uniqueToken() {
  // The counter tells apart two tokens made by one process within the same second, whatever the
  // random part gives.
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lx.%x.%x.%u", static_cast<long>(std::time(nullptr)), rd(), ::getpid(),
                counter.fetch_add(1));
  return buf;
}

// Body lines with CR LF ends.
std::string crlf(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A CR before an LF is dropped and the LF then writes the pair, so "a\r\nb\rc\n" becomes
    // "a\r\nb\r\nc\r\n" with no line end doubled.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    if (s[i] == '\n' || s[i] == '\r') {
      out += "\r\n";
      continue;
    }
    out += s[i];
  }
  return out;
}

// ---- SMTP ---------------------------------------------------------------------------

class SmtpConnection {
 public:
  // The timeout limits each single wait on the socket, not the session: a server that keeps
  // sending a little can take longer in total.
  explicit SmtpConnection(int timeoutSeconds) : timeoutMs_(timeoutSeconds * 1000) {}
  ~SmtpConnection() {
    // The TLS layer goes first, as its closing message still needs the open socket. Each member is
    // tested because the object may be destroyed after any step that failed.
    if (ssl_) {
      SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
    if (ctx_) SSL_CTX_free(ctx_);
    if (fd_ >= 0) ::close(fd_);
  }

  bool connectTo(const std::string& host, int port, std::string& error) {
    addrinfo hints{}, *res = nullptr;
    hints.ai_socktype = SOCK_STREAM;
    int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res);
    if (rc != 0) {
      error = "A levelezőszerver neve nem oldható fel: " + host + " (" + gai_strerror(rc) + ")";
      return false;
    }
    for (addrinfo* a = res; a; a = a->ai_next) {
      // Non-blocking, so that connecting, the TLS handshake, reading and writing all wait in poll,
      // where the timeout applies.
      int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
      if (fd < 0) continue;
      if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        continue;
      }
      pollfd p{fd, POLLOUT, 0};
      int soErr = 0;
      socklen_t len = sizeof soErr;
      // A socket also turns writable when its connection attempt failed, so SO_ERROR must be read
      // to tell the two apart. On failure or timeout the next resolved address is tried.
      if (::poll(&p, 1, timeoutMs_) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len) == 0 && soErr == 0) {
        fd_ = fd;
        break;
      }
      ::close(fd);
    }
    ::freeaddrinfo(res);
    if (fd_ < 0) error = "A levelezőszerver nem érhető el: " + host + ":" + std::to_string(port);
    return fd_ >= 0;
  }

  bool startTls(const std::string& host, std::string& error) {
    // Context and session are stored in the members at once, so the destructor frees them on each
    // failing return below.
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (!ctx_) return tlsFail("TLS nem indítható", error);
    SSL_CTX_set_default_verify_paths(ctx_);
    // Makes the handshake fail when the certificate chain cannot be verified. SSL_set1_host below
    // adds the check of the name; without it a valid certificate for another host would do.
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    ssl_ = SSL_new(ctx_);
    if (!ssl_) return tlsFail("TLS nem indítható", error);
    // Sends the host name in the handshake, so that a server with several names can choose the
    // matching certificate.
    SSL_set_tlsext_host_name(ssl_, host.c_str());
    SSL_set1_host(ssl_, host.c_str());
    SSL_set_fd(ssl_, fd_);
    for (;;) {
      int r = SSL_connect(ssl_);
      if (r == 1) return true;
      int e = SSL_get_error(ssl_, r);
      if ((e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) && waitFor(e == SSL_ERROR_WANT_READ)) continue;
      return tlsFail("A TLS kapcsolat nem jött létre (a szerver tanúsítványa nem ellenőrizhető?)", error);
    }
  }

  bool send(std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
      if (ssl_) {
        // After a "want read" or "want write" the loop comes back with the same pointer and
        // length, as OpenSSL requires of a repeated write. TLS may need to read in order to write,
        // hence the wait in either direction.
        int w = SSL_write(ssl_, data.data() + done, static_cast<int>(data.size() - done));
        if (w > 0) {
          done += static_cast<std::size_t>(w);
          continue;
        }
        int e = SSL_get_error(ssl_, w);
        if ((e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) && waitFor(e == SSL_ERROR_WANT_READ)) continue;
        return false;
      }
      // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE
      // and by default end the whole process.
      ssize_t w = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (w > 0) {
        done += static_cast<std::size_t>(w);
        continue;
      }
      if (w < 0 && (errno == EAGAIN || errno == EINTR) && waitFor(false)) continue;
      return false;
    }
    return true;
  }

  // One reply (all its lines); the code, or -1 when the connection failed.
  int reply(std::string& text) {
    text.clear();
    for (;;) {
      std::string line;
      if (!readLine(line)) return -1;
      text += line + "\n";
      if (line.size() < 3) return -1;
      // A "-" after the code means that more lines follow: "250-SIZE" reads on, while "250 OK" or
      // a bare "250" ends the reply. The code of the last line is the one returned.
      if (line.size() == 3 || line[3] == ' ') return std::atoi(line.substr(0, 3).c_str());
    }
  }

  // Sends a command line and reads the reply. Error texts repeat the server's reply,
  // never the command (which may carry a credential).
  int command(const std::string& line, std::string& text) {
    if (!send(line + "\r\n")) return -1;
    return reply(text);
  }

 private:
  bool tlsFail(const std::string& what, std::string& error) {
    error = what;
    // Empties OpenSSL's error queue of this thread; entries left there could make a later
    // SSL_get_error report a failure that belongs to this one.
    ERR_clear_error();
    return false;
  }

  bool waitFor(bool readable) {
    pollfd p{fd_, static_cast<short>(readable ? POLLIN : POLLOUT), 0};
    int r;
    do r = ::poll(&p, 1, timeoutMs_);
    while (r < 0 && errno == EINTR);
    // False on a timeout or a poll error, which the callers treat as a lost connection. A hang-up
    // also counts as ready; the read or write that follows then finds it.
    return r == 1;
  }

  bool readLine(std::string& line) {
    for (;;) {
      auto nl = buf_.find('\n');
      if (nl != std::string::npos) {
        line = buf_.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the line just taken is removed. One read can bring several lines, and the rest must
        // wait in buf_ for the next call.
        buf_.erase(0, nl + 1);
        return true;
      }
      // Limits what a server that never sends a line end can make this buffer hold: at most 65536
      // bytes plus one further read of 4096.
      if (buf_.size() > 65536) return false;
      char tmp[4096];
      if (ssl_) {
        int r = SSL_read(ssl_, tmp, sizeof tmp);
        if (r > 0) {
          buf_.append(tmp, static_cast<std::size_t>(r));
          continue;
        }
        int e = SSL_get_error(ssl_, r);
        if ((e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) && waitFor(e == SSL_ERROR_WANT_READ)) continue;
        return false;
      }
      ssize_t r = ::recv(fd_, tmp, sizeof tmp, 0);
      if (r > 0) {
        buf_.append(tmp, static_cast<std::size_t>(r));
        continue;
      }
      // A recv result of 0, the server having closed the connection, passes this test by and ends
      // in false.
      if (r < 0 && (errno == EAGAIN || errno == EINTR) && waitFor(true)) continue;
      return false;
    }
  }

  int fd_ = -1;
  int timeoutMs_;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  std::string buf_;
};

int sendSmtp(const Settings& s, const std::string& from, const std::vector<std::string>& rcpts,
             const std::string& message) {
  // Lives on the stack, so each early return below closes the connection, without a QUIT.
  SmtpConnection c(s.timeoutSeconds);
  std::string error, text;
  if (!c.connectTo(s.host, s.port, error)) return failWith(NetworkFailure, error);
  // Tells a lost connection (a negative code, NetworkFailure) from a refusal by the server
  // (Failure). text is captured by reference and so holds the latest reply when this is called.
  auto refused = [&](const std::string& step, int code) {
    if (code < 0) return failWith(NetworkFailure, "A levelezőszerver bontotta a kapcsolatot (" + step + ")");
    return failWith(Failure, "A levelezőszerver elutasította (" + step + "): " + text);
  };
  int code = c.reply(text);
  if (code != 220) return refused("kapcsolódás", code);
  code = c.command("EHLO " + hostName(), text);
  if (code != 250) return refused("EHLO", code);
  if (s.tls) {
    code = c.command("STARTTLS", text);
    if (code != 220) return refused("STARTTLS", code);
    if (!c.startTls(s.host, error)) return failWith(NetworkFailure, error);
    // The greeting has to be repeated because SMTP discards what was learnt before TLS, and the
    // server may offer other features, such as AUTH, only now.
    code = c.command("EHLO " + hostName(), text);
    if (code != 250) return refused("EHLO", code);
  }
  if (!s.user.empty()) {
    // Credentials only ever travel inside TLS.
    if (!s.tls) return failWith(LoginFailure, "Felhasználónévvel csak TLS-en (Tls=1) lehet bejelentkezni");
    // The PLAIN form is an authorization identity, a NUL, the user, a NUL and the password. The
    // first part is left empty, so the server derives it from the user.
    std::string token = base64(std::string(1, '\0') + s.user + std::string(1, '\0') + s.password);
    code = c.command("AUTH PLAIN " + token, text);
    std::fill(token.begin(), token.end(), '\0');
    if (code != 235) {
      if (code < 0) return refused("AUTH", code);
      return failWith(LoginFailure, "A levelezőszerver nem fogadta el a bejelentkezést: " + text);
    }
  }
  code = c.command("MAIL FROM:<" + from + ">", text);
  if (code != 250) return refused("MAIL FROM", code);
  for (const auto& to : rcpts) {
    code = c.command("RCPT TO:<" + to + ">", text);
    // 251 also accepts the recipient: the user is not local and the server will forward the
    // message.
    if (code == 250 || code == 251) continue;
    // The first refused recipient ends the whole delivery. DATA has not been sent yet, so those
    // accepted before it get nothing either.
    if (code >= 500 && code < 600) {
      g_lastError = "A címzettet a levelezőszerver nem fogadta el: " + text;
      return UnknownRecipient;
    }
    return refused("RCPT TO", code);
  }
  code = c.command("DATA", text);
  if (code != 354) return refused("DATA", code);
  // Dot-stuffing: a line that starts with "." gets another.
  std::string data;
  data.reserve(message.size() + 64);
  bool lineStart = true;
  for (char ch : message) {
    // The server takes a line holding only "." as the end of the message and removes the first dot
    // of other lines that begin with one, so ".b" travels as "..b".
    if (lineStart && ch == '.') data += '.';
    data += ch;
    lineStart = ch == '\n';
  }
  // The closing dot must stand on a line of its own, so the text before it has to end in CR LF.
  if (data.size() < 2 || data.compare(data.size() - 2, 2, "\r\n") != 0) data += "\r\n";
  data += ".\r\n";
  if (!c.send(data)) return refused("DATA", -1);
  code = c.reply(text);
  if (code != 250) return refused("DATA", code);
  // The reply to QUIT is not looked at: the 250 above means the server has already taken the
  // message, and a failure now must not report it as unsent.
  c.command("QUIT", text);
  return Success;
}

int sendOutbox(const Settings& s, const std::string& message) {
  std::string dir = path::withSlash(path::resolve(s.outbox));
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  // A new name every time; written whole through a temporary name.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The name is made of the time to the second, the process id and the attempt number, so a
    // second message within the same second gets "-1" where the first had "-0".
    std::string file = dir + stamp + "-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".eml";
    struct stat st;
    if (::stat(file.c_str(), &st) == 0) continue;
    if (!writeFile(file, message)) {
      // Error 112 from FERROR() is reported as DiskFull, any other write error as a plain Failure.
      int code = FERROR() == 112 ? DiskFull : Failure;
      return failWith(code, "Az .eml fájl nem írható: " + file);
    }
    g_lastOutbox = file;
    return Success;
  }
  return failWith(Failure, "Nincs szabad fájlnév a kimenő mappában: " + dir);
}

int sendWithCommand(const Settings& s, const std::string& from, const std::vector<std::string>& rcpts,
                    const std::string& message) {
  // sendmail reads the message on its standard input; "-i" keeps a lone "." line, the
  // recipients come after "--" so that none can ever be read as an option.
  std::vector<std::string> args = {"-i", "-f", from, "--"};
  args.insert(args.end(), rcpts.begin(), rcpts.end());
  std::string out;
  int code = runProgramIO(s.command, args, message, &out);
  // A negative result means the program could not be started, a positive one is reported as its
  // failure code; the two get different texts.
  if (code == 0) return Success;
  if (code < 0) return failWith(Failure, "A levélküldő program nem indítható: " + s.command);
  return failWith(Failure, "A levélküldő program hibával állt le (" + std::to_string(code) + "): " + s.command);
}

// The client receives neither a sender nor the display names of attachments. Success means only
// that xdg-email returned 0, not that the user went on to send the mail.
int sendWithClient(const Outgoing& m) {
  std::vector<std::string> args = {"--utf8", "--subject", m.subject, "--body", m.body};
  for (const auto& a : m.cc) args.insert(args.end(), {"--cc", a});
  for (const auto& a : m.bcc) args.insert(args.end(), {"--bcc", a});
  for (const auto& f : m.attachments) args.insert(args.end(), {"--attach", f.first});
  args.push_back("--");
  args.insert(args.end(), m.to.begin(), m.to.end());
  int code = runProgram("xdg-email", args, true);
  if (code == 0) return Success;
  if (code < 0) return failWith(NotSupported, "Nincs asztali levelezőprogram (xdg-email)");
  return failWith(Failure, "A levelezőprogram nem fogadta el a levelet (" + std::to_string(code) + ")");
}

// The reason the route cannot be used, "" when it can.
std::string routeProblem(const Settings& s) {
  // Tested before the route is even looked at, so a refused password blocks all routes, including
  // those that use no password.
  if (!g_passwordRefused.empty()) return g_passwordRefused;
  if (s.route.empty()) return "Nincs beállított levelezési útvonal ([Mail] Route)";
  if (s.route == "smtp") {
    if (s.host.empty()) return "Nincs megadva a levelezőszerver ([Mail] Host)";
    if (s.port <= 0 || s.port > 65535) return "Hibás port ([Mail] Port)";
    return {};
  }
  if (s.route == "sendmail") return findProgram(s.command) ? std::string() : "Nem található: " + s.command;
  if (s.route == "outbox") {
    if (s.outbox.empty()) return "Nincs megadva a kimenő mappa ([Mail] Outbox)";
    std::string dir = path::resolve(s.outbox);
    if (!isDirectory(dir)) {
      std::error_code ec;
      // Checking the outbox route may thus create its folder. The error code is ignored because
      // the second isDirectory test decides, which also covers a folder that another process made
      // meanwhile.
      std::filesystem::create_directories(dir, ec);
    }
    return isDirectory(dir) ? std::string() : "A kimenő mappa nem hozható létre: " + s.outbox;
  }
  if (s.route == "client") return findProgram("xdg-email") ? std::string() : "Nincs asztali levelezőprogram (xdg-email)";
  return "Ismeretlen levelezési útvonal: " + s.route;
}

// Sends m by the configured route (the caller holds g_mutex).
int deliverLocked(Outgoing m) {
  const Settings s = g_settings;
  std::vector<std::string> all;
  // The addresses are changed in place, so the headers composed later show them without the
  // "SMTP:" prefix too. all collects the envelope recipients, blind copies included; they are
  // delivered to although an SMTP message does not name them.
  for (auto* v : {&m.to, &m.cc, &m.bcc})
    for (auto& a : *v) {
      if (a.rfind("SMTP:", 0) == 0 || a.rfind("smtp:", 0) == 0) a = a.substr(5);
      if (!plausibleAddress(a)) return failWith(InvalidRecips, "Hibás címzett: " + a);
      all.push_back(a);
    }
  if (all.empty()) return failWith(InvalidRecips, "Nincs címzett");
  // Checked before anything is composed or sent, so that a missing file gets its own code rather
  // than the AttachmentOpenFailure of a file that exists but cannot be read.
  for (const auto& [file, shown] : m.attachments) {
    struct stat st;
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      return failWith(AttachmentNotFound, "A csatolt fájl nem található: " + file);
  }
  // Branches off before the sender is worked out and the message composed, since the desktop
  // client does both itself.
  if (s.route == "client") return sendWithClient(m);

  if (m.from.empty()) m.from = s.sender.empty() ? defaultSender() : s.sender;
  if (!plausibleAddress(m.from)) return failWith(Failure, "Hibás feladó: " + m.from);
  std::string error;
  // Blind copies stay out of what the relay passes on; an outbox file keeps them.
  std::string message = composeMessage(m, s.route == "outbox", &error);
  // A composed message always has headers, so an empty string can only mean that an attachment
  // could not be read.
  if (message.empty()) return failWith(AttachmentOpenFailure, error);
  if (s.route == "smtp") return sendSmtp(s, m.from, all, message);
  if (s.route == "sendmail") return sendWithCommand(s, m.from, all, message);
  if (s.route == "outbox") return sendOutbox(s, message);
  return failWith(LoginFailure, routeProblem(s));
}

int deliver(const std::string& recipient, const std::string& subject, const std::string& text3,
            const std::string& text4) {
  std::lock_guard lock(g_mutex);
  g_lastError.clear();
  // configure logs off, so being logged on here implies that the current settings passed
  // routeProblem.
  if (!g_loggedOn) return failWith(InvalidSession, "Nincs bejelentkezés a levelezésbe");
  Outgoing m;
  m.to = {recipient};
  m.subject = subject;
  m.body = text3;
  // The fourth text is an attachment when it names an existing file.
  if (!text4.empty()) {
    std::string f = path::resolve(text4);
    struct stat st;
    if (::stat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode)) m.attachments.emplace_back(f, "");
  }
  return deliverLocked(std::move(m));
}

}  // namespace

namespace {
// Builds headers and body as one string and reports a failure through error rather than
// g_lastError, because buildMessage calls it without holding the mutex.
std::string composeMessage(const Outgoing& m, bool withBcc, std::string* error) {
  std::string subj = m.subject;
  // A line break in the subject would end the header, and what follows would be read as another
  // header or as the body.
  for (char& c : subj)
    if (c == '\r' || c == '\n') c = ' ';
  auto list = [](const std::vector<std::string>& v) {
    std::string out;
    for (const auto& a : v) out += (out.empty() ? "" : ", ") + a;
    return out;
  };
  std::string h;
  h += "From: " + m.from + "\r\n";
  if (!m.to.empty()) h += "To: " + list(m.to) + "\r\n";
  if (!m.cc.empty()) h += "Cc: " + list(m.cc) + "\r\n";
  if (withBcc && !m.bcc.empty()) h += "Bcc: " + list(m.bcc) + "\r\n";
  h += "Subject: " + headerText(subj) + "\r\n";
  h += "Date: " + rfc2822Date() + "\r\n";
  h += "Message-ID: <" + uniqueToken() + "@" + hostName() + ">\r\n";
  h += "MIME-Version: 1.0\r\n";
  h += "X-Mailer: DorvanW\r\n";

  // Line ends are made uniform before the encoding is chosen, so the base64 form carries CR LF as
  // well.
  const std::string text = crlf(m.body);
  auto textPart = [&] {
    if (utf8::isAscii(text))
      return std::string("Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 7bit\r\n\r\n") + text +
             "\r\n";
    return std::string("Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n") +
           base64Lines(text);
  };
  if (m.attachments.empty()) return h + textPart();

  // The random token makes it very unlikely that a line of a plain text body equals the boundary,
  // which would cut the message there.
  const std::string boundary = "=_dorvanw_" + uniqueToken();
  std::string out = h + "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  // A boundary must begin a line. That holds because both forms of the text part end in CR LF, as
  // do the attachment headers when the file is empty.
  out += "--" + boundary + "\r\n" + textPart();
  for (const auto& [file, shown] : m.attachments) {
    auto data = readFile(file);
    if (!data) {
      if (error) *error = "A csatolt fájl nem olvasható: " + file;
      return {};
    }
    std::string name = shown.empty() ? path::fileName(file) : shown;
    // The name stands inside a quoted header value, where a quote or backslash would end or alter
    // it and a line break would start a new header.
    for (char& c : name)
      if (c == '"' || c == '\\' || c == '\r' || c == '\n') c = '_';
    out += "--" + boundary + "\r\n";
    out += "Content-Type: application/octet-stream; name=\"" + headerText(name) + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=\"" + headerText(name) + "\"\r\n\r\n";
    out += base64Lines(*data);
  }
  out += "--" + boundary + "--\r\n";
  return out;
}
}  // namespace

// Uses no shared state and takes no lock. The addresses are put in as given: the checks, the
// "SMTP:" stripping and the default sender belong to deliverLocked.
std::string buildMessage(const std::string& from, const std::string& to, const std::string& subject,
                         const std::string& body, const std::string& attachmentPath, std::string* error) {
  Outgoing m;
  m.from = from;
  m.to = {to};
  m.subject = subject;
  m.body = body;
  if (!attachmentPath.empty()) m.attachments.emplace_back(attachmentPath, "");
  return composeMessage(m, false, error);
}

void configure(const Settings& s) {
  std::lock_guard lock(g_mutex);
  g_settings = s;
  g_passwordRefused.clear();
  // The route is compared with lower-case words everywhere, so "SMTP" in a settings file works
  // only because of this.
  for (char& c : g_settings.route) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  g_loggedOn = false;
}

bool loadSettings(const std::string& iniFile) {
  IniFile ini;
  if (!ini.load(iniFile)) return false;
  Settings s;
  s.route = ini.value("Mail", "Route");
  s.host = ini.value("Mail", "Host");
  // A port that is not a number becomes 0, which routeProblem turns down for the smtp route at
  // log-on.
  s.port = std::atoi(ini.value("Mail", "Port", "25").c_str());
  std::string tls = ini.value("Mail", "Tls", "0");
  s.tls = tls == "1" || path::equalsNoCase(tls, "yes") || path::equalsNoCase(tls, "true");
  s.sender = ini.value("Mail", "Sender");
  s.user = ini.value("Mail", "User");
  s.password = ini.value("Mail", "Password");
  // A password kept in a settings file is taken only from a file no one else may read, as
  // ssh and libpq do with theirs; otherwise the route stays closed and the log-on says why.
  std::string refused;
  struct stat st;
  // The mask covers all rights of group and others: 0600 & 077 is 0 and passes, 0640 & 077 is 040
  // and does not. A file whose mode cannot be read counts as refused too.
  if (!s.password.empty() && (::stat(ini.fileName().c_str(), &st) != 0 || (st.st_mode & 077) != 0)) {
    s.password.clear();
    refused = "A [Mail] Password csak a felhasználó saját, mások által nem olvasható (0600) beállítófájljában "
              "adható meg: " + ini.fileName();
  }
  s.command = ini.value("Mail", "Command", "/usr/sbin/sendmail");
  s.outbox = ini.value("Mail", "Outbox");
  // configure takes the mutex itself, so the lock may only be taken after it. It also clears
  // g_passwordRefused, so the reason has to be stored afterwards.
  configure(s);
  std::lock_guard lock(g_mutex);
  g_passwordRefused = refused;
  return true;
}

// The module is built in, so initialising cannot fail.
int SocMapiIsInit() {
  std::lock_guard lock(g_mutex);
  return g_init ? 1 : 0;
}

// Only sets the flag that SocMapiIsInit reports; log-on and sending do not ask for it.
int SocMapiInit() {
  std::lock_guard lock(g_mutex);
  g_init = true;
  return Success;
}

int SocMapiIsLoggedOn() {
  std::lock_guard lock(g_mutex);
  return g_loggedOn ? 1 : 0;
}

// Checks the settings without contacting a server, so a wrong host or password shows only when a
// message is sent.
int SocMapiLogon() {
  std::lock_guard lock(g_mutex);
  g_lastError.clear();
  std::string problem = routeProblem(g_settings);
  if (!problem.empty()) return failWith(LoginFailure, problem);
  g_loggedOn = true;
  return Success;
}

int SocMapiSendMail(const std::string& recipient, const std::string& subject, const std::string& text3,
                    const std::string& text4, int) {
  return deliver(recipient, subject, text3, text4);
}

// Does the same as SocMapiSendMail; both ignore the last argument.
int SocMapiPostMail(const std::string& recipient, const std::string& subject, const std::string& text3,
                    const std::string& text4, int) {
  return deliver(recipient, subject, text3, text4);
}

int SocMapiLogoff() {
  std::lock_guard lock(g_mutex);
  g_loggedOn = false;
  return Success;
}

// Works without a prior SocMapiLogon and leaves the logged-on flag as it is.
int MAPISendMail(std::uintptr_t, std::uintptr_t, const MapiMessage& msg, std::uint32_t) {
  std::lock_guard lock(g_mutex);
  g_lastError.clear();
  // Simple MAPI logs on by itself when no session is given: the route must be usable.
  if (std::string problem = routeProblem(g_settings); !problem.empty()) return failWith(LoginFailure, problem);
  Outgoing m;
  m.from = msg.originator.address;
  m.subject = msg.subject;
  m.body = msg.noteText;
  for (const auto& r : msg.recipients) {
    // A recipient without an address is tried by name, which then has to look like an address
    // itself to get through deliverLocked.
    const std::string a = r.address.empty() ? r.name : r.address;
    if (r.recipClass == MAPI_TO) m.to.push_back(a);
    else if (r.recipClass == MAPI_CC) m.cc.push_back(a);
    else if (r.recipClass == MAPI_BCC) m.bcc.push_back(a);
    else return failWith(15, "Hibás címzettosztály: " + std::to_string(r.recipClass));  // bad recipient type
  }
  for (const auto& f : msg.files) m.attachments.emplace_back(path::resolve(f.pathName), f.fileName);
  return deliverLocked(std::move(m));
}

// Goes to the desktop client whatever route is configured, so neither the route nor the log-on is
// checked.
int MAPISendDocuments(std::uintptr_t, std::string_view delimiter, std::string_view paths, std::string_view names) {
  std::lock_guard lock(g_mutex);
  g_lastError.clear();
  auto split = [&](std::string_view text) {
    std::vector<std::string> out;
    const char d = delimiter.empty() ? ';' : delimiter[0];
    std::size_t i = 0;
    while (i <= text.size() && !text.empty()) {
      std::size_t j = text.find(d, i);
      if (j == std::string_view::npos) j = text.size();
      // Empty pieces are skipped: "a.doc;;b.doc;" gives two paths. Only the first character of the
      // delimiter counts, and an empty delimiter means ";".
      if (j > i) out.emplace_back(text.substr(i, j - i));
      i = j + 1;
    }
    return out;
  };
  auto files = split(paths);
  auto shown = split(names);
  Outgoing m;
  for (std::size_t k = 0; k < files.size(); ++k) {
    std::string f = path::resolve(files[k]);
    struct stat st;
    if (::stat(f.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      return failWith(AttachmentNotFound, "A csatolt fájl nem található: " + files[k]);
    m.attachments.emplace_back(f, k < shown.size() ? shown[k] : std::string());
  }
  // The documents go to the desktop mail client's compose window; there is no recipient yet.
  if (!findProgram("xdg-email")) return failWith(NotSupported, "Nincs asztali levelezőprogram (xdg-email)");
  std::vector<std::string> args = {"--utf8"};
  for (const auto& f : m.attachments) args.insert(args.end(), {"--attach", f.first});
  int code = runProgram("xdg-email", args, true);
  if (code == 0) return Success;
  return failWith(Failure, "A levelezőprogram nem fogadta el a levelet (" + std::to_string(code) + ")");
}

// Returns a copy made under the lock, so the text stays whole when a later call replaces it.
// Sending and logging on clear it first, hence it is empty after a success.
std::string lastError() {
  std::lock_guard lock(g_mutex);
  return g_lastError;
}

// Only a successful write to the outbox sets this, so it still names the earlier file after a
// later send has failed or gone by another route.
std::string lastOutboxFile() {
  std::lock_guard lock(g_mutex);
  return g_lastOutbox;
}

}  // namespace platform::sys::mail
