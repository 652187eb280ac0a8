// Trigger calls: who gets them, how often, and what happens when a script removes or
// deactivates objects while the calls of one step are being delivered.
#include "tests/physics/PhysicsFixture.h"

namespace sparkbot::test {
namespace {

using platform::Collider;
using platform::GameObject;
using platform::Ref;
using platform::Vec2;

using TriggerTest = PhysicsTest;

TEST_F(TriggerTest, FallerThroughThePlayerCallsEachSideOnceWithTheOther) {
  MakeFloor();
  GameObject* player = MakePlayer();
  GameObject* faller = MakeFaller("Candy", {0.0f, 5.0f});
  Seconds(2.0);  // through the player and into the floor
  auto* playerLog = player->GetComponent<TriggerLog>();
  auto* fallerLog = faller->GetComponent<TriggerLog>();

  ASSERT_EQ(playerLog->calls.size(), 1u);
  EXPECT_EQ(playerLog->calls[0].other, faller->GetComponent<Collider>());
  EXPECT_EQ(playerLog->calls[0].tag, "surdodskalle");

  EXPECT_EQ(fallerLog->CallsFrom("Player"), 1);
  EXPECT_EQ(fallerLog->CallsFrom("Floor"), 1);
  ASSERT_FALSE(fallerLog->calls.empty());
  EXPECT_EQ(fallerLog->calls[0].other, player->GetComponent<Collider>());
  EXPECT_TRUE(fallerLog->calls[0].other->CompareTag("Player"));
}

TEST_F(TriggerTest, SolidContactsCallNoTriggers) {
  MakeFloor();
  GameObject* crate = MakeBody("Crate", {0.0f, 3.0f});
  auto* log = crate->AddComponent<TriggerLog>();
  Seconds(2.0);
  EXPECT_TRUE(log->calls.empty());
}

TEST_F(TriggerTest, ScaleFlipDoesNotRestartAnOverlap) {
  GameObject* player = MakePlayer({0.0f, 0.0f});
  player->GetComponent<platform::Rigidbody2D>()->SetGravityScale(0.0f);
  MakeFaller("Slow", {0.0f, 0.8f}, 0.5f);
  auto* log = player->GetComponent<TriggerLog>();
  Seconds(0.3);
  ASSERT_EQ(log->calls.size(), 1u);
  // Facing left and right while the faller is still inside, as the robot does when steered.
  for (int i = 0; i < 6; ++i) {
    player->transform.localScale = {i % 2 == 0 ? -1.0f : 1.0f, 1.0f};
    Seconds(0.1);
  }
  EXPECT_EQ(log->calls.size(), 1u);
}

// Removes the object of whatever enters its trigger, as a falling object that destroys another.
class RemovesOther : public platform::GameScript {
 public:
  void OnTriggerEntered(Collider& other) override {
    ++calls;
    if (gameObject->IsPendingRemoval()) ++callsWhileRemoved;
    engine().Remove(other.gameObject);
  }
  int calls = 0;
  int callsWhileRemoved = 0;
};

TEST_F(TriggerTest, ScriptRemovingTheOtherSideStopsItsCalls) {
  // Two triggers meet; whichever is told first removes the other, which then hears nothing.
  GameObject* a = MakeFaller("A", {0.0f, 2.0f}, 5.0f);
  GameObject* b = MakeFaller("B", {0.0f, -2.0f}, -5.0f);
  auto* ra = a->AddComponent<RemovesOther>();
  auto* rb = b->AddComponent<RemovesOther>();
  Ref<GameObject> refA(a);
  Ref<GameObject> refB(b);
  Seconds(1.0);
  EXPECT_EQ(static_cast<bool>(refA) + static_cast<bool>(refB), 1) << "exactly one survives";
  RemovesOther* survivor = refA ? ra : rb;
  EXPECT_EQ(survivor->calls, 1);
  EXPECT_EQ(survivor->callsWhileRemoved, 0);
  GameObject* alive = refA ? a : b;
  EXPECT_EQ(alive->GetComponent<TriggerLog>()->calls.size(), 1u);
  Seconds(1.0);  // the survivor keeps simulating with nothing left to touch
  EXPECT_EQ(survivor->calls, 1);
}

TEST_F(TriggerTest, PlayerRemovingEveryFallerInOneStep) {
  // Several fallers enter the player in the same step; the player removes each as it is told.
  MakeFloor();
  GameObject* player = MakePlayer();
  auto* remover = player->AddComponent<RemovesOther>();
  std::vector<Ref<GameObject>> fallers;
  for (int i = 0; i < 4; ++i)
    fallers.emplace_back(MakeFaller("F" + std::to_string(i), {-0.3f + 0.2f * i, 3.0f}));
  Seconds(1.0);
  EXPECT_EQ(remover->calls, 4);
  for (const auto& f : fallers) EXPECT_FALSE(f) << "removed at the end of the frame";
  EXPECT_EQ(player->GetComponent<TriggerLog>()->calls.size(), 4u);
}

// Deactivates its own object at the first trigger call, so later calls of the step must skip it.
class DeactivatesSelf : public platform::GameScript {
 public:
  void OnTriggerEntered(Collider&) override {
    ++calls;
    gameObject->SetActive(false);
  }
  int calls = 0;
};

TEST_F(TriggerTest, ObjectDeactivatedDuringDeliveryHearsNoMore) {
  GameObject* player = MakePlayer({0.0f, 0.0f});
  player->GetComponent<platform::Rigidbody2D>()->SetGravityScale(0.0f);
  auto* self = player->AddComponent<DeactivatesSelf>();
  // Both fallers enter in the same step.
  MakeFaller("Left", {-0.3f, 2.0f});
  MakeFaller("Right", {0.3f, 2.0f});
  Seconds(1.0);
  EXPECT_EQ(self->calls, 1);
  EXPECT_FALSE(player->ActiveSelf());
}

TEST_F(TriggerTest, DeactivatedBodiesDoNotCollide) {
  GameObject* floor = MakeFloor();
  GameObject* player = MakePlayer({0.0f, 3.0f});
  player->GetComponent<platform::Rigidbody2D>()->SetGravityScale(0.0f);
  GameObject* crate = MakeBody("Crate", {5.0f, 3.0f});
  floor->SetActive(false);
  player->SetActive(false);
  MakeFaller("Candy", {0.0f, 6.0f});
  Seconds(1.5);
  EXPECT_LT(crate->transform.Position().y, -1.0f) << "the crate fell through the inactive floor";
  EXPECT_TRUE(player->GetComponent<TriggerLog>()->calls.empty());
  EXPECT_FALSE(player->GetComponent<platform::Rigidbody2D>()->IsSimulated());

  // Active again, they collide again, from where they now stand.
  floor->SetActive(true);
  player->transform.SetPosition({0.0f, 1.0f});
  player->SetActive(true);
  crate->transform.SetPosition({5.0f, 3.0f});
  MakeFaller("Second", {0.0f, 4.0f});
  Seconds(1.5);
  EXPECT_NEAR(crate->transform.Position().y, 1.0f, 0.02f);
  EXPECT_EQ(player->GetComponent<TriggerLog>()->CallsFrom("Second"), 1);
}

TEST_F(TriggerTest, DisabledColliderIsLeftOut) {
  GameObject* player = MakePlayer({0.0f, 0.0f});
  player->GetComponent<platform::Rigidbody2D>()->SetGravityScale(0.0f);
  player->GetComponent<Collider>()->SetEnabled(false);
  MakeFaller("Candy", {0.0f, 3.0f});
  Seconds(1.0);
  EXPECT_TRUE(player->GetComponent<TriggerLog>()->calls.empty());
}

// Layers told to ignore each other never pair: overlapping fallers on an ignored layer (or
// layer pair) call no trigger on each other, while every other pair still does, the floor and
// the robot included. Lifting the rule lets new overlaps through again.
TEST_F(TriggerTest, IgnoredLayersNeverTriggerEachOtherAndOthersStillDo) {
  struct Case {
    int a, b;         // the two fallers' layers
    bool ignoreSame;  // ignore (10, 10)
    bool ignorePair;  // ignore (10, 12)
    bool meet;
  };
  const Case cases[] = {
      {10, 10, false, false, true}, {10, 10, true, false, false}, {10, 12, true, false, true},
      {10, 12, false, true, false}, {12, 12, true, true, true},
  };
  for (const Case& c : cases) {
    platform::Engine fresh;
    auto w = platform::PhysicsWorld::Install(fresh);
    w->IgnoreLayerCollision(10, 10, c.ignoreSame);
    w->IgnoreLayerCollision(10, 12, c.ignorePair);
    auto faller = [&](const char* name, float x, int layer) {
      platform::Rigidbody2DDef def;
      def.gravityScale = 0.0f;
      def.velocity = {0.0f, -5.0f};
      GameObject* o = fresh.CreateObject(name);
      o->layer = layer;
      o->transform.SetPosition({x, 3.0f});
      o->AddComponent<platform::Rigidbody2D>(def);
      o->AddComponent<platform::BoxCollider2D>(Vec2{0.5f, 0.5f}, Vec2{}, true);
      return o->AddComponent<TriggerLog>();
    };
    TriggerLog* first = faller("A", 0.0f, c.a);
    TriggerLog* second = faller("B", 0.2f, c.b);
    GameObject* floor = fresh.CreateObject("Floor");
    floor->layer = kFloorLayer;
    floor->AddComponent<platform::BoxCollider2D>(Vec2{20.0f, 1.0f});
    fresh.Advance(1.0, 120);
    const std::string label = std::to_string(c.a) + "/" + std::to_string(c.b);
    EXPECT_EQ(first->CallsFrom("B"), c.meet ? 1 : 0) << label;
    EXPECT_EQ(second->CallsFrom("A"), c.meet ? 1 : 0) << label;
    EXPECT_EQ(first->CallsFrom("Floor"), 1) << label << ": the floor is never ignored";
    EXPECT_EQ(w->GetIgnoreLayerCollision(c.b, c.a),
              c.a == c.b ? (c.a == 10 ? c.ignoreSame : false) : c.ignorePair)
        << label << ": the rule holds both ways";
  }
}

}  // namespace
}  // namespace sparkbot::test
