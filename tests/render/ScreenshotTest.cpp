// Screenshot names (one file per shot, however close together) and the note drawn after a shot.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/Screenshots.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

class ScreenshotNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names are in local time; the cases below are written for UTC.
    const char* tz = std::getenv("TZ");
    if (tz != nullptr) oldTz = tz;
    hadTz = tz != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
    // A folder of each case's own: cases run side by side, and other builds share the temp folder.
    dir = fs::path(::testing::TempDir()) / ("screenshot-names-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (hadTz) {
      setenv("TZ", oldTz.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    fs::remove_all(dir);
  }
  // 2026-12-24 16:53:07 UTC plus `ms` milliseconds.
  static Clock::time_point At(int ms) {
    return Clock::time_point(std::chrono::seconds(1798131187)) + std::chrono::milliseconds(ms);
  }
  std::string Take(Clock::time_point when) {
    fs::path p = NextScreenshotPath(dir, when);
    if (!p.empty()) std::ofstream(p) << "png";
    return p.filename().string();
  }

  fs::path dir;
  std::string oldTz;
  bool hadTz = false;
};

TEST_F(ScreenshotNameTest, ShotsInOneSecondOrOneMillisecondKeepApart) {
  struct Case {
    int ms;
    const char* expect;
  };
  const Case cases[] = {
      {0, "sparkbot-20261224-165307-000.png"},
      {1, "sparkbot-20261224-165307-001.png"},  // a millisecond later: a name of its own
      {999, "sparkbot-20261224-165307-999.png"},
      {1000, "sparkbot-20261224-165308-000.png"},
      {1, "sparkbot-20261224-165307-001-2.png"},  // the same moment again (a clock set back)
      {1, "sparkbot-20261224-165307-001-3.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(Take(At(c.ms)), c.expect) << c.ms;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 6);
}

TEST_F(ScreenshotNameTest, NoNameWhenEveryCounterIsTaken) {
  for (int i = 0; i < 100; ++i) ASSERT_FALSE(Take(At(5)).empty()) << i;
  EXPECT_TRUE(NextScreenshotPath(dir, At(5)).empty());
  EXPECT_FALSE(NextScreenshotPath(dir, At(6)).empty());
}

// Records what the note draws.
struct Recorder : UIPainter {
  std::vector<UIImageDraw> images;
  std::vector<std::string> texts;
  std::vector<UITextDraw> textDraws;
  void DrawUIImage(const UIImageDraw& image) override { images.push_back(image); }
  void DrawUIText(const UITextDraw& text) override {
    texts.emplace_back(text.text);
    textDraws.push_back(text);
    textDraws.back().text = {};
  }
  Vec2 MeasureText(std::string_view text, float pixelSize, bool) override {
    return {0.55f * pixelSize * static_cast<float>(text.size()), 1.17f * pixelSize};
  }
};

bool Inside(const Rect& r, float w, float h) {
  return r.x >= 0 && r.y >= 0 && r.x + r.width <= w && r.y + r.height <= h;
}

TEST(ScreenshotNoteTest, NamesTheFileForTwoSecondsOfRealTimeThenGoes) {
  Engine engine;
  ScreenshotNote note(engine);
  Recorder idle;
  note.DrawOverlay(idle);
  EXPECT_TRUE(idle.texts.empty());  // nothing before the first shot

  engine.time.unscaledTime = 10.0;
  engine.time.timeScale = 0.0f;  // paused: the note still runs on the real clock
  note.Show(true, "/data/screenshots/sparkbot-20261224-165307-001.png");
  struct Case {
    double at;
    bool shown;
    float minAlpha, maxAlpha;
  };
  const Case cases[] = {{10.0, true, 1, 1},      {11.5, true, 1, 1},  {11.8, true, 0.45f, 0.55f},
                        {11.99, true, 0, 0.05f}, {12.0, false, 0, 0}, {15.0, false, 0, 0}};
  for (const Case& c : cases) {
    engine.time.unscaledTime = c.at;
    Recorder r;
    note.DrawOverlay(r);
    EXPECT_EQ(note.Showing(), c.shown) << c.at;
    if (!c.shown) {
      EXPECT_TRUE(r.texts.empty() && r.images.empty()) << c.at;
      continue;
    }
    ASSERT_EQ(r.texts.size(), 2u) << c.at;
    EXPECT_EQ(r.texts[0], "Screenshot saved");
    EXPECT_EQ(r.texts[1], "sparkbot-20261224-165307-001.png");  // the name, not the folder
    EXPECT_GE(r.textDraws[0].color.a, c.minAlpha) << c.at;
    EXPECT_LE(r.textDraws[0].color.a, c.maxAlpha) << c.at;
  }

  // A failed shot says so; hidden (the frame being saved) it draws nothing.
  engine.time.unscaledTime = 20.0;
  note.Show(false, "/data/screenshots/sparkbot-x.png");
  note.SetHidden(true);
  Recorder hidden;
  note.DrawOverlay(hidden);
  EXPECT_TRUE(hidden.texts.empty() && hidden.images.empty());
  note.SetHidden(false);
  Recorder failed;
  note.DrawOverlay(failed);
  ASSERT_EQ(failed.texts.size(), 2u);
  EXPECT_EQ(failed.texts[0], "Screenshot not saved");
}

// The box and its text stay on screen, from the smallest window to a phone.
TEST(ScreenshotNoteTest, FitsFromTheSmallestWindowToAPhone) {
  const Vec2 screens[] = {{180, 320}, {360, 640}, {540, 960}, {1080, 1920}};
  for (Vec2 size : screens) {
    Engine engine;
    auto screen = std::make_shared<HeadlessScreen>();
    screen->width = static_cast<int>(size.x);
    screen->height = static_cast<int>(size.y);
    engine.SetScreen(screen);
    ScreenshotNote note(engine);
    note.Show(true, "sparkbot-20261224-165307-001-12.png");
    Recorder r;
    note.DrawOverlay(r);
    ASSERT_EQ(r.images.size(), 1u);
    const Rect box = r.images[0].rect;
    EXPECT_TRUE(Inside(box, size.x, size.y)) << size.x;
    for (std::size_t i = 0; i < r.texts.size(); ++i) {
      const UITextDraw& t = r.textDraws[i];
      EXPECT_TRUE(Inside(t.rect, size.x, size.y)) << size.x << " " << r.texts[i];
      EXPECT_LE(r.MeasureText(r.texts[i], t.pixelSize, t.bold).x, box.width) << size.x << " " << r.texts[i];
      EXPECT_GE(t.pixelSize, 7.0f);  // still legible
    }
  }
}

}  // namespace
}  // namespace platform
