// The element pinned over the robot: it follows the pivot's screen point plus its offset every
// frame, and keeps its last place once the robot is gone.
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "player/UIFollowPlayer.h"
#include "tests/player/PlayerFixture.h"

namespace sparkbot::test {
namespace {

class UIFollowPlayerTest : public PlayerTest {
 protected:
  void SetUp() override {
    // 1080 x 1920 pixels over 20 world units of height: 96 pixels a unit, (0, 0) at the centre.
    platform::GameObject* cam = engine.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<platform::Camera>()->orthographicSize = 10.0f;
    MakeRobot();
    body->SetBodyType(platform::RigidbodyType2D::Kinematic);  // stays where the test puts it
    pivot = engine.CreateObject("Pivot", robot);
    pivot->transform.localPosition = {0.0f, 1.0f};
    platform::GameObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<platform::Canvas>();
    badge = engine.CreateObject("Badge", canvas);
    rect = badge->AddComponent<platform::RectTransform>();
    rect->sizeDelta = {200.0f, 60.0f};
    follow = badge->AddComponent<UIFollowPlayer>();
    follow->playerPivot = pivot;
    follow->offset = {0.0f, 40.0f};
  }
  platform::GameObject* pivot = nullptr;
  platform::GameObject* badge = nullptr;
  platform::RectTransform* rect = nullptr;
  UIFollowPlayer* follow = nullptr;
};

TEST_F(UIFollowPlayerTest, RidesOverThePivotAndStaysWhenTheRobotIsGone) {
  robot->transform.SetPosition({2.0f, 3.0f});
  Frame();
  // The pivot at (2, 4): 540 + 2 x 96, 960 + 4 x 96, then 40 pixels up.
  EXPECT_NEAR(rect->Position().x, 732.0f, 0.01f);
  EXPECT_NEAR(rect->Position().y, 1384.0f, 0.01f);

  robot->transform.SetPosition({-1.0f, 0.0f});
  Frame();
  EXPECT_NEAR(rect->Position().x, 444.0f, 0.01f);
  EXPECT_NEAR(rect->Position().y, 1096.0f, 0.01f);

  engine.Remove(robot);
  Frame();
  Frames(10);
  EXPECT_FALSE(follow->playerPivot);
  EXPECT_NEAR(rect->Position().x, 444.0f, 0.01f);
  EXPECT_NEAR(rect->Position().y, 1096.0f, 0.01f);
}

}  // namespace
}  // namespace sparkbot::test
