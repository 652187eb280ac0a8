// UTF-8 without a locale: decoding one sequence, and lower-casing names the player types.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Decodes the well-formed UTF-8 sequence starting at s[i] into `out` and returns its length, or
// 0 when it is not one (stray continuation bytes, overlong forms, surrogates, beyond U+10FFFF,
// cut short).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& out);

// Lower-cases the letters of the Latin (Basic, Latin-1, Extended-A and Extended Additional),
// Greek, Cyrillic and Armenian alphabets and the full-width Latin letters, each by its simple
// one-to-one mapping ("ÉMILE" -> "émile", "ΣΩΣ" -> "σωσ"). Everything else, invalid bytes
// included, is copied unchanged.
std::string ToLowerUtf8(std::string_view text);

}  // namespace platform
