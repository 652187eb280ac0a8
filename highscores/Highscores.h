// The online table's client: uploads an entry, downloads the list and parses the reply.
//
//   add request:  webURL + privateCode + "/add/" + escaped name + "/" + score
//   list request: webURL + publicCode + "/pipe/"  ->  "name|score" lines, best first
//
// Its routines belong to its object: deactivating the object ends them and cancels their
// requests. Failures are log lines ("Error uploading: ...", "Error downloading: ...") and leave
// the table as it is.
//
// Nothing a player earns is lost on the way: a record is kept in the store (name and score) from
// the moment its upload starts until the table takes it, and sent again after the next list that
// is read or at the next death screen. A table that refuses it for good (a 4xx answer) has it
// dropped, and the Online page tells the player once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/GameScript.h"

class Highscores : public platform::GameScript {
 public:
  struct _Highscore {
    std::string username;
    int score = 0;
    _Highscore(std::string username_, int score_) : username(std::move(username_)), score(score_) {}
  };

  // The entries of the last reply that was read, in reply order.
  std::vector<_Highscore> highscoresList;

  // Raised with highscoresList after every reply that is read; the table's rows listen.
  platform::Event<const std::vector<_Highscore>&> onHighscoresDownloaded;
  // Raised with the score when the table refuses a record for good.
  platform::Event<int> onRecordRefused;

  void OnActivated() override;

  // Uploads the entry unless no name has been chosen (the stored name is empty or the
  // "Enter your username" prompt in any letter case) or the name is one the table refuses.
  void AddNewHighscore(const std::string& username, int score);
  platform::TimedSequence UploadNewHighscore(std::string username, int score);
  // Sends the record kept from an earlier upload, unless one is on its way already or the given
  // upload (a name the next AddNewHighscore sends, with its score) takes its place.
  void SendUnsentRecord(const std::string& coveringName = {}, int coveringScore = -1);
  // Whether AddNewHighscore would send an entry under this name.
  bool Uploads(const std::string& username) const;
  // Starts one download at once.
  void DownloadHighscores();
  platform::TimedSequence DownloadHighscoresFromDatabase();
  // Parses a reply into highscoresList; a malformed line drops the whole reply (false) and
  // leaves the list as it was. Names the table's rule refuses are cut to its length or shown as
  // "?" (one log line for the reply).
  bool FormatHighscores(const std::string& textStream);

  // The prompt the name field starts with; storing it (in any letter case) chooses no name.
  static constexpr const char* kNoNamePrompt = "Enter your username";
  static bool IsNoName(const std::string& name);

  // For the status line under the table: real-clock times of the last download that was read
  // and of the last that failed (negative: none yet), and whether that failure was a reply that
  // could not be read rather than no reply. Only the newest request counts: the reply to one a
  // later request has superseded is ignored.
  double LastDownloadAt() const { return lastDownloadAt_; }
  double LastFailureAt() const { return lastFailureAt_; }
  bool LastFailureUnreadable() const { return lastFailureUnreadable_; }

  const char* TypeName() const override { return "Highscores"; }

 private:
  void Failed(bool unreadable);
  double lastDownloadAt_ = -1.0;
  double lastFailureAt_ = -1.0;
  bool lastFailureUnreadable_ = false;
  std::uint64_t listTicket_ = 0;  // the newest list request's number
  int uploadsOnTheirWay_ = 0;
};
