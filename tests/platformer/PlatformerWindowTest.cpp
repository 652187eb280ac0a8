// The platformer scene played in a real window, each moment saved as a PNG (kept in the build
// folder for a look): the character in the air over the platforms, and the end panel after it
// fell. Skips when there is no display (run under xvfb-run).
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/desktop/DesktopShell.h"
#include "platform/input/InputSystem.h"
#include "platformer/PlatformerMovement.h"
#include "platformer/PlatformerRun.h"
#include "scenes/Game.h"

namespace sparkbot::test {
namespace {

namespace fs = std::filesystem;

class PlatformerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      GTEST_SKIP() << "no display";
    }
    dir = fs::path(PLATFORMER_SHOT_DIR);
    fs::create_directories(dir);
  }

  // One launch on "Platformer"; `act` runs before each frame with the frame's number.
  fs::path Shoot(const std::string& name, int frames, std::function<void(platform::Engine&, int)> act) {
    platform::Engine engine;
    engine.SetPreferenceStore(std::make_shared<platform::MemoryPreferenceStore>());
    platform::DesktopOptions options;
    options.windowed = std::make_pair(540, 960);
    options.screenshot = dir / (name + ".png");
    options.frames = frames;
    options.dataDir = dir;
    int frame = 0;
    options.beforeFrame = [&] { act(engine, frame++); };
    fs::remove(*options.screenshot);
    const int rc = platform::RunDesktop(
        engine, options, [](platform::Engine& e) { InstallGame(e, GameOptions{.headless = false}); },
        [](platform::Engine& e) { return e.LoadSceneNow("Platformer"); });
    EXPECT_EQ(rc, 0) << name;
    EXPECT_TRUE(fs::exists(*options.screenshot)) << name;
    return *options.screenshot;
  }
  static void Drive(platform::Engine& e, const std::string& verb, const std::string& path) {
    if (auto* input = e.Service<platform::InputSystem>()) input->RunCommand(verb, {path});
  }
  static PlatformerMovement* Character(platform::Engine& e) {
    platform::GameObject* o = e.Find("Character");
    return o != nullptr ? o->GetComponent<PlatformerMovement>() : nullptr;
  }

  fs::path dir;
};

TEST_F(PlatformerWindowTest, RunningJumpingAndTheEndPanel) {
  // Running right from the ground start and jumping for the first platform: the shot catches
  // the character at the top of its jump, in its jump frame.
  bool airborne = false;
  Shoot("jumping", 200, [&](platform::Engine& e, int f) {
    if (f == 1) Drive(e, "press", "<Keyboard>/d");
    if (f == 150) Drive(e, "press", "<Keyboard>/space");
    if (f == 152) Drive(e, "release", "<Keyboard>/space");
    if (f == 199) {
      if (PlatformerMovement* m = Character(e)) airborne = !m->IsGrounded();
    }
  });
  EXPECT_TRUE(airborne);

  // Standing still, carried into the left wall and off the ground start: the end panel.
  bool over = false;
  Shoot("fallen", 900, [&](platform::Engine& e, int f) {
    if (f == 899) {
      if (platform::GameObject* o = e.Find("Attempt")) over = o->GetComponent<PlatformerRun>()->Over();
    }
  });
  EXPECT_TRUE(over);
}

}  // namespace
}  // namespace sparkbot::test
