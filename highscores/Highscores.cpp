// The online table's client.
#include "highscores/Highscores.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "highscores/DisplayHighscores.h"
#include "highscores/HighscoreSettings.h"
#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "platform/core/Utf8.h"
#include "platform/net/HttpClient.h"
#include "platform/net/UrlEscape.h"

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A decimal 32-bit integer with optional white space around it and an optional sign.
bool ParseScore(std::string_view field, int& out) {
  while (!field.empty() && IsSpace(field.front())) field.remove_prefix(1);
  while (!field.empty() && IsSpace(field.back())) field.remove_suffix(1);
  bool negative = false;
  if (!field.empty() && (field.front() == '+' || field.front() == '-')) {
    negative = field.front() == '-';
    field.remove_prefix(1);
  }
  if (field.empty()) return false;
  long long value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

bool Highscores::IsNoName(const std::string& name) {
  return name.empty() || platform::ToLowerUtf8(name) == platform::ToLowerUtf8(kNoNamePrompt);
}

void Highscores::OnActivated() {
  highscoresDisplay = GetComponent<DisplayHighscores>();
}

void Highscores::AddNewHighscore(const std::string& username, int score) {
  // The reset stores the prompt and the launch counter lower-cases it, and a fresh launch
  // stores an empty name: none of them is a name the player chose.
  if (IsNoName(engine().prefs().ReadString(saved::kUsername, kNoNamePrompt)) || IsNoName(username)) return;
  StartSequence(UploadNewHighscore(username, score));
}

platform::TimedSequence Highscores::UploadNewHighscore(std::string username, int score) {
  platform::Engine& e = engine();
  const HighscoreSettings& settings = HighscoreSettings::Of(e);
  auto* client = e.Service<platform::HttpClient>();
  if (!settings.usable) co_return;  // said once, when the settings were read
  if (client == nullptr) {
    e.log.Write("Error uploading: no network client");
    co_return;
  }
  platform::HttpRequest request = client->Get(settings.webURL + settings.privateCode + "/add/" +
                                              platform::EscapeUrl(username) + "/" + std::to_string(score));
  co_await platform::WaitUntilDone(request);
  if (request.Error().empty()) {
    e.log.Write("Upload Successful! username: " + username + "score: " + std::to_string(score));
  } else {
    e.log.Write("Error uploading: " + request.Error());
  }
}

void Highscores::DownloadHighscores() {
  StartSequence(DownloadHighscoresFromDatabase());
}

platform::TimedSequence Highscores::DownloadHighscoresFromDatabase() {
  platform::Engine& e = engine();
  const HighscoreSettings& settings = HighscoreSettings::Of(e);
  auto* client = e.Service<platform::HttpClient>();
  if (!settings.usable) co_return;
  if (client == nullptr) {
    e.log.Write("Error downloading: no network client");
    lastFailureAt_ = e.time.unscaledTime;
    co_return;
  }
  platform::HttpRequest request = client->Get(settings.webURL + settings.publicCode + "/pipe/");
  co_await platform::WaitUntilDone(request);
  if (!request.Error().empty()) {
    e.log.Write("Error downloading: " + request.Error());
    lastFailureAt_ = e.time.unscaledTime;
    co_return;
  }
  if (!FormatHighscores(request.Text())) co_return;
  lastDownloadAt_ = e.time.unscaledTime;
  if (DisplayHighscores* display = highscoresDisplay.Get()) display->OnHighscoresDownloaded(highscoresList);
}

bool Highscores::FormatHighscores(const std::string& textStream) {
  std::vector<_Highscore> entries;
  std::string_view rest = textStream;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty()) continue;
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) return false;
    const std::string_view afterName = line.substr(bar + 1);
    int score = 0;
    if (!ParseScore(afterName.substr(0, afterName.find('|')), score)) return false;
    entries.emplace_back(std::string(line.substr(0, bar)), score);
  }
  highscoresList = std::move(entries);
  return true;
}
