#pragma once
// Sending a short mail through the simple mail interface (initialise, log on, send or post,
// log off; Simple MAPI result codes). The interface is built into the program: it needs no
// library at start, and whatever keeps a message from going out is reported when sending.
// The route of the messages is the [Mail] section of the program's INI file.

#include <optional>
#include <string>

#include "platform/core/value.h"

namespace dorvanw::shell {

// INIT3_SOCMAPII(): declares the public pub_van_socmapi (its existence tells that mail can
// be sent) and initialises the interface when it is not yet. Never ends the program.
void INIT3_SOCMAPII();

// MAIL_HIV([post], [recipient], [subject], [text3], [text4]): logs on when needed, sends
// (post false) or posts the message, and logs off. NIL when the log-on failed (its error
// shown), .T. otherwise, also after a failed send (its error shown; a send the user
// cancelled is not reported).
platform::Value MAIL_HIV(bool post = false, const std::string& recipient = {}, const std::string& subject = {},
                         const std::string& text3 = {}, const std::string& text4 = {});

// NOTIFYERROR(code): the Simple MAPI name of the code in an information box titled
// "Hiba a levelezésben!".
void NOTIFYERROR(int code);
// The text NOTIFYERROR shows for a code ("UnknownMapiError" for one Simple MAPI lacks).
std::string mapiErrorText(int code);

// Registers MAIL_HIV for evaluated texts and look-ups by name.
void registerMailProcedures();

}  // namespace dorvanw::shell
