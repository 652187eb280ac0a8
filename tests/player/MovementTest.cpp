// The robot's movement: velocity at the run's speed, facing, the ground-only jump and its count,
// and nothing after the end of the run.
#include <gtest/gtest.h>

#include "tests/player/PlayerFixture.h"

namespace sparkbot::test {
namespace {

struct FacingCase {
  float startScale;
  float input;
  float expectedScale;
};

class FacingTest : public PlayerTest, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(FacingTest, TurnsOnlyBeyondAFifthOfTheInput) {
  MovementScript* m = MakeRobot();
  robot->transform.localScale = {GetParam().startScale, 1.0f};
  m->MovementFunction(GetParam().input);
  EXPECT_EQ(robot->transform.localScale, (platform::Vec2{GetParam().expectedScale, 1.0f}));
}

INSTANTIATE_TEST_SUITE_P(Inputs, FacingTest,
                         ::testing::Values(FacingCase{-1.0f, 0.2f, -1.0f}, FacingCase{1.0f, -0.2f, 1.0f},
                                           FacingCase{-1.0f, 0.21f, 1.0f}, FacingCase{1.0f, -0.21f, -1.0f},
                                           FacingCase{-1.0f, 0.0f, -1.0f}, FacingCase{1.0f, -1.0f, -1.0f}));

TEST_F(PlayerTest, UnflippableSkinOrNoSkinYetNeverMirrors) {
  for (bool withSkin : {true, false}) {
    MovementScript* m = MakeRobot(/*flippable=*/false, withSkin);
    for (float input : {-1.0f, 1.0f, -0.5f}) m->MovementFunction(input);
    EXPECT_EQ(robot->transform.localScale, (platform::Vec2{1.0f, 1.0f})) << "with skin: " << withSkin;
  }
}

TEST_F(PlayerTest, HorizontalVelocityIsSpeedTimesGameSpeedAndKeepsTheFall) {
  MovementScript* m = MakeRobot();
  manager->gameSpeed = 2.0f;
  body->SetVelocity({0.0f, -3.0f});
  m->MovementFunction(1.0f);
  EXPECT_EQ(body->Velocity(), (platform::Vec2{8.0f, -3.0f}));
  m->MovementFunction(-0.5f);
  EXPECT_EQ(body->Velocity(), (platform::Vec2{-4.0f, -3.0f}));
  // No sliding: an input of 0 stops the robot at once.
  m->MovementFunction(0.0f);
  EXPECT_EQ(body->Velocity(), (platform::Vec2{0.0f, -3.0f}));
}

TEST_F(PlayerTest, JumpWhileStillFallingGivesExactlyTheJumpHeight) {
  MovementScript* m = MakeRobot();
  Frame();
  body->SetVelocity({1.5f, -4.0f});
  m->Jump();
  EXPECT_EQ(body->Velocity(), (platform::Vec2{1.5f, m->jumpHeight}));
  EXPECT_EQ(manager->jumps, 1);
}

TEST_F(PlayerTest, TwoJumpsBeforeTheNextPhysicsStepBothCount) {
  MovementScript* m = MakeRobot();
  Frame();
  m->Jump();
  m->Jump();
  EXPECT_EQ(manager->jumps, 2);
  // Once the body has left the ground there is no air jump.
  Seconds(0.2);
  const float vy = body->Velocity().y;
  m->Jump();
  EXPECT_EQ(manager->jumps, 2);
  EXPECT_EQ(body->Velocity().y, vy);
}

TEST_F(PlayerTest, InTheAirOrOverLayersOutsideTheMaskThereIsNoJump) {
  MovementScript* m = MakeRobot();
  Frame();
  // The cast reaches 0.1 below the robot: 0.2 above the floor is already the air.
  robot->transform.SetPosition({0.0f, 0.7f});
  world->SyncTransforms();
  m->Jump();
  EXPECT_EQ(manager->jumps, 0);
  // Standing on the floor but with the floor's layer left out of the mask: not grounded.
  robot->transform.SetPosition({0.0f, 0.5f});
  world->SyncTransforms();
  m->_groundCheckLayers = platform::LayerBit(3);
  m->Jump();
  EXPECT_EQ(manager->jumps, 0);
}

TEST_F(PlayerTest, AfterTheEndSidewaysMotionStopsTheFallGoesOnAndJumpsDoNothing) {
  MovementScript* m = MakeRobot();
  Frame();
  m->MovementFunction(1.0f);
  robot->transform.localScale = {1.0f, 1.0f};
  EndRun();
  ASSERT_TRUE(manager->GameOver());
  body->SetVelocity({5.0f, -2.0f});
  m->MovementFunction(-1.0f);
  EXPECT_EQ(body->Velocity(), (platform::Vec2{0.0f, -2.0f}));
  EXPECT_EQ(robot->transform.localScale.x, 1.0f);  // facing untouched
  m->Jump();
  EXPECT_EQ(manager->jumps, 0);
  EXPECT_EQ(body->Velocity().y, -2.0f);
}

}  // namespace
}  // namespace sparkbot::test
