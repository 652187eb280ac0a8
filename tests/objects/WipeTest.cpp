// The wipe bomb: three per run, spent even when paused or over, the wipe object's short life,
// the "UseWipe" action, and the wipes text.
#include <string>

#include "ObjectsFixture.h"
#include "objects/Wipe.h"
#include "platform/ui/Graphic.h"

namespace sparkbot::test {
namespace {

// Spends wipes in a loaded endless run and follows what each one changes: the count on the
// manager, the log, and the objects tagged "wipe". A call to UserWipe takes effect at once, so the
// count, lines and object can be read without a frame; the object's end, the key press and the
// text need frames to run. The spawner is switched off after loading, so the only skull in play is
// one a test spawns itself.
class WipeTest : public ObjectsFixture {
 protected:
  void SetUp() override {
    LoadEndless();
    spawner->SetEnabled(false);
  }
};

TEST_F(WipeTest, ThreeWorkAndTheFourthDoesNothingAndLogsNothing) {
  for (int left = 2; left >= 0; --left) {
    const auto mark = log->Count();
    wipes->UserWipe();
    // The number logged is the count after the wipe is taken: the first pass expects "waaa" and
    // "2", the last "waaa" and "0".
    EXPECT_EQ(log->LinesSince(mark), (std::vector<std::string>{"waaa", std::to_string(left)}));
    EXPECT_EQ(manager->wipes, left);
  }
  // No frame has run since the first call, so all three short-lived objects are still there to be
  // counted.
  EXPECT_EQ(CountTagged("wipe"), 3);
  const auto mark = log->Count();
  wipes->UserWipe();
  EXPECT_EQ(manager->wipes, 0);
  EXPECT_EQ(CountTagged("wipe"), 3);
  EXPECT_TRUE(log->LinesSince(mark).empty());
}

TEST_F(WipeTest, PausedOrEndedSpendsAWipeAndMakesNoWipeObject) {
  struct Case {
    const char* name;
    void (*make)(platform::Engine&, GameManager&);
  } cases[] = {
      {"time scale 0", [](platform::Engine& e, GameManager&) { e.time.timeScale = 0.0f; }},
      {"after the end", [](platform::Engine&, GameManager& m) { EndRun(m); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadEndless();
    spawner->SetEnabled(false);
    // The first case leaves the engine's scale at 0, so it is put back by hand before each case
    // sets up its own state.
    engine.time.timeScale = 1.0f;
    c.make(engine, *manager);
    platform::Ref<platform::GameObject> skull = Spawn("SurDodSkalle", {-4.0f, 2.0f});
    // Taken after the setup, so that lines from loading the scene or ending the run are not
    // counted as the wipe's.
    const auto mark = log->Count();
    wipes->UserWipe();
    EXPECT_EQ(manager->wipes, 2);
    EXPECT_EQ(log->LinesSince(mark), (std::vector<std::string>{"waaa", "2"}));
    EXPECT_EQ(CountTagged("wipe"), 0);
    Frame();
    EXPECT_TRUE(skull) << "nothing was wiped";
  }
}

TEST_F(WipeTest, WipeObjectSitsUnderWipeParentAndGoesAfterAFifthOfASecond) {
  wipes->UserWipe();
  platform::GameObject* w = engine.FindWithTag("wipe");
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->GetComponent<fo::Wipe>(), nullptr);
  EXPECT_EQ(w->Parent(), engine.FindWithTag("WipeParent"));
  platform::Ref<platform::GameObject> ref(w);
  // The two steps stand on either side of 0.2 s: 0.18 s is still alive, 0.18 + 0.04 = 0.22 s is
  // gone. The Ref can be asked after the removal, where the plain pointer could not.
  engine.Advance(0.18, 120);
  EXPECT_TRUE(ref);
  engine.Advance(0.04, 120);
  EXPECT_FALSE(ref);
}

TEST_F(WipeTest, LeftShiftWipesWhileThePlayerIsActive) {
  ASSERT_EQ(input->RunCommand("press", {"<Keyboard>/leftShift"}), "");
  Frame();
  EXPECT_EQ(manager->wipes, 2);
  EXPECT_EQ(CountTagged("wipe"), 1);
  ASSERT_EQ(input->RunCommand("release", {"<Keyboard>/leftShift"}), "");
  Frame();

  player->SetActive(false);
  ASSERT_EQ(input->RunCommand("press", {"<Keyboard>/leftShift"}), "");
  Frame();
  EXPECT_EQ(manager->wipes, 2) << "the actions are disabled with the player";
}

TEST_F(WipeTest, TextShowsWipesLeftAndEmptiesAtTheEnd) {
  platform::GameObject* o = engine.Find("WipesText");  // under the in-run interface when the scene has one
  ASSERT_NE(o, nullptr);
  auto* text = o->GetComponent<platform::Text>();
  Frame();
  EXPECT_EQ(text->text, "Wipes: 3");
  wipes->UserWipe();
  Frame();
  EXPECT_EQ(text->text, "Wipes: 2");
  EndRun(*manager);
  Frame();
  // Nothing shows after the end: the text empties, or the death screen has hidden the in-run
  // interface it sits in.
  EXPECT_TRUE(text->text.empty() || !o->ActiveInHierarchy()) << text->text;
}

TEST_F(WipeTest, MissingTemplateIsLoggedAndWipesStillCount) {
  engine.resources.Register<platform::Template>("Wipe", std::shared_ptr<platform::Template>());
  // A fresh WipeManager looks the template up when it is created.
  platform::GameObject* o = engine.CreateObject("Another");
  // The count belongs to the manager, not to the WipeManager: a wipe through this second one still
  // takes manager->wipes from 3 to 2.
  auto* other = o->AddComponent<fo::WipeManager>();
  EXPECT_TRUE(log->Contains("no template \"Wipe\" in the resources: wipes will clear nothing"));
  other->UserWipe();
  EXPECT_EQ(manager->wipes, 2);
  EXPECT_EQ(CountTagged("wipe"), 0);
}

}  // namespace
}  // namespace sparkbot::test
