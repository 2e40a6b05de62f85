/*
 * Turns one call into a complete mail session over the platform's mail interface and shows
 * failures in a message box. MAIL_HIV checks the log-on state, hands the message over and logs
 * off; its result codes go through NOTIFYERROR, which takes the wording from mapiErrorText.
 * INIT3_SOCMAPII prepares the interface separately, as MAIL_HIV does not initialise it itself.
 */
#include "app/shell/mailsend.h"

#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/sys/mail.h"
#include "proclib/msgbox/msgbox.h"

namespace dorvanw::shell {

namespace mail = platform::sys::mail;
using platform::Value;

std::string mapiErrorText(int code) {
  // The position is the code, so entries must keep their order: 3 gives "LOGIN_FAILURE", 8
  // "TOO_MANY_SESSIONS". The nullptr holds the place of 7, which has no name.
  static const char* const names[] = {"Successful!",
                                      "USER_ABORT",
                                      "FAILURE",
                                      "LOGIN_FAILURE",
                                      "DISK_FULL",
                                      "INSUFFICIENT_MEMORY",
                                      "ACCESS_DENIED",
                                      nullptr,
                                      "TOO_MANY_SESSIONS",
                                      "TOO_MANY_FILES",
                                      "TOO_MANY_RECIPIENTS",
                                      "ATTACHMENT_NOT_FOUND",
                                      "ATTACHMENT_OPEN_FAILURE",
                                      "ATTACHMENT_WRITE_FAILURE",
                                      "UNKNOWN_RECIPIENT",
                                      "BAD_RECIPTYPE",
                                      "NO_MESSAGES",
                                      "INVALID_MESSAGE",
                                      "TEXT_TOO_LARGE",
                                      "INVALID_SESSION",
                                      "TYPE_NOT_SUPPORTED",
                                      "AMBIGUOUS_RECIPIENT",
                                      "MESSAGE_IN_USE",
                                      "NETWORK_FAILURE",
                                      "INVALID_EDITFIELDS",
                                      "INVALID_RECIPS",
                                      "NOT_SUPPORTED"};
  // The bound 26 is the last index of the table and must grow with it; the null test catches 7,
  // which would otherwise build a string from a null pointer.
  if (code < 0 || code > 26 || !names[code]) return "UnknownMapiError";
  return names[code];
}

void NOTIFYERROR(int code) { kerno::MYMSGBOX(mapiErrorText(code), std::string("Hiba a levelezésben!")); }

void INIT3_SOCMAPII() {
  platform::publicDeclare("pub_van_socmapi", Value(""));
  if (mail::SocMapiIsInit() == 0) mail::SocMapiInit();
}

Value MAIL_HIV(bool post, const std::string& recipient, const std::string& subject, const std::string& text3,
               const std::string& text4) {
  if (mail::SocMapiIsLoggedOn() == 0) {
    // A failed log-on returns here, before anything is sent and without a log-off.
    if (const int rc = mail::SocMapiLogon(); rc != mail::Success) {
      NOTIFYERROR(rc);
      return {};
    }
  }
  const int rc = post ? mail::SocMapiPostMail(recipient, subject, text3, text4, 0)
                      : mail::SocMapiSendMail(recipient, subject, text3, text4, 0);
  // A cancelled send stays silent, but the same code from a post is reported.
  if (rc != mail::Success && (post || rc != mail::UserAbort)) NOTIFYERROR(rc);
  // Reached after a failed message too, and it also ends a session that was already logged on
  // before the call.
  mail::SocMapiLogoff();
  return Value(true);
}

void registerMailProcedures() {
  // Evaluated texts may leave out trailing arguments; without the first one the message is sent,
  // not posted.
  platform::registerFunction("MAIL_HIV", 0, 5, 'U', false, [](const platform::Args& a) {
    return MAIL_HIV(a[0].logicalOr(false), a[1].textOr(), a[2].textOr(), a[3].textOr(), a[4].textOr());
  });
}

}  // namespace dorvanw::shell
