// The platformer character: the narrowed ground check, what may jump it, and the direct
// horizontal motion of exactly speed x the physics step.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platformer/PlatformerLook.h"
#include "tests/platformer/PlatformerFixture.h"

namespace sparkbot::test {
namespace {

struct GroundCase {
  const char* name;
  platform::Vec2 at;  // the character's centre; the ledge's top is at y 0, its right edge at x 2
  bool grounded;
};

class GroundCheck : public PlatformerTest, public ::testing::WithParamInterface<GroundCase> {};

// The box is the collider's shrunk by 1.1 and cast 0.11 down: a gap or an overhang that the
// endless robot's full-size check would still stand on is air here.
TEST_P(GroundCheck, NarrowedBoxCastElevenHundredthsDown) {
  MakeGround();
  MakeCharacter();
  Frame();
  Place(GetParam().at);
  EXPECT_EQ(movement->IsGrounded(), GetParam().grounded);
}

INSTANTIATE_TEST_SUITE_P(Places, GroundCheck,
                         ::testing::Values(GroundCase{"Standing", {0.0f, 0.5f}, true},
                                           GroundCase{"JustAbove", {0.0f, 0.53f}, true},
                                           GroundCase{"BeyondTheNarrowedReach", {0.0f, 0.6f}, false},
                                           GroundCase{"HighUp", {0.0f, 2.0f}, false},
                                           GroundCase{"HalfOverTheEdge", {2.0f, 0.5f}, true},
                                           GroundCase{"OverhangingBySliver", {2.49f, 0.5f}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct JumpCase {
  const char* name;
  const char* control;
  bool gamepad;
  float height;  // of the character's centre; 0.5 stands on the ledge
  bool over;
  bool jumps;
};

class JumpRequest : public PlatformerTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(JumpRequest, JumpsFromTheGroundOnlyAndNotOnceTheAttemptIsOver) {
  const JumpCase& c = GetParam();
  if (c.gamepad) Drive("connect", {"XInput"});
  MakeGround();
  MakeCharacter();
  Frames(2);
  Place({0.0f, c.height});
  movement->gameOver = c.over;
  Drive("press", {c.control});
  Frame();
  const float vy = body->Velocity().y;
  Drive("release", {c.control});
  Frame();
  if (c.jumps) {
    // Set to jumpHeight in the input step, then one step of gravity at most.
    EXPECT_GT(vy, 5.7f);
    EXPECT_LE(vy, 6.0f);
  } else {
    EXPECT_LE(vy, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, JumpRequest,
    ::testing::Values(JumpCase{"SpaceOnTheGround", "<Keyboard>/space", false, 0.5f, false, true},
                      JumpCase{"TouchOnTheGround", "<Touchscreen>/press", false, 0.5f, false, true},
                      JumpCase{"PadSouthOnTheGround", "<XInputController>/buttonSouth", true, 0.5f, false,
                               true},
                      JumpCase{"TouchInTheAir", "<Touchscreen>/press", false, 1.5f, false, false},
                      JumpCase{"SpaceJustBeyondReach", "<Keyboard>/space", false, 0.6f, false, false},
                      JumpCase{"SpaceAfterTheFall", "<Keyboard>/space", false, 0.5f, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformerTest, AJumpInTheAirDoesNotRenewTheFirst) {
  MakeGround();
  MakeCharacter();
  Frames(2);
  Drive("press", {"<Keyboard>/space"});
  Frame();
  Drive("release", {"<Keyboard>/space"});
  Seconds(0.3);
  const float rising = body->Velocity().y;
  ASSERT_GT(rising, 0.0f);
  ASSERT_LT(rising, 5.0f);
  Drive("press", {"<Keyboard>/space"});
  Frame();
  EXPECT_LE(body->Velocity().y, rising);
}

struct MoveCase {
  const char* name;
  const char* control;
  float value;      // the control's value, pressed
  float direction;  // the character's way: the A/D composite turns a pressed A into -1
  bool gamepad;
};

class HeldMove : public PlatformerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(HeldMove, MovesSpeedTimesTheStepEachStepAndStopsAtOnce) {
  const MoveCase& c = GetParam();
  if (c.gamepad) Drive("connect", {"XInput"});
  MakeGround();
  MakeCharacter();
  Seconds(0.2);  // settled on the ledge
  const float x0 = character->transform.Position().x;
  const std::size_t steps0 = world->StepCount();
  Drive("press", {c.control, std::to_string(c.value)});
  Frames(60);
  const float x1 = character->transform.Position().x;
  const auto steps = static_cast<float>(world->StepCount() - steps0);
  ASSERT_GT(steps, 20.0f);
  const float perStep = c.direction * movement->speed * engine.time.fixedDeltaTime;
  EXPECT_NEAR(x1 - x0, steps * perStep, 1e-4);
  EXPECT_EQ(body->Velocity().x, 0.0f) << "the body's velocity is not used for running";

  Drive("release", {c.control});
  Frames(30);
  EXPECT_NEAR(character->transform.Position().x, x1, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Controls, HeldMove,
                         ::testing::Values(MoveCase{"D", "<Keyboard>/d", 1.0f, 1.0f, false},
                                           MoveCase{"A", "<Keyboard>/a", 1.0f, -1.0f, false},
                                           MoveCase{"StickRight", "<Gamepad>/leftStick/x", 1.0f, 1.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformerTest, MovesLeftWhenDisabledNoMore) {
  MakeGround();
  MakeCharacter();
  Seconds(0.2);
  Drive("press", {"<Keyboard>/a"});
  Frames(10);
  movement->SetEnabled(false);
  const float x = character->transform.Position().x;
  Frames(30);
  EXPECT_NEAR(character->transform.Position().x, x, 1e-6);
  movement->SetEnabled(true);
  Frames(30);
  EXPECT_LT(character->transform.Position().x, x - 0.1f) << "the held key counts again at once";
}

// The look follows what the character does: run frames while moving, turned its way (and kept
// turned once it stops), jump frames off the ground, idle frames standing.
TEST_F(PlatformerTest, LookRunsJumpsAndFacesTheWayItLastMoved) {
  MakeGround();
  MakeCharacter();
  auto* renderer = character->AddComponent<platform::SpriteRenderer>();
  auto controller = std::make_shared<platform::AnimatorController>();
  for (const char* name : {PlatformerLook::kIdle, PlatformerLook::kRun, PlatformerLook::kJump}) {
    platform::AnimatorState state;
    state.name = name;
    controller->states.push_back(state);
  }
  auto* animator = character->AddComponent<platform::Animator>();
  animator->controller = controller;
  character->AddComponent<PlatformerLook>();
  Seconds(0.2);
  EXPECT_EQ(animator->CurrentStateName(), PlatformerLook::kIdle);
  EXPECT_FALSE(renderer->flipX);

  Drive("press", {"<Keyboard>/a"});
  Frames(10);
  EXPECT_EQ(animator->CurrentStateName(), PlatformerLook::kRun);
  EXPECT_TRUE(renderer->flipX);
  Drive("release", {"<Keyboard>/a"});
  Frames(10);
  EXPECT_EQ(animator->CurrentStateName(), PlatformerLook::kIdle);
  EXPECT_TRUE(renderer->flipX) << "still facing left";

  Drive("press", {"<Keyboard>/space"});
  Frames(10);
  EXPECT_EQ(animator->CurrentStateName(), PlatformerLook::kJump);
  Drive("release", {"<Keyboard>/space"});
  Drive("press", {"<Keyboard>/d"});
  Frames(10);
  EXPECT_FALSE(renderer->flipX);
  EXPECT_EQ(animator->CurrentStateName(), PlatformerLook::kJump) << "in the air, running or not";
}

}  // namespace
}  // namespace sparkbot::test
