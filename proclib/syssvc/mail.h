#pragma once
// Mail and system wrappers: one-call mail with attachments and no dialog, handing documents
// to the mail client, an MCI command string, ending the session. Mail goes through the
// runtime layer's mail module and its configured route; the result codes are Simple MAPI's.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/sys/mail.h"

namespace kerno {

// The raw calls: their results unchanged.
int MAPISENDDOCUMENTS(std::uintptr_t uiParam, const std::string& delim, const std::string& paths,
                      const std::string& names, std::uint32_t reserved = 0);
int MAPISENDMAIL(std::uintptr_t session, std::uintptr_t uiParam, const platform::sys::mail::MapiMessage& msg,
                 std::uint32_t flags, std::uint32_t reserved = 0);
// The MCI error code only (the return buffer is not handed back).
std::uint32_t MCISENDSTRINGA(const std::string& command, const std::string& buffer = {}, std::uint32_t length = 0,
                             std::uintptr_t callback = 0);
// Non-zero when the session ends; this system refuses (0).
int EXITWINDOWSEX(std::uint32_t flags, std::uint32_t reason);

// The message SENDMAIL sends: the sender as originator, one recipient, the files as
// attachments in order, each not placed in the text (position -1). aFiles: paths or NIL.
platform::sys::mail::MapiMessage mailMessage(const std::string& cSubject, const std::string& cText,
                                             const std::string& cSName, const std::string& cSAdresse,
                                             const std::string& cEName, const std::string& cEAdresse,
                                             const platform::Value& aFiles);
// Sends without a logon or send dialog (session 0, flags 0); the MAPI result (0 success).
int SENDMAIL(std::uintptr_t nUIParam, const std::string& cSubject, const std::string& cText,
             const std::string& cSName, const std::string& cSAdresse, const std::string& cEName,
             const std::string& cEAdresse, const platform::Value& aFiles);
// The mail client's send dialog with the documents (paths and shown names separated by
// the delimiter character); the MAPI result.
int SENDDOCS(std::uintptr_t nUIParam, const std::string& cDelim, const std::string& cPaths, const std::string& cNames);
// Sends one mail; a failure is shown as "Levélküldési (MAIL-API) hiba: <code>" with the
// code's name. nResult receives the MAPI result. The current directory is the same after.
platform::Value MAIL(const std::string& cSubject, const std::string& cText, const std::string& cSName,
                     const std::string& cSAdresse, const std::string& cEName, const std::string& cEAdresse,
                     const platform::Value& aFiles, int& nResult);
// The Simple MAPI name of a result code ("SUCCESS_SUCCESS" for 0 and below; "" for a code
// Simple MAPI does not define).
std::string MAPIERROR(int nCode);

}  // namespace kerno
