/*
 * Drives the mail module through its outbox, sendmail and SMTP routes and checks both the return
 * codes and the bytes that leave the program. The module keeps its settings, session and last
 * error as shared state, so a test calls configure or loadSettings, then logs on, then sends.
 * Outbox results are read back from the written file, sendmail results from files left by a small
 * shell script, and SMTP results from FakeSmtp, a scripted server on its own thread. Some tests
 * end with empty settings so that their route does not carry over.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "platform/sys/files.h"
#include "platform/sys/mail.h"
#include "platform/sys/path.h"
#include "testdir.h"

namespace mail = platform::sys::mail;
using testutil::TempDir;

namespace {

// One-connection SMTP server on a loopback port: answers each command from a script
// keyed by the command's first word and records what it received.
class FakeSmtp {
 public:
  // The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname reads
  // it back. Listening starts before the thread does, so a client may connect even before accept
  // is reached.
  explicit FakeSmtp(std::string rcptReply = "250 ok") : rcptReply_(std::move(rcptReply)) {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(listen_, 1);
    thread_ = std::thread([this] { serve(); });
  }
  // Shutting the listening socket down wakes a thread still waiting in accept when no client ever
  // came; without that the join could hang.
  ~FakeSmtp() {
    shutdown(listen_, SHUT_RDWR);
    close(listen_);
    thread_.join();
  }
  int port() const { return port_; }
  // Waits until the conversation is over, by QUIT or by the client closing, so call it after
  // sending. The finished thread is replaced by an empty one because the destructor joins again,
  // and joining a thread twice throws.
  std::string received() {
    thread_.join();
    thread_ = std::thread([] {});
    return got_;
  }

 private:
  void serve() {
    int c = accept(listen_, nullptr, nullptr);
    if (c < 0) return;
    // The 2 added to the size counts the CR and LF appended to the reply.
    auto say = [&](const std::string& s) { (void)!write(c, (s + "\r\n").data(), s.size() + 2); };
    say("220 fake ESMTP");
    std::string buf;
    bool inData = false;
    char tmp[4096];
    for (;;) {
      // A read may bring half a line or several, so bytes gather in buf and one complete line is
      // taken at a time.
      auto nl = buf.find("\r\n");
      if (nl == std::string::npos) {
        ssize_t r = read(c, tmp, sizeof tmp);
        if (r <= 0) break;
        buf.append(tmp, static_cast<std::size_t>(r));
        continue;
      }
      std::string line = buf.substr(0, nl);
      buf.erase(0, nl + 2);
      // Lines are recorded with a bare LF in place of CRLF, which is why the tests search for
      // "\n". Message lines are kept as sent, with dots still doubled.
      got_ += line + "\n";
      if (inData) {
        if (line == ".") {
          inData = false;
          say("250 queued");
        }
        continue;
      }
      // The greeting offers 8BITMIME only, neither STARTTLS nor AUTH; the log-on name case below
      // depends on that.
      if (line.rfind("EHLO", 0) == 0) say("250-fake\r\n250 8BITMIME");
      else if (line.rfind("MAIL", 0) == 0) say("250 ok");
      else if (line.rfind("RCPT", 0) == 0) say(rcptReply_);
      else if (line == "DATA") { say("354 go on"); inData = true; }
      else if (line == "QUIT") { say("221 bye"); break; }
      else say("502 not implemented");
    }
    close(c);
  }
  std::string rcptReply_;
  int listen_ = -1, port_ = 0;
  std::thread thread_;
  // Written by the server thread without a lock, so it may be read only after the join in
  // received().
  std::string got_;
};

// The password is a distinctive word so that tests can search files and error texts for "titkos"
// and prove it did not leak.
mail::Settings route(const std::string& r) {
  mail::Settings s;
  s.route = r;
  s.sender = "konyha@example.hu";
  s.password = "titkos-jelszo-123";
  s.timeoutSeconds = 5;
  return s;
}

}  // namespace

TEST(Mail, NoRouteRefusesTheLogOn) {
  EXPECT_EQ(mail::SocMapiInit(), 0);
  EXPECT_NE(mail::SocMapiIsInit(), 0);
  mail::configure(mail::Settings{});
  EXPECT_EQ(mail::SocMapiLogon(), mail::LoginFailure);
  EXPECT_EQ(mail::SocMapiIsLoggedOn(), 0);
  EXPECT_EQ(mail::SocMapiSendMail("a@b.hu", "x", "", ""), mail::InvalidSession);
  auto s = route("smtp");  // smtp without a host
  mail::configure(s);
  EXPECT_EQ(mail::SocMapiLogon(), mail::LoginFailure);
  EXPECT_FALSE(mail::lastError().empty());
}

TEST(Mail, OutboxGetsOneEmlFile) {
  TempDir t;
  t.write("csatolt.txt", "attached bytes");
  auto s = route("outbox");
  s.outbox = t / "outbox";  // made on log-on
  mail::configure(s);
  ASSERT_EQ(mail::SocMapiLogon(), 0) << mail::lastError();
  EXPECT_NE(mail::SocMapiIsLoggedOn(), 0);
  ASSERT_EQ(mail::SocMapiSendMail("cimzett@example.hu", "DorvanW-v25 árvíztűrő", "Első sor\nMásodik sor",
                                  t / "csatolt.txt", 0),
            0)
      << mail::lastError();
  auto files = platform::sys::listDirectory(t / "outbox/*.eml");
  ASSERT_EQ(files.size(), 1u);
  std::string eml = t.read("outbox/" + files[0].name);
  EXPECT_EQ(mail::lastOutboxFile(), t / "outbox/" + files[0].name);
  EXPECT_NE(eml.find("To: cimzett@example.hu\r\n"), std::string::npos);
  EXPECT_NE(eml.find("From: konyha@example.hu\r\n"), std::string::npos);
  // The accented subject cannot stand in a header as it is, so it must appear as a base64 encoded
  // word.
  EXPECT_NE(eml.find("Subject: =?UTF-8?B?"), std::string::npos);
  EXPECT_NE(eml.find("filename=\"csatolt.txt\""), std::string::npos);
  EXPECT_NE(eml.find("YXR0YWNoZWQgYnl0ZXM="), std::string::npos);  // base64 of the attachment
  EXPECT_EQ(eml.find("titkos"), std::string::npos);
  // A recipient that could inject headers is refused, nothing written.
  EXPECT_EQ(mail::SocMapiPostMail("x@y.hu\r\nBcc: z@w.hu", "s", "", ""), mail::InvalidRecips);
  // The wider pattern would also count a leftover with another extension.
  EXPECT_EQ(platform::sys::listDirectory(t / "outbox/*.*").size(), 1u);
  EXPECT_EQ(mail::SocMapiLogoff(), 0);
  EXPECT_EQ(mail::SocMapiIsLoggedOn(), 0);
}

TEST(Mail, SendmailCommandGetsArgumentsAndMessage) {
  TempDir t;
  // The script saves its arguments, each followed by "|", and its standard input beside itself,
  // found through $0.
  t.write("fake-sendmail", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/args\"\ncat > \"$(dirname \"$0\")/msg\"\n");
  chmod((t / "fake-sendmail").c_str(), 0755);
  auto s = route("sendmail");
  s.command = t / "fake-sendmail";
  mail::configure(s);
  ASSERT_EQ(mail::SocMapiLogon(), 0) << mail::lastError();
  ASSERT_EQ(mail::SocMapiSendMail("-oQ/tmp@x.hu", "Tárgy", ".\nbody", ""), 0) << mail::lastError();
  // The "--" keeps a recipient that begins with "-" from being taken as an option; "-i" keeps the
  // body's lone "." from ending the message.
  EXPECT_EQ(t.read("args"), "-i|-f|konyha@example.hu|--|-oQ/tmp@x.hu|");
  EXPECT_NE(t.read("msg").find("To: -oQ/tmp@x.hu\r\n"), std::string::npos);

  // Input is drained before exiting, so the failure comes from the exit status and not from a
  // broken pipe.
  t.write("failing", "#!/bin/sh\ncat >/dev/null\nexit 75\n");
  chmod((t / "failing").c_str(), 0755);
  s.command = t / "failing";
  mail::configure(s);
  ASSERT_EQ(mail::SocMapiLogon(), 0);
  EXPECT_EQ(mail::SocMapiSendMail("a@b.hu", "x", "y", ""), mail::Failure);
  s.command = t / "missing";
  mail::configure(s);
  EXPECT_EQ(mail::SocMapiLogon(), mail::LoginFailure);
}

TEST(Mail, SmtpRelayDeliversAndRefusalsAreReported) {
  {
    FakeSmtp server;
    auto s = route("smtp");
    s.host = "127.0.0.1";
    s.port = server.port();
    mail::configure(s);
    ASSERT_EQ(mail::SocMapiLogon(), 0);
    ASSERT_EQ(mail::SocMapiSendMail("a@b.hu", "Tárgy", "line\n.starts with a dot", ""), 0) << mail::lastError();
    std::string got = server.received();
    EXPECT_NE(got.find("MAIL FROM:<konyha@example.hu>\n"), std::string::npos);
    EXPECT_NE(got.find("RCPT TO:<a@b.hu>\n"), std::string::npos);
    EXPECT_NE(got.find("\n..starts with a dot\n"), std::string::npos);  // dot-stuffed
  }
  {
    FakeSmtp server("550 no such user");
    auto s = route("smtp");
    s.host = "127.0.0.1";
    s.port = server.port();
    mail::configure(s);
    ASSERT_EQ(mail::SocMapiLogon(), 0);
    // The refusal of RCPT gets its own code, and the server's wording is kept in the error text.
    EXPECT_EQ(mail::SocMapiSendMail("nobody@b.hu", "x", "y", ""), mail::UnknownRecipient);
    EXPECT_NE(mail::lastError().find("550 no such user"), std::string::npos);
  }
  {
    // A log-on name without TLS: the password is never sent in the clear.
    FakeSmtp server;
    auto s = route("smtp");
    s.host = "127.0.0.1";
    s.port = server.port();
    s.user = "konyha";
    mail::configure(s);
    ASSERT_EQ(mail::SocMapiLogon(), 0);
    EXPECT_EQ(mail::SocMapiSendMail("a@b.hu", "x", "y", ""), mail::LoginFailure);
    EXPECT_EQ(mail::lastError().find("titkos"), std::string::npos);
    mail::configure(mail::Settings{});  // drop the connection attempt's server
  }
  {
    // Nobody listens: a network failure.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    // Binding and closing yields a port number that was just free and has no listener.
    close(probe);
    auto s = route("smtp");
    s.host = "127.0.0.1";
    s.port = ntohs(a.sin_port);
    mail::configure(s);
    // Log-on succeeds with no server there; the connection is first needed when sending.
    ASSERT_EQ(mail::SocMapiLogon(), 0);
    EXPECT_EQ(mail::SocMapiSendMail("a@b.hu", "x", "y", ""), mail::NetworkFailure);
  }
}

TEST(Mail, SettingsFromIni) {
  TempDir t;
  t.write("dorvanw.ini", "[Mail]\r\nRoute=Outbox\r\nOutbox=" + t.path() + "ki\r\nSender=a@b.hu\r\n");
  // The name differs in case from the file written, and "Route=Outbox" from the lower-case route
  // used elsewhere; both must still match.
  ASSERT_TRUE(mail::loadSettings(t / "DORVANW.INI"));
  EXPECT_EQ(mail::SocMapiLogon(), 0) << mail::lastError();
  EXPECT_TRUE(platform::sys::isDirectory(t / "ki"));

  // A relay password only from a file no one else can read.
  t.write("jelszo.ini", "[Mail]\r\nRoute=smtp\r\nHost=127.0.0.1\r\nUser=konyha\r\nPassword=titkos\r\nTls=1\r\n");
  chmod((t / "jelszo.ini").c_str(), 0644);
  // Loading succeeds despite the open permissions; the refusal comes at log-on and names the mode
  // required.
  ASSERT_TRUE(mail::loadSettings(t / "jelszo.ini"));
  EXPECT_EQ(mail::SocMapiLogon(), mail::LoginFailure);
  EXPECT_NE(mail::lastError().find("0600"), std::string::npos);
  EXPECT_EQ(mail::lastError().find("titkos"), std::string::npos);
  chmod((t / "jelszo.ini").c_str(), 0600);
  ASSERT_TRUE(mail::loadSettings(t / "jelszo.ini"));
  EXPECT_EQ(mail::SocMapiLogon(), 0) << mail::lastError();
  mail::configure(mail::Settings{});
}

TEST(Mail, SimpleMapiMessageWithSeveralRecipientsAndFiles) {
  TempDir t;
  t.write("a.txt", "first");
  // The explicit length is needed because the first byte is NUL, which would otherwise give an
  // empty string.
  t.write("b.bin", std::string("\x00\x01", 2));
  auto s = route("outbox");
  s.outbox = t / "out";
  mail::configure(s);
  mail::MapiMessage m;
  m.subject = "Lista";
  m.noteText = "Csatolva.";
  // The "SMTP:" prefix must be gone from the header.
  m.recipients = {{mail::MAPI_TO, "Első", "SMTP:elso@example.hu"},
                  {mail::MAPI_CC, "Második", "masodik@example.hu"},
                  {mail::MAPI_BCC, "", "rejtett@example.hu"}};
  // An empty name falls back to the file's own name, while "adat.bin" replaces "b.bin".
  m.files = {{t / "a.txt", "", -1}, {t / "b.bin", "adat.bin", -1}};
  // No SocMapiLogon comes first: this call works from the configured route alone.
  ASSERT_EQ(mail::MAPISendMail(0, 0, m, 0), 0) << mail::lastError();
  std::string eml = t.read("out/" + platform::path::fileName(mail::lastOutboxFile()));
  EXPECT_NE(eml.find("To: elso@example.hu\r\n"), std::string::npos);
  EXPECT_NE(eml.find("Cc: masodik@example.hu\r\n"), std::string::npos);
  EXPECT_NE(eml.find("Bcc: rejtett@example.hu\r\n"), std::string::npos);  // kept in the outbox file
  EXPECT_NE(eml.find("filename=\"a.txt\""), std::string::npos);
  EXPECT_NE(eml.find("filename=\"adat.bin\""), std::string::npos);

  m.files.push_back({t / "missing.txt", "", -1});
  EXPECT_EQ(mail::MAPISendMail(0, 0, m, 0), mail::AttachmentNotFound);
  // The missing file is taken out again so that the next error can come only from the recipient
  // type 7, which is none of To, Cc or Bcc.
  m.files.pop_back();
  m.recipients.push_back({7, "", "x@y.hu"});
  EXPECT_EQ(mail::MAPISendMail(0, 0, m, 0), 15);
  mail::configure(mail::Settings{});
  EXPECT_EQ(mail::MAPISendMail(0, 0, m, 0), mail::LoginFailure);
  // No route is configured here, yet the missing file is what gets reported, so attachments are
  // checked before the log-on.
  EXPECT_EQ(mail::MAPISendDocuments(0, ";", t / "nincs.txt", ""), mail::AttachmentNotFound);
}
