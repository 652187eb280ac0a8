// The window's place: the default fits the display at the game's shape, a remembered window that
// no longer fits is shrunk and moved onto the display, and the file round-trips, keeps the
// windowed place through full screen, and a damaged file gives the default without a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/desktop/WindowPlacement.h"

namespace {

using platform::BringOnto;
using platform::DefaultPlacement;
using platform::Placement;

constexpr int kCentred = SDL_WINDOWPOS_CENTERED;

TEST(WindowPlacementTest, TheDefaultIsPortraitAndFitsTheDisplay) {
  struct Case {
    const char* what;
    SDL_Rect usable;
    int w, h;
  };
  const Case cases[] = {
      {"a large display: 540 x 960", {0, 0, 2560, 1400}, 540, 960},
      {"a short display: 90 % of its height", {0, 0, 1366, 728}, 368, 655},
      {"a narrow display: 90 % of its width", {0, 0, 300, 1000}, 270, 480},
      {"a tiny display: never below 180 x 320", {0, 0, 100, 200}, 180, 320},
      {"no display", {0, 0, 0, 0}, 540, 960},
  };
  for (const Case& c : cases) {
    const Placement p = DefaultPlacement(c.usable);
    EXPECT_EQ(p.w, c.w) << c.what;
    EXPECT_EQ(p.h, c.h) << c.what;
    EXPECT_EQ(p.x, kCentred) << c.what;
    EXPECT_FALSE(p.fullscreen) << c.what;
  }
}

TEST(WindowPlacementTest, ARememberedWindowIsBroughtOntoTheDisplay) {
  struct Case {
    const char* what;
    Placement saved;
    SDL_Rect usable;
    Placement want;
  };
  const SDL_Rect hd{0, 0, 1920, 1040};
  const Case cases[] = {
      {"fits: unchanged", {100, 50, 540, 960}, hd, {100, 50, 540, 960}},
      {"off the right edge: moved back", {1700, 50, 540, 960}, hd, {1380, 50, 540, 960}},
      {"above the top: moved down", {100, -300, 540, 960}, hd, {100, 0, 540, 960}},
      {"taller than the display: shrunk at its shape",
       {0, 0, 900, 1600},
       {0, 0, 1280, 800},
       {0, 0, 450, 800}},
      {"across the edge of a display to the left: moved fully onto it",
       {-500, 100, 540, 960},
       {-1920, 0, 1920, 1080},
       {-540, 100, 540, 960}},
      {"centred: left to the window system",
       {kCentred, kCentred, 540, 960},
       {0, 0, 100, 100},
       {kCentred, kCentred, 540, 960}},
      {"no display: unchanged", {5000, 5000, 540, 960}, {0, 0, 0, 0}, {5000, 5000, 540, 960}},
  };
  for (const Case& c : cases) {
    const Placement p = BringOnto(c.saved, c.usable);
    EXPECT_EQ(p.x, c.want.x) << c.what;
    EXPECT_EQ(p.y, c.want.y) << c.what;
    EXPECT_EQ(p.w, c.want.w) << c.what;
    EXPECT_EQ(p.h, c.want.h) << c.what;
  }
}

// A state folder of the test's own, and a log whose lines can be read. No video system runs, so
// no display is known and a loaded place is not moved.
class PlacementFileTest : public ::testing::Test {
 protected:
  PlacementFileTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("sparkbot-placement-" + std::to_string(::getpid()) + "-" + info->name());
    std::filesystem::remove_all(dir);
    log.AddSink(lines);
  }
  ~PlacementFileTest() override { std::filesystem::remove_all(dir); }

  void Write(const std::string& text) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "window.json") << text;
  }
  Placement Load() { return platform::LoadPlacement(dir, log); }

  std::filesystem::path dir;
  platform::Log log;
  std::shared_ptr<platform::MemoryLogSink> lines = std::make_shared<platform::MemoryLogSink>();
};

TEST_F(PlacementFileTest, AWindowedPlaceComesBack) {
  platform::SavePlacement(dir, {120, 80, 600, 1000, false});
  const Placement p = Load();
  EXPECT_EQ(p.x, 120);
  EXPECT_EQ(p.y, 80);
  EXPECT_EQ(p.w, 600);
  EXPECT_EQ(p.h, 1000);
  EXPECT_FALSE(p.fullscreen);
  EXPECT_FALSE(std::filesystem::exists(dir / "window.json.tmp"));
}

TEST_F(PlacementFileTest, FullScreenKeepsTheWindowedPlaceFromBefore) {
  platform::SavePlacement(dir, {120, 80, 600, 1000, false});
  Placement full;
  full.fullscreen = true;
  platform::SavePlacement(dir, full);
  const Placement p = Load();
  EXPECT_TRUE(p.fullscreen);
  EXPECT_EQ(p.x, 120);
  EXPECT_EQ(p.w, 600);
  EXPECT_EQ(p.h, 1000);
}

