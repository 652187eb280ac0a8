// Shape queries: box casts (the ground check of both modes), ray casts and box overlaps, with
// layer masks.
#include <cmath>

#include "tests/physics/PhysicsFixture.h"

namespace sparkbot::test {
namespace {

using platform::GameObject;
using platform::LayerBit;
using platform::Vec2;

using QueryTest = PhysicsTest;

// Builds small scenes of floor, player, shelf or ball in the fixture's world and checks what its
// box casts, rays and overlaps report. Casts and rays give an optional hit, tested for a value
// before its fields are read; overlaps give a collider or nullptr. A box cast's distance is how
// far the box's centre travels until the surfaces touch, so expected values subtract half the box
// and the target's surface from the start. Only the resting-player test lets time run; the others
// query objects where they were placed.
TEST_F(QueryTest, BoxCastAgainstTheFloor) {
  MakeFloor();  // top at y = 0.5
  struct Case {
    const char* name;
    Vec2 origin;
    Vec2 size;
    float angle;
    Vec2 direction;
    float distance;
    std::uint32_t mask;
    bool hits;
    float hitDistance;
  };
  const std::uint32_t floorMask = LayerBit(kFloorLayer);
  // From y 3, a box of half height 0.5 meets the top at 0.5 after 3 - 0.5 - 0.5 = 2.0, so a cast
  // of 1.99 misses. Turned 45 degrees, its corner reaches sqrt(0.5), about 0.707, below the
  // centre, leaving 1.793. Sideways from x -12 the leading face starts at -11.5 and meets the
  // floor's left edge at -10 after 1.5. At zero distance, a centre at 0.8 puts the bottom at 0.3,
  // inside the floor, while 1.2 puts it at 0.7, clear.
  const Case cases[] = {
      {"straight down onto it", {0, 3}, {1, 1}, 0, {0, -1}, 5, floorMask, true, 2.0f},
      {"a direction of any length", {0, 3}, {1, 1}, 0, {0, -7}, 5, floorMask, true, 2.0f},
      {"turned 45 degrees lands on a corner",
       {0, 3},
       {1, 1},
       45,
       {0, -1},
       5,
       floorMask,
       true,
       2.5f - std::sqrt(0.5f)},
      {"just too short", {0, 3}, {1, 1}, 0, {0, -1}, 1.99f, floorMask, false, 0},
      {"wrong layer mask", {0, 3}, {1, 1}, 0, {0, -1}, 5, LayerBit(kPlayerLayer), false, 0},
      {"away from it", {0, 3}, {1, 1}, 0, {0, 1}, 5, floorMask, false, 0},
      {"past its end", {15, 3}, {1, 1}, 0, {0, -1}, 5, floorMask, false, 0},
      {"sideways into its edge", {-12, 0}, {1, 0.5f}, 0, {1, 0}, 5, floorMask, true, 1.5f},
      {"starting inside it", {0, 0.2f}, {1, 1}, 0, {0, -1}, 0.1f, floorMask, true, 0.0f},
      {"zero distance, overlapping", {0, 0.8f}, {1, 1}, 0, {0, -1}, 0, floorMask, true, 0.0f},
      {"zero distance, clear of it", {0, 1.2f}, {1, 1}, 0, {0, -1}, 0, floorMask, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hit = world->BoxCast(c.origin, c.size, c.angle, c.direction, c.distance, c.mask);
    // A mismatch ends the whole test, because the lines below would read an empty optional.
    ASSERT_EQ(hit.has_value(), c.hits);
    if (!c.hits) continue;
    EXPECT_EQ(hit->collider->gameObject->name, "Floor");
    EXPECT_NEAR(hit->distance, c.hitDistance, 1e-3f);
    // The fraction is the share of the cast used, 2.0 / 5 = 0.4 for the first case. A zero-length
    // cast has no such ratio and must report 0.
    EXPECT_NEAR(hit->fraction, c.distance > 0 ? c.hitDistance / c.distance : 0.0f, 1e-3f);
    // Point and normal are compared only where the box travelled down onto the top face; the
    // sideways case meets the left edge, and boxes that start overlapping have no first contact on
    // the way.
    if (c.hitDistance > 0.0f && c.direction.y < 0.0f) {
      EXPECT_NEAR(hit->point.y, 0.5f, 1e-3f);
      EXPECT_NEAR(hit->normal.x, 0.0f, 1e-3f);
      EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
    }
  }
}

TEST_F(QueryTest, GroundCheckOfARestingPlayer) {
  // The movement scripts' check: a cast of the collider's own bounds, 0.1 straight down, with a
  // mask that leaves out the player's own layer.
  MakeFloor();
  GameObject* player = MakePlayer({0.0f, 2.0f});
  auto* col = player->GetComponent<platform::Collider>();
  // Bounds are read at each call, so the check follows the player as it falls. Dividing by 1.1
  // shrinks the box about its centre, raising its bottom by about 0.045, so a 0.11 cast reaches
  // about 0.065 below the real collider.
  auto grounded = [&](float distance, float shrink) {
    platform::Bounds2D b = col->Bounds();
    return world->BoxCast(b.center, b.size / shrink, 0.0f, {0.0f, -1.0f}, distance, LayerBit(kFloorLayer));
  };
  EXPECT_FALSE(grounded(0.1f, 1.0f).has_value()) << "in the air";
  Seconds(1.5);
  auto hit = grounded(0.1f, 1.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_TRUE(hit->collider->CompareTag("Floor"));
  EXPECT_TRUE(grounded(0.11f, 1.1f).has_value()) << "the narrowed check of the second mode";
  EXPECT_NEAR(col->Bounds().size.x, 1.0f, 1e-3f);

  // The box starts exactly on the player's own collider, which is therefore the nearest hit at
  // distance 0 and hides the floor.
  auto self = world->BoxCast(col->Bounds().center, col->Bounds().size, 0.0f, {0.0f, -1.0f}, 0.1f);
  ASSERT_TRUE(self.has_value()) << "with every layer the player finds itself";
  EXPECT_EQ(self->collider, col);
  EXPECT_EQ(self->distance, 0.0f);
}

TEST_F(QueryTest, BoxCastPicksTheNearestAndSeesTriggers) {
  MakeFloor();
  GameObject* shelf = engine.CreateObject("Shelf");
  shelf->transform.SetPosition({0.0f, 2.0f});
  shelf->AddComponent<platform::BoxCollider2D>(Vec2{2.0f, 0.2f}, Vec2{}, true);
  auto hit = world->BoxCast({0.0f, 5.0f}, {0.5f, 0.5f}, 0.0f, {0.0f, -1.0f}, 10.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider->gameObject, shelf);
  EXPECT_NEAR(hit->distance, 5.0f - 0.25f - 2.1f, 1e-3f);
  // The same cast now passes through the shelf, a trigger, and goes on to the floor 4.25 below the
  // box.
  world->queriesHitTriggers = false;
  hit = world->BoxCast({0.0f, 5.0f}, {0.5f, 0.5f}, 0.0f, {0.0f, -1.0f}, 10.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider->gameObject->name, "Floor");
}

TEST_F(QueryTest, CircleIsCastAgainstItsRoundShape) {
  GameObject* ball = engine.CreateObject("Ball");
  ball->transform.SetPosition({0.0f, 0.0f});
  ball->AddComponent<platform::CircleCollider2D>(1.0f);
  // Crossing the corner of the ball's bounding box misses the round shape.
  EXPECT_FALSE(world->BoxCast({0.2f, 1.8f}, {0.1f, 0.1f}, 0.0f, {1.0f, -1.0f}, 2.0f).has_value());
  // The box leads with its corner, so the centre distance 3 * sqrt(2) loses the radius 1 and the
  // half diagonal 0.05 * sqrt(2), leaving about 3.17. The normal points from the ball back towards
  // the box.
  auto diagonal = world->BoxCast({3.0f, 3.0f}, {0.1f, 0.1f}, 0.0f, {-1.0f, -1.0f}, 6.0f);
  ASSERT_TRUE(diagonal.has_value());
  EXPECT_NEAR(diagonal->distance, 3.0f * std::sqrt(2.0f) - 1.0f - 0.05f * std::sqrt(2.0f), 1e-3f);
  EXPECT_NEAR(diagonal->normal.x, std::sqrt(0.5f), 1e-3f);
  auto hit = world->BoxCast({0.0f, 3.0f}, {0.5f, 0.5f}, 0.0f, {0.0f, -1.0f}, 6.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 3.0f - 0.25f - 1.0f, 1e-3f);
}

TEST_F(QueryTest, RaycastAndOverlapFilterByLayer) {
  MakeFloor();
  GameObject* player = MakePlayer({0.0f, 3.0f});
  player->GetComponent<platform::Rigidbody2D>()->SetGravityScale(0.0f);

  auto ray = world->Raycast({0.0f, 10.0f}, {0.0f, -1.0f}, 20.0f);
  ASSERT_TRUE(ray.has_value());
  EXPECT_EQ(ray->collider->gameObject, player);
  EXPECT_NEAR(ray->distance, 6.5f, 1e-3f);
  EXPECT_NEAR(ray->point.y, 3.5f, 1e-3f);

  // The mask makes the ray pass through the player, which the unmasked ray stopped at.
  ray = world->Raycast({0.0f, 10.0f}, {0.0f, -1.0f}, 20.0f, LayerBit(kFloorLayer));
  ASSERT_TRUE(ray.has_value());
  EXPECT_EQ(ray->collider->gameObject->name, "Floor");
  EXPECT_FALSE(world->Raycast({0.0f, 10.0f}, {0.0f, -1.0f}, 5.0f).has_value());

  // This box spans x 0.15 to 0.65 and y 3.15 to 3.65, covering only the player's upper right
  // corner at (0.5, 3.5).
  EXPECT_EQ(world->OverlapBox({0.4f, 3.4f}, {0.5f, 0.5f}, 0.0f)->gameObject, player);
  EXPECT_EQ(world->OverlapBox({0.4f, 3.4f}, {0.5f, 0.5f}, 0.0f, LayerBit(kFloorLayer)), nullptr);
  // From y 1.25 to 1.75 the box lies in the gap between the floor's top at 0.5 and the player's
  // bottom at 2.5.
  EXPECT_EQ(world->OverlapBox({0.0f, 1.5f}, {0.5f, 0.5f}, 0.0f), nullptr);
}

TEST_F(QueryTest, InvalidQueriesAreLoggedAndHitNothing) {
  MakeFloor();
  EXPECT_FALSE(world->BoxCast({NAN, 0.0f}, {1, 1}, 0, {0, -1}, 1).has_value());
  EXPECT_FALSE(world->Raycast({0, 0}, {0, -1}, NAN).has_value());
  // A finite box here would overlap the floor, so nullptr shows that the infinite size was
  // refused.
  EXPECT_EQ(world->OverlapBox({0, 0}, {INFINITY, 1}, 0), nullptr);
  EXPECT_TRUE(memoryLog->Contains("invalid numbers"));
  // A cast "to infinity" is a long cast, not an error.
  EXPECT_TRUE(world->BoxCast({0, 3}, {1, 1}, 0, {0, -1}, INFINITY).has_value());
}

}  // namespace
}  // namespace sparkbot::test
