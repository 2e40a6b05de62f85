#pragma once
// The mail interface (initialise, log on, send, post, log off) with Simple MAPI result
// codes. The message goes by the route configured in the [Mail] section of the settings:
//   Route=smtp      Host, Port (25), Sender, and User/Password for a relay that wants a
//                   log-on (sent only over TLS: Tls=1 asks for STARTTLS). A Password is
//                   taken only from a settings file that group and others cannot read
//                   (mode 0600); from any other file the route is refused at log-on.
//   Route=sendmail  Command: a sendmail-compatible program (default /usr/sbin/sendmail),
//                   given the message on its standard input and the recipient as argument
//   Route=outbox    Outbox: a folder that receives each message as an .eml file
//   Route=client    the desktop mail client through xdg-email; whether the user then
//                   sends the message cannot be known, so "user cancelled" is never given
// Nothing here writes a password anywhere (no log, no error text).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sys::mail {

// Simple MAPI result codes used here.
inline constexpr int Success = 0;
inline constexpr int UserAbort = 1;
inline constexpr int Failure = 2;
inline constexpr int LoginFailure = 3;
inline constexpr int DiskFull = 4;
inline constexpr int AttachmentNotFound = 11;
inline constexpr int AttachmentOpenFailure = 12;
inline constexpr int UnknownRecipient = 14;
inline constexpr int InvalidMessage = 17;
inline constexpr int InvalidSession = 19;
inline constexpr int NetworkFailure = 23;
inline constexpr int InvalidRecips = 25;
inline constexpr int NotSupported = 26;

struct Settings {
  std::string route;  // "smtp", "sendmail", "outbox", "client"; "" = none
  std::string host;
  int port = 25;
  bool tls = false;
  std::string sender;
  std::string user;
  std::string password;
  std::string command = "/usr/sbin/sendmail";
  std::string outbox;
  int timeoutSeconds = 30;
};

void configure(const Settings& s);
// Reads the [Mail] section; false when the file cannot be read (the route stays unset).
bool loadSettings(const std::string& iniFile);

int SocMapiIsInit();
int SocMapiInit();
int SocMapiIsLoggedOn();
// 0 when a usable route is configured, else 3.
int SocMapiLogon();
// text3 is the body; text4 names a file to attach when it names one ("" for none).
int SocMapiSendMail(const std::string& recipient, const std::string& subject, const std::string& text3,
                    const std::string& text4, int flags = 0);
int SocMapiPostMail(const std::string& recipient, const std::string& subject, const std::string& text3,
                    const std::string& text4, int flags = 0);
int SocMapiLogoff();

// ---- Simple MAPI --------------------------------------------------------------------
// The structures as values (no packing needed: nothing crosses a DLL boundary).
inline constexpr int MAPI_ORIG = 0;
inline constexpr int MAPI_TO = 1;
inline constexpr int MAPI_CC = 2;
inline constexpr int MAPI_BCC = 3;
struct MapiRecipDesc {
  int recipClass = MAPI_TO;
  std::string name;
  std::string address;  // "SMTP:" prefix allowed; the name serves when empty
};
struct MapiFileDesc {
  std::string pathName;
  std::string fileName;  // the name shown; "" = the file's own
  long position = -1;
};
struct MapiMessage {
  std::string subject, noteText;
  MapiRecipDesc originator;  // empty address: the configured sender
  std::vector<MapiRecipDesc> recipients;
  std::vector<MapiFileDesc> files;
};
// Sends by the configured route (smtp, sendmail, outbox or client).
int MAPISendMail(std::uintptr_t session, std::uintptr_t uiParam, const MapiMessage& msg, std::uint32_t flags);
// Opens the desktop mail client's compose window with the files attached (paths and shown
// names separated by the first character of `delimiter`).
int MAPISendDocuments(std::uintptr_t uiParam, std::string_view delimiter, std::string_view paths,
                      std::string_view names);

// What went wrong with the last operation, for the log ("" after a success).
std::string lastError();
// The file written by the last message that went to the outbox.
std::string lastOutboxFile();

// The message as sent (RFC 5322, CR LF line ends); exposed for the tests.
std::string buildMessage(const std::string& from, const std::string& to, const std::string& subject,
                         const std::string& body, const std::string& attachmentPath, std::string* error);

}  // namespace platform::sys::mail
