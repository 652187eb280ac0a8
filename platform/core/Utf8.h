// Lower-casing of UTF-8 text without a locale, for names the player types.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Lower-cases the letters of the Latin (Basic, Latin-1, Extended-A and Extended Additional),
// Greek, Cyrillic and Armenian alphabets and the full-width Latin letters, each by its simple
// one-to-one mapping ("ÉMILE" -> "émile", "ΣΩΣ" -> "σωσ"). Everything else, invalid bytes
// included, is copied unchanged.
std::string ToLowerUtf8(std::string_view text);

}  // namespace platform
