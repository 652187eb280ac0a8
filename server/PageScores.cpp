// The page's online table: the server that serves the page (`sparkbot-scores --web`) keeps it,
// so the game's "own table" is that origin's /lb/. Its codes come with the page: the host puts a
// `scores.json` ({"privateCode": ..., "publicCode": ...}, optionally "webURL") beside index.html,
// which the page reads before the game starts (page/pre.js). Without one the table is off.
#include <emscripten.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "server/ScoreServer.h"

namespace scores {

namespace {

EM_JS(char*, PageOrigin, (), {
  var o =
      (typeof location != "undefined" && location.origin && location.origin != "null") ? location.origin : "";
  var n = lengthBytesUTF8(o) + 1;
  var p = _malloc(n);
  stringToUTF8(o, p, n);
  return p;
});

constexpr const char* kPageCodes = "/page/scores.json";

}  // namespace

struct ScoreServer::Impl {};

ScoreServer::ScoreServer(ServerOptions) : impl_(std::make_unique<Impl>()) {}
ScoreServer::~ScoreServer() = default;
bool ScoreServer::Start(std::string& error) {
  error = "a page serves no table of its own";
  return false;
}
int ScoreServer::Port() const {
  return 0;
}
void ScoreServer::Stop() {}

bool IsPrivateCode(const std::string& code) {
  return code.size() == 44 &&
         code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
             std::string::npos;
}

bool IsPublicCode(const std::string& code) {
  return code.size() == 24 && code.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::unique_ptr<ScoreServer> StartEmbedded(const std::filesystem::path&, EmbeddedScores& out,
                                           std::string& error) {
  std::ifstream in(kPageCodes);
  if (!in) {
    error = "the page's host gives no table codes (scores.json beside the page holds none)";
    return nullptr;
  }
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  auto text = [&](const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
  };
  out.privateCode = text("privateCode");
  out.publicCode = text("publicCode");
  if (!IsPrivateCode(out.privateCode) || !IsPublicCode(out.publicCode)) {
    error = "the page's scores.json does not hold a private and a public code";
    return nullptr;
  }
  out.webURL = text("webURL");
  if (out.webURL.empty()) {
    char* origin = PageOrigin();
    const std::string o = origin != nullptr ? origin : "";
    std::free(origin);
    if (o.empty()) {
      error = "the page has no origin to reach its table at";
      return nullptr;
    }
    out.webURL = o + "/lb/";
  }
  return std::make_unique<ScoreServer>(ServerOptions{});
}

}  // namespace scores
