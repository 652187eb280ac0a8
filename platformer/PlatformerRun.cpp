// The platformer's attempt, its end and its pause.
#include "platformer/PlatformerRun.h"

#include <cmath>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "cosmetics/BackgroundSound.h"
#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pages.h"
#include "platformer/PlatformerMovement.h"

using platform::Show;

namespace {

std::string Seconds(float s) {
  // The text is cut to fit the 32 bytes, so a huge value is shortened and cannot overrun the
  // buffer. One decimal is kept: 12.34 gives "12.3 s".
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f s", static_cast<double>(s));
  return buf;
}

}  // namespace

PlatformerRun::PlatformerRun() = default;
PlatformerRun::~PlatformerRun() = default;

void PlatformerRun::OnCreated() {
  // A fresh attempt runs at normal speed, whatever the scene before it left behind.
  platform::Time& t = engine().time;
  t.timeScale = 1.0f;
  t.fixedDeltaTime = kPhysicsStep;
  _controls = std::make_unique<Controls>();
  _controls->Treatfall().PauseGame()->performed.Subscribe<&PlatformerRun::OnPauseKey>(this);
  engine().application().focusLost.Subscribe<&PlatformerRun::OnFocusLost>(this);
}

void PlatformerRun::OnFirstFrame() {
  Show(pausePanel, false);
  Show(endPanel, false);
  Show(hud, true);
}

void PlatformerRun::OnActivated() {
  // The controls exist only once OnCreated has run; a call before that does nothing.
  if (_controls && _controls->asset() != nullptr) _controls->asset()->Enable();
}

void PlatformerRun::OnDeactivated() {
  if (_controls && _controls->asset() != nullptr) _controls->asset()->Disable();
}

void PlatformerRun::OnPauseKey(platform::CallbackContext&) {
  PauseGame();
}

void PlatformerRun::OnFocusLost() {
  // Calls Pause and not PauseGame, whose toggle would close an open pause panel or, after the end,
  // load the main menu.
  if (!over_ && !paused_) Pause();
}

void PlatformerRun::OnFrame() {
  // Timer stops here for good, so it keeps the value shown on the end panel.
  if (over_) return;
  Timer += engine().time.deltaTime;
  if (platform::Text* t = timeText.Get()) t->text = Seconds(Timer);
  if (BelowScreen()) EndAttempt();
}

bool PlatformerRun::BelowScreen() const {
  PlatformerMovement* movement = character.Get();
  platform::Camera* camera = platform::Camera::Main();
  if (movement == nullptr || camera == nullptr) return false;
  // orthographicSize is half the view's height. With the camera at y 0 and size 5 the bottom is
  // -5, so the attempt ends once the character's top is under -5.5; exactly -5.5 still plays on.
  const float bottom = camera->transform().Position().y - camera->orthographicSize;
  // Without a collider the object's own position counts as its top.
  float top = movement->transform().Position().y;
  if (auto* collider = movement->GetComponent<platform::Collider>()) {
    const platform::Bounds2D b = collider->Bounds();
    top = b.center.y + b.size.y * 0.5f;
  }
  return top < bottom - kFallMargin;
}

void PlatformerRun::EndAttempt() {
  if (over_) return;
  // Set before Resume, which shows the in-play interface again only while the attempt is not over.
  over_ = true;
  // Ending during a pause must first undo it, or time would stay at zero and the pause panel would
  // stay open with the end panel.
  if (paused_) Resume();
  if (PlatformerMovement* movement = character.Get()) {
    movement->gameOver = true;
    // Held where it left the screen, rather than falling for ever.
    if (platform::Rigidbody2D* body = movement->rb.Get()) {
      body->SetGravityScale(0.0f);
      body->SetVelocity({0.0f, 0.0f});
    }
  }
  auto& prefs = engine().prefs();
  // Read before the write below, so the end panel can still show the old record. With nothing
  // stored, 0 is used and any positive time is a new best; an equal time is not.
  const float best = prefs.ReadFloat(saved::kPlatformerBestTime, 0.0f);
  const bool newBest = Timer > best;
  if (newBest) prefs.WriteFloat(saved::kPlatformerBestTime, Timer);
  if (platform::Text* t = resultText.Get()) t->text = "Time: " + Seconds(Timer);
  if (platform::Text* t = bestText.Get())
    t->text = newBest ? "New best: " + Seconds(Timer) : "Best: " + Seconds(best);
  Show(hud, false);
  Show(endPanel, true);
}

void PlatformerRun::PauseGame() {
  // Over: the key steps back, as it does from every page, here to the main menu.
  if (over_) {
    MainMenu();
    return;
  }
  if (paused_) {
    Resume();
  } else {
    Pause();
  }
}

void PlatformerRun::Pause() {
  if (over_ || paused_) return;
  paused_ = true;
  // Frames still come while paused, but their scaled time is zero, so Timer stands still. The
  // pause key keeps working because this class has its own controls, apart from the character's.
  engine().time.timeScale = 0.0f;
  // The character takes no input while the panel is open: its jump would wait and fire on resume.
  if (PlatformerMovement* movement = character.Get()) movement->SetEnabled(false);
  HoldSounds(true);
  Show(hud, false);
  Show(pausePanel, true);
}

void PlatformerRun::Resume() {
  // Without a pause to undo, nothing may change: the character's enabled state, the sounds and the
  // panels stay as they are.
  if (!paused_) return;
  paused_ = false;
  engine().time.timeScale = 1.0f;
  if (PlatformerMovement* movement = character.Get()) movement->SetEnabled(true);
  HoldSounds(false);
  Show(pausePanel, false);
  Show(hud, !over_);
}

void PlatformerRun::HoldSounds(bool held) {
  for (BackgroundSound* sound : engine().FindObjectsOfType<BackgroundSound>()) {
    if (held) {
      sound->Pause();
    } else {
      sound->UnPause();
    }
  }
}

void PlatformerRun::Leave() {
  platform::Time& t = engine().time;
  // Both exits can be taken from the pause panel, where the time scale is 0, so normal time is
  // restored before the next scene loads.
  t.timeScale = 1.0f;
  t.fixedDeltaTime = kPhysicsStep;
}

void PlatformerRun::Restart() {
  Leave();
  engine().LoadScene(engine().ActiveSceneIndex());
}

void PlatformerRun::MainMenu() {
  Leave();
  engine().LoadScene("MainMenuScreen");
}

void PlatformerRun::Describe(nlohmann::json& out) const {
  out["Timer"] = Timer;
  out["over"] = over_;
  out["paused"] = paused_;
}
