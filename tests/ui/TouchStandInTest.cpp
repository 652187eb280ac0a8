// A key standing in for a finger on an on-screen control: the control clicks on the release,
// a page on top takes the touch instead, a hidden control is not touched, and a control that
// vanishes while held still lets go.
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/Selectable.h"
#include "platform/ui/TouchStandIn.h"
#include "tests/ui/UiFixture.h"

namespace {

using platform::Button;
using platform::GameObject;

class StandIn : public ::testing::Test, public sparkbot::test::UiWorld {
 protected:
  void SetUp() override {
    GameObject* canvas = MakeCanvas("Canvas");
    jump = MakeBox("Jump", canvas, {800, 100, 200, 200})->AddComponent<Button>();
    jump->onClick.Subscribe([this] { ++clicks; });
    jump->gameObject->AddComponent<platform::TouchStandIn>("jump");
  }
  bool Press() {
    const bool pressed = keys.Press(engine, *events, "jump");
    Frame();
    return pressed;
  }
  void Release() {
    keys.Release(*events, "jump");
    Frame();
  }
  platform::TouchStandIns keys;
  Button* jump = nullptr;
  int clicks = 0;
};

TEST_F(StandIn, PressAndReleaseClickOnceOnTheRelease) {
  ASSERT_TRUE(Press());
  EXPECT_EQ(clicks, 0) << "a finger's click comes when it lifts";
  EXPECT_TRUE(Press()) << "held: a second press changes nothing";
  Release();
  EXPECT_EQ(clicks, 1);
  Release();  // nothing held
  EXPECT_EQ(clicks, 1);
  ASSERT_TRUE(Press());
  Release();
  EXPECT_EQ(clicks, 2);
}

TEST_F(StandIn, APageOnTopTakesTheTouch) {
  GameObject* pause = MakeCanvas("Pause", 5);
  MakeBox("Panel", pause, {0, 0, 1080, 1920});
  ASSERT_TRUE(Press());
  Release();
  EXPECT_EQ(clicks, 0);
}

TEST_F(StandIn, AHiddenControlIsNotTouchedAndOneThatVanishesWhileHeldLetsGo) {
  jump->gameObject->SetActive(false);
  EXPECT_FALSE(Press());
  jump->gameObject->SetActive(true);
  ASSERT_TRUE(Press());
  jump->gameObject->SetActive(false);
  Release();
  jump->gameObject->SetActive(true);
  // The stand-in finger is up again: the next press is a fresh touch that clicks.
  ASSERT_TRUE(Press());
  Release();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
