// The run's logic.
#include "run/GameManager.h"

#include <charconv>
#include <climits>

#include <nlohmann/json.hpp>

#include "keys/Keys.h"
#include "online/AchievementManager.h"
#include "online/GPGSIds.h"
#include "online/PlaytimeCounter.h"
#include "platform/core/Engine.h"

GameManager* GameManager::Instance() {
  if (GameManager* cached = _gameManager.Get()) return cached;
  platform::Engine& e = platform::engine();
  platform::GameObject* object = e.FindWithTag("GameManager");
  if (object == nullptr) {
    object = e.CreateObject("GameManager");
    object->tag = "GameManager";
    object->AddComponent<GameManager>();
  }
  GameManager* manager = object->GetComponent<GameManager>();
  _gameManager = manager;
  return manager;
}

void GameManager::OnCreated() {
  // At time scale 1 this is a no-op step that ends at exactly 1; after a slowed scene it
  // starts the climb back.
  BackToNormalSpeed();

  healthSystem_.HealthDepleted.Subscribe<&GameManager::HealthDepletedFunction>(this);
  healthSystem_.TookDamage.Subscribe<&GameManager::TookDamageFunction>(this);
  healthSystem_.HealthRegained.Subscribe<&GameManager::HealthRegained>(this);
  GameEnded.Subscribe<&GameManager::OnGameEnded>(this);

  auto& prefs = engine().prefs();
  startMoney_ = prefs.ReadInt(saved::kMoney, 0);

  // A scene left within three seconds is not a play.
  Schedule(&GameManager::AddPlays, 3.0f);

  if (prefs.ReadInt(saved::kHasPlayedTutorial, 0) == 0 && prefs.ReadInt(saved::kControlMethod, 0) == 0) {
    prefs.WriteInt(saved::kHasPlayedTutorial, 1);
    tutorial = true;
  }

  engine().screen().SetSleepTimeout(platform::SleepTimeout::NeverSleep);
}

void GameManager::OnFrame() {
  // The speed factor follows the timer as it stood before this frame; once anything has lifted
  // it to 10 it stays there.
  if (gameSpeed < 10.0f) {
    gameSpeed = Timer / 15.0f + 1.75f;
  } else {
    gameSpeed = 10.0f;
  }
  Timer += engine().time.deltaTime;
  if (rampsHeld_) heldTime_ += engine().time.deltaTime;

  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, Timer);
  engine().log.Write(std::string_view(buf, ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0));
}

void GameManager::AddScore(int score) {
  score_ += score;
  ScoreChanged.Raise();
}

void GameManager::SetHighscore() {
  auto& prefs = engine().prefs();
  if (prefs.ReadFloat(saved::kHighScore, 0.0f) < static_cast<float>(score_)) {
    prefs.WriteFloat(saved::kHighScore, static_cast<float>(score_));
    SetTheHighscore.Raise();
  }
}

void GameManager::SetPhysicsStep(platform::Time& t) {
  t.fixedDeltaTime = t.timeScale * kPhysicsStepAtScale1;
}

void GameManager::SlowDown() {
  if (rampOwner_ == RampOwner::Climb) return;
  if (rampsHeld_) {
    Schedule(&GameManager::SlowDown, kStepDelay);
    return;
  }
  SpeedChanging.Raise();
  platform::Time& t = engine().time;
  t.timeScale = t.timeScale - kRampStep;
  SetPhysicsStep(engine().time);
  // float against double on purpose: the number of steps (351 from 1) depends on it.
  if (t.timeScale > kSlowest) {
    Schedule(&GameManager::SlowDown, kStepDelay);
  } else {
    // The physics step keeps the length of the last step's scale.
    t.timeScale = static_cast<float>(kSlowest);
  }
}

void GameManager::BackToNormalSpeed() {
  if (rampsHeld_) {
    Schedule(&GameManager::BackToNormalSpeed, kStepDelay);
    return;
  }
  SpeedChanging.Raise();
  if (gameOver_) return;
  if (rampOwner_ == RampOwner::SlowDown) return;
  platform::Time& t = engine().time;
  t.timeScale = t.timeScale + kRampStep;
  SetPhysicsStep(engine().time);
  if (t.timeScale < 1) {
    Schedule(&GameManager::BackToNormalSpeed, kStepDelay);
  } else {
    t.timeScale = 1.0f;
  }
}

void GameManager::HitSlowMO() {
  QueueAchievement(GPGSIds::achievement_time_dilated);
  rampOwner_ = RampOwner::SlowDown;
  Schedule(&GameManager::SlowDown, 0.1f);
  SetPhysicsStep(engine().time);
  climbWaits_.push_back(heldTime_);
  Schedule(&GameManager::StartClimb, kSlowMotionLength);
}

