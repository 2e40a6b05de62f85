#pragma once
// The small native string and character helpers of the class library: counting, finding,
// swapping and extracting characters, words and fields; case of words; word bounds for
// the entry field; key states, colour numbers and text metrics.
//
// The library exports these under names with a leading underscore (_CHRCOUNT,
// _STREXTRACT, ...). A leading underscore before a capital is reserved in C++, so the
// functions carry the name without it; STREXTRACT is also the name the neighbours use.
//
// Texts are UTF-8; every position, count and length is in characters, as on the
// single-byte original. Positions are 1-based; 0 means not found. Characters compare
// exactly (case-sensitively); the case functions touch only the ASCII letters.

#include <array>
#include <string>
#include <string_view>

namespace vexa2 {

// Number of characters of text equal to the first character of search (0 for an empty search).
long CHRCOUNT(std::string_view search, std::string_view text);
// Position of the n-th occurrence of search's first character counted from the left.
long ATNEXT(std::string_view search, std::string_view text, long n = 0);
// Position (from the left) of the n-th occurrence counted from the right end.
long RATNEXT(std::string_view search, std::string_view text, long n = 0);
// Start of the n-th occurrence of the whole search string (occurrences may overlap).
long STRATNEXT(std::string_view search, std::string_view text, long n = 0);
// First occurrence that begins after the first `skip` characters; 0 when skip >= length
// or skip < 0.
long STRATX(std::string_view search, std::string_view text, long skip = 0);
// n-th occurrence of word as a whole word: delimited by blank, tab, LF, CR, the ends of the
// text and every character of extraDelims.
long WORDATNEXT(std::string_view word, std::string_view text, long n = 0,
                std::string_view extraDelims = {});
// Number of occurrences of search in text, overlapping ones included.
long STRCOUNT(std::string_view search, std::string_view text);
// Every occurrence of find replaced by replacement, left to right, matches not overlapping.
std::string CHRSWAP(std::string_view text, std::string_view find, std::string_view replacement = {});
// Field n (1-based; 0 counts as 1) of text between occurrences of separator's first
// character; "" beyond the last field or for a negative n.
std::string STREXTRACT(std::string_view text, std::string_view separator, long n = 0);
// Text with field n replaced: delimiters' first character opens a field, its second (when
// given) closes it; unchanged when n < 1 or there are fewer fields.
std::string STRSWAP(std::string_view text, std::string_view delimiters, long n, std::string_view newText);
// The character at pos, "" outside 1..length.
std::string CHARPOS(std::string_view text, long pos);
// Every blank-separated word with its first letter raised and the others lowered (ASCII).
std::string CAPFIRST(std::string_view text);
// Every blank-separated word with its first letter raised; the rest unchanged.
std::string CAPITALIZE(std::string_view text);
// First position of the run (word or blanks) holding pos; 1 for pos < 1.
long GETWORDSTART(std::string_view text, long pos);
// Position just after that run (length + 1 at the end).
long GETWORDEND(std::string_view text, long pos);

// 1 while a Shift (Ctrl) key is down, else 0.
int GETSHIFTSTATE();
int GETCTRLSTATE();
// The keys come from the window system (both up without a GUI); a test may put its own
// query of the modifiers here (bit 1 Shift, bit 2 Ctrl; nullptr: the window system).
void setKeyStateSource(int (*modifiers)());

// Colour numbers: red in bits 0-7, green 8-15, blue 16-23; each component's low 8 bits.
long APIRGB(long red = 0, long green = 0, long blue = 0);
long APIGETRVALUE(long colour = 0);
long APIGETGVALUE(long colour = 0);
long APIGETBVALUE(long colour = 0);

// The 20 text metrics of the font of a fresh drawing context of the window, in the
// Windows TEXTMETRIC order (height, ascent, descent, internal and external leading,
// average and maximum width, weight, overhang, digitized aspect x and y, first, last,
// default and break character, italic, underlined, struck out, pitch and family, charset).
std::array<long, 20> APIGETTEXTMETRICS(long window = 0);

}  // namespace vexa2
