// The online table's scripts on one object, an HTTP client, and a loopback score service that
// records every request and answers the list with whatever the case sets.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "highscores/DisplayHighscores.h"
#include "highscores/HighscoreSettings.h"
#include "highscores/Highscores.h"
#include "highscores/UploadNewHighscore.h"
#include "keys/Keys.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Graphic.h"
#include "tests/core/EngineFixture.h"
#include "tests/net/StubServer.h"

namespace sparkbot::test {

inline constexpr const char* kPrivateCode = "Ab3_-Zz9Ab3_-Zz9Ab3_-Zz9Ab3_-Zz9Ab3_-Zz9WXYZ";  // 44
inline constexpr const char* kPublicCode = "0123456789abcdef01234567";                       // 24

class TableFixture : public ::testing::Test {
 protected:
  TableFixture() {
    client = platform::HttpClient::Install(f.engine, {.connectTimeoutSeconds = 1, .totalTimeoutSeconds = 1});
  }

  // Points the table at the loopback service (or any base address).
  void UseService(const std::string& webURL = "") {
    HighscoreSettings::Install(
        f.engine, HighscoreSettings::Make(webURL.empty() ? service.Url("/lb/") : webURL, kPrivateCode,
                                          kPublicCode, f.engine.log));
  }

  // The table's object with `rows` rows; the display (and its refresh) only when asked.
  void BuildTable(int rows, bool withDisplay) {
    table = f.engine.CreateObject("Table");
    table->SetActive(false);
    highscores = table->AddComponent<Highscores>();
    if (withDisplay) {
      display = table->AddComponent<DisplayHighscores>();
      for (int i = 0; i < rows; ++i) {
        auto* name = f.engine.CreateObject("Name" + std::to_string(i), table)->AddComponent<platform::Text>();
        auto* score =
            f.engine.CreateObject("Score" + std::to_string(i), table)->AddComponent<platform::Text>();
        names.push_back(name);
        scores.push_back(score);
        display->highscoreUserText.emplace_back(name);
        display->highscoreText.emplace_back(score);
      }
    }
    table->SetActive(true);
  }

  // Frames of no scaled length until no request is in flight (real time passes meanwhile).
  void Settle(double limitSeconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    for (;;) {
      f.engine.Frame(0.0);
      if (client->InFlight() == 0 || std::chrono::steady_clock::now() > end) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  void SetList(std::string body) {
    std::lock_guard lock(mutex);
    listBody = std::move(body);
  }

  std::vector<std::string> Column(const std::vector<platform::Text*>& texts) const {
    std::vector<std::string> out;
    for (const auto* t : texts) out.push_back(t->text);
    return out;
  }

  // The log without the run timer's per-frame numbers (a GameManager writes them).
  std::vector<std::string> LogLines() const {
    std::vector<std::string> out;
    for (auto& l : f.memoryLog->Lines()) {
      if (l.find_first_not_of("0123456789.-") != std::string::npos) out.push_back(l);
    }
    return out;
  }
  int LogCount(const std::string& part) const {
    int n = 0;
    for (const auto& l : LogLines()) n += l.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  int ListRequests() const { return Count("/pipe/"); }
  int Count(const std::string& part) const {
    int n = 0;
    for (const auto& t : service.Targets()) n += t.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  EngineFixture f;
  platform::HttpClient* client = nullptr;
  std::mutex mutex;
  std::string listBody;
  int addStatus = 200;
  stub::Server service{[this](stub::Exchange& x) {
    const std::string list = std::string("/lb/") + kPublicCode + "/pipe/";
    const std::string add = std::string("/lb/") + kPrivateCode + "/add/";
    if (x.target == list) {
      std::lock_guard lock(mutex);
      stub::Reply(x, 200, listBody);
    } else if (x.target.rfind(add, 0) == 0) {
      stub::Reply(x, addStatus, "OK");
    } else {
      stub::Reply(x, 404, "no such table", "Not Found");
    }
  }};
  platform::GameObject* table = nullptr;
  Highscores* highscores = nullptr;
  DisplayHighscores* display = nullptr;
  std::vector<platform::Text*> names;
  std::vector<platform::Text*> scores;
};

}  // namespace sparkbot::test
