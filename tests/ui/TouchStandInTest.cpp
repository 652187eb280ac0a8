// A key standing in for a finger on an on-screen control: the control clicks on the release,
// a page on top takes the touch instead, a hidden control is not touched, and a control that
// vanishes while held still lets go; a last resort acts only while its control is hidden and
// nothing lies on top.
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
  int pageClicks = 0;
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

// The first run hides the jump button, but the key must still jump: a last resort at its place.
class LastResort : public StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    key = MakeBox("JumpKey", jump->gameObject->Parent(), {800, 100, 200, 200}, false);
    key->AddComponent<platform::TouchStandIn>("jump")->onRelease = [this] { ++direct; };
  }
  GameObject* key = nullptr;
  int direct = 0;
};

TEST_F(LastResort, ServesOnlyWhileTheControlIsHiddenAndOnTheRelease) {
  ASSERT_TRUE(Press());
  Release();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(direct, 0) << "the shown control takes the key";

  jump->gameObject->SetActive(false);
  ASSERT_TRUE(Press());
  EXPECT_EQ(direct, 0) << "acts on the release, as the control's click would";
  EXPECT_TRUE(Press()) << "held: a second press changes nothing";
  Release();
  EXPECT_EQ(direct, 1);
  Release();
  EXPECT_EQ(direct, 1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(LastResort, APageOnTopTakesTheTouchAndAHiddenLastResortDoesNothing) {
  jump->gameObject->SetActive(false);
  GameObject* pause = MakeCanvas("Pause", 5);
  GameObject* panel = MakeBox("Panel", pause, {0, 0, 1080, 1920});
  panel->AddComponent<Button>()->onClick.Subscribe([this] { ++pageClicks; });
  ASSERT_TRUE(Press());
  Release();
  EXPECT_EQ(direct, 0);
  EXPECT_EQ(pageClicks, 1) << "the page took the touch, as from a finger";

  pause->SetActive(false);
  key->SetActive(false);
  EXPECT_FALSE(Press());
  // Hidden between the press and the release: nothing happens, as for a vanished control.
  key->SetActive(true);
  ASSERT_TRUE(Press());
  key->SetActive(false);
  Release();
  EXPECT_EQ(direct, 0);
}

}  // namespace
