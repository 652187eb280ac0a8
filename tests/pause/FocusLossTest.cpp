// A run when the player turns away from the window (the platform raises the application's
// focusLost): a run in play pauses with its panel up for the return; what already stands still
// stays as it is.
#include <functional>
#include <string>

#include "tests/pause/PauseFixture.h"

namespace sparkbot::test {
namespace {

class FocusLossTest : public PauseFixture {
 public:
  using PauseFixture::EndRun;
  using PauseFixture::RampValues;
  void TurnAway() { engine.application().focusLost.Raise(); }
};

TEST_F(FocusLossTest, ARunInPlayPausesWithItsPanelUp) {
  LoadEndless();
  Frame();
  TurnAway();
  EXPECT_TRUE(PauseMenu::GameIsPaused);
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  RampValues();
  EXPECT_EQ(Scale(), 0.0f);
  // Back at the window, the pause key resumes as after any pause.
  Escape();
  RampValues();
  EXPECT_EQ(Scale(), 1.0f);
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
}

// What stands still already is left alone: the page the player was on stays open.
TEST_F(FocusLossTest, WhatStandsStillStaysAsItIs) {
  struct Case {
    const char* what;
    std::function<void(FocusLossTest&)> before;
    const char* shown;  // the page still up after the focus loss
    bool paused;
  };
  const Case cases[] = {
      {"the death screen",
       [](FocusLossTest& t) {
         t.EndRun();
         t.RampValues();
       },
       "Canvas/DeathScreen", false},
      {"the settings page of a pause",
       [](FocusLossTest& t) {
         t.Escape();
         t.RampValues();
         t.Click("Canvas/PausePanel/Settings");
         t.Frame();
       },
       "Canvas/Settings", true},
  };
  for (const Case& c : cases) {
    LoadEndless();
    Frame();
    c.before(*this);
    ASSERT_TRUE(Shown(c.shown)) << c.what;
    const float scale = Scale();
    TurnAway();
    Frame();
    EXPECT_TRUE(Shown(c.shown)) << c.what;
    EXPECT_FALSE(Shown("Canvas/PausePanel")) << c.what;
    EXPECT_EQ(PauseMenu::GameIsPaused, c.paused) << c.what;
    EXPECT_EQ(Scale(), scale) << c.what;
  }
}

// Turned away while the run climbs back from a pause: it pauses again once the climb is over,
// rather than playing on behind the player's back.
TEST_F(FocusLossTest, DuringTheClimbBackTheRunPausesAtItsEnd) {
  LoadEndless();
  Escape();
  RampValues();
  Escape();
  for (int i = 0; i < 30; ++i) Frame();
  ASSERT_GT(Scale(), 0.0f);
  ASSERT_LT(Scale(), 1.0f);
  TurnAway();
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  RampValues();
  EXPECT_TRUE(PauseMenu::GameIsPaused);
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  EXPECT_EQ(Scale(), 0.0f);
}

}  // namespace
}  // namespace sparkbot::test
