// The built program in a real window (Xvfb in CI): it starts on a scene, draws the frames it is
// asked for, writes the last one as a PNG and exits. The pictures are checked for what a broken
// front end shows first: no file, the wrong size, a single flat colour, letter-box bars in the
// wrong place, a picture that changes between two runs of the same seed, or a failed write
// reported as success. Skips when there is no display.
#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/common/Picture.h"

namespace {

namespace fs = std::filesystem;
using sparkbot::test::Picture;
using sparkbot::test::ReadPicture;

// How much of a region is its most common colour, and how many colours it has.
struct ColourSpread {
  double dominantShare = 1.0;
  std::size_t colours = 0;
};

ColourSpread Spread(const Picture& p, int x0, int y0, int x1, int y1) {
  std::map<std::uint32_t, std::size_t> counts;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) ++counts[p.Rgb(x, y)];
  }
  std::size_t top = 0;
  for (const auto& [colour, n] : counts) top = std::max(top, n);
  const double total = static_cast<double>((x1 - x0) * (y1 - y0));
  return {total > 0 ? static_cast<double>(top) / total : 1.0, counts.size()};
}

struct Outcome {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

class ProgramSmokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      GTEST_SKIP() << "no display (run under xvfb-run)";
    }
    // The software rasteriser starts a thread per core; with the cases running side by side,
    // four threads each draw the same pictures with a tenth less CPU spent handing tiles around.
    // A value set by whoever runs the tests stays.
    setenv("LP_NUM_THREADS", "4", 0);
    // A scene's case is named "Test/Scene"; its folder is a sibling of the others, not a child.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir_ = fs::temp_directory_path() / ("sparkbot-smoke-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Runs the program with its own data folder; `args` follow, unquoted (no spaces in them).
  Outcome Start(const std::string& args) const {
    const std::string cmd =
        std::string(SPARKBOT_PROGRAM) + " --data-dir " + (dir_ / "data").string() + " " + args + " 2>&1";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p) != nullptr) {
      // The log can be long (a line a frame); its start is what a failure needs, and the profile
      // line of --profile comes last.
      if (r.output.size() < 64 * 1024 || std::string_view(buf.data()).starts_with("{\"profile\"")) {
        r.output += buf.data();
      }
    }
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

  // Runs to a screenshot and loads it; fails the test when any step does.
  Picture Shoot(const std::string& args, const std::string& name, Outcome* outcome = nullptr) const {
    const fs::path shot = dir_ / name;
    const Outcome r = Start(args + " --screenshot " + shot.string());
    if (outcome != nullptr) *outcome = r;
    EXPECT_EQ(r.exitCode, 0) << args << "\n" << r.output.substr(0, 4000);
    EXPECT_TRUE(fs::exists(shot)) << args << ": no picture written";
    if (!fs::exists(shot)) return {};
    Picture p = ReadPicture(shot);
    EXPECT_FALSE(p.Empty()) << args << ": not a PNG: " << IMG_GetError();
    return p;
  }

  fs::path dir_;
};

struct SceneCase {
  const char* name;
  const char* args;
  bool profiled = false;  // run with --profile, whose summary is checked too
};

// The summary line --profile prints at the end of a run, or null.
nlohmann::json ProfileOf(const std::string& output) {
  const auto at = output.rfind("{\"profile\"");
  if (at == std::string::npos) return nullptr;
  return nlohmann::json::parse(output.substr(at, output.find('\n', at) - at), nullptr, false);
}

// Each scene a player reaches first, drawn in the default 540 x 960 window. One case a scene, so
// that ctest runs them side by side.
const SceneCase kScenes[] = {
    {"MainMenu", "--frames 2"},
    {"Endless", "--scene Endless --frames 300 --profile", true},
    {"EndlessAutoplay", "--autoplay --seed 3 --frames 600"},
};

// ctest names a case by its scene, not by the bytes of its parameter.
void PrintTo(const SceneCase& c, std::ostream* os) {
  *os << c.name;
}

