/*
 * Passes mail, document, MCI and session calls on to the runtime layer, dropping the arguments
 * that layer does not take. MAIL() is the longest path: SENDMAIL() has mailMessage() build the
 * message, MAPISENDMAIL() sends it, and a non-zero result is named by MAPIERROR() and shown in a
 * box. Results travel back as plain numbers, and no state is kept here between calls.
 */
#include "proclib/syssvc/mail.h"

#include <array>

#include "platform/sys/files.h"
#include "platform/sys/winapi.h"
#include "platform/text/numbers.h"
#include "proclib/syssvc/sysboxes.h"

namespace kerno {

namespace mail = platform::sys::mail;

int MAPISENDDOCUMENTS(std::uintptr_t uiParam, const std::string& delim, const std::string& paths,
                      const std::string& names, std::uint32_t /*reserved*/) {
  return mail::MAPISendDocuments(uiParam, delim, paths, names);
}

int MAPISENDMAIL(std::uintptr_t session, std::uintptr_t uiParam, const mail::MapiMessage& msg, std::uint32_t flags,
                 std::uint32_t /*reserved*/) {
  return mail::MAPISendMail(session, uiParam, msg, flags);
}

std::uint32_t MCISENDSTRINGA(const std::string& command, const std::string& /*buffer*/, std::uint32_t /*length*/,
                             std::uintptr_t /*callback*/) {
  // Only the command goes on; buffer, length and callback have no effect here.
  return platform::sys::win::mciSendStringA(command);
}

int EXITWINDOWSEX(std::uint32_t flags, std::uint32_t reason) {
  return platform::sys::win::ExitWindowsEx(flags, reason) ? 1 : 0;
}

mail::MapiMessage mailMessage(const std::string& cSubject, const std::string& cText, const std::string& cSName,
                              const std::string& cSAdresse, const std::string& cEName, const std::string& cEAdresse,
                              const platform::Value& aFiles) {
  mail::MapiMessage msg;
  msg.subject = cSubject;
  msg.noteText = cText;
  msg.originator = {mail::MAPI_ORIG, cSName, cSAdresse};
  msg.recipients.push_back({mail::MAPI_TO, cEName, cEAdresse});
  // NIL gives a message without attachments; otherwise there is one attachment for each array
  // element, with an empty second field beside the path.
  if (aFiles.isArray())
    for (const platform::Value& f : aFiles.items()) msg.files.push_back({f.textOr(), "", -1});
  return msg;
}

int SENDMAIL(std::uintptr_t nUIParam, const std::string& cSubject, const std::string& cText,
             const std::string& cSName, const std::string& cSAdresse, const std::string& cEName,
             const std::string& cEAdresse, const platform::Value& aFiles) {
  return MAPISENDMAIL(0, nUIParam, mailMessage(cSubject, cText, cSName, cSAdresse, cEName, cEAdresse, aFiles), 0, 0);
}

int SENDDOCS(std::uintptr_t nUIParam, const std::string& cDelim, const std::string& cPaths, const std::string& cNames) {
  return MAPISENDDOCUMENTS(nUIParam, cDelim, cPaths, cNames, 0);
}

platform::Value MAIL(const std::string& cSubject, const std::string& cText, const std::string& cSName,
                     const std::string& cSAdresse, const std::string& cEName, const std::string& cEAdresse,
                     const platform::Value& aFiles, int& nResult) {
  // A mail client may move the current directory while it sends.
  const std::string before = platform::sys::currentDirectory();
  const int result = SENDMAIL(1, cSubject, cText, cSName, cSAdresse, cEName, cEAdresse, aFiles);
  if (result != 0)
    plainBox("Levélküldési (MAIL-API) hiba: " + platform::numToText(platform::Value(result)) + "\r" +
             MAPIERROR(result) + "\r");
  // Compared first, so DIRCHANGE() runs only when the directory has moved since the start of the
  // call.
  if (platform::sys::currentDirectory() != before) platform::sys::DIRCHANGE(before);
  // The code leaves through nResult; the return value is NIL whether or not the mail went out.
  nResult = result;
  return {};
}

std::string MAPIERROR(int nCode) {
  // Ordered by code, with code n at index n - 1, so the empty entry must stay: without it code 8
  // would give the name of code 9.
  static const std::array<const char*, 26> names{
      "MAPI_USER_ABORT",         "MAPI_E_FAILURE",
      "MAPI_E_LOGON_FAILURE",    "MAPI_E_DISK_FULL",
      "MAPI_E_INSUFFICIENT_MEMORY", "MAPI_E_ACCESS_DENIED",
      "",  // 7 is not defined
      "MAPI_E_TOO_MANY_SESSIONS", "MAPI_E_TOO_MANY_FILES",
      "MAPI_E_TOO_MANY_RECIPIENTS", "MAPI_E_ATTACHMENT_NOT_FOUND",
      "MAPI_E_ATTACHMENT_OPEN_FAILURE", "MAPI_E_ATTACHMENT_WRITE_FAILURE",
      "MAPI_E_UNKNOWN_RECIPIENT", "MAPI_E_BAD_RECIPTYPE",
      "MAPI_E_NO_MESSAGES",      "MAPI_E_INVALID_MESSAGE",
      "MAPI_E_TEXT_TOO_LARGE",   "MAPI_E_INVALID_SESSION",
      "MAPI_E_TYPE_NOT_SUPPORTED", "MAPI_E_AMBIGUOUS_RECIPIENT",
      "MAPI_E_MESSAGE_IN_USE",   "MAPI_E_NETWORK_FAILURE",
      "MAPI_E_INVALID_EDITFIELDS", "MAPI_E_INVALID_RECIPS",
      "MAPI_E_NOT_SUPPORTED"};
  // Zero and below must leave here, as the cast below would turn an index of -1 into a huge one.
  if (nCode <= 0) return "SUCCESS_SUCCESS";
  // Code 3 reads names[2], "MAPI_E_LOGON_FAILURE"; 26 reads the last entry, and 27 gives an empty
  // text.
  return nCode <= static_cast<int>(names.size()) ? names[static_cast<std::size_t>(nCode - 1)] : "";
}

}  // namespace kerno
