// The platforms: the spawner's first platform on the first frame and its pace, and the two
// ways a platform travels left, with a character standing on it carried along.
#include <string>

#include "platform/render/Camera.h"
#include "platformer/MoveLeft.h"
#include "platformer/PlatformSpawner.h"
#include "platformer/VelocityLeft.h"
#include "tests/platformer/PlatformerFixture.h"

namespace sparkbot::test {
namespace {

class PlatformsTest : public PlatformerTest {
 protected:
  // A 4 x 0.5 kinematic platform on the ground layer, carrying Script, with the scene's grip.
  template <class Script>
  static platform::Template PlatformTemplate(const std::string& name) {
    return platform::Template(name, [name](platform::Engine& e) {
      platform::GameObject* o = e.CreateObject(name);
      o->layer = kGround;
      o->AddComponent<platform::Rigidbody2D>(platform::RigidbodyType2D::Kinematic);
      o->AddComponent<platform::BoxCollider2D>(platform::Vec2{4.0f, 0.5f})->SetFriction(1.0f);
      o->AddComponent<Script>();
      return o;
    });
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& o : engine.Objects()) n += (o->name == name && !o->IsPendingRemoval()) ? 1 : 0;
    return n;
  }
};

TEST_F(PlatformsTest, FirstPlatformOnTheFirstFrameThenEveryThreeSeconds) {
  platform::GameObject* o = engine.CreateObject("Spawner");
  o->transform.SetPosition({9.0f, -2.0f});
  auto* spawner = o->AddComponent<PlatformSpawner>();
  spawner->platforms = {PlatformTemplate<VelocityLeft>("Platform")};
  EXPECT_EQ(Count("Platform"), 0);
  Frame();
  ASSERT_EQ(Count("Platform"), 1);
  const platform::GameObject* first = engine.Find("Platform");
  EXPECT_EQ(first->transform.Position(), (platform::Vec2{9.0f, -2.0f}));
  EXPECT_EQ(first->transform.Rotation(), 0.0f);
  Seconds(2.9);
  EXPECT_EQ(Count("Platform"), 1);
  Seconds(0.2);
  EXPECT_EQ(Count("Platform"), 2);
}

TEST_F(PlatformsTest, SpawnerWithNoTemplatesMakesNothing) {
  engine.CreateObject("Spawner")->AddComponent<PlatformSpawner>();
  Seconds(4.0);
  EXPECT_EQ(engine.Objects().size(), 1u);
}

struct TravelCase {
  const char* name;
  bool velocity;  // VelocityLeft rather than MoveLeft
  bool goneAfter20;
};

class Travel : public PlatformsTest, public ::testing::WithParamInterface<TravelCase> {};

TEST_P(Travel, ThreeUnitsASecondLeftCarryingTheCharacter) {
  const TravelCase& c = GetParam();
  const platform::Template t =
      c.velocity ? PlatformTemplate<VelocityLeft>("Platform") : PlatformTemplate<MoveLeft>("Platform");
  platform::GameObject* platform = engine.Instantiate(t, {0.0f, -0.25f});
  MakeCharacter({0.0f, 0.5f});
  Seconds(0.5);
  const float px = platform->transform.Position().x;
  const float cx = character->transform.Position().x;
  Seconds(1.0);
  EXPECT_NEAR(platform->transform.Position().x - px, -3.0f, 0.1f);
  EXPECT_NEAR(platform->transform.Position().y, -0.25f, 1e-4);
  // Carried along by its grip; the glide's steps differ in length (frames outnumber physics
  // steps), so the character lags it a little.
  EXPECT_LT(character->transform.Position().x - cx, -2.4f) << "carried along";
  EXPECT_GT(character->transform.Position().x - cx, -3.1f);
  EXPECT_TRUE(movement->IsGrounded());

  Seconds(18.0);
  EXPECT_EQ(Count("Platform"), 1) << "before the twentieth second";
  Seconds(1.0);
  EXPECT_EQ(Count("Platform"), c.goneAfter20 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Travel,
                         ::testing::Values(TravelCase{"MoveLeft", false, false},
                                           TravelCase{"VelocityLeft", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sparkbot::test
