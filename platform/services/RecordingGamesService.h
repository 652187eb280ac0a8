// A games service for tests: records every request and answers from what the test scripted.
// Progress and score reports wait until the test answers them (CompleteAll, or a report's own
// `done`). Every other request is answered by Deliver, which the engine calls at each frame's
// input step once the double is installed as a system, after that operation's scripted delay;
// a held operation is not answered until the test lets it go. So a test can play every path:
// a sign-in that fails, a load that delivers nothing, replies that arrive out of order.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/GamesService.h"

namespace platform {

class RecordingGamesService : public GamesService, public EngineSystem {
 public:
  enum class Op {
    Activate,
    SignInSilently,
    SignInInteractively,
    ShowAchievements,
    ShowLeaderboards,
    LoadScores,
    LoadUsers,
  };

  struct Report {
    enum class Kind { Progress, Score } kind;
    std::string id;          // achievement or board
    double progress = 0.0;   // Progress reports
    std::int64_t score = 0;  // Score reports
    Completion done;
    bool answered = false;
  };

  // One request other than a report, and when its answer is due (real seconds).
  struct Call {
    Op op;
    ScoreLoad load;                    // LoadScores
    std::vector<std::string> userIds;  // LoadUsers
    double due = 0.0;
    bool held = false;
    bool answered = false;
    std::function<void()> answer;  // empty for requests that need none
  };

  // --- what the double answers ---
  // Sign-in results, used up in order; when none is left a sign-in is cancelled.
  std::deque<SignInStatus> silentSignIns;
  std::deque<SignInStatus> interactiveSignIns;
  // The boards' entries as the service holds them, in any order; ranks are worked out.
  std::map<std::string, std::vector<ScoreEntry>> boards;
  std::map<std::string, std::string> userNames;  // user id -> name; unknown ids are left out
  std::string playerId = "player";
  // Whether the player is signed in at the service: set by a successful sign-in answer, and by
  // tests directly. Loads made while signed out deliver nothing.
  bool signedIn = false;

  // Delays (real seconds) of the next calls of one operation, used up in order; after them
  // the operation answers at the next delivery.
  void ScriptDelays(Op op, std::vector<double> delays);
  // Holds every answer of an operation until Release.
  void Hold(Op op) { held_[op] = true; }
  void Release(Op op);

  // --- the service ---
  void Activate() override;
  void SignInSilently(SignInHandler done) override;
  void SignInInteractively(SignInHandler done) override;
  void ShowAchievementsUI() override;
  void ShowLeaderboardUI() override;
  void ReportProgress(const std::string& achievementId, double progress, Completion done) override;
  void ReportScore(std::int64_t score, const std::string& boardId, Completion done) override;
  void LoadScores(const ScoreLoad& load, ScoresHandler done) override;
  void LoadUsers(const std::vector<std::string>& userIds, ProfilesHandler done) override;

  // Answers the calls that are due at real time `now`, oldest due first (requests made while
  // answering wait for the next delivery).
  void Deliver(double now);
  void OnInput() override;

  // Answers every report not yet answered, oldest first. Reports made by a completion wait
  // for the next call.
  void CompleteAll(bool success);

  // The ids of the progress reports, and the scores of one board, in the order they came.
  std::vector<std::string> ProgressIds() const;
  std::vector<std::int64_t> Scores(const std::string& boardId) const;
  // How many requests of an operation were made.
  int Count(Op op) const;

  std::vector<Report> reports;
  std::vector<Call> calls;

 private:
  void Add(Op op, std::function<void()> answer, ScoreLoad load = {}, std::vector<std::string> ids = {});
  LeaderboardScores Answer(const ScoreLoad& load) const;
  double Now() const;

  std::map<Op, std::deque<double>> delays_;
  std::map<Op, bool> held_;
};

}  // namespace platform
