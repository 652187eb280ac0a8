// The safe-area watcher and panels, the frame-rate display and the sleep timeout.
#include <string>
#include <vector>

#include "menus/EnableScreentimeout.h"
#include "menus/FPS.h"
#include "menus/SafeAreaDetection.h"
#include "menus/SafeAreaPanel.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "tests/tilt/TiltFixture.h"

namespace sparkbot::test {
namespace {

using platform::Rect;
using platform::Vec2;

// Checks panel fitting, the frame-rate display and the sleep timeout against a screen whose fields
// the tests write directly. A panel's anchors must equal the safe area divided by the screen size,
// both when its component is added and when the watcher announces a change. The frame-rate text
// must come from real frame times averaged over fifty slots. Where a test runs no frame before
// checking, the screen has to be set up before the component is added, because the component acts
// at that moment.
class ScreenTest : public TiltFixture {
 public:
  platform::RectTransform* MakePanel(const std::string& name) {
    platform::GameObject* o = engine.CreateObject(name);
    auto* rect = o->AddComponent<platform::RectTransform>();
    o->AddComponent<SafeAreaPanel>();
    return rect;
  }
};

// The tolerance absorbs float rounding in fractions such as 48 / 1080, which have no exact binary
// form.
void ExpectAnchors(const platform::RectTransform& r, Vec2 lower, Vec2 upper) {
  EXPECT_NEAR(r.anchorMin.x, lower.x, 1e-6f);
  EXPECT_NEAR(r.anchorMin.y, lower.y, 1e-6f);
  EXPECT_NEAR(r.anchorMax.x, upper.x, 1e-6f);
  EXPECT_NEAR(r.anchorMax.y, upper.y, 1e-6f);
}

// Sizes and the safe area are in pixels; lower and upper are the expected anchors as fractions of
// the screen.
struct SafeAreaCase {
  const char* label;
  int width, height;
  // Held as x, y, width, height, so the upper edge is y plus height, not the fourth number.
  Rect safeArea;
  Vec2 lower, upper;
};

class SafeAreaFitTest : public ScreenTest, public ::testing::WithParamInterface<SafeAreaCase> {};

TEST_P(SafeAreaFitTest, PanelAnchorsCoverTheSafeArea) {
  const SafeAreaCase& c = GetParam();
  screen->width = c.width;
  screen->height = c.height;
  screen->safeArea = c.safeArea;
  ExpectAnchors(*MakePanel("Panel"), c.lower, c.upper);
}

// In the landscape case the left anchor is 96 / 1920 = 0.05 and the right one (96 + 1728) / 1920 =
// 0.95, while the top is (48 + 1032) / 1080 = 1.
INSTANTIATE_TEST_SUITE_P(
    Screens, SafeAreaFitTest,
    ::testing::Values(
        SafeAreaCase{"wholeScreen", 1080, 1920, {0, 0, 1080, 1920}, {0, 0}, {1, 1}},
        SafeAreaCase{"notchAtTheTop", 1080, 1920, {0, 0, 1080, 1824}, {0, 0}, {1, 0.95f}},
        SafeAreaCase{
            "landscapeNotchAndBar", 1920, 1080, {96, 48, 1728, 1032}, {0.05f, 48.0f / 1080}, {0.95f, 1}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ScreenTest, ScreenOfNoSizeKeepsThePanelAsItWas) {
  screen->safeArea = {0, 0, 1080, 1824};
  platform::RectTransform* panel = MakePanel("Panel");
  screen->width = 0;
  // A width of 0 cannot be divided by, so the call must log and leave the earlier fit, 1824 / 1920
  // = 0.95, in place.
  panel->GetComponent<SafeAreaPanel>()->RefreshPanel({0, 0, 0, 1920});
  ExpectAnchors(*panel, {0, 0}, {1, 0.95f});
  EXPECT_TRUE(log->Contains("SafeAreaPanel: the screen is 0 x 1920 pixels"));
}

// A rotation seen by the watcher refits the active panels in that frame, once; a panel that
// is hidden then keeps its old fit even after it is shown again.
TEST_F(ScreenTest, ChangeRefitsActivePanelsInTheFrameItIsSeen) {
  engine.CreateObject("Watcher")->AddComponent<SafeAreaDetection>();
  platform::RectTransform* shown = MakePanel("Shown");
  platform::RectTransform* hidden = MakePanel("Hidden");
  // Hidden only after its first fit, so it holds whole-screen anchors for the last check to find.
  hidden->gameObject->SetActive(false);
  std::vector<Rect> announced;
  // The event belongs to the class, not to one watcher, and the lambda refers to a local vector,
  // so it must be unsubscribed before the test ends.
  auto id = SafeAreaDetection::OnSafeAreaChanged.Subscribe([&](Rect r) { announced.push_back(r); });

  engine.Frame(1.0 / 60);
  EXPECT_TRUE(announced.empty());  // nothing changed since the watcher was created

  screen->width = 1920;
  screen->height = 1080;
  screen->safeArea = {96, 0, 1824, 1080};
  engine.Frame(1.0 / 60);
  // The second frame sees the same area again and must not announce it twice.
  engine.Frame(1.0 / 60);
  SafeAreaDetection::OnSafeAreaChanged.Unsubscribe(id);

  EXPECT_EQ(announced, (std::vector<Rect>{{96, 0, 1824, 1080}}));
  ExpectAnchors(*shown, {0.05f, 0}, {1, 1});
  hidden->gameObject->SetActive(true);
  ExpectAnchors(*hidden, {0, 0}, {1, 1});
}

// An fps of 0 stands for frames that take no time at all.
struct FrameRun {
  int frames;
  double fps;
};

struct FpsCase {
  const char* label;
  std::vector<FrameRun> runs;
  const char* shown;
  float value;
};

class FpsTest : public ScreenTest, public ::testing::WithParamInterface<FpsCase> {};

TEST_P(FpsTest, ShowsTheRateOverTheLastFiftyFrames) {
  platform::GameObject* o = engine.CreateObject("FPS");
  auto* text = o->AddComponent<platform::Text>();
  auto* fps = o->AddComponent<FPS>();
  engine.time.timeScale = 0.25f;  // slow motion changes nothing: the times are real
  for (const FrameRun& run : GetParam().runs) engine.Frames(run.frames, run.fps > 0 ? 1.0 / run.fps : 0.0);
  EXPECT_EQ(text->text, GetParam().shown);
  // The tolerance is relative, so an expected rate of 0 must be met exactly.
  EXPECT_NEAR(fps->CalculateFPS(), GetParam().value, GetParam().value * 1e-4f);
}

// The rate is 50 divided by the sum of the slots. Ten frames at 60 sum to 1/6 s and give 300; 25
// at 30 plus 25 at 60 sum to 1.25 s and give 40. A sum of zero must show 0 rather than divide.
INSTANTIATE_TEST_SUITE_P(
    Runs, FpsTest,
    ::testing::Values(FpsCase{"settledAt60", {{50, 60}}, "60", 60.0f},
                      FpsCase{"stillFillingCountsEmptySlotsAsZero", {{10, 60}}, "300", 300.0f},
                      FpsCase{"halfOfTheRingReplaced", {{50, 30}, {25, 60}}, "40", 40.0f},
                      FpsCase{"olderFramesFullyForgotten", {{50, 30}, {50, 60}}, "60", 60.0f},
                      FpsCase{"settledAt120", {{50, 120}}, "120", 120.0f},
                      FpsCase{"noFrameHasTakenTimeYet", {{3, 0}}, "0", 0.0f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ScreenTest, FpsRoundsToTheNearestWithHalvesToEven) {
  engine.time.maximumDeltaTime = 4.0f;  // long frames, so that the averages come out as exact halves
  struct Case {
    int longFrames;
    double seconds;  // each; the rest of the 50 frames take no time
    const char* shown;
  };
  // Twenty one-second frames average 50 / 20 = 2.5, which goes down to the even 2, while 50 / 30 =
  // 1.67 goes up to 2 and so rules out plain truncation.
  for (const Case& c : {Case{20, 1.0, "2"},     // 2.5
                        Case{8, 0.5, "12"},     // 12.5
                        Case{50, 2.0, "0"},     // 0.5
                        Case{30, 1.0, "2"}}) {  // 1.67
    platform::GameObject* o = engine.CreateObject("FPS");
    auto* text = o->AddComponent<platform::Text>();
    o->AddComponent<FPS>();
    engine.Frames(50 - c.longFrames, 0.0);
    engine.Frames(c.longFrames, c.seconds);
    EXPECT_EQ(text->text, c.shown) << c.longFrames << " x " << c.seconds;
    engine.Remove(o);
  }
}

TEST_F(ScreenTest, EnableScreentimeoutGivesTheTimeoutBackToTheSystem) {
  // Starting from the opposite setting makes the change visible, and the request list then proves
  // it was asked for exactly once.
  screen->sleepTimeout = platform::SleepTimeout::NeverSleep;  // as a run leaves it
  engine.CreateObject("Screen")->AddComponent<EnableScreentimeout>();
  EXPECT_EQ(screen->sleepTimeout, platform::SleepTimeout::SystemSetting);
  EXPECT_EQ(screen->sleepTimeoutRequests, std::vector{platform::SleepTimeout::SystemSetting});
}

}  // namespace
}  // namespace sparkbot::test
