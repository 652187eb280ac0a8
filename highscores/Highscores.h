// The online table's client: uploads an entry, downloads the list and parses the reply.
//
//   add request:  webURL + privateCode + "/add/" + escaped name + "/" + score
//   list request: webURL + publicCode + "/pipe/"  ->  "name|score" lines, best first
//
// Its routines belong to its object: deactivating the object ends them and cancels their
// requests. Failures are log lines ("Error uploading: ...", "Error downloading: ...") and leave
// the table as it is.
#pragma once

#include <string>
#include <vector>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class DisplayHighscores;

class Highscores : public platform::GameScript {
 public:
  struct _Highscore {
    std::string username;
    int score = 0;
    _Highscore(std::string username_, int score_) : username(std::move(username_)), score(score_) {}
  };

  // The entries of the last reply that parsed, in reply order.
  std::vector<_Highscore> highscoresList;

  void OnActivated() override;

  // Uploads the entry unless no name has been chosen (the stored name is empty or the
  // "Enter your username" prompt in any letter case).
  void AddNewHighscore(const std::string& username, int score);
  platform::TimedSequence UploadNewHighscore(std::string username, int score);
  // Starts one download at once.
  void DownloadHighscores();
  platform::TimedSequence DownloadHighscoresFromDatabase();
  // Parses a reply into highscoresList; a malformed line drops the whole reply (false) and
  // leaves the list as it was.
  bool FormatHighscores(const std::string& textStream);

  // The prompt the name field starts with; storing it (in any letter case) chooses no name.
  static constexpr const char* kNoNamePrompt = "Enter your username";
  static bool IsNoName(const std::string& name);

  // For the status line under the table: real-clock times of the last download that came in
  // and of the last that failed (negative: none yet).
  double LastDownloadAt() const { return lastDownloadAt_; }
  double LastFailureAt() const { return lastFailureAt_; }

  const char* TypeName() const override { return "Highscores"; }

 private:
  platform::Ref<DisplayHighscores> highscoresDisplay;
  double lastDownloadAt_ = -1.0;
  double lastFailureAt_ = -1.0;
};
