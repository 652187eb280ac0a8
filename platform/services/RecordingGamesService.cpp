// The recording games service.
#include "platform/services/RecordingGamesService.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Sorted best first, ties in the order the service holds them; ranks from 1.
std::vector<ScoreEntry> Ranked(std::vector<ScoreEntry> entries) {
  // Values 50, 80, 50 come out as 80, 50, 50 with ranks 1, 2, 3: tied entries do not share a rank.
  // The vector is a copy, so the board keeps its own order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ScoreEntry& a, const ScoreEntry& b) { return a.value > b.value; });
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i].rank = static_cast<int>(i) + 1;
  return entries;
}

}  // namespace

double RecordingGamesService::Now() const {
  // Without an engine the clock stands at 0, so a call delayed by 2 seconds is due at 2 and needs
  // a Deliver with at least that time.
  return Engine::HasCurrent() ? Engine::Current().time.unscaledTime : 0.0;
}

void RecordingGamesService::ScriptDelays(Op op, std::vector<double> delays) {
  // Replaces delays not yet used up; calls already made keep their due time.
  delays_[op] = std::deque<double>(delays.begin(), delays.end());
}

void RecordingGamesService::Release(Op op) {
  // The map covers calls still to come, but each waiting call took its own copy of the flag when
  // it was made, so both must be cleared. Due times stay: a call whose delay ran out while held is
  // answered at the next delivery.
  held_[op] = false;
  for (Call& c : calls) {
    if (c.op == op) c.held = false;
  }
}

void RecordingGamesService::Add(Op op, std::function<void()> answer, ScoreLoad load,
                                std::vector<std::string> ids) {
  double delay = 0.0;
  if (auto it = delays_.find(op); it != delays_.end() && !it->second.empty()) {
    delay = it->second.front();
    it->second.pop_front();
  }
  // The braces are evaluated left to right, so `!answer` is read before `answer` is moved from;
  // keep the fields in that order. A request without an answer counts as answered from the start,
  // and Deliver passes over it.
  Call call{op, std::move(load), std::move(ids), Now() + delay, held_[op], !answer, std::move(answer)};
  calls.push_back(std::move(call));
}

void RecordingGamesService::Activate() {
  Add(Op::Activate, nullptr);
}

void RecordingGamesService::SignInSilently(SignInHandler done) {
  // The result is taken when the request is made, so each request keeps its own scripted result
  // even when delays reorder the replies.
  SignInStatus status = SignInStatus::Canceled;
  if (!silentSignIns.empty()) {
    status = silentSignIns.front();
    silentSignIns.pop_front();
  }
  Add(Op::SignInSilently, [this, status, done = std::move(done)] {
    // Any result but success signs the player out. The flag is set before the handler runs, so
    // code called from there sees the new state.
    signedIn = status == SignInStatus::Success;
    if (done) done(status);
  });
}

void RecordingGamesService::SignInInteractively(SignInHandler done) {
  SignInStatus status = SignInStatus::Canceled;
  if (!interactiveSignIns.empty()) {
    status = interactiveSignIns.front();
    interactiveSignIns.pop_front();
  }
  Add(Op::SignInInteractively, [this, status, done = std::move(done)] {
    // A failed dialog leaves an earlier sign-in as it was.
    if (status == SignInStatus::Success) signedIn = true;
    if (done) done(status);
  });
}

void RecordingGamesService::ShowAchievementsUI() {
  Add(Op::ShowAchievements, nullptr);
}

void RecordingGamesService::ShowLeaderboardUI() {
  Add(Op::ShowLeaderboards, nullptr);
}

void RecordingGamesService::ReportProgress(const std::string& achievementId, double progress,
                                           Completion done) {
  // Reports bypass Add, so scripted delays and holds do not apply to them.
  reports.push_back({Report::Kind::Progress, achievementId, progress, 0, std::move(done)});
}

void RecordingGamesService::ReportScore(std::int64_t score, const std::string& boardId, Completion done) {
  reports.push_back({Report::Kind::Score, boardId, 0.0, score, std::move(done)});
}

