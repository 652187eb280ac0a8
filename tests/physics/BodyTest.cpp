// Bodies: resting on the floor, velocity, MovePosition, transform exchange, and how bodies and
// colliders find each other whatever order they are added in.
#include <cmath>

#include "tests/physics/PhysicsFixture.h"

namespace sparkbot::test {
namespace {

using platform::BoxCollider2D;
using platform::CircleCollider2D;
using platform::GameObject;
using platform::Rigidbody2D;
using platform::Rigidbody2DDef;
using platform::RigidbodyType2D;
using platform::Vec2;

using BodyTest = PhysicsTest;

// The three shapes stand 6 units apart at x = -6, 0 and 6, inside the floor's span of -10 to 10,
// so they land without touching each other. Each rest height is the floor's top plus half the
// shape: 0.5 + 0.5 for the unit box and the circle, 0.5 + 1.0 for the large box.
TEST_F(BodyTest, DroppedShapesComeToRestOnTheFloor) {
  struct Case {
    const char* name;
    bool circle;
    float extent;  // box side or circle radius
    float restY;   // centre height on a floor whose top is 0.5
  };
  const Case cases[] = {
      {"unit box", false, 1.0f, 1.0f},
      {"large box", false, 2.0f, 1.5f},
      {"circle", true, 0.5f, 1.0f},
  };
  MakeFloor();
  std::vector<GameObject*> bodies;
  float x = -6.0f;
  for (const Case& c : cases) {
    GameObject* o = engine.CreateObject(c.name);
    o->transform.SetPosition({x, 4.0f});
    o->AddComponent<Rigidbody2D>();
    if (c.circle) {
      o->AddComponent<CircleCollider2D>(c.extent);
    } else {
      o->AddComponent<BoxCollider2D>(Vec2{c.extent, c.extent});
    }
    bodies.push_back(o);
    x += 6.0f;
  }
  Seconds(3.0);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    auto* rb = bodies[i]->GetComponent<Rigidbody2D>();
    // Box2D keeps resting polygons a skin's width apart, about 0.015.
    EXPECT_NEAR(bodies[i]->transform.Position().y, cases[i].restY, 0.02f);
    EXPECT_NEAR(rb->Velocity().y, 0.0f, 1e-3f);
    // Compared exactly, because the transform must hold the body's own position and not a
    // separately computed one.
    EXPECT_EQ(bodies[i]->transform.Position(), rb->Position());
  }
}

TEST_F(BodyTest, VelocitySetOnceWithoutGravityStaysConstant) {
  Rigidbody2DDef def;
  def.gravityScale = 0.0f;
  GameObject* o = MakeBody("Mover", {0.0f, 10.0f}, def);
  auto* rb = o->GetComponent<Rigidbody2D>();
  rb->SetVelocity({3.0f, -2.0f});
  Seconds(1.0);
  // Without a single step elapsed would be 0, and the position checks below would pass on a body
  // that never moved.
  ASSERT_GT(world->StepCount(), 0u);
  // Movement happens in whole fixed steps, which need not fill the second exactly. Counting the
  // steps taken keeps a step more or less from shifting the expected x by 3 * fixedDeltaTime.
  float elapsed = static_cast<float>(world->StepCount()) * engine.time.fixedDeltaTime;
  EXPECT_EQ(rb->Velocity(), (Vec2{3.0f, -2.0f}));
  EXPECT_NEAR(o->transform.Position().x, 3.0f * elapsed, 1e-3f);
  EXPECT_NEAR(o->transform.Position().y, 10.0f - 2.0f * elapsed, 1e-3f);
}

// Both bodies fall through the same steps from the same height, so the ratio of their drops is the
// ratio of their gravity scales, whatever the world's gravity or the step count. There is no floor
// to cut either fall short.
TEST_F(BodyTest, GravityScaleScalesTheFall) {
  Rigidbody2DDef half;
  half.gravityScale = 0.5f;
  GameObject* full = MakeBody("Full", {-5.0f, 50.0f});
  GameObject* slow = MakeBody("Half", {5.0f, 50.0f}, half);
  Seconds(1.0);
  float fullDrop = 50.0f - full->transform.Position().y;
  float slowDrop = 50.0f - slow->transform.Position().y;
  // Guards the division below: two bodies that hardly moved would give a meaningless ratio.
  ASSERT_GT(fullDrop, 1.0f);
  EXPECT_NEAR(slowDrop / fullDrop, 0.5f, 1e-3f);
}

TEST_F(BodyTest, BodyTypeChangesTakeEffectOnALiveBody) {
  GameObject* o = MakeBody("Switcher", {0.0f, 50.0f});
  auto* rb = o->GetComponent<Rigidbody2D>();
  Seconds(0.5);
  rb->SetBodyType(RigidbodyType2D::Static);
  // Read right after the change to static, so even one more step of falling would break the exact
  // comparison below.
  float held = o->transform.Position().y;
  Seconds(0.5);
  EXPECT_EQ(o->transform.Position().y, held);
  rb->SetBodyType(RigidbodyType2D::Dynamic);
  Seconds(0.5);
  EXPECT_LT(o->transform.Position().y, held - 0.5f);
}

TEST_F(BodyTest, MovePositionArrivesAtTheNextStep) {
  struct Case {
    const char* name;
    RigidbodyType2D type;
  };
  const Case cases[] = {
      {"kinematic", RigidbodyType2D::Kinematic},
      {"dynamic without gravity", RigidbodyType2D::Dynamic},
      {"static", RigidbodyType2D::Static},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody2DDef def;
    def.bodyType = c.type;
    // Gravity would pull the dynamic case off its target and leave it a velocity, so all three
    // types could not share the same checks.
    def.gravityScale = 0.0f;
    GameObject* o = MakeBody(c.name, {0.0f, 0.0f}, def);
    auto* rb = o->GetComponent<Rigidbody2D>();
    Frames(3);  // lines the frame up with a fixed step
    // Taken before the request, so the loop below ends with the first frame that runs a step.
    std::size_t steps = world->StepCount();
    rb->MovePosition({2.0f, 1.0f});
    EXPECT_EQ(o->transform.Position(), (Vec2{0.0f, 0.0f})) << "the move waits for the step";
    while (world->StepCount() == steps) Frames(1);
    EXPECT_NEAR(o->transform.Position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(o->transform.Position().y, 1.0f, 1e-4f);
    // The move borrows no lasting velocity: the body stays where it was sent.
    EXPECT_EQ(rb->Velocity(), (Vec2{0.0f, 0.0f}));
    // Covering 2 units in one step of 0.02 s takes 100 units a second. If that speed outlived the
    // move, the next step alone would carry the body 2 units past its target, and these ten frames
    // span several steps.
    Frames(10);
    EXPECT_NEAR(o->transform.Position().x, 2.0f, 1e-4f);
    // The next case sends its own box to the same spot, so this one has to be out of the world
    // first.
    engine.Remove(o);
    Frames(1);
  }
}

TEST_F(BodyTest, KinematicMoveCarriesWhatStandsOnIt) {
  Rigidbody2DDef platformDef;
  platformDef.bodyType = RigidbodyType2D::Kinematic;
  GameObject* platform = MakeBody("Platform", {0.0f, 0.0f}, platformDef, {6.0f, 0.5f});
  // Starts just above its resting height of 0.765, so it settles with hardly any fall.
  GameObject* rider = MakeBody("Rider", {0.0f, 0.77f});
  auto* rb = platform->GetComponent<Rigidbody2D>();
  Seconds(0.5);  // the rider settles
  float riderStart = rider->transform.Position().x;
  std::size_t steps = world->StepCount();
  // Asked every frame, as a moving platform script does; the last request before a step wins.
  for (int i = 0; i < 120; ++i) {
    rb->MovePosition(rb->Position() + Vec2{0.0f, 0.025f});
    Frames(1);
  }
  // Position() changes with a step, not with a request, so repeated requests between two steps
  // name the same target and add up to one 0.025 rise. With 0.02 s steps, 120 frames lift the
  // platform about 1.25 units, not the 3 that a rise per frame would give.
  float moved = static_cast<float>(world->StepCount() - steps) * 0.025f;
  EXPECT_NEAR(platform->transform.Position().y, moved, 1e-3f);
  // Platform half height, rider half height and Box2D's resting skin.
  EXPECT_NEAR(rider->transform.Position().y - platform->transform.Position().y, 0.765f, 0.01f)
      << "the rider stays on the rising platform";
  EXPECT_NEAR(rider->transform.Position().x, riderStart, 0.01f);
}

TEST_F(BodyTest, LongMovePositionStillArrives) {
  // Farther than Box2D lets a body travel in one step.
  Rigidbody2DDef def;
  def.bodyType = RigidbodyType2D::Kinematic;
  GameObject* o = MakeBody("Far", {0.0f, 0.0f}, def);
  o->GetComponent<Rigidbody2D>()->MovePosition({40.0f, -30.0f});
  Seconds(0.1);
  // The target is 50 units away in a straight line, and the comparison is exact: the body must be
  // put on the target itself, not brought near it.
  EXPECT_EQ(o->transform.Position(), (Vec2{40.0f, -30.0f}));
}

TEST_F(BodyTest, ScriptMovedTransformIsPushedIntoTheBody) {
  Rigidbody2DDef def;
  def.gravityScale = 0.0f;
  def.velocity = {1.0f, 0.0f};
  GameObject* o = MakeBody("Teleported", {0.0f, 0.0f}, def);
  auto* rb = o->GetComponent<Rigidbody2D>();
  Seconds(0.5);
  o->transform.SetPosition({-5.0f, 7.0f});
  std::size_t steps = world->StepCount();
  while (world->StepCount() == steps) Frames(1);
  // The new place has to reach the body before the step integrates, giving -5 + 0.02 = -4.98 with
  // a 0.02 s step. If the body's old position won instead, x would be near 0.5.
  EXPECT_NEAR(rb->Position().x, -5.0f + 1.0f * engine.time.fixedDeltaTime, 1e-4f);
  EXPECT_NEAR(rb->Position().y, 7.0f, 1e-4f);
  EXPECT_EQ(rb->Velocity(), (Vec2{1.0f, 0.0f})) << "placing the object keeps its velocity";
}

TEST_F(BodyTest, ChildBodyWritesItsWorldPositionThroughTheParent) {
  GameObject* parent = engine.CreateObject("Arena");
  parent->transform.localPosition = {10.0f, 0.0f};
  parent->transform.localScale = {2.0f, 2.0f};
  Rigidbody2DDef def;
  def.gravityScale = 0.0f;
  def.velocity = {0.0f, -1.0f};
  GameObject* child = engine.CreateObject("Child", parent);
  child->transform.localPosition = {1.0f, 5.0f};  // world (12, 10)
  child->AddComponent<Rigidbody2D>(def);
  child->AddComponent<BoxCollider2D>();
  auto* rb = child->GetComponent<Rigidbody2D>();
  Seconds(1.0);
  float elapsed = static_cast<float>(world->StepCount()) * engine.time.fixedDeltaTime;
  EXPECT_NEAR(child->transform.Position().x, 12.0f, 1e-4f);
  // The speed is in world units: one unit down in the world is half a unit of localPosition under
  // the parent's scale of 2. Writing the world value without that conversion would move the child
  // at the wrong rate.
  EXPECT_NEAR(child->transform.Position().y, 10.0f - elapsed, 1e-3f);
  EXPECT_EQ(rb->Velocity(), (Vec2{0.0f, -1.0f})) << "no phantom moves from rounding through the parent";
}

// A body reads the velocity a script gives it in its OnCreated, as falling objects do.
class SetsVelocityOnCreated : public platform::GameScript {
 public:
  // The body must already be on the object when this runs, which is why the builder below adds
  // this script last.
  void OnCreated() override { GetComponent<Rigidbody2D>()->SetVelocity({0.0f, -4.0f}); }
};

TEST_F(BodyTest, ColliderJoinsItsObjectsBodyWhateverTheOrder) {
  struct Case {
    const char* name;
    bool colliderFirst;
    bool fromTemplate;
  };
  const Case cases[] = {
      {"body then collider", false, false},
      {"collider then body", true, false},
      {"template, body then collider", false, true},
      {"template, collider then body", true, true},
  };
  float x = -9.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shared by the direct and the template cases, so they differ in how the object is made and
    // not in what it contains.
    auto build = [&c](platform::Engine& e) {
      GameObject* o = e.CreateObject(c.name);
      Rigidbody2DDef def;
      def.gravityScale = 0.0f;
      if (c.colliderFirst) o->AddComponent<BoxCollider2D>();
      o->AddComponent<Rigidbody2D>(def);
      if (!c.colliderFirst) o->AddComponent<BoxCollider2D>();
      o->AddComponent<SetsVelocityOnCreated>();
      return o;
    };
    GameObject* o = nullptr;
    if (c.fromTemplate) {
      platform::Template tmpl(c.name, build);
      o = engine.Instantiate(tmpl, {x, 10.0f});
    } else {
      o = build(engine);
      o->transform.SetPosition({x, 10.0f});
    }
    x += 6.0f;
    auto* rb = o->GetComponent<Rigidbody2D>();
    auto* col = o->GetComponent<BoxCollider2D>();
    EXPECT_EQ(col->AttachedRigidbody(), rb);
    // A collider without a body counts as a static body in the world. When it was added first,
    // that one must disappear as it joins the Rigidbody2D, or the count would be 2.
    EXPECT_EQ(world->BodyCount(), 1u) << "no static body left behind";
    Seconds(0.5);
    // At 4 units a second the object drops about 2 units in half a second, from 10 to 8, so a
    // collider still pinned to a static body would show here.
    EXPECT_LT(o->transform.Position().y, 9.0f);
    EXPECT_EQ(rb->Velocity(), (Vec2{0.0f, -4.0f}));
    engine.Remove(o);
    Frames(1);
    // Also lets the next case start from an empty world, which its count of 1 relies on.
    EXPECT_EQ(world->BodyCount(), 0u);
  }
}

TEST_F(BodyTest, RemovingTheBodyLeavesTheColliderStatic) {
  MakeFloor();
  GameObject* o = MakeBody("Crate", {0.0f, 5.0f});
  auto* col = o->GetComponent<BoxCollider2D>();
  Seconds(0.2);
  engine.Remove(o->GetComponent<Rigidbody2D>());
  Frames(1);  // the body goes at the end of the frame
  Seconds(0.2);
  EXPECT_EQ(col->AttachedRigidbody(), nullptr);
  EXPECT_TRUE(col->IsSimulated());
  float y = o->transform.Position().y;
  Seconds(0.5);
  EXPECT_EQ(o->transform.Position().y, y) << "a collider without a body does not fall";
  // Sweeps down from above through the crate's column. The floor lies further along the same path,
  // so hitting the crate first shows that its collider still stands where it stopped.
  auto hit = world->BoxCast({0.0f, 20.0f}, {0.5f, 0.5f}, 0.0f, {0.0f, -1.0f}, 30.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, col);
}

TEST_F(BodyTest, RemovedObjectsLeaveTheWorld) {
  MakeFloor();
  GameObject* a = MakeBody("A", {0.0f, 3.0f});
  MakeBody("B", {3.0f, 3.0f});
  // The floor has no Rigidbody2D but is counted too.
  EXPECT_EQ(world->BodyCount(), 3u);
  engine.Remove(a);
  Frames(1);
  EXPECT_EQ(world->BodyCount(), 2u);
  // Cast down the column where A was. B, centred at x = 3, is clear of the sweep, so a leftover of
  // A would be the one thing to stop it before the floor.
  auto hit = world->BoxCast({0.0f, 10.0f}, {0.5f, 0.5f}, 0.0f, {0.0f, -1.0f}, 20.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider->gameObject->name, "Floor");
}

TEST_F(BodyTest, BadNumbersAreLoggedAndIgnored) {
  Rigidbody2DDef def;
  def.gravityScale = 0.0f;
  GameObject* o = MakeBody("Mover", {0.0f, 0.0f}, def);
  auto* rb = o->GetComponent<Rigidbody2D>();
  // A valid, nonzero velocity comes first, so that ignoring the bad one can be told apart from
  // resetting to zero.
  rb->SetVelocity({1.0f, 0.0f});
  rb->SetVelocity({NAN, 0.0f});
  rb->MovePosition({INFINITY, 0.0f});
  o->GetComponent<BoxCollider2D>()->SetSize({-1.0f, 1.0f});
  // Steps must run before the checks, since a move waits for the next step and an infinite target
  // would not show in the transform until then.
  Seconds(0.5);
  EXPECT_EQ(rb->Velocity(), (Vec2{1.0f, 0.0f}));
  EXPECT_TRUE(std::isfinite(o->transform.Position().x));
  EXPECT_EQ(o->GetComponent<BoxCollider2D>()->Size(), (Vec2{1.0f, 1.0f}));
  EXPECT_TRUE(memoryLog->Contains("invalid velocity"));
  EXPECT_TRUE(memoryLog->Contains("invalid position"));
  EXPECT_TRUE(memoryLog->Contains("invalid box size"));
}

// Builds its own engine because the fixture's constructor installs a world. The velocity is still
// stored and readable, and the static BoxCast reports no hit.
TEST(PhysicsWithoutWorld, BodiesSayTheyWillNotMove) {
  platform::Engine engine;
  auto log = std::make_shared<platform::MemoryLogSink>();
  engine.log.AddSink(log);
  GameObject* o = engine.CreateObject("Lonely");
  auto* rb = o->AddComponent<Rigidbody2D>();
  o->AddComponent<BoxCollider2D>();
  rb->SetVelocity({1.0f, 0.0f});
  engine.Frames(10, 1.0 / 120.0);
  EXPECT_EQ(rb->Velocity(), (Vec2{1.0f, 0.0f}));
  EXPECT_TRUE(log->Contains("no physics world is installed"));
  EXPECT_FALSE(platform::Physics2D::BoxCast({0, 0}, {1, 1}, 0, {0, -1}, 1).has_value());
}

}  // namespace
}  // namespace sparkbot::test
