// A simple bot that plays a run of "Endless" through the same inputs a player uses: it reads
// which control method the scene made active and tilts the accelerometer, drags the on-screen
// joystick or holds the d-pad buttons, toward the nearest thing worth catching and away from a
// Lakrits overhead; now and then it presses the jump and wipe buttons. It is the load for the
// benchmarks and a smoke test that needs no display.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"

class ControlsManager;
class GameManager;
class TiltInput;

namespace sparkbot {

struct AutoplaySummary {
  int score = 0;
  double timeSurvived = 0.0;  // the run's timer when it ended, or when the bot stopped
  int jumps = 0;
  int coins = 0;   // the coin balance's growth over the run
  int deaths = 0;  // 1 when the run ended
  std::string ToJson() const;
};

class Autoplayer {
 public:
  Autoplayer(platform::Engine& engine, std::uint64_t seed);

  // Looks at the scene and queues this frame's input; call it before each engine frame.
  void Step();

  // The horizontal value the bot wants, in [-1, 1], from where the robot and the falling
  // objects are now.
  float DesiredDirection() const;

  int JumpsPressed() const { return jumpPresses_; }
  int WipesPressed() const { return wipePresses_; }

 private:
  enum class Method { None, Tilt, Joystick, Dpad };
  void Refresh();
  Method ActiveMethod() const;
  void Steer(Method method, float direction);
  void SteerTilt(float direction);
  void SteerJoystick(float direction);
  void SteerDpad(float direction);
  void ReleaseAll();
  // A press and release on a UI object, which the next input step turns into a click.
  bool Tap(const std::string& path, int pointerId);

  platform::Engine& engine_;
  platform::Random random_;
  std::uint64_t sceneLoads_ = 0;
  platform::Ref<ControlsManager> controls_;
  platform::Ref<TiltInput> tilt_;
  platform::Ref<platform::GameObject> robot_;
  Method heldMethod_ = Method::None;
  bool joystickHeld_ = false;
  int dpadHeld_ = 0;  // -1 left, +1 right
  int jumpPresses_ = 0;
  int wipePresses_ = 0;
  int framesToNextWipe_ = 0;
};

// Plays one run of "Endless" for up to `seconds` at `fps` frames per second (it stops early when
// the run ends) and prints one JSON summary line. The engine must be set up (modules, scenes,
// store); the bot's own choices follow the engine's random seed. Returns 0, or 2 when the scene
// is missing.
int RunAutoplay(platform::Engine& engine, double seconds, int fps, std::ostream& out);
// The same, giving the summary instead of printing it.
bool PlayAutoplayRun(platform::Engine& engine, double seconds, int fps, AutoplaySummary& summary);

}  // namespace sparkbot
