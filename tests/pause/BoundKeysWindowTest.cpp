// The player's keys in a real window: keys pushed as the window system delivers them reach the
// run through the shell, so a jump key chosen on the settings page jumps (and the old one no
// longer does), a chosen wipe key wipes and a chosen pause key pauses. Skips when there is no
// display (run under xvfb-run).
#include <SDL.h>

#include <string>

#include <gtest/gtest.h>

#include "keys/Keys.h"
#include "run/GameManager.h"
#include "tests/common/WindowShot.h"

namespace sparkbot::test {
namespace {

void PushKey(SDL_Scancode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.type = e.type;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = key;
  e.key.keysym.sym = SDL_GetKeyFromScancode(key);
  SDL_PushEvent(&e);
}

class BoundKeysWindowTest : public WindowShotTest {
 protected:
  BoundKeysWindowTest() : WindowShotTest(PAUSE_SHOT_DIR) {}
};

struct Counts {
  int jumps = -1;
  int wipes = -1;
};

TEST_F(BoundKeysWindowTest, TheChosenKeysJumpWipeAndPauseAndTheOldOnesNoLonger) {
  struct Case {
    const char* name;
    const char* stored;  // the stored key list, or null for the defaults
    SDL_Scancode jump, oldJump, wipe, oldWipe, pause;
  };
  const Case cases[] = {
      {"defaults", nullptr, SDL_SCANCODE_SPACE, SDL_SCANCODE_K, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_U,
       SDL_SCANCODE_ESCAPE},
      {"rebound", "left=a,right=d,jump=k,wipe=u,pause=p", SDL_SCANCODE_K, SDL_SCANCODE_SPACE, SDL_SCANCODE_U,
       SDL_SCANCODE_LSHIFT, SDL_SCANCODE_P},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each key is pressed for a few frames, then the robot has a second to land.
    Counts afterOld, afterNew;
    bool paused = false;
    Shoot({.name = std::string("bound-keys-") + c.name,
           .frames = 560,
           .prepare =
               [&](platform::PreferenceStore& p) {
                 p.WriteInt(saved::kHasPlayedTutorial, 1);
                 p.WriteInt(saved::kDeaths, 1);
                 if (c.stored != nullptr) p.WriteString(saved::kKeyBindings, c.stored);
               },
           .act =
               [&](platform::Engine& e, int f) {
                 auto* m = e.FindObjectOfType<GameManager>();
                 if (f == 40) PushKey(c.oldJump, true);
                 if (f == 44) PushKey(c.oldJump, false);
                 if (f == 60) PushKey(c.oldWipe, true);
                 if (f == 64) PushKey(c.oldWipe, false);
                 if (f == 200 && m != nullptr) afterOld = {m->jumps, m->wipes};
                 if (f == 210) PushKey(c.jump, true);
                 if (f == 214) PushKey(c.jump, false);
                 if (f == 230) PushKey(c.wipe, true);
                 if (f == 234) PushKey(c.wipe, false);
                 if (f == 400 && m != nullptr) afterNew = {m->jumps, m->wipes};
                 if (f == 420) PushKey(c.pause, true);
                 if (f == 424) PushKey(c.pause, false);
                 if (f == 550) {
                   platform::GameObject* panel = e.FindByPath("Canvas/PausePanel");
                   paused = panel != nullptr && panel->ActiveInHierarchy();
                 }
               }});
    ASSERT_GE(afterOld.jumps, 0) << "no run by frame 200";
    EXPECT_EQ(afterOld.jumps, 0) << "the key that is not the jump key jumped";
    EXPECT_EQ(afterOld.wipes, 3) << "the key that is not the wipe key wiped";
    EXPECT_EQ(afterNew.jumps, 1);
    EXPECT_EQ(afterNew.wipes, 2);
    EXPECT_TRUE(paused);
  }
}

}  // namespace
}  // namespace sparkbot::test
