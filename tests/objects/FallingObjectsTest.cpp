// The falling objects in the arena: each kind's three ends, the Lakrits that takes a
// SurDodSkalle with it, the speed sampled at creation, contacts after the end of the run, one
// end per object, and each kind's shape against its picture and the walls.
#include <string>
#include <vector>

#include "ObjectsFixture.h"
#include "keys/Keys.h"
#include "platform/input/InputDevice.h"
#include "platform/render/SpriteRenderer.h"

namespace sparkbot::test {
namespace {

enum class End { Caught, Floor, Wiped };

struct EndCase {
  const char* kind;
  End end;
  int score;
  int health;  // change from the starting 3
  int money;
  std::vector<const std::string*> achievements;
  std::vector<std::string> effects;  // in the order they appear
};

std::string Name(End e) {
  return e == End::Caught ? "caught" : e == End::Floor ? "floor" : "wiped";
}

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.kind << " " << Name(c.end);
}

class KindEnds : public ObjectsFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(KindEnds, ScoreHealthMoneyAchievementsEffectsAndRemoval) {
  const EndCase& c = GetParam();
  LoadEndless();
  spawner->SetEnabled(false);
  // Caught: just above the robot (on the floor at x 0); floor: low and away from it; wiped:
  // high up, away from both.
  const platform::Vec2 at = c.end == End::Caught  ? platform::Vec2{0.0f, -5.4f}
                            : c.end == End::Floor ? platform::Vec2{4.0f, -6.4f}
                                                  : platform::Vec2{-4.0f, 2.0f};
  platform::GameObject* o = Spawn(c.kind, at);
  ASSERT_NE(o, nullptr);
  const std::uint64_t before = o->Serial();
  if (c.end == End::Wiped) wipes->UserWipe();

  ASSERT_TRUE(StepUntilRemoved(o, 240)) << "the object was never removed";

