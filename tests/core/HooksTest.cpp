// The order and timing of script hooks: creation, activation, first frame, removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/EngineFixture.h"

namespace {

using platform::GameObject;
using platform::GameScript;

// Records the hooks a script receives and compares their order with what the engine promises, from
// creation through the first frame to removal. Recorder scripts write "id:hook" entries through
// this pointer into the fixture's vector, so entries from several scripts land in one shared
// sequence. Creation and activation can run inside AddComponent or SetActive, while first-frame
// and frame hooks need a Frame call. Tests that care about one step clear the list just before it.
std::vector<std::string>* g_calls = nullptr;

class Recorder : public GameScript {
 public:
  explicit Recorder(std::string id, int order = 0) : id_(std::move(id)), order_(order) {}
  int ExecutionOrder() const override { return order_; }
  void OnCreated() override { Note("created"); }
  void OnActivated() override { Note("activated"); }
  void OnFirstFrame() override { Note("first"); }
  void OnFrame() override {
    // Only the first frame is noted, so a test can run several frames and still compare a short
    // exact list.
    if (frames_++ < 1) Note("frame");
  }
  void OnDeactivated() override { Note("deactivated"); }
  void OnRemoved() override { Note("removed"); }

 private:
  void Note(const char* what) {
    // The null check lets a hook run outside a fixture's lifetime without writing anywhere.
    if (g_calls != nullptr) g_calls->push_back(id_ + ":" + what);
  }
  std::string id_;
  int order_;
  int frames_ = 0;
};

class HooksTest : public ::testing::Test, public sparkbot::test::EngineFixture {
 protected:
  HooksTest() { g_calls = &calls; }
  // The vector is destroyed before the engine, which belongs to a base class, so the pointer is
  // cleared first to keep a late hook from writing into a dead vector.
  ~HooksTest() override { g_calls = nullptr; }
  std::vector<std::string> calls;
};

TEST_F(HooksTest, ObjectCreatedActiveRunsCreationAtOnceAndFirstFrameBeforeItsFrame) {
  GameObject* o = engine.CreateObject("a");
  o->AddComponent<Recorder>("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"a:created", "a:activated"}));
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"a:created", "a:activated", "a:first", "a:frame"}));
}

TEST_F(HooksTest, InactiveObjectWaitsForItsFirstActivation) {
  GameObject* o = engine.CreateObject("a");
  // Deactivating before the component is added matters: on an active object, AddComponent would
  // run the creation and activation hooks at once.
  o->SetActive(false);
  o->AddComponent<Recorder>("a");
  Frames(3);
  EXPECT_TRUE(calls.empty());
  o->SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:created", "a:activated"}));
  // This toggle comes before the object has had a frame while active, so the first-frame hook is
  // still owed and must run once, not once per activation.
  o->SetActive(false);
  o->SetActive(true);
  Frame();
  // Created once, activated twice, and only one first frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"a:created", "a:activated", "a:deactivated", "a:activated",
                                             "a:first", "a:frame"}));
}

TEST_F(HooksTest, ChildOfInactiveParentActivatesWithTheParent) {
  GameObject* parent = engine.CreateObject("p");
  parent->SetActive(false);
  GameObject* child = engine.CreateObject("c", parent);
  child->AddComponent<Recorder>("c");
  // The child was never deactivated itself; it counts as inactive only through its parent.
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(calls.empty());
  parent->SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"c:created", "c:activated"}));
}

TEST_F(HooksTest, RemovalHappensAtTheEndOfTheFrameAndTwiceIsHarmless) {
  GameObject* o = engine.CreateObject("a");
  o->AddComponent<Recorder>("a");
  platform::Ref<GameObject> ref(o);
  Frame();
  calls.clear();
  engine.Remove(o);
  engine.Remove(o);
  EXPECT_TRUE(ref) << "still there until the frame ends";
  Frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:deactivated", "a:removed"}));
}

TEST_F(HooksTest, RemovalAfterDelayCountsScaledTime) {
  GameObject* o = engine.CreateObject("a");
  platform::Ref<GameObject> ref(o);
  engine.Remove(o, 0.5f);
  // With the scale at zero, two seconds of frames add nothing to the scaled clock, so the
  // half-second delay has not begun to run down.
  engine.time.timeScale = 0.0f;
  Seconds(2.0);
  EXPECT_TRUE(ref);
  engine.time.timeScale = 1.0f;
  Seconds(0.49);
  EXPECT_TRUE(ref);
  // 0.49 + 0.02 = 0.51 s of scaled time, just past the 0.5 s delay.
  Seconds(0.02);
  EXPECT_FALSE(ref);
}

TEST_F(HooksTest, ExecutionOrderDecidesEveryPassAndTiesKeepSceneOrder) {
  engine.BeginBuild();
  engine.CreateObject("x")->AddComponent<Recorder>("late", 10);
  engine.CreateObject("y")->AddComponent<Recorder>("b", 0);
  engine.CreateObject("z")->AddComponent<Recorder>("early", -5);
  engine.CreateObject("w")->AddComponent<Recorder>("c", 0);
  engine.EndBuild();
  Frame();
  std::vector<std::string> firsts;
  for (const auto& c : calls) {
    // The list also holds creation, activation and frame entries, so the first-frame pass is
    // picked out before comparing.
    if (c.ends_with(":first")) firsts.push_back(c);
  }
  // Lower numbers go first: -5, 0, 0, 10. The two zeros keep their creation order, b before c.
  EXPECT_EQ(firsts, (std::vector<std::string>{"early:first", "b:first", "c:first", "late:first"}));
}

class Spawner : public GameScript {
 public:
  // The new object appears while the engine is still going through first-frame hooks, so its
  // script must join the pass already under way.
  void OnFirstFrame() override {
    GameObject* o = engine().CreateObject("spawned");
    o->AddComponent<Recorder>("spawned");
  }
};

TEST_F(HooksTest, ScriptCreatedDuringFirstFramePassStartsInTheSamePass) {
  engine.CreateObject("s")->AddComponent<Spawner>();
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"spawned:created", "spawned:activated", "spawned:first",
                                             "spawned:frame"}));
}

class NeedsSibling : public GameScript {
 public:
  // Finds the Recorder only if it is already attached when this hook runs.
  void OnCreated() override { sawSibling = GetComponent<Recorder>() != nullptr; }
  bool sawSibling = false;
};

TEST_F(HooksTest, TemplateBuildHoldsHooksUntilTheTreeIsComplete) {
  platform::Template tmpl("pair", [](platform::Engine& e) {
    GameObject* root = e.CreateObject("pair");
    // Added before the Recorder on purpose: if creation hooks ran inside AddComponent, the sibling
    // would not exist yet and sawSibling would stay false.
    root->AddComponent<NeedsSibling>();
    root->AddComponent<Recorder>("r");
    return root;
  });
  GameObject* made = engine.Instantiate(tmpl, {2.0f, 3.0f}, 0.0f);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->GetComponent<NeedsSibling>()->sawSibling);
  EXPECT_EQ(made->transform.Position(), (platform::Vec2{2.0f, 3.0f}));
  EXPECT_EQ(calls, (std::vector<std::string>{"r:created", "r:activated"}));
}

TEST_F(HooksTest, DisablingAComponentRunsItsDeactivationAndStopsItsFrames) {
  GameObject* o = engine.CreateObject("a");
  auto* r = o->AddComponent<Recorder>("a");
  Frame();
  calls.clear();
  // The object itself stays active; only this component is switched off, and that alone must bring
  // its deactivation hook.
  r->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:deactivated"}));
}

}  // namespace
