// The score server's reading of a request path's parts: the escaped name, the score and the
// target line it logs.
#include "fuzz/FuzzTarget.h"
#include "server/Protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = sparkbot::fuzz::Text(data, size);
  if (auto name = scores::DecodeFormEscaped(text)) scores::NameProblem(*name);
  scores::ParseScore(text, 10000000);
  scores::LoggableTarget(text);
  return 0;
}