TEST_F(PlacementFileTest, FullScreenWithItsWindowedPlaceKeepsThatPlace) {
  platform::SavePlacement(dir, {120, 80, 600, 1000, false});
  platform::SavePlacement(dir, {300, 40, 360, 640, true});  // moved and resized before full screen
  const Placement p = Load();
  EXPECT_TRUE(p.fullscreen);
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.y, 40);
  EXPECT_EQ(p.w, 360);
  EXPECT_EQ(p.h, 640);
}

// The inner corner brought to the kept one whatever the window manager takes an asked corner for.
TEST(CornerSettlerTest, AsksAgainByWhatIsMissingUntilTheCornerIsThere) {
  struct Case {
    const char* what;
    SDL_Point create;  // where a new window's inner corner lands, less the asked corner
    SDL_Point move;    // where a moved one's lands, less the asked corner
    int asks;          // asks after the first, to be there
  };
  // The decorations: a 1-point border and a 20-point title bar.
  const Case cases[] = {
      {"the inner corner where asked", {0, 0}, {0, 0}, 0},
      {"the frame's corner where asked, on a new window and a move", {1, 20}, {1, 20}, 1},
      {"the inner corner on a new window, the frame's on a move", {0, 0}, {-1, -20}, 0},
      {"the frame's corner on a new window, the inner one on a move", {1, 20}, {0, 0}, 2},
      {"the frame's corner on a new window, a move off by the frame again", {1, 20}, {-1, -20}, 2},
  };
  const SDL_Point want{693, 120};
  for (const Case& c : cases) {
    platform::CornerSettler settler;
    settler.Start(want, want);
    SDL_Point now{want.x + c.create.x, want.y + c.create.y};
    int asks = 0;
    while (const std::optional<SDL_Point> next = settler.Next(now)) {
      ++asks;
      now = SDL_Point{next->x + c.move.x, next->y + c.move.y};
    }
    EXPECT_EQ(now.x, want.x) << c.what;
    EXPECT_EQ(now.y, want.y) << c.what;
    EXPECT_EQ(asks, c.asks) << c.what;
    EXPECT_FALSE(settler.Active()) << c.what;
  }
}

TEST(CornerSettlerTest, GivesUpAfterItsTriesAndLeavesACentredWindowAlone) {
  platform::CornerSettler settler;
  settler.Start({kCentred, kCentred}, {kCentred, kCentred});
  EXPECT_FALSE(settler.Active());
  EXPECT_FALSE(settler.Next({10, 10}));
  // A window manager that puts the window where it likes: three asks, then it is left there.
  settler.Start({100, 100}, {100, 100});
  int asks = 0;
  while (settler.Next({400, 300})) ++asks;
  EXPECT_EQ(asks, 3);
  EXPECT_FALSE(settler.Active());
}

TEST_F(PlacementFileTest, ADamagedFileGivesTheDefault) {
  struct Case {
    const char* what;
    const char* text;
    bool logged;
  };
  const Case cases[] = {
      {"not JSON", "{\"x\": 1,", true},
      {"not an object", "[1, 2]", true},
      {"too small", R"({"x": 0, "y": 0, "w": 100, "h": 960})", false},
      {"too large", R"({"x": 0, "y": 0, "w": 540, "h": 20000})", false},
  };
  for (const Case& c : cases) {
    Write(c.text);
    const std::uint64_t mark = lines->Count();
    const Placement p = Load();
    EXPECT_EQ(p.x, kCentred) << c.what;
    EXPECT_EQ(p.w, 540) << c.what;
    EXPECT_EQ(p.h, 960) << c.what;
    EXPECT_EQ(lines->LinesSince(mark).size(), c.logged ? 1u : 0u) << c.what;
  }
}

TEST_F(PlacementFileTest, FieldsOfTheWrongKindAreLeftAtTheirDefaults) {
  // Read back as well as kept through full screen, where the windowed place is read again.
  Write(R"({"x": "left", "y": 40, "w": 600.5, "h": 1000, "fullscreen": "yes"})");
  Placement p = Load();
  EXPECT_EQ(p.x, kCentred);
  EXPECT_EQ(p.w, 540);
  EXPECT_EQ(p.h, 1000);
  EXPECT_FALSE(p.fullscreen);
  Placement full;
  full.fullscreen = true;
  platform::SavePlacement(dir, full);
  p = Load();
  EXPECT_TRUE(p.fullscreen);
  EXPECT_EQ(p.y, 40);
  EXPECT_EQ(p.h, 1000);
}

}  // namespace