  EXPECT_EQ(manager->Score(), c.score);
  EXPECT_EQ(manager->HealthSystem().GetHP(), 3 + c.health);
  EXPECT_EQ(prefs->ReadInt(saved::kMoney, 0), c.money);
  std::vector<std::string> expected;
  for (const std::string* id : c.achievements) expected.push_back(*id);
  EXPECT_EQ(Queued(), expected);
  EXPECT_EQ(EffectsSince(before), c.effects);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, KindEnds,
    ::testing::Values(
        EndCase{"SurDodSkalle", End::Caught, 1, 0, 0, {}, {"CatchSpark"}},
        EndCase{"SurDodSkalle", End::Floor, 0, -1, 0, {}, {"Explosion"}},
        EndCase{"SurDodSkalle", End::Wiped, 1, 0, 0, {}, {}},
        EndCase{"Lakrits", End::Caught, 0, -1, 0, {}, {"Explosion"}},
        EndCase{"Lakrits", End::Floor, 0, 0, 0, {}, {"Explosion"}},
        EndCase{"Lakrits", End::Wiped, 0, 0, 0, {}, {}},
        EndCase{"Coin", End::Caught, 0, 0, 1, {}, {"CoinSparkle", "CoinPlusOne"}},
        EndCase{"Coin", End::Floor, 0, 0, 0, {}, {"Explosion"}},
        EndCase{"Coin", End::Wiped, 0, 0, 1, {}, {"CoinSparkle", "CoinPlusOne"}},
        EndCase{"HealBattery", End::Caught, 0, 1, 0, {&GPGSIds::achievement_cling_to_life}, {"HealPlus"}},
        EndCase{"HealBattery", End::Floor, 0, 0, 0, {}, {"Explosion"}},
        EndCase{"HealBattery", End::Wiped, 0, 1, 0, {&GPGSIds::achievement_cling_to_life}, {"HealPlus"}},
        EndCase{"SlowMotion", End::Caught, 0, 0, 0, {&GPGSIds::achievement_time_dilated}, {"SlowMoFlash"}},
        EndCase{"SlowMotion", End::Floor, 0, 0, 0, {}, {"Explosion"}},
        EndCase{"SlowMotion", End::Wiped, 0, 0, 0, {&GPGSIds::achievement_time_dilated}, {}},
        EndCase{"StrangeBattery",
                End::Caught,
                0,
                0,
                0,
                {&GPGSIds::achievement_a_chance_encounter},
                {"RGBEffect", "RGBFlash"}},
        EndCase{"StrangeBattery", End::Floor, 0, 0, 0, {}, {"Explosion"}},
        EndCase{"StrangeBattery",
                End::Wiped,
                0,
                0,
                0,
                {&GPGSIds::achievement_a_chance_encounter},
                {"RGBEffect", "RGBFlash"}}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.kind + Name(info.param.end); });

class FallingObjects : public ObjectsFixture {
 protected:
  void SetUp() override {
    LoadEndless();
    spawner->SetEnabled(false);
  }
};

TEST_F(FallingObjects, RainbowDoublesACatchButNotAWipe) {
  manager->DoubleRGB = true;
  ASSERT_TRUE(StepUntilRemoved(Spawn("SurDodSkalle", {0.0f, -5.4f})));
  EXPECT_EQ(manager->Score(), 2);
  platform::GameObject* wiped = Spawn("SurDodSkalle", {-4.0f, 2.0f});
  wipes->UserWipe();
  ASSERT_TRUE(StepUntilRemoved(wiped));
  EXPECT_EQ(manager->Score(), 3);
}

TEST_F(FallingObjects, FloorWhileInvincibleCostsNothingButStillEnds) {
  manager->invicibilityFrame = true;
  platform::GameObject* o = Spawn("SurDodSkalle", {4.0f, -6.4f});
  const std::uint64_t before = o->Serial();
  ASSERT_TRUE(StepUntilRemoved(o));
  EXPECT_EQ(manager->HealthSystem().GetHP(), 3);
  EXPECT_EQ(EffectsSince(before), std::vector<std::string>{"Explosion"});
}

TEST_F(FallingObjects, LakritsMeetingSurDodSkalleRemovesBothAndNothingCounts) {
  platform::Ref<platform::GameObject> skull = Spawn("SurDodSkalle", {3.0f, 0.0f});
  platform::Ref<platform::GameObject> lakrits = Spawn("Lakrits", {3.0f, 0.3f});
  const std::uint64_t before = lakrits->Serial();
  Frames(6);
  EXPECT_FALSE(skull);
  EXPECT_FALSE(lakrits);
  EXPECT_EQ(manager->Score(), 0);
  EXPECT_EQ(manager->HealthSystem().GetHP(), 3);
  ASSERT_EQ(EffectsSince(before), std::vector<std::string>{"Explosion"});
  const platform::GameObject* flash = engine.Find("Explosion");
  EXPECT_NEAR(flash->transform.Position().x, 3.0f, 1e-3f) << "the explosion is the Lakrits's own";
}

TEST_F(FallingObjects, KeepsTheSpeedItWasCreatedWith) {
  Frame();
  manager->gameSpeed = 2.0f;
  platform::GameObject* early = Spawn("SurDodSkalle", {-3.0f, 4.0f});
  const float startY = early->transform.Position().y;
  // The factor climbs to 5 from the next frame on.
  manager->Timer = 48.75f;
  Frames(60);
  ASSERT_GE(manager->gameSpeed, 5.0f);
  auto* body = early->GetComponent<platform::Rigidbody2D>();
  EXPECT_FLOAT_EQ(body->Velocity().y, -2.0f);
  EXPECT_NEAR(startY - early->transform.Position().y, 2.0f * 0.5f, 0.05f);
  platform::GameObject* late = Spawn("SurDodSkalle", {3.0f, 4.0f});
  EXPECT_NEAR(late->GetComponent<platform::Rigidbody2D>()->Velocity().y, -manager->gameSpeed, 1e-5f);
}

TEST_F(FallingObjects, AfterTheEndAPlayerContactDoesNothing) {
  EndRun(*manager);
  ASSERT_TRUE(manager->GameOver());
  // The robot may go with the end of the run; a body tagged as the player stands in its place.
  Frame();
  platform::GameObject* stand = engine.CreateObject("StandIn");
  stand->tag = "Player";
  stand->transform.SetPosition({0.0f, -6.45f});
  stand->AddComponent<platform::BoxCollider2D>(platform::Vec2{0.9f, 1.1f});
  const std::uint64_t before = LastSerial();
  platform::Ref<platform::GameObject> skull = Spawn("SurDodSkalle", {0.0f, -6.0f});
  platform::Ref<platform::GameObject> coin = Spawn("Coin", {0.2f, -6.0f});
  platform::Ref<platform::GameObject> heal = Spawn("HealBattery", {-0.2f, -6.0f});
  engine.Frames(2, 0.025);
  EXPECT_EQ(manager->Score(), 0);
  EXPECT_EQ(prefs->ReadInt(saved::kMoney, 0), 0);
  EXPECT_EQ(manager->HealthSystem().GetHP(), 0);
  EXPECT_TRUE(skull && coin && heal) << "still falling through the robot";
  EXPECT_TRUE(EffectsSince(before).empty());
  // The floor still ends them.
  ASSERT_TRUE(StepUntilRemoved(skull.Get()));
  EXPECT_EQ(manager->HealthSystem().GetHP(), 0);
}

// A catch and a wipe in the same frame, or a catch and a Lakrits in the same step, are one end:
// the object scores once.
TEST_F(FallingObjects, AnObjectEndsOnce) {
  Spawn("SurDodSkalle", {0.0f, -6.0f});  // overlapping the robot: caught at the next step
  wipes->UserWipe();                     // and a wipe running in the same frame
  engine.Frames(3, 0.025);
  EXPECT_EQ(manager->Score(), 1);

  // Touching the robot's edge and a Lakrits that is clear of the robot, all in one step.
  Spawn("SurDodSkalle", {0.9f, -6.0f});
  platform::Ref<platform::GameObject> lakrits = Spawn("Lakrits", {1.35f, -6.0f});
  engine.Frame(0.025);
  const bool caught = manager->Score() == 2;
  EXPECT_EQ(caught, static_cast<bool>(lakrits)) << "caught and the Lakrits lives on, or taken and both gone";
  EXPECT_EQ(manager->HealthSystem().GetHP(), 3);
}

// The spawner places the batteries, and the rainbow its coins, at most this far from the centre
// line; a Lakrits falls 3 from the last battery, towards the centre.
constexpr float kWidestSpawn = 5.0f;

struct ShapeCase {
  const char* kind;
  float widest;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.kind;
}

class KindShapes : public ObjectsFixture, public ::testing::WithParamInterface<ShapeCase> {};

// What is drawn is what counts: a kind's collider lies inside its picture, and at its widest
// place on either side it is still clear of the wall.
TEST_P(KindShapes, FitsInsideItsPictureAndBetweenTheWalls) {
  LoadEndless();
  spawner->SetEnabled(false);
  const float leftWall = engine.Find("WallLeft")->GetComponent<platform::Collider>()->Bounds().Max().x;
  const float rightWall = engine.Find("WallRight")->GetComponent<platform::Collider>()->Bounds().Min().x;
  for (float side : {-1.0f, 1.0f}) {
    platform::GameObject* o = Spawn(GetParam().kind, {side * GetParam().widest, 2.0f});
    ASSERT_NE(o, nullptr);
    const platform::Bounds2D shape = o->GetComponent<platform::Collider>()->Bounds();
    const platform::Rect picture = o->GetComponent<platform::SpriteRenderer>()->Bounds();
    EXPECT_GE(shape.Min().x, leftWall) << "side " << side;
    EXPECT_LE(shape.Max().x, rightWall) << "side " << side;
    EXPECT_GE(shape.Min().x, picture.x);
    EXPECT_GE(shape.Min().y, picture.y);
    EXPECT_LE(shape.Max().x, picture.x + picture.width);
    EXPECT_LE(shape.Max().y, picture.y + picture.height);
    // Not a speck inside a big picture either: the shape spans most of the drawn thing.
    EXPECT_GT(shape.size.x, 0.45f * picture.width);
  }
}

// The rainbow battery is tested where the others fall: it drops 1 right of the last battery, so
// past the right wall after one at the edge, and lands on the floor that reaches under the wall.
INSTANTIATE_TEST_SUITE_P(EveryKind, KindShapes,
                         ::testing::Values(ShapeCase{"SurDodSkalle", kWidestSpawn},
                                           ShapeCase{"Lakrits", 3.0f}, ShapeCase{"Coin", kWidestSpawn},
                                           ShapeCase{"HealBattery", kWidestSpawn},
                                           ShapeCase{"SlowMotion", kWidestSpawn},
                                           ShapeCase{"StrangeBattery", kWidestSpawn}),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.kind; });

// Tilted into either wall until it stops there, the robot still catches a battery dropped at the
// spawner's widest place on that side.
TEST_F(FallingObjects, TheRobotAtAWallCatchesWhatFallsAtTheEdge) {
  auto* tilt = engine.Service<platform::InputSystem>()->First<platform::Accelerometer>();
  ASSERT_NE(tilt, nullptr);
  int score = 0;
  for (float side : {1.0f, -1.0f}) {
    tilt->SetAcceleration({0.6f * side, 0.0f, -1.0f});
    Frames(480);
    const float x = player->transform.Position().x;
    Frames(10);
    ASSERT_NEAR(player->transform.Position().x, x, 1e-3f) << "still moving: not at the wall";
    ASSERT_GT(x * side, kWidestSpawn - 0.5f);
    ASSERT_TRUE(StepUntilRemoved(Spawn("SurDodSkalle", {side * kWidestSpawn, -3.0f})));
    EXPECT_EQ(manager->Score(), ++score) << "side " << side;
    EXPECT_EQ(manager->HealthSystem().GetHP(), 3);
  }
}

}  // namespace
}  // namespace sparkbot::test
