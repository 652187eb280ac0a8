// Form-style URL escaping of a text's UTF-8 bytes, as the highscore service's addresses use it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A space becomes "+"; letters, digits and ( ) * - . _ ~ are copied; every other byte (control
// bytes, bytes above 126, and the rest of ASCII's punctuation) becomes "%" and two lowercase
// hexadecimal digits.
std::string EscapeUrl(std::string_view text);

}  // namespace platform
