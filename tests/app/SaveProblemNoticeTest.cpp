// The player hears once, over any screen, that progress cannot be saved and why.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"
#include "saved/SaveProblemNotice.h"

namespace {

// Runs an engine frame by frame on a memory store whose writes can be made to fail, and checks
// when the notice appears, what it says and when it goes. The store is set before the notice is
// installed. A write's outcome reaches the screen only as frames pass, so the checks come after
// Frames.
class SaveProblemNoticeTest : public ::testing::Test {
 protected:
  SaveProblemNoticeTest() {
    engine.SetPreferenceStore(prefs);
    engine.RegisterScene("One", [](platform::Engine& e) { e.CreateObject("One"); });
    engine.RegisterScene("Two", [](platform::Engine& e) { e.CreateObject("Two"); });
    engine.LoadSceneNow("One");
    saved::SaveProblemNotice::Install(engine);
  }

  void Frames(int n) { engine.Frames(n, 1.0 / 60); }
  bool Shown() const {
    const platform::GameObject* o = engine.FindByPath("SaveProblemNotice");
    return o != nullptr && o->ActiveInHierarchy();
  }
  std::string Text() const {
    const platform::GameObject* o = engine.FindByPath("SaveProblemNotice/Panel/Text");
    return o != nullptr ? o->GetComponent<platform::Text>()->text : "";
  }

  platform::Engine engine;
  std::shared_ptr<platform::MemoryPreferenceStore> prefs =
      std::make_shared<platform::MemoryPreferenceStore>();
};

TEST_F(SaveProblemNoticeTest, ShowsOnceForEachStretchOfFailedWritesAndHidesItself) {
  Frames(2);
  EXPECT_EQ(engine.FindByPath("SaveProblemNotice"), nullptr) << "nothing to tell, nothing made";

  prefs->failWrites = "the disk is full";
  EXPECT_FALSE(prefs->WriteInt("money", 5));
  Frames(1);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Text(), "Progress cannot be saved: the disk is full");

  engine.LoadSceneNow("Two");
  Frames(1);
  EXPECT_TRUE(Shown()) << "on any screen";
  engine.time.timeScale = 0.0f;  // a paused game does not keep it up
  // Covers the whole display time at 60 frames per second plus two spare frames. The time scale is
  // 0, so the notice has to count unscaled time to hide.
  Frames(static_cast<int>(saved::SaveProblemNotice::kShownSeconds * 60) + 2);
  EXPECT_FALSE(Shown());

  // No write has succeeded since the first failure, so this one belongs to the same stretch.
  EXPECT_FALSE(prefs->WriteInt("money", 6));
  Frames(2);
  EXPECT_FALSE(Shown()) << "told once for the stretch";

  prefs->failWrites.clear();
  // A successful write ends the stretch; clearing the reason alone would not write anything.
  EXPECT_TRUE(prefs->WriteInt("money", 7));
  Frames(1);
  prefs->failWrites = "permission denied";
  EXPECT_FALSE(prefs->WriteInt("money", 8));
  Frames(1);
  EXPECT_TRUE(Shown()) << "a new stretch is told again";
  EXPECT_EQ(Text(), "Progress cannot be saved: permission denied");
}

TEST_F(SaveProblemNoticeTest, StartUpNoticeIsShownAsGiven) {
  // The constructor has already installed the notice, so this second Install serves to get a
  // pointer for Tell. The text appears without the "Progress cannot be saved" prefix.
  saved::SaveProblemNotice::Install(engine)->Tell("The preference store was damaged; moved it aside");
  Frames(1);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Text(), "The preference store was damaged; moved it aside");
}

}  // namespace
