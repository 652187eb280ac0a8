// SDL's events as the game takes them: keys reach the keyboard device once (repeats do not
// press again), the shell's own keys and the window's events go to the shell's hooks, the mouse
// lands on the game pixel under it, and the view sizes the touchscreen. SDL's event queue runs
// without a display, so the pump is followed from a pushed event to the device.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/InputDevice.h"
#include "platform/input/InputSystem.h"
#include "platform/shell/ShellEvents.h"

namespace {

using namespace platform;

SDL_Event Key(bool down, SDL_Scancode key, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.type = e.type;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = key;
  return e;
}

SDL_Event MouseButton(bool down, Uint8 button, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.type = e.type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

class ShellEventsTest : public ::testing::Test {
 protected:
  ShellEventsTest() : input(InputSystem::Install(engine)) {
    // A high-density display, two pixels a point, the window wider than the game.
    events.SetView(WindowView::Of(2000, 1920, 1000, 960));
  }

  bool KeyDown(const char* name) const { return input->First<Keyboard>()->IsKeyDown(name); }
  bool BackDown() const { return input->First<SystemKeys>()->back()->IsPressed(); }

  Engine engine;
  std::shared_ptr<InputSystem> input;
  ShellEvents events{engine};
};

TEST_F(ShellEventsTest, KeysReachTheKeyboardOnceAndARepeatPressesNothing) {
  struct Step {
    SDL_Event event;
    bool spaceDown;
  };
  const Step steps[] = {
      {Key(true, SDL_SCANCODE_SPACE), true},
      {Key(true, SDL_SCANCODE_SPACE, 1), true},
      {Key(false, SDL_SCANCODE_SPACE), false},
      // A repeat arriving after the release (its key-up was handled first) must not hold it.
      {Key(true, SDL_SCANCODE_SPACE, 1), false},
  };
  int i = 0;
  for (const Step& s : steps) {
    events.Handle(s.event);
    input->Update();
    EXPECT_EQ(KeyDown("space"), s.spaceDown) << "step " << i++;
  }
}

TEST_F(ShellEventsTest, TheSystemBackKeyAndTheMousesBackButtonAreThePhonesBack) {
  for (const bool down : {true, false}) {
    events.Handle(Key(down, SDL_SCANCODE_AC_BACK));
    input->Update();
    EXPECT_EQ(BackDown(), down) << "the Back key";
  }
  for (const bool down : {true, false}) {
    events.Handle(MouseButton(down, SDL_BUTTON_X1, 10, 10));
    input->Update();
    EXPECT_EQ(BackDown(), down) << "the mouse's back button";
  }
}

TEST_F(ShellEventsTest, TheShellIsOfferedEachKeyOnceAsItGoesDown) {
  std::vector<SDL_Scancode> offered;
  events.hooks.keyDown = [&](const SDL_KeyboardEvent& e) { offered.push_back(e.keysym.scancode); };
  events.Handle(Key(true, SDL_SCANCODE_F11));
  events.Handle(Key(true, SDL_SCANCODE_F11, 1));
  events.Handle(Key(false, SDL_SCANCODE_F11));
  events.Handle(Key(true, SDL_SCANCODE_F3));
  EXPECT_EQ(offered, (std::vector<SDL_Scancode>{SDL_SCANCODE_F11, SDL_SCANCODE_F3}));
}

TEST_F(ShellEventsTest, QuitAndTheWindowsEventsGoToTheShell) {
  int quits = 0;
  std::vector<Uint8> window;
  events.hooks.quit = [&] { ++quits; };
  events.hooks.window = [&](const SDL_WindowEvent& e) { window.push_back(e.event); };
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event minimised{};
  minimised.type = SDL_WINDOWEVENT;
  minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
  events.Handle(quit);
  events.Handle(minimised);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(window, std::vector<Uint8>{SDL_WINDOWEVENT_MINIMIZED});

  // Without hooks (a shell that has not set them yet) the same events are dropped.
  events.hooks = {};
  events.Handle(quit);
  events.Handle(minimised);
  EXPECT_EQ(quits, 1);
}

TEST_F(ShellEventsTest, TheMouseLandsOnTheGamePixelUnderIt) {
  // The game is 1080 x 1920 pixels in the middle of 2000: its left edge is at pixel 460, point 230.
  events.Handle(MouseButton(true, SDL_BUTTON_LEFT, 230, 960));
  input->Update();
  const auto* mouse = input->First<Mouse>();
  EXPECT_TRUE(mouse->leftButton()->IsPressed());
  EXPECT_FLOAT_EQ(mouse->ReadPosition().x, 0.0f);
  EXPECT_FLOAT_EQ(mouse->ReadPosition().y, 0.0f);

  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 500;
  move.motion.y = 0;
  events.Handle(move);
  events.Handle(MouseButton(false, SDL_BUTTON_LEFT, 500, 0));
  input->Update();
  EXPECT_FALSE(mouse->leftButton()->IsPressed());
  EXPECT_FLOAT_EQ(mouse->ReadPosition().x, 540.0f);
  EXPECT_FLOAT_EQ(mouse->ReadPosition().y, 1920.0f);
}

TEST_F(ShellEventsTest, TheViewSizesTheTouchscreen) {
  events.SetView(WindowView::Of(1920, 1080, 1920, 1080));
  const Vec2 size = input->First<Touchscreen>()->screenSize;
  EXPECT_FLOAT_EQ(size.x, 607.0f);
  EXPECT_FLOAT_EQ(size.y, 1080.0f);
}

TEST_F(ShellEventsTest, ThePumpTakesEveryQueuedEvent) {
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_Event a = Key(true, SDL_SCANCODE_A);
  SDL_Event left = Key(true, SDL_SCANCODE_LEFT);
  ASSERT_EQ(SDL_PushEvent(&a), 1);
  ASSERT_EQ(SDL_PushEvent(&left), 1);
  events.Pump();
  input->Update();
  EXPECT_TRUE(KeyDown("a"));
  EXPECT_TRUE(KeyDown("leftArrow"));
  SDL_Event rest;
  EXPECT_EQ(SDL_PollEvent(&rest), 0) << "the queue is empty";
  SDL_Quit();
}

}  // namespace
