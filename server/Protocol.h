// The pieces of the table's protocol that need no network: the form escaping of names, the name
// and score rules, code comparison and the masking of codes in log text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace scores {

// Undoes the game's form escaping: "+" is a space, "%hh" a byte (either letter case). A "%" not
// followed by two hex digits gives nullopt.
std::optional<std::string> DecodeFormEscaped(std::string_view text);

// Empty when the name may stand in the table; otherwise why not. A name is valid UTF-8 (shortest
// forms, no surrogates) of 1 to 32 bytes with no control character and no "|", which would break
// the list reply's lines.
std::string NameProblem(std::string_view name);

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
