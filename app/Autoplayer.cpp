// The autoplayer bot and its summary.
#include "app/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

#include <nlohmann/json.hpp>

#include "objects/CandyBehaviour.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/OnScreenJoystick.h"
#include "platform/ui/RectTransform.h"
#include "player/ControlsManager.h"
#include "player/TiltInput.h"
#include "run/GameManager.h"
#include "scenes/endless/EndlessArena.h"

namespace sparkbot {

namespace {

namespace fo = Scripts::FallingObjects;

// Pointer ids of the bot's fingers: one steers, one taps the buttons.
constexpr int kSteerFinger = 11;
constexpr int kTapFinger = 12;

// A Lakrits this close sideways and this far above at most is one to get away from.
constexpr float kDangerWidth = 1.2f;
constexpr float kDangerHeight = 5.0f;
constexpr float kDodgeStep = 2.5f;
// Within this the robot stands still instead of wobbling about its target.
constexpr float kSettle = 0.15f;

constexpr const char* kJumpButton = "Canvas/RunInterface/Controls/RightButtons/JumpButton";
constexpr const char* kWipeButton = "Canvas/RunInterface/Controls/RightButtons/WipeButton";
constexpr const char* kLeftPad = "Canvas/RunInterface/Controls/LeftControls/DpadControl/LeftButton";
constexpr const char* kRightPad = "Canvas/RunInterface/Controls/LeftControls/DpadControl/RightButton";

platform::Vec2 Centre(const platform::Rect& r) {
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

bool PixelCentre(const platform::Engine& engine, const std::string& path, platform::Vec2& out) {
  platform::GameObject* o = engine.FindByPath(path);
  if (o == nullptr || !o->ActiveInHierarchy()) return false;
  auto* rt = o->GetComponent<platform::RectTransform>();
  if (rt == nullptr) return false;
  out = Centre(rt->PixelRect());
  return true;
}

double Rounded(double v) {
  return std::round(v * 1000.0) / 1000.0;
}

}  // namespace

std::string AutoplaySummary::ToJson() const {
  nlohmann::json j = {{"score", score},
                      {"timeSurvived", Rounded(timeSurvived)},
                      {"jumps", jumps},
                      {"coins", coins},
                      {"deaths", deaths}};
  return j.dump();
}

Autoplayer::Autoplayer(platform::Engine& engine, std::uint64_t seed) : engine_(engine), random_(seed) {}

void Autoplayer::Refresh() {
  // Looked up once per scene: scanning every object each frame would cost more than the game.
  if (sceneLoads_ == engine_.SceneLoads() && robot_) return;
  sceneLoads_ = engine_.SceneLoads();
  controls_ = engine_.FindObjectOfType<ControlsManager>();
  tilt_ = nullptr;
  if (ControlsManager* m = controls_.Get(); m != nullptr && !m->controlMethods.empty()) {
    if (platform::GameObject* o = m->controlMethods[0].Get()) tilt_ = o->GetComponent<TiltInput>();
  }
  robot_ = engine_.FindWithTag("Player");
}

Autoplayer::Method Autoplayer::ActiveMethod() const {
  ControlsManager* manager = controls_.Get();
  if (manager == nullptr) return Method::None;
  const Method kinds[] = {Method::Tilt, Method::Joystick, Method::Dpad};
  for (std::size_t i = 0; i < manager->controlMethods.size() && i < 3; ++i) {
    platform::GameObject* o = manager->controlMethods[i].Get();
    if (o != nullptr && o->ActiveInHierarchy()) return kinds[i];
  }
  return Method::None;
}

float Autoplayer::DesiredDirection() const {
  platform::GameObject* robot = robot_.Get();
  if (robot == nullptr) return 0.0f;
  const platform::Vec2 me = robot->transform.Position();

  float targetX = me.x;
  float best = std::numeric_limits<float>::max();
  float dangerX = 0.0f;
  bool danger = false;
  for (const auto& object : engine_.Objects()) {
    // The arena puts every falling object on its own layer; only those are looked into.
    if ((object->layer != kFallingLayer && object->layer != kMeteorLayer) || !object->ActiveInHierarchy() ||
        object->IsPendingRemoval())
      continue;
    auto* thing = object->GetComponent<fo::CandyBehaviour>();
    if (thing == nullptr || thing->HasEnded()) continue;
    const platform::Vec2 p = thing->transform().Position();
    if (p.y < me.y - 0.5f) continue;      // already below the robot
    if (object->layer == kMeteorLayer) {  // the meteors, and only they, fall on a layer of their own
      if (std::fabs(p.x - me.x) < kDangerWidth && p.y - me.y < kDangerHeight && !danger) {
        danger = true;
        dangerX = p.x;
      }
      continue;
    }
    // The lowest one first: it lands soonest.
    const float urgency = (p.y - me.y) + 0.3f * std::fabs(p.x - me.x);
    if (urgency < best) {
      best = urgency;
      targetX = p.x;
    }
  }
  if (danger) targetX = me.x + (me.x >= dangerX ? kDodgeStep : -kDodgeStep);
  const float gap = targetX - me.x;
  if (std::fabs(gap) < kSettle) return 0.0f;
  return std::clamp(gap * 1.5f, -1.0f, 1.0f);
}

void Autoplayer::Step() {
  Refresh();
  // A new player's first run opens with the help screen, time frozen behind it: close it as a
  // player would.
  for (const char* close : {"Canvas/FirstTimeScreen/Close", "Canvas/FirstTimeScreenP2/Close"}) {
    platform::GameObject* button = engine_.FindByPath(close);
    if (button != nullptr && button->ActiveInHierarchy()) {
      Tap(close, 7);
      return;
    }
  }
  GameManager* manager = GameManager::Instance();
  if (manager == nullptr || manager->GameOver()) {
    ReleaseAll();
    return;
  }
  const Method method = ActiveMethod();
  if (method != heldMethod_) ReleaseAll();
  heldMethod_ = method;
  Steer(method, DesiredDirection());

  // Now and then a jump; a wipe when one is left, about every 20 seconds.
  if (random_.Range(0, 180) == 0 && Tap(kJumpButton, kTapFinger)) ++jumpPresses_;
  if (framesToNextWipe_ <= 0) {
    framesToNextWipe_ = random_.Range(1800, 3000);
  } else if (--framesToNextWipe_ == 0 && manager->wipes > 0 && Tap(kWipeButton, kTapFinger + 1)) {
    ++wipePresses_;
  }
}

void Autoplayer::Steer(Method method, float direction) {
  switch (method) {
    case Method::Tilt:
      SteerTilt(direction);
      break;
    case Method::Joystick:
      SteerJoystick(direction);
      break;
    case Method::Dpad:
      SteerDpad(direction);
      break;
    case Method::None:
      break;
  }
}

void Autoplayer::SteerTilt(float direction) {
  auto* input = platform::InputSystem::Current();
  auto* sensor = input != nullptr ? input->First<platform::Accelerometer>() : nullptr;
  TiltInput* tilt = tilt_.Get();
  if (sensor == nullptr || tilt == nullptr) return;
  // The reading that gives `direction` with the player's own calibration, sensitivity and dead zone.
  const float sensitivity = tilt->sensitivity != 0.0f ? tilt->sensitivity : 1.0f;
  float offset = direction / sensitivity;
  if (offset != 0.0f) offset += std::copysign(tilt->deadzone, offset);
  sensor->SetAcceleration({tilt->calibratedTilt + offset, 0.0f, -1.0f});
}

void Autoplayer::SteerJoystick(float direction) {
  auto* events = engine_.Service<platform::EventSystem>();
  ControlsManager* manager = controls_.Get();
  platform::GameObject* o =
      manager != nullptr && manager->controlMethods.size() > 1 ? manager->controlMethods[1].Get() : nullptr;
  if (events == nullptr || o == nullptr) return;
  auto* rt = o->GetComponent<platform::RectTransform>();
  auto* stick = o->GetComponent<platform::OnScreenJoystick>();
  if (rt == nullptr || stick == nullptr) return;
  const platform::Rect pixels = rt->PixelRect();
  const platform::Vec2 centre = Centre(pixels);
  if (direction == 0.0f) {
    if (joystickHeld_) events->PointerUp(centre, kSteerFinger);
    joystickHeld_ = false;
    return;
  }
  if (!joystickHeld_) events->PointerDown(centre, kSteerFinger);
  joystickHeld_ = true;
  // Half the travel is full speed; the travel is the stick's range in its own layout units.
  const float unitsToPixels = rt->sizeDelta.x != 0.0f ? pixels.width / rt->sizeDelta.x : 1.0f;
  events->PointerMove({centre.x + direction * 0.5f * stick->movementRange * unitsToPixels, centre.y},
                      kSteerFinger);
}

void Autoplayer::SteerDpad(float direction) {
  auto* events = engine_.Service<platform::EventSystem>();
  if (events == nullptr) return;
  const int want = direction > 0.3f ? 1 : (direction < -0.3f ? -1 : 0);
  if (want == dpadHeld_) return;
  platform::Vec2 at;
  if (dpadHeld_ != 0 && PixelCentre(engine_, dpadHeld_ < 0 ? kLeftPad : kRightPad, at)) {
    // Path lookups only when the held button changes, a few times a second at most.
    events->PointerUp(at, kSteerFinger);
  }
  dpadHeld_ = 0;
  if (want != 0 && PixelCentre(engine_, want < 0 ? kLeftPad : kRightPad, at)) {
    events->PointerDown(at, kSteerFinger);
    dpadHeld_ = want;
  }
}

void Autoplayer::ReleaseAll() {
  switch (heldMethod_) {
    case Method::Tilt:
      SteerTilt(0.0f);
      break;
    case Method::Joystick:
      SteerJoystick(0.0f);
      break;
    case Method::Dpad:
      SteerDpad(0.0f);
      break;
    case Method::None:
      break;
  }
}

bool Autoplayer::Tap(const std::string& path, int pointerId) {
  auto* events = engine_.Service<platform::EventSystem>();
  platform::Vec2 at;
  if (events == nullptr || !PixelCentre(engine_, path, at)) return false;
  events->PointerDown(at, pointerId);
  events->PointerUp(at, pointerId);
  return true;
}

bool PlayAutoplayRun(platform::Engine& engine, double seconds, int fps, AutoplaySummary& summary) {
  summary = {};
  // The bot's own draws come from a generator of their own, seeded from the game's, so the
  // bot does not shift the game's random sequence from one frame to the next.
  const std::uint64_t seed = engine.random.NextU32();
  if (!engine.LoadSceneNow("Endless")) return false;
  const int startMoney = engine.prefs().ReadInt("money", 0);
  Autoplayer bot(engine, seed);
  const double dt = 1.0 / std::max(1, fps);
  const long frames = static_cast<long>(std::ceil(std::max(0.0, seconds) * std::max(1, fps)));
  for (long i = 0; i < frames; ++i) {
    bot.Step();
    engine.Frame(dt);
    GameManager* manager = GameManager::Instance();
    if (manager != nullptr && manager->GameOver()) break;
  }
  if (GameManager* manager = GameManager::Instance()) {
    summary.score = manager->Score();
    summary.timeSurvived = manager->Timer;
    summary.jumps = manager->jumps;
    summary.deaths = manager->GameOver() ? 1 : 0;
  }
  summary.coins = engine.prefs().ReadInt("money", 0) - startMoney;
  return true;
}

int RunAutoplay(platform::Engine& engine, double seconds, int fps, std::ostream& out) {
  AutoplaySummary summary;
  if (!PlayAutoplayRun(engine, seconds, fps, summary)) {
    out << nlohmann::json{{"error", "no scene named \"Endless\""}}.dump() << "\n";
    return 2;
  }
  out << summary.ToJson() << "\n";
  return 0;
}

}  // namespace sparkbot