void GameManager::StartClimb() {
  if (rampsHeld_) {
    Schedule(&GameManager::StartClimb, kStepDelay);
    return;
  }
  // The wait is stretched by the time a pause held it, so the descent, which waited as long,
  // is over before the climb begins.
  if (!climbWaits_.empty()) {
    const double owed = heldTime_ - climbWaits_.front();
    if (owed > 0.0) {
      climbWaits_.front() = heldTime_;
      Schedule(&GameManager::StartClimb, static_cast<float>(owed));
      return;
    }
    climbWaits_.pop_front();
  }
  if (!gameOver_) {
    rampOwner_ = RampOwner::Climb;
    SlowMotionEnding.Raise();
  }
  BackToNormalSpeed();
}

void GameManager::SaveThePlaytime() {
  PlaytimeCounter::SavePlaytime(Timer);
}

void GameManager::HealthDepletedFunction() {
  GameEnded.Raise();
}

void GameManager::TookDamageFunction() {
  TookDamage.Raise();
}

void GameManager::HealthRegained() {
  if (healthSystem_.GetHP() == 5) QueueAchievement(GPGSIds::achievement_maxed_out);
}

void GameManager::AddPlays() {
  auto& prefs = engine().prefs();
  // The count stops at the largest int rather than wrapping to a negative one.
  const int plays = prefs.ReadInt(saved::kPlays, 0);
  prefs.WriteInt(saved::kPlays, plays < INT_MAX ? plays + 1 : INT_MAX);
}

void GameManager::QueueAchievement(const std::string& id) {
  if (AchievementManager* m = AchievementManager::Find("queuing achievement \"" + id + "\"")) {
    m->AddAchievementToUnlockList(id);
  }
}

void GameManager::GrantSkin(const char* ownershipKey, const char* noticeKey, const std::string* achievement) {
  auto& prefs = engine().prefs();
  if (prefs.ReadInt(ownershipKey, 0) == 0) {
    prefs.WriteInt(saved::kTotalPurchasedSkin, prefs.ReadInt(saved::kTotalPurchasedSkin, 0) + 1);
  }
  if (achievement != nullptr) QueueAchievement(*achievement);
  prefs.WriteInt(ownershipKey, 1);
  // A notice held back by a reset becomes due again; a shown one stays shown.
  if (prefs.ReadInt(noticeKey, 0) == 2) prefs.WriteInt(noticeKey, 0);
}

void GameManager::OnGameEnded() {
  auto& prefs = engine().prefs();
  const int totalJumps = prefs.ReadInt(saved::kTotalJumps, 0) + jumps;
  prefs.WriteInt(saved::kTotalJumps, totalJumps);
  const int deaths = prefs.ReadInt(saved::kDeaths, 0) + 1;
  prefs.WriteInt(saved::kDeaths, deaths);

  if (deaths >= 100) GrantSkin(saved::kSkinEvilRobot, saved::kShowedEvilRobotUnlockScreen, nullptr);
  if (totalJumps >= 1000) GrantSkin(saved::kSkinTiredRobot, saved::kShowedTiredRobotUnlockScreen, nullptr);

  tutorial = false;
  rampOwner_ = RampOwner::SlowDown;
  SlowDown();
  gameOver_ = true;

  if (score_ >= 200) {
    GrantSkin(saved::kSkinTrol, saved::kShowed200PointUnlockScreen, &GPGSIds::achievement_decadent);
    if (score_ >= 400) {
      GrantSkin(saved::kSkinCrown, saved::kShowed400PointUnlockScreen, &GPGSIds::achievement_resplendant);
    }
  }

  PlaytimeCounter::SavePlaytime(Timer);
  engine().screen().SetSleepTimeout(platform::SleepTimeout::SystemSetting);

  if (AchievementManager* m = AchievementManager::Find("reporting the run's achievements"))
    m->AwardAchievements();
}

void GameManager::Describe(nlohmann::json& out) const {
  out["Score"] = score_;
  out["health"] = healthSystem_.GetHP();
  out["Timer"] = Timer;
  out["gameSpeed"] = gameSpeed;
  out["jumps"] = jumps;
  out["wipes"] = wipes;
  out["GameOver"] = gameOver_;
  out["tutorial"] = tutorial;
  out["startMoney"] = startMoney_;
  out["invicibilityFrame"] = invicibilityFrame;
  out["rampsHeld"] = rampsHeld_;
}
