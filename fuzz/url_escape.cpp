// The form-style URL escaping of the online table's requests, and the score server's decoding of
// it: whatever the text, the server reads back exactly what the game escaped.
#include "fuzz/FuzzTarget.h"
#include "platform/net/UrlEscape.h"
#include "server/Protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = sparkbot::fuzz::Text(data, size);
  const std::string escaped = platform::EscapeUrl(text);
  const auto decoded = scores::DecodeFormEscaped(escaped);
  if (!decoded || *decoded != text) __builtin_trap();
  return 0;
}
