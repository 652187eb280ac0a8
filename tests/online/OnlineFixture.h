// A headless engine with the recording games service installed as a system (so its scripted
// answers arrive at frame input steps), the configured ids, and helpers that build the
// sign-in button, a board display and the two catalogues.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cosmetics/CosmeticItem.h"
#include "cosmetics/CosmeticManager.h"
#include "online/AchievementManager.h"
#include "online/GPGSIds.h"
#include "online/PlayGamesLeaderboard.h"
#include "online/PlayGamesManager.h"
#include "online/PlaytimeCounter.h"
#include "platform/core/Engine.h"
#include "platform/services/RecordingGamesService.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "tests/common/GameFixture.h"

namespace sparkbot::test {

using Op = platform::RecordingGamesService::Op;
using platform::SignInStatus;

class OnlineFixture : public GameFixture {
 protected:
  // The recording service answers at frame input steps, as a frame system.
  OnlineFixture() : GameFixture({.wholeGame = false, .recordedReports = true}) {
    engine.AddSystem(service.get());
    RegisterCosmeticLoaders(engine);
  }
  ~OnlineFixture() override { engine.RemoveSystem(service.get()); }

  AchievementManager* MakeAchievementManager() {
    platform::GameObject* o = engine.CreateObject("AchievementManager");
    o->tag = "AchievementManager";
    return o->AddComponent<AchievementManager>();
  }

  // A catalogue of `count` made-up items on an object with the catalogue's tag; its first frame
  // finds no shipped folder of its name and leaves them. kShipped: the shipped catalogue,
  // loaded and counted (into the store) at its first frame.
  static constexpr int kShipped = -1;
  CosmeticManager* MakeCatalogue(const std::string& tag, int count) {
    platform::GameObject* o = engine.CreateObject(tag);
    o->tag = tag;
    auto* m = o->AddComponent<CosmeticManager>();
    m->typeOfCosmetic = tag == "SkinManager" ? "Skin" : "Background";
    if (count != kShipped) m->typeOfCosmetic += "ForTests";
    for (int i = 0; i < count; ++i)
      m->cosmetics.push_back(std::make_shared<CosmeticItem>("item" + std::to_string(i), "a", 10, i));
    return m;
  }

  // A display of `rows` rows whose texts start as "name i" and "score i", and a hidden upload button.
  // Activated once built, as the scene would show it, unless `activate` is false.
  PlayGamesLeaderboard* MakeBoard(int rows, bool activate = true) {
    platform::GameObject* o = engine.CreateObject("Board");
    o->SetActive(false);
    auto* board = o->AddComponent<PlayGamesLeaderboard>();
    for (int i = 0; i < rows; ++i) {
      auto* name = engine.CreateObject("Name" + std::to_string(i), o)->AddComponent<platform::Text>();
      name->text = "name " + std::to_string(i);
      auto* score = engine.CreateObject("Score" + std::to_string(i), o)->AddComponent<platform::Text>();
      score->text = "score " + std::to_string(i);
      board->leaderboardNames.push_back(name);
      board->leaderboardScores.push_back(score);
    }
    platform::GameObject* upload = engine.CreateObject("Upload", o);
    upload->SetActive(false);
    board->uploadHighscoreButton = upload;
    if (activate) o->SetActive(true);
    return board;
  }

  std::vector<std::string> Column(PlayGamesLeaderboard* board, bool names) const {
    std::vector<std::string> out;
    for (const auto& t : names ? board->leaderboardNames : board->leaderboardScores) out.push_back(t->text);
    return out;
  }

  // Log lines that are exactly `line`.
  int LogCount(const std::string& line) const {
    int n = 0;
    for (const auto& l : log->Lines()) n += l == line ? 1 : 0;
    return n;
  }
};

}  // namespace sparkbot::test
