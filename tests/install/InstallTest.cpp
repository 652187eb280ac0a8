// The installed game: what `cmake --install` and the Debian package put under a prefix, that the
// desktop files pass their validators, and that the installed program finds its assets from its
// own place when started from another folder.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/install/InstallHelpers.h"

namespace {

namespace fs = std::filesystem;
using sparkbot::test::Quote;
using sparkbot::test::Sh;

// The installed program, headless, started from `/` so that nothing is found by accident in
// the working folder.
sparkbot::test::Ran RunInstalled(const fs::path& program, const std::string& args) {
  // The caller quotes any paths inside args, since they go to the shell as they are. The
  // redirection puts error output into the result, where failed expectations print it.
  return Sh("cd / && " + Quote(program) + " " + args + " 2>&1");
}

void ExpectPlaysFromAnotherFolder(const fs::path& program, const fs::path& dataDir) {
  // The caller picks the data folder, and here it lies inside a scratch folder that is removed
  // with the test.
  auto r = RunInstalled(program, "--headless --autoplay --seconds 5 --seed 3 --data-dir " + Quote(dataDir));
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // Exit code 0 alone would not show that a round was played, so the output must also hold the
  // quoted result key.
  EXPECT_NE(r.out.find("\"timeSurvived\""), std::string::npos) << r.out;
}

TEST(InstallTest, InstalledTreeHoldsWhatADesktopExpectsAndRuns) {
  sparkbot::test::Scratch scratch("install");
  fs::path prefix = scratch.Dir() / "prefix";
  std::string output;
  ASSERT_TRUE(sparkbot::test::InstallInto(prefix, output)) << output;

  const std::vector<fs::path> expected = {
      "games/sparkbot",
      "share/sparkbot/config/game.json",
      "share/sparkbot/sprites/robot.svg",
      "share/sparkbot/audio/catch.json",
      "share/applications/org.sparkbot.Sparkbot.desktop",
      "share/metainfo/org.sparkbot.Sparkbot.metainfo.xml",
      "share/icons/hicolor/scalable/apps/sparkbot.svg",
      "share/icons/hicolor/48x48/apps/sparkbot.png",
      "share/icons/hicolor/256x256/apps/sparkbot.png",
      "share/man/man6/sparkbot.6.gz",
      "share/doc/sparkbot/copyright",
      "share/doc/sparkbot/changelog.gz",
      "bin/sparkbot-scores",
      "share/man/man6/sparkbot-scores.6.gz",
  };
  for (const auto& f : expected) EXPECT_TRUE(fs::exists(prefix / f)) << f;

  auto desktop = Sh("desktop-file-validate " +
                    Quote(prefix / "share/applications/org.sparkbot.Sparkbot.desktop") + " 2>&1");
  EXPECT_EQ(desktop.exitCode, 0) << desktop.out;
  auto meta = Sh("appstreamcli validate --no-net " +
                 Quote(prefix / "share/metainfo/org.sparkbot.Sparkbot.metainfo.xml") + " 2>&1");
  EXPECT_EQ(meta.exitCode, 0) << meta.out;
  for (const auto& page : fs::directory_iterator(prefix / "share/man/man6")) {
    auto man = Sh("MANWIDTH=80 man -l " + Quote(page.path()) + " 2>&1");
    EXPECT_EQ(man.exitCode, 0) << man.out;
    EXPECT_NE(man.out.find("NAME"), std::string::npos) << page.path() << ":\n" << man.out;
    EXPECT_NE(man.out.find("SYNOPSIS"), std::string::npos) << page.path();
  }

  fs::path program = prefix / "games" / "sparkbot";
  ExpectPlaysFromAnotherFolder(program, scratch.Dir() / "data");

  // --help names the folders it resolved, the assets among them.
  auto help = RunInstalled(program, "--help");
  EXPECT_EQ(help.exitCode, 0) << help.out;
  EXPECT_NE(help.out.find((prefix / "share" / "sparkbot").string()), std::string::npos) << help.out;
}

// A folder that holds no assets is a usage error, and so is a missing one; nothing is written.
TEST(InstallTest, AssetsThatAreNotThereAreAUsageError) {
  sparkbot::test::Scratch scratch("assets");
  fs::create_directories(scratch.Dir() / "empty");
  for (const fs::path& bad : {scratch.Dir() / "nonexistent", scratch.Dir() / "empty"}) {
    // This runs the program from the build tree, so the test needs no install step.
    auto r = Sh(std::string(SPARKBOT_BUILD_DIR) + "/app/sparkbot --headless --seconds 1 --data-dir " +
                Quote(scratch.Dir() / "data") + " --assets " + Quote(bad) + " 2>&1");
    // The exact code matters: a program that cannot be started gives 127 and one killed by a
    // signal does not give 2, so neither passes as a usage error.
    EXPECT_EQ(r.exitCode, 2) << bad << ": " << r.out;
    EXPECT_NE(r.out.find("--assets"), std::string::npos) << r.out;
  }
  // Checked after both runs, so neither bad folder may have led to the data folder being created.
  EXPECT_FALSE(fs::exists(scratch.Dir() / "data"));
}

TEST(InstallTest, DebianPackageInstallsAGameThatRuns) {
  sparkbot::test::Scratch scratch("package");
  auto pack = Sh("cd " + Quote(SPARKBOT_BUILD_DIR) + " && " + std::string(CPACK_PROGRAM) + " -G DEB -B " +
                 Quote(scratch.Dir() / "out") + " 2>&1");
  ASSERT_EQ(pack.exitCode, 0) << pack.out;
  fs::path deb;
  for (const auto& e : fs::directory_iterator(scratch.Dir() / "out")) {
    if (e.path().extension() == ".deb") deb = e.path();
  }
  ASSERT_FALSE(deb.empty()) << pack.out;
  auto info = Sh("dpkg-deb --field " + Quote(deb) + " Package Section Depends 2>&1");
  EXPECT_NE(info.out.find("Package: sparkbot"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("libsdl2"), std::string::npos) << info.out;

  fs::path root = scratch.Dir() / "root";
  auto unpack = Sh("dpkg-deb -x " + Quote(deb) + " " + Quote(root) + " 2>&1");
  ASSERT_EQ(unpack.exitCode, 0) << unpack.out;
  EXPECT_TRUE(fs::exists(root / "usr/share/applications/org.sparkbot.Sparkbot.desktop"));
  ExpectPlaysFromAnotherFolder(root / "usr" / "games" / "sparkbot", scratch.Dir() / "data");

  // The programs are stripped, their symbols kept beside the package by build id, and the
  // dependencies are what the programs link (libc among them, found by dpkg-shlibdeps).
  for (const char* program : {"usr/games/sparkbot", "usr/bin/sparkbot-scores"}) {
    auto file = Sh("file -b " + Quote(root / program));
    EXPECT_NE(file.out.find(", stripped"), std::string::npos) << program << ": " << file.out;
    auto id = Sh("readelf -n " + Quote(root / program) + " | sed -n 's/.*Build ID: //p'");
    ASSERT_GE(id.out.size(), 3u) << program;
    fs::path debug = scratch.Dir() / "out" / "debug" / ".build-id" / id.out.substr(0, 2) /
                     (id.out.substr(2, id.out.find('\n') - 2) + ".debug");
    EXPECT_TRUE(fs::exists(debug)) << debug;
  }
  EXPECT_NE(info.out.find("libc6"), std::string::npos) << info.out;
  auto copyright = Sh("cat " + Quote(root / "usr/share/doc/sparkbot/copyright"));
  for (const char* field : {"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
                            "License: Expat", "nlohmann/json", "cpp-httplib"}) {
    EXPECT_NE(copyright.out.find(field), std::string::npos) << field;
  }

  // lintian finds no error and no warning; what it would say and is overridden is justified in
  // dist/lintian-overrides. Its informational tags are not asked for.
  auto lint = Sh("lintian --fail-on error,warning " + Quote(deb) + " 2>&1");
  EXPECT_EQ(lint.exitCode, 0) << lint.out;
  EXPECT_EQ(lint.out.find("E: "), std::string::npos) << lint.out;
  EXPECT_EQ(lint.out.find("W: "), std::string::npos) << lint.out;
}

}  // namespace
