// The pieces of the table's protocol that need no network: the form escaping of names, the name
// and score rules, code comparison and the masking of codes in log text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace scores {

// Undoes the game's form escaping: "+" is a space, "%hh" a byte (either letter case). A "%" not
// followed by two hex digits gives nullopt.
std::optional<std::string> DecodeFormEscaped(std::string_view text);

// The one rule for the names the table keeps, held by the server on every add and by the game
// where the player types a name, before it uploads and on every list it shows. A name is valid
// UTF-8 (shortest forms, no surrogates) of 1 to 32 bytes with no control character, no line
// separator, no "|" (which would break the list reply's lines), and no space at either end (so a
// name of spaces alone is none).
enum class NameFault { kNone, kEmpty, kTooLong, kNotUtf8, kControl, kLineSeparator, kBar, kSurroundingSpace };
inline constexpr std::size_t kMaxNameBytes = 32;
NameFault CheckName(std::string_view name);
// Empty when the name may stand in the table; otherwise why not, in the server's words.
std::string NameProblem(std::string_view name);
// The name without the spaces (any of Unicode's space separators) at its ends.
std::string_view TrimName(std::string_view name);
// The longest start of the text that holds whole characters within kMaxNameBytes (the whole text
// when it fits; bytes that are not UTF-8 count as one character each).
std::string_view CutName(std::string_view name);

// A score in decimal digits within 0..maxScore; nullopt for anything else (signs, spaces, overflow).
std::optional<long long> ParseScore(std::string_view text, long long maxScore);

// Compares a received code with the expected one in time that depends only on the expected length.
bool CodesEqual(std::string_view given, std::string_view expected);

// Text from a request fit for a log line: escapes undone, the segment after every "/lb/" and
// every run of 24 or more code letters (A-Z a-z 0-9 - _) replaced by "****", and bytes outside
// printable ASCII shown as \xhh.
std::string LoggableTarget(std::string_view target);

// The rate limits' key for a client address: an IPv6 client holds a whole /64 and can send from
// any address in it, so its key is that /64; other addresses are their own key.
std::string RateLimitKey(const std::string& address);

}  // namespace scores
