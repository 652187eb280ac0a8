// The hub of a run of the endless mode: score, run timer, speed factor, the run's health and
// its events, the two time-scale ramps, slow motion, the highscore, and the end of the run
// with its statistics, feat-skin grants, achievements and play time. One per loaded scene,
// reached through Instance().
#pragma once

#include <deque>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "run/HealthSystem.h"

namespace platform {
struct Time;
}

class GameManager : public platform::GameScript {
 public:
  GameManager() = default;

  // The scene's manager: the cached one while it lives, else the script on the object tagged
  // "GameManager", made (with its creation hook) when there is none. Null only when such an
  // object carries no GameManager.
  static GameManager* Instance();

 private:
  static inline platform::Ref<GameManager> _gameManager;
  int score_ = 0;
  // Ignores damage while the invincibility frame below is held.
  ::HealthSystem healthSystem_{3, &invicibilityFrame};

 public:
  int Score() const { return score_; }
  ::HealthSystem& HealthSystem() { return healthSystem_; }

  bool DoubleRGB = false;
  bool tutorial = false;
  float gameSpeed = 2.5f;
  int jumps = 0;

 private:
  bool gameOver_ = false;
  bool rampsHeld_ = false;
  // Scaled seconds that have passed while the ramps were held, and, for each slow motion
  // waiting to climb back, that clock's reading when its wait began.
  double heldTime_ = 0.0;
  std::deque<double> climbWaits_;
  // Which of the run's ramps has the last word on the time scale: a slow-down (a catch, the
  // end of the run) or slow motion's climb back. A step of the other kind ends its chain: the
  // two pulling against each other would hold the time scale between them for ever, as a
  // descent still running when its climb begins does at a low frame rate, where each of its
  // 351 steps waits a whole frame.
  enum class RampOwner { None, SlowDown, Climb };
  RampOwner rampOwner_ = RampOwner::None;

 public:
  bool GameOver() const { return gameOver_; }

  float Timer = 0.0f;

  platform::Event<> ScoreChanged;
  platform::Event<> GameEnded;
  platform::Event<> SpeedChanging;
  platform::Event<> SetTheHighscore;
  platform::Event<> TookDamage;
  // Slow motion's five seconds are over and the time scale starts back up.
  platform::Event<> SlowMotionEnding;

  int wipes = 3;

 private:
  int startMoney_ = 0;

 public:
  int startMoney() const { return startMoney_; }

  bool invicibilityFrame = false;

  // --- hooks ---
  void OnCreated() override;
  void OnFrame() override;

  // --- operations ---
  void AddScore(int score);
  void SetHighscore();
  void HitSlowMO();
  // One step of each ramp; each step schedules the next 0.01 scaled seconds later.
  void SlowDown();
  void BackToNormalSpeed();
  void InvokeSpeedChanging() { SpeedChanging.Raise(); }
  // While the pause menu holds the game (paused, and climbing back), slow motion's and the
  // end's ramp steps wait, each falling due again a step later, and go on from where the resume
  // left the time scale; a step taken under the pause ramp would lift the time scale off 0 and
  // keep climbing behind the menu.
  void HoldSpeedRamps(bool held) { rampsHeld_ = held; }
  bool SpeedRampsHeld() const { return rampsHeld_; }
  void SaveThePlaytime();

  const char* TypeName() const override { return "GameManager"; }
  void Describe(nlohmann::json& out) const override;

  // The time-scale ramps' bounds and step, and the physics step at time scale 1.
  static constexpr float kRampStep = 0.001f;
  static constexpr double kSlowest = 0.65;
  static constexpr float kStepDelay = 0.01f;
  static constexpr float kSlowMotionLength = 5.0f;  // from the catch to the climb back
  static constexpr float kPhysicsStepAtScale1 = 0.02f;
  // The physics step follows the time scale, so a slowed run keeps as many steps per scaled
  // second.
  static void SetPhysicsStep(platform::Time& t);

 private:
  void HealthDepletedFunction();
  void TookDamageFunction();
  void HealthRegained();
  void OnGameEnded();
  void AddPlays();
  // The end of slow motion's five seconds: they count only time in which the ramps ran.
  void StartClimb();

  // Grants a skin earned by a feat; `achievement` may be null.
  void GrantSkin(const char* ownershipKey, const char* noticeKey, const std::string* achievement);
  void QueueAchievement(const std::string& id);
};
