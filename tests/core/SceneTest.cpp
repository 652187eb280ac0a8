// Scenes: deferred loads and reloads, survivors, lookups.
#include <gtest/gtest.h>

#include "tests/core/EngineFixture.h"

namespace {

using platform::Engine;
using platform::GameObject;
using platform::GameScript;

// Drives a real engine through loads, reloads, removals and lookups, then asks it what it can
// still find. The fixture registers two scene builders; a test either loads one at once or asks
// for a load and runs a frame to let it happen. Counter scripts tell objects apart by age: a
// rebuilt one starts again at 0 while a survivor counts on. The later tests leave the scenes aside
// and create objects directly, to pin down tag order, removal timing and parent transforms.
class Counter : public GameScript {
 public:
  int frames = 0;
  void OnFrame() override { ++frames; }
};

class SceneTest : public ::testing::Test, public sparkbot::test::EngineFixture {
 protected:
  SceneTest() {
    engine.RegisterScene("MainMenuScreen", [](Engine& e) { e.CreateObject("Menu")->tag = "Canvas"; });
    // Registering runs nothing. The count rises when the scene is built, so one load and one
    // reload make 2.
    engine.RegisterScene("Endless", [this](Engine& e) {
      ++endlessBuilds;
      GameObject* gm = e.CreateObject("GameManager");
      gm->tag = "GameManager";
      gm->AddComponent<Counter>();
      // Shares the manager's tag but is inactive, so a lookup that ignored activity would report
      // two objects instead of one.
      GameObject* hidden = e.CreateObject("Hidden");
      hidden->tag = "GameManager";
      hidden->SetActive(false);
    });
  }
  int endlessBuilds = 0;
};

TEST_F(SceneTest, ScenesHaveBuildIndicesInRegistrationOrder) {
  EXPECT_EQ(engine.SceneIndex("MainMenuScreen"), 0);
  EXPECT_EQ(engine.SceneIndex("Endless"), 1);
  EXPECT_EQ(engine.SceneIndex("Platformer"), -1);
}

TEST_F(SceneTest, LoadHappensAtTheEndOfTheFrame) {
  ASSERT_TRUE(engine.LoadSceneNow("MainMenuScreen"));
  engine.LoadScene("Endless");
  // The request alone changes nothing: Menu stands until the frame runs.
  EXPECT_NE(engine.Find("Menu"), nullptr);
  Frame();
  EXPECT_EQ(engine.Find("Menu"), nullptr);
  EXPECT_NE(engine.FindWithTag("GameManager"), nullptr);
  EXPECT_EQ(engine.ActiveSceneName(), "Endless");
}

TEST_F(SceneTest, ReloadBringsFreshObjectsWhileASurvivorKeepsItsState) {
  ASSERT_TRUE(engine.LoadSceneNow("Endless"));
  GameObject* keeper = engine.CreateObject("Keeper");
  auto* kept = keeper->AddComponent<Counter>();
  engine.KeepAcrossLoads(keeper);
  // A Ref turns false once its script is gone; a raw pointer would dangle after the reload.
  platform::Ref<Counter> firstManager(engine.FindWithTag("GameManager")->GetComponent<Counter>());
  Frames(10);
  engine.ReloadScene();
  Frame();
  EXPECT_FALSE(firstManager);
  auto* fresh = engine.FindWithTag("GameManager")->GetComponent<Counter>();
  EXPECT_EQ(fresh->frames, 0);
  EXPECT_EQ(endlessBuilds, 2);
  // Ten frames plus the one that carried out the reload make 11. The fresh manager is built at the
  // end of that same frame, so it has counted none.
  EXPECT_EQ(kept->frames, 11);
  Frame();
  EXPECT_EQ(kept->frames, 12) << "the survivor keeps receiving frames";
  EXPECT_EQ(engine.FindAllWithTag("GameManager").size(), 1u) << "inactive objects are not found";
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndIgnored) {
  ASSERT_TRUE(engine.LoadSceneNow("Endless"));
  engine.LoadScene("Nowhere");
  // Two scenes are registered, so the last valid index is 1 and 7 names none.
  engine.LoadScene(7);
  Frame();
  EXPECT_EQ(engine.ActiveSceneName(), "Endless");
  EXPECT_TRUE(memoryLog->Contains("Nowhere"));
}

TEST_F(SceneTest, LookupsByPathTypeAndTag) {
  GameObject* canvas = engine.CreateObject("Canvas");
  GameObject* panel = engine.CreateObject("PausePanel", canvas);
  GameObject* resume = engine.CreateObject("Resume", panel);
  panel->SetActive(false);
  // A path reaches inactive objects: Resume is found although its parent is switched off.
  EXPECT_EQ(engine.FindByPath("Canvas/PausePanel/Resume"), resume);
  EXPECT_EQ(engine.FindByPath("Canvas/Missing"), nullptr);
  EXPECT_EQ(resume->Path(), "Canvas/PausePanel/Resume");
  resume->AddComponent<Counter>();
  // Resume itself was never switched off; the inactive panel above it is enough to hide it from a
  // lookup by type.
  EXPECT_EQ(engine.FindObjectOfType<Counter>(), nullptr) << "inactive";
  panel->SetActive(true);
  EXPECT_NE(engine.FindObjectOfType<Counter>(), nullptr);
}

// Lookups by tag see every change at once: a new object, a changed tag, a deactivation, a
// removal; the first match is the first in scene order.
TEST_F(SceneTest, TagLookupsFollowEveryChange) {
  GameObject* a = engine.CreateObject("A");
  GameObject* b = engine.CreateObject("B");
  EXPECT_EQ(engine.FindWithTag("wipe"), nullptr);
  b->tag = "wipe";
  EXPECT_EQ(engine.FindWithTag("wipe"), b);
  a->tag = "wipe";
  // A was created before B but tagged after it.
  EXPECT_EQ(engine.FindWithTag("wipe"), a) << "scene order, not tagging order";
  EXPECT_EQ(engine.FindAllWithTag("wipe"), (std::vector<GameObject*>{a, b}));
  a->SetActive(false);
  EXPECT_EQ(engine.FindWithTag("wipe"), b);
  a->SetActive(true);
  a->tag = "Untagged";
  EXPECT_EQ(engine.FindAllWithTag("wipe"), (std::vector<GameObject*>{b}));
  GameObject* c = engine.CreateObject("C");
  c->tag = "wipe";
  engine.Remove(b);
  EXPECT_EQ(engine.FindWithTag("wipe"), b) << "found until the frame ends";
  engine.Frame(1.0 / 120.0);
  EXPECT_EQ(engine.FindWithTag("wipe"), c);
  EXPECT_TRUE(engine.FindWithTag("wipe")->CompareTag("wipe"));
}

// The index behind those lookups is kept up to date rather than rebuilt: a tag copied from an
// object moves only the object it is copied to, a copy held apart belongs to no object, an object
// retagged after its removal was asked for still leaves, and a removed parent takes its tagged
// children with it.
TEST_F(SceneTest, TagIndexFollowsCopiesRetagsAndRemovedTrees) {
  GameObject* a = engine.CreateObject("A");
  a->tag = "meteor";
  GameObject* b = engine.CreateObject("B");
  b->tag = a->tag;
  platform::Tag loose = a->tag;
  loose = "coin";
  EXPECT_EQ(engine.FindAllWithTag("meteor"), (std::vector<GameObject*>{a, b}));
  EXPECT_EQ(engine.FindWithTag("coin"), nullptr) << "a loose copy is in no object";
  GameObject* child = engine.CreateObject("child", a);
  child->tag = "meteor";
  // Creation order, not tree order: the child comes after B although its parent A comes before B.
  EXPECT_EQ(engine.FindAllWithTag("meteor"), (std::vector<GameObject*>{a, b, child}));
  engine.Remove(a);
  engine.Remove(b);
  b->tag = "heart";
  engine.Frame(1.0 / 120.0);
  for (const char* tag : {"meteor", "heart", "coin"}) EXPECT_EQ(engine.FindWithTag(tag), nullptr) << tag;
  // A leftover index entry for B would show up here beside D.
  GameObject* d = engine.CreateObject("D");
  d->tag = "heart";
  EXPECT_EQ(engine.FindAllWithTag("heart"), (std::vector<GameObject*>{d}));
}

TEST_F(SceneTest, WorldTransformsComposeThroughParents) {
  GameObject* parent = engine.CreateObject("p");
  parent->transform.localPosition = {1, 1};
  parent->transform.localRotation = 90.0f;
  parent->transform.localScale = {2, 2};
  GameObject* child = engine.CreateObject("c", parent);
  child->transform.localPosition = {1, 0};
  // Scale, then rotate, then move: (1, 0) doubles to (2, 0), turns 90 degrees to (0, 2), and the
  // parent's (1, 1) makes it (1, 3).
  platform::Vec2 p = child->transform.Position();
  EXPECT_NEAR(p.x, 1.0f, 1e-5f);
  EXPECT_NEAR(p.y, 3.0f, 1e-5f);
  // Setting a world position has to undo the parent: (5, 5) less (1, 1) is (4, 4), turned back (4,
  // -4), halved (2, -2) as the local position.
  child->transform.SetPosition({5, 5});
  EXPECT_NEAR(child->transform.Position().x, 5.0f, 1e-5f);
  EXPECT_NEAR(child->transform.Position().y, 5.0f, 1e-5f);
}

}  // namespace
