// The online table's client.
#include "highscores/Highscores.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "highscores/HighscoreSettings.h"
#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "platform/core/Utf8.h"
#include "platform/net/HttpClient.h"
#include "platform/net/UrlEscape.h"
#include "server/Protocol.h"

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

// How an add request ended: taken, to be tried again (no answer, a busy or unreachable table, a
// wrong code), or refused for good (the table will never take this entry).
enum class AddOutcome { kTaken, kKeep, kRefused };

AddOutcome OutcomeOf(const platform::HttpRequest& request) {
  if (request.Error().empty()) return AddOutcome::kTaken;
  const long status = request.Status();
  if (status >= 400 && status < 500 && status != 404 && status != 408 && status != 429)
    return AddOutcome::kRefused;
  return AddOutcome::kKeep;
}

// The record kept in the store until the table takes it. One is kept: a later record replaces
// it, unless it is the same name's higher score.
void KeepUnsent(platform::PreferenceStore& prefs, const std::string& name, int score) {
  if (prefs.ReadString(saved::kUnsentScoreName, "") == name && prefs.ReadInt(saved::kUnsentScore, -1) > score)
    return;
  prefs.WriteString(saved::kUnsentScoreName, name);
  prefs.WriteInt(saved::kUnsentScore, score);
}

// Drops the kept record when this answer settles it: the same name at this score or lower.
void ForgetUnsent(platform::PreferenceStore& prefs, const std::string& name, int score) {
  if (prefs.ReadString(saved::kUnsentScoreName, "") != name) return;
  if (prefs.ReadInt(saved::kUnsentScore, -1) > score) return;
  prefs.DeleteKey(saved::kUnsentScoreName);
  prefs.DeleteKey(saved::kUnsentScore);
}

}  // namespace

bool Highscores::IsNoName(const std::string& name) {
  return name.empty() || platform::ToLowerUtf8(name) == platform::ToLowerUtf8(kNoNamePrompt);
}

void Highscores::OnActivated() {
  // Routines end with a deactivation, so none of this object's uploads is on its way now.
  uploadsOnTheirWay_ = 0;
}

bool Highscores::Uploads(const std::string& username) const {
  // The reset stores the prompt and the launch counter lower-cases it, and a fresh launch
  // stores an empty name: none of them is a name the player chose.
  return !IsNoName(engine().prefs().ReadString(saved::kUsername, kNoNamePrompt)) && !IsNoName(username) &&
         scores::CheckName(username) == scores::NameFault::kNone;
}

void Highscores::AddNewHighscore(const std::string& username, int score) {
  if (IsNoName(engine().prefs().ReadString(saved::kUsername, kNoNamePrompt)) || IsNoName(username)) return;
  if (!Uploads(username)) {
    // Saved before the field held names to the table's rule; the Online page asks for a new one.
    engine().log.Write("Error uploading: the saved name can't go on the table (" +
                       scores::NameProblem(username) + ")");
    return;
  }
  StartSequence(UploadNewHighscore(username, score));
}

void Highscores::SendUnsentRecord(const std::string& coveringName, int coveringScore) {
  // An upload on its way settles the kept record itself (it is that record, or a newer one).
  if (uploadsOnTheirWay_ > 0) return;
  platform::PreferenceStore& prefs = engine().prefs();
  const std::string name = prefs.ReadString(saved::kUnsentScoreName, "");
  const int score = prefs.ReadInt(saved::kUnsentScore, -1);
  if (name.empty() || score < 0) return;
  if (name == coveringName && score <= coveringScore && Uploads(coveringName)) return;
  StartSequence(UploadNewHighscore(name, score));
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
  // Kept before it leaves: a request cut off by a quit, a crash or a new scene loses nothing.
  KeepUnsent(e.prefs(), username, score);
  ++uploadsOnTheirWay_;
  platform::HttpRequest request = client->Get(settings.webURL + settings.privateCode + "/add/" +
                                              platform::EscapeUrl(username) + "/" + std::to_string(score));
  co_await platform::WaitUntilDone(request);
  const AddOutcome outcome = OutcomeOf(request);
  if (outcome == AddOutcome::kTaken) {
    e.log.Write("Upload Successful! username: " + username + "score: " + std::to_string(score));
  } else {
    e.log.Write("Error uploading: " + request.Error());
  }
  if (outcome != AddOutcome::kKeep) ForgetUnsent(e.prefs(), username, score);
  --uploadsOnTheirWay_;
  if (outcome == AddOutcome::kRefused) {
    e.prefs().WriteInt(saved::kRefusedScore, score);
    onRecordRefused.Raise(score);
  }
}

void Highscores::DownloadHighscores() {
  StartSequence(DownloadHighscoresFromDatabase());
}

void Highscores::Failed(bool unreadable) {
  lastFailureAt_ = engine().time.unscaledTime;
  lastFailureUnreadable_ = unreadable;
}

platform::TimedSequence Highscores::DownloadHighscoresFromDatabase() {
  platform::Engine& e = engine();
  const HighscoreSettings& settings = HighscoreSettings::Of(e);
  auto* client = e.Service<platform::HttpClient>();
  if (!settings.usable) co_return;
  if (client == nullptr) {
    e.log.Write("Error downloading: no network client");
    Failed(false);
    co_return;
  }
  const std::uint64_t ticket = ++listTicket_;
  platform::HttpRequest request = client->Get(settings.webURL + settings.publicCode + "/pipe/");
  co_await platform::WaitUntilDone(request);
  // Downloads overlap and complete in any order: a later request's answer is the one that speaks.
  if (ticket != listTicket_) co_return;
  if (!request.Error().empty()) {
    e.log.Write("Error downloading: " + request.Error());
    Failed(false);
    co_return;
  }
  if (!FormatHighscores(request.Text())) {
    e.log.Write("Error downloading: the reply is not a score list");
    Failed(true);
    co_return;
  }
  lastDownloadAt_ = e.time.unscaledTime;
  onHighscoresDownloaded.Raise(highscoresList);
  // The table answers again: a record it missed goes up now.
  SendUnsentRecord();
}

bool Highscores::FormatHighscores(const std::string& textStream) {
  std::vector<_Highscore> entries;
  int held = 0;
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
    std::string_view name = line.substr(0, bar);
    if (scores::CheckName(name) != scores::NameFault::kNone) {
      // A name the table would never have taken: a longer one is cut to the rule's length, and
      // what still breaks the rule is not shown at all.
      ++held;
      name = scores::TrimName(scores::CutName(name));
      if (scores::CheckName(name) != scores::NameFault::kNone) name = "?";
    }
    entries.emplace_back(std::string(name), score);
  }
  if (held > 0) {
    engine().log.Write("The score table's reply held " + std::to_string(held) +
                       (held == 1 ? " name" : " names") + " against the name rule, cut or hidden");
  }
  highscoresList = std::move(entries);
  return true;
}
