// The game in a real window for the tests that look at what players see: one launch per shot,
// its last frame saved as a PNG (kept in the build folder for a look) and read back as pixels.
// The tests skip themselves when there is no display (scripts/run-tests.sh runs them under
// xvfb-run).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/PreferenceStore.h"
#include "tests/common/Picture.h"

namespace sparkbot::test {

// One launch in a window (360 x 640 unless `window` says otherwise): the store filled by `prepare`, the game
// installed as the program installs it (then `install` adds what the shot needs, a scene of its own say),
// `scene` loaded, `act` called before every frame with its number from 0, and frame `frames` saved.
struct WindowShot {
  std::string name;
  int frames = 60;
  std::string scene = "Endless";
  std::pair<int, int> window{360, 640};
  std::function<void(platform::PreferenceStore&)> prepare;
  std::function<void(platform::Engine&)> install;
  std::function<void(platform::Engine&, int)> act;
};

// Mean grey level of the strip along the left edge (a twentieth of the width) over the middle
// third of the height, where no panel reaches; -1 for an empty picture.
double EdgeBrightness(const Picture& picture);

class WindowShotTest : public ::testing::Test {
 protected:
  // Shots go to `dir`, made when missing.
  explicit WindowShotTest(std::filesystem::path shotDir) : dir(std::move(shotDir)) {}
  void SetUp() override;
  void TearDown() override;

  // Runs the launch and gives the saved PNG's path (the test fails when the launch did).
  std::filesystem::path Shoot(const WindowShot& shot);
  Picture ShootPicture(const WindowShot& shot) { return ReadPicture(Shoot(shot)); }

  // Clicks the button at a path, as the player would, when it is there and takes input.
  static void Click(platform::Engine& engine, const std::string& path);

  std::filesystem::path dir;
};

}  // namespace sparkbot::test