class SceneSmokeTest : public ProgramSmokeTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(SceneSmokeTest, DrawsAWindowSizedPictureThatIsNotFlat) {
  const SceneCase& c = GetParam();
  Outcome run;
  const Picture p = Shoot(c.args, std::string(c.name) + ".png", &run);
  if (p.Empty()) return;
  EXPECT_EQ(p.w, 540);
  EXPECT_EQ(p.h, 960);
  const ColourSpread s = Spread(p, 0, 0, p.w, p.h);
  EXPECT_LT(s.dominantShare, 0.9) << "one colour covers most of the picture: nothing was drawn";
  EXPECT_GE(s.colours, 64u) << "too few colours for art, text and effects";
  if (!c.profiled) return;
  // In a window every phase is measured: the drawing, the post pass the run shows, the swap.
  const nlohmann::json profile = ProfileOf(run.output);
  ASSERT_TRUE(profile.is_object()) << run.output.substr(0, 4000);
  EXPECT_EQ(profile["profile"]["frames"], 300);
  const auto& phases = profile["profile"]["phases"];
  for (const char* phase : {"renderSubmit", "post", "swap", "total"}) {
    EXPECT_GT(phases[phase]["meanMs"].get<double>(), 0.0) << phase;
  }
  EXPECT_GE(phases["total"]["meanMs"].get<double>(), phases["renderSubmit"]["meanMs"].get<double>() +
                                                         phases["post"]["meanMs"].get<double>() +
                                                         phases["swap"]["meanMs"].get<double>());
}

INSTANTIATE_TEST_SUITE_P(EachScene, SceneSmokeTest, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<SceneCase>& info) {
                           return std::string(info.param.name);
                         });

// A wide window keeps the arena's portrait shape: black bars left and right, the game between.
TEST_F(ProgramSmokeTest, AWideWindowLetterBoxesThePortraitGame) {
  const Picture p = Shoot("--windowed 800x600 --frames 2", "wide.png");
  if (p.Empty()) return;
  ASSERT_EQ(p.w, 800);
  ASSERT_EQ(p.h, 600);
  const int gameWidth = 600 * 9 / 16;  // 337
  const int left = (800 - gameWidth) / 2;
  const ColourSpread leftBar = Spread(p, 0, 0, left - 2, 600);
  const ColourSpread rightBar = Spread(p, left + gameWidth + 2, 0, 800, 600);
  EXPECT_EQ(leftBar.colours, 1u);
  EXPECT_EQ(rightBar.colours, 1u);
  EXPECT_EQ(p.Rgb(0, 0), 0u) << "the bars are black";
  EXPECT_EQ(p.Rgb(799, 599), 0u);
  const ColourSpread game = Spread(p, left + 2, 0, left + gameWidth - 2, 600);
  EXPECT_LT(game.dominantShare, 0.9) << "the game itself is drawn between the bars";
}

// A capture steps at the game's own rate, so the same seed gives the same picture however fast
// the machine draws; a difference means a frame depends on the wall clock.
TEST_F(ProgramSmokeTest, TheSameSeedDrawsTheSamePicture) {
  // Both runs start as the same new player: the first run's saved state (the help screen seen,
  // the tutorial played) would rightly change the second picture. The sprite cache stays, so
  // the second run also shows that cached pictures draw the same as fresh ones.
  auto forgetSavedData = [this] {
    for (const char* f : {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-shm", "games.sqlite",
                          "games.sqlite-wal", "games.sqlite-shm"}) {
      fs::remove(dir_ / "data" / f);
    }
  };
  forgetSavedData();
  const Picture a = Shoot("--scene Endless --seed 7 --frames 240", "a.png");
  forgetSavedData();
  const Picture b = Shoot("--scene Endless --seed 7 --frames 240", "b.png");
  ASSERT_FALSE(a.Empty());
  ASSERT_FALSE(b.Empty());
  ASSERT_EQ(a.w, b.w);
  ASSERT_EQ(a.h, b.h);
  std::size_t differing = 0;
  for (int y = 0; y < a.h; ++y) {
    for (int x = 0; x < a.w; ++x) differing += a.Rgb(x, y) != b.Rgb(x, y) ? 1 : 0;
  }
  EXPECT_EQ(differing, 0u) << "pixels that differ between two runs of seed 7";
}

// A screenshot that cannot be written is a failed run, said on stderr, not a success.
TEST_F(ProgramSmokeTest, AnUnwritableScreenshotFailsTheRun) {
  const fs::path blocker = dir_ / "not-a-folder";
  std::ofstream(blocker) << "a file where the folder should be";
  const fs::path shot = blocker / "shot.png";
  const Outcome r = Start("--frames 1 --screenshot " + shot.string());
  EXPECT_NE(r.exitCode, 0) << r.output.substr(0, 2000);
  EXPECT_NE(r.output.find("screenshot"), std::string::npos) << r.output.substr(0, 2000);
  EXPECT_FALSE(fs::exists(shot));
}

}  // namespace