LeaderboardScores RecordingGamesService::Answer(const ScoreLoad& load) const {
  LeaderboardScores out;
  out.boardId = load.boardId;
  auto it = boards.find(load.boardId);
  // Signed out or with an unknown board, the reply carries just the board id.
  if (!signedIn || it == boards.end()) return out;
  std::vector<ScoreEntry> ranked = Ranked(it->second);
  std::size_t first = 0;
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    if (ranked[i].userId == playerId) {
      out.playerScore = ranked[i];
      if (load.start == LeaderboardStart::PlayerCentered) {
        // Starts half the rows above the player, but not above the top. With 5 rows and the player
        // at index 7, it starts at index 5; at index 1 it starts at 0. The comparison comes first
        // because the unsigned subtraction would wrap below zero.
        first = i >= static_cast<std::size_t>(load.rowCount / 2) ? i - load.rowCount / 2 : 0;
      }
      break;
    }
  }
  // A centred load has no rows when the player has no entry; other loads still list from the top.
  if (load.start == LeaderboardStart::PlayerCentered && !out.playerScore) return out;
  // The window is not moved up near the end: 5 rows from index 5 of 9 entries gives 4.
  for (std::size_t i = first;
       i < ranked.size() && out.scores.size() < static_cast<std::size_t>(load.rowCount); ++i) {
    out.scores.push_back(ranked[i]);
  }
  return out;
}

void RecordingGamesService::LoadScores(const ScoreLoad& load, ScoresHandler done) {
  // The reply is what the boards hold when it arrives, as a remote service would give.
  Add(
      Op::LoadScores,
      [this, load, done = std::move(done)] {
        if (done) done(Answer(load));
      },
      load);
}

void RecordingGamesService::LoadUsers(const std::vector<std::string>& userIds, ProfilesHandler done) {
  Add(
      Op::LoadUsers,
      [this, userIds, done = std::move(done)] {
        std::vector<UserProfile> out;
        for (const std::string& id : userIds) {
          // Names come back in the order asked, repeats included, as `userNames` stands when the
          // answer runs.
          if (auto it = userNames.find(id); it != userNames.end()) out.push_back({id, it->second});
        }
        if (done) done(out);
      },
      {}, userIds);
}

void RecordingGamesService::Deliver(double now) {
  // Earliest due first; equal due times in the order asked. Indices, since answers may ask again.
  std::vector<std::size_t> due;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (!calls[i].answered && !calls[i].held && calls[i].due <= now) due.push_back(i);
  }
  std::stable_sort(due.begin(), due.end(),
                   [this](std::size_t a, std::size_t b) { return calls[a].due < calls[b].due; });
  for (std::size_t i : due) {
    // Marked before the answer runs, so a Deliver called from inside it does not pick this call
    // again. The function is moved to a local because a new request can make `calls` reallocate
    // while it runs.
    calls[i].answered = true;
    std::function<void()> answer = std::move(calls[i].answer);
    calls[i].answer = nullptr;
    // Empty if a Deliver nested in an earlier answer has already taken this call.
    if (answer) answer();
  }
}

void RecordingGamesService::OnInput() {
  Deliver(Now());
}

void RecordingGamesService::CompleteAll(bool success) {
  const std::size_t n = reports.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Calling a report's `done` by hand does not set this flag; unless the test sets it too, the
    // report is completed again here.
    if (reports[i].answered) continue;
    reports[i].answered = true;
    Completion done = reports[i].done;  // the vector may grow while it runs
    if (done) done(success);
  }
}

std::vector<std::string> RecordingGamesService::ProgressIds() const {
  std::vector<std::string> out;
  for (const auto& r : reports) {
    if (r.kind == Report::Kind::Progress) out.push_back(r.id);
  }
  return out;
}

std::vector<std::int64_t> RecordingGamesService::Scores(const std::string& boardId) const {
  std::vector<std::int64_t> out;
  for (const auto& r : reports) {
    // Answered or not, and whatever the result, a report stays in the list and is counted.
    if (r.kind == Report::Kind::Score && r.id == boardId) out.push_back(r.score);
  }
  return out;
}

int RecordingGamesService::Count(Op op) const {
  return static_cast<int>(
      std::count_if(calls.begin(), calls.end(), [op](const Call& c) { return c.op == op; }));
}

}  // namespace platform
