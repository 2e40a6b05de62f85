#pragma once
// The soundness of the settings files the start reads (DorvanWmar.ini, install.ini).

#include <string>

#include "platform/sys/ini.h"

namespace dorvanw {

// What makes a settings file unusable, as a message for the user that names the file, the
// section and the key; empty for a sound file. A section or a key given twice is refused,
// since which of the two holds cannot be told (the reader would silently take the second
// data directory, or the second user settings); so is a value holding a NUL byte, which
// only a damaged file has, and an entry whose line mixes UTF-8 letters with bytes of
// another code page (no reading of it gives the text the user wrote). Values are never part of the message.
std::string settingsFileFault(const platform::sys::IniFile& ini, const std::string& file);

}  // namespace dorvanw
