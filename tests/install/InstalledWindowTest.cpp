// The installed game in a real window (Xvfb in CI): started from another folder it finds its
// assets, draws the menu, keeps each kind of file in its own XDG folder, and a run keeps the
// terminal quiet.
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/install/InstallHelpers.h"

namespace {

namespace fs = std::filesystem;
using sparkbot::test::Quote;
using sparkbot::test::Sh;

bool HaveDisplay() {
  return std::getenv("DISPLAY") != nullptr;
}

// The XDG folders of a scratch home, as an environment prefix for a command.
std::string XdgEnvironment(const fs::path& home) {
  return "HOME=" + Quote(home) + " XDG_DATA_HOME=" + Quote(home / "data") +
         " XDG_CACHE_HOME=" + Quote(home / "cache") + " XDG_STATE_HOME=" + Quote(home / "state") + " ";
}

TEST(InstalledWindowTest, DrawsTheMenuFromAnotherFolderAndFilesEachKindInItsPlace) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  sparkbot::test::Scratch scratch("installed-window");
  fs::path prefix = scratch.Dir() / "prefix";
  std::string output;
  ASSERT_TRUE(sparkbot::test::InstallInto(prefix, output)) << output;

  fs::path home = scratch.Dir() / "home";
  fs::path shot = scratch.Dir() / "shot.png";
  auto r = Sh("cd / && " + XdgEnvironment(home) + Quote(prefix / "games" / "sparkbot") + " --screenshot " +
              Quote(shot) + " --frames 120 2>&1");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  SDL_Surface* picture = IMG_Load(shot.string().c_str());
  ASSERT_NE(picture, nullptr) << IMG_GetError();
  EXPECT_GT(picture->w, 0);
  EXPECT_GT(picture->h, picture->w) << "the menu is drawn in portrait";
  SDL_FreeSurface(picture);

  EXPECT_TRUE(fs::exists(home / "data" / "sparkbot" / "prefs.sqlite"));
  EXPECT_TRUE(fs::is_directory(home / "cache" / "sparkbot" / "sprites"));
  EXPECT_TRUE(fs::exists(home / "state" / "sparkbot" / "sparkbot.log"));
  EXPECT_FALSE(fs::exists(home / "data" / "sparkbot" / "cache"));
}

// A run logs a line every frame (the run's frame time) and the sound libraries report their
// device probing: all of it goes to the log file, none to the terminal.
TEST(InstalledWindowTest, ARunWritesNothingToTheTerminal) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  sparkbot::test::Scratch scratch("quiet");
  fs::path err = scratch.Dir() / "stderr.txt";
  auto r =
      Sh(XdgEnvironment(scratch.Dir()) + std::string(SPARKBOT_PROGRAM) + " --scene Endless --screenshot " +
         Quote(scratch.Dir() / "shot.png") + " --frames 240 2>" + Quote(err));
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(Sh("cat " + Quote(err)).out, "");
  auto log = Sh("wc -l < " + Quote(scratch.Dir() / "state" / "sparkbot" / "sparkbot.log"));
  EXPECT_GT(std::atoi(log.out.c_str()), 240) << log.out;
}

// Contradicting options are a usage error before any window opens, said once; so is a store that
// cannot be used, before the game plays on.
TEST(InstalledWindowTest, ContradictingOptionsAndABadSceneAreSaidOnce) {
  sparkbot::test::Scratch scratch("options");
  auto both = Sh(std::string(SPARKBOT_PROGRAM) + " --fullscreen --windowed 800x600 --data-dir " +
                 Quote(scratch.Dir()) + " 2>&1");
  EXPECT_EQ(both.exitCode, 2) << both.out;
  EXPECT_NE(both.out.find("contradict"), std::string::npos) << both.out;
  if (!HaveDisplay()) return;
  auto scene = Sh(std::string(SPARKBOT_PROGRAM) + " --scene Nope --frames 5 --data-dir " +
                  Quote(scratch.Dir()) + " 2>&1");
  EXPECT_NE(scene.exitCode, 0);
  auto first = scene.out.find("no scene named");
  ASSERT_NE(first, std::string::npos) << scene.out;
  EXPECT_EQ(scene.out.find("no scene named", first + 1), std::string::npos) << scene.out;
  // A store that cannot be made is said once, and the game plays on without saving.
  auto store = Sh(std::string(SPARKBOT_PROGRAM) + " --screenshot " + Quote(scratch.Dir() / "shot.png") +
                  " --frames 5 --data-dir /proc/sparkbot-nowhere 2>&1");
  EXPECT_EQ(store.exitCode, 0) << store.out;
  first = store.out.find("preference store");
  ASSERT_NE(first, std::string::npos) << store.out;
  EXPECT_EQ(store.out.find("preference store", first + 1), std::string::npos) << store.out;
}

}  // namespace
