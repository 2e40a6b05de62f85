#pragma once
// The older text-list framework: a list routine writes its list as plain lines through the
// printer channel into a list file (LISTIND starts it, FEJLEC writes the page headers),
// and LISTVEG ends it: the file is redrawn as a graphic list (LISTVEGA: print tags as font
// changes, form feeds as pages, rules and box-drawing characters as strokes) or loaded into
// a character document and shown in its print dialog (LISTVEGF). The file is erased at the
// end either way.
//
// List files lie in the process's scratch directory; a numbered name is claimed by an
// exclusive create.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace kerno {

// Starts a list: "wlista" + pub_azon (two digits) + ".lst", or, with a prefix, its first
// free numbered name ("ktel1.lst", "ktel2.lst", ...); the printer channel writes into it
// from now on, counting rows from 0. Returns the file's path. No free name: a message,
// and the program ends.
std::string LISTIND(const std::optional<std::string>& name = std::nullopt);

// The page header of mode 53: written when the printer row has reached sorszaml (with a
// form feed, counting rows again from 0) or on the list's first call; true when written.
bool FEJLEC(const std::vector<std::string>& list_szov, int sorszaml, std::optional<bool> szeles = std::nullopt,
            std::optional<bool> vonal = std::nullopt, std::optional<bool> ecim = std::nullopt,
            std::optional<bool> fekvo = std::nullopt);
// The page header of mode 52: always written; the lines centred in list_h columns.
bool FEJLEC52(int list_h, const std::vector<std::string>& lines);

// The next line of the file from its position, without its CR LF, however long; CHR(26)
// when the file is exhausted. The bytes as they stand in the file.
std::string SEQFILSOR(std::FILE* file);

// Ends the list of the framework's mode (pub_kelpar) with its positional arguments:
// mode 53 (file, title or GRALIST arguments, second title part, keep switch (2 keeps),
// landscape, object kept disabled meanwhile); mode 52 (file, title, keep switch ("I"
// keeps), landscape, -, object). Graphic lists (pub_graflist): LISTVEGA, else LISTVEGF.
int LISTVEG(const std::vector<platform::Value>& args);
// The list file in a character document's print dialog; with keep "I" saved silently.
int LISTVEGF(const std::string& file, const std::string& title, const platform::Value& keep = {},
             std::optional<bool> wait = std::nullopt);
// The list file redrawn as a graphic list and shown. title: a text, or an array of the
// GRALIST arguments. keep: mode 53 a number (2 saves), mode 52 a text ("I" saves).
int LISTVEGA(const std::string& file, const platform::Value& title, const platform::Value& keep = {},
             std::optional<bool> wait = std::nullopt, const std::optional<std::string>& printer = std::nullopt,
             std::optional<bool> landscape = std::nullopt);

}  // namespace kerno
