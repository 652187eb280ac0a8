// The games service through the program: a fresh data folder, the silent sign-in cancelled,
// a new profile made in the sign-in dialog, a run whose death screen reports its score and
// jumps, and the return home that queues and reports what the saved data earns.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/ProgramRunner.h"

namespace {

bool Has(const nlohmann::json& list, const std::string& value) {
  // Anything but an array, such as null, counts as not holding the value, so a reply without the
  // list fails the expectation instead of being searched.
  return list.is_array() && std::find(list.begin(), list.end(), value) != list.end();
}

// The picture on the home page's sign-in button, and whether the leaderboards button shows.
std::string Picture(const nlohmann::json& tree) {
  // The picture is on the button's first child, not on the button itself, so the tree passed in
  // needs at least one child.
  for (const auto& c : tree["children"][0]["components"]) {
    if (c["type"] == "Image") return c["sprite"];
  }
  // No Image on that child gives an empty name, which matches neither of the icons expected below.
  return "";
}

TEST(GamesServiceEndToEnd, SignInAsANewProfileThenARunAndTheReturnHomeReportEverything) {
  sparkbot::test::ProgramRunner runner("games-service");
  // The name is quoted because it contains a space. HighScore and totalPurchasedSkin are set when
  // the home page is already up, so the script goes to the statistics and back: it is the return
  // home that looks at the saved data.
  auto r = runner.Run(
      "frames 3\n"                                           // 1
      "games\n"                                              // 2
      "log grep \"silent sign-in\"\n"                        // 3
      "tree Canvas/MainMenuScreen/PlayGames\n"               // 4
      "click Canvas/MainMenuScreen/PlayGames\n"              // 5
      "frames 2\n"                                           // 6
      "value GamesService/SignIn/Panel/Name \"Robo Ada\"\n"  // 7
      "click GamesService/SignIn/Panel/SignIn\n"             // 8
      "frames 2\n"                                           // 9
      "games\n"                                              // 10
      "tree Canvas/MainMenuScreen/PlayGames\n"               // 11
      "tree Canvas/MainMenuScreen/Leaderboards\n"            // 12
      "set deaths int 1\n"                           // 13: not a first run, so no help screen holds it
      "set hasPlayedTutorial int 1\n"                // 14
      "click Canvas/MainMenuScreen/Endless\n"        // 15
      "click Canvas/EndlessPage/Play\n"              // 16
      "frames 3\n"                                   // 17
      "advance 0.2\n"                                // 18
      "console addscore 57\n"                        // 19
      "console runjumps 5\n"                         // 20
      "console damage\n"                             // 21
      "advance 3.2\n"                                // 22
      "console damage\n"                             // 23
      "advance 3.2\n"                                // 24
      "mark\n"                                       // 25
      "console damage\n"                             // 26
      "advance 4\n"                                  // 27
      "log since 0 grep submitted\n"                 // 28
      "games\n"                                      // 29
      "tree Canvas/DeathScreen/Leaderboard/Name1\n"  // 30
      "click Canvas/DeathScreen/Panel/Quit\n"        // 31
      "frames 3\n"                                   // 32
      "set HighScore float 250\n"                    // 33
      "set totalPurchasedSkin int 2\n"               // 34
      "mark\n"                                       // 35
      "click Canvas/MainMenuScreen/Statistics\n"     // 36
      "click Canvas/StatsScreen/Back\n"              // 37
      "frames 2\n"                                   // 38
      "games\n"                                      // 39
      "log grep True\n");                            // 40
  // The replies below are found by script line, so a program that failed ends the test here, with
  // the start of its output.
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 3000);

  const auto& fresh = r.Line(2)["games"];
  EXPECT_EQ(fresh["activated"], true);
  // A null player means signed out; the same field holds the profile's name after the dialog.
  EXPECT_TRUE(fresh["player"].is_null());
  EXPECT_EQ(fresh["playServices"], false);
  EXPECT_EQ(r.Line(3)["lines"].size(), 1u) << "the silent sign-in was cancelled: " << r.Line(3).dump();
  // The one button changes its picture with the sign-in: the sign-in icon now, the achievements
  // icon once there is a player.
  EXPECT_EQ(Picture(r.Line(4)["tree"]), "icon_signin");

  const auto& signedIn = r.Line(10)["games"];
  EXPECT_EQ(signedIn["player"], "Robo Ada");
  // The whole array is compared, so the dialog must have made one profile and no more.
  EXPECT_EQ(signedIn["profiles"], nlohmann::json::array({"Robo Ada"}));
  EXPECT_EQ(signedIn["playServices"], true);
  EXPECT_EQ(Picture(r.Line(11)["tree"]), "icon_achievements");
  EXPECT_EQ(r.Line(12)["tree"]["active"], true) << "the leaderboards button shows once signed in";

  // The death screen reported the run to both boards, each answer logged.
  EXPECT_EQ(r.Line(26)["result"], "health=0");
  const auto& afterRun = r.Line(29)["games"];
  // Comparing with a one-element array also shows that the run was reported once. The 57 points go
  // to this board and the 5 jumps to the next.
  EXPECT_EQ(afterRun["scores"]["SBL020000000000003"], nlohmann::json::array({57})) << afterRun.dump();
  EXPECT_EQ(afterRun["scores"]["SBL020000000000001"], nlohmann::json::array({5}));
  // A lower bound, since the play time may add a line to those of the score and the jumps.
  EXPECT_GE(r.Line(28)["lines"].size(), 2u) << "score, jumps (and the play time)";
  // The row's text is its second component, and rank and name are joined in it.
  EXPECT_EQ(r.Line(30)["tree"]["components"][1]["text"], "1. Robo Ada");

  // The return home: two skins and a best of 250 earn two achievements, queued and reported.
  const auto& home = r.Line(39)["games"];
  // The test below gets the second of these from a best of 420 without any skins, so that one goes
  // with the score and the first with the two skins.
  const std::string tailored = "SBA010000000000008", decadent = "SBA010000000000012";
  // Reporting doesn't take an achievement off the queue: the same reply lists it as queued and as
  // unlocked.
  EXPECT_TRUE(Has(home["queued"], tailored)) << home.dump();
  EXPECT_TRUE(Has(home["queued"], decadent));
  EXPECT_TRUE(Has(home["unlocked"], tailored));
  EXPECT_TRUE(Has(home["unlocked"], decadent));
  // The exact count rules out extras, such as SBA010000000000010, which a best of 420 earns below
  // but 250 does not.
  EXPECT_EQ(home["unlocked"].size(), 2u);
  EXPECT_EQ(r.Line(40)["lines"].size(), 2u) << "one answer per queued achievement, none before";
}

// A player who never signs in loses nothing: the queue waits, and a later sign-in and return
// home report it.
TEST(GamesServiceEndToEnd, SignedOutAchievementsWaitForALaterSignInAndReturnHome) {
  sparkbot::test::ProgramRunner runner("games-signed-out");
  // The first trip to the statistics and back queues the achievements with nobody signed in. The
  // second, after Bo signs in, reports them; HighScore isn't set again in between.
  auto r = runner.Run(
      "frames 3\n"                                 // 1
      "set HighScore float 420\n"                  // 2
      "click Canvas/MainMenuScreen/Statistics\n"   // 3
      "click Canvas/StatsScreen/Back\n"            // 4
      "frames 2\n"                                 // 5
      "games\n"                                    // 6
      "click Canvas/MainMenuScreen/PlayGames\n"    // 7
      "frames 2\n"                                 // 8
      "value GamesService/SignIn/Panel/Name Bo\n"  // 9
      "click GamesService/SignIn/Panel/SignIn\n"   // 10
      "frames 2\n"                                 // 11
      "click Canvas/MainMenuScreen/Statistics\n"   // 12
      "click Canvas/StatsScreen/Back\n"            // 13
      "frames 2\n"                                 // 14
      "games\n");                                  // 15
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 3000);
  const auto& out = r.Line(6)["games"];
  // A best of 420 passes two marks, so two achievements wait here, where 250 reached only one of
  // them in the test above.
  EXPECT_EQ(out["queued"].size(), 2u) << out.dump();
  EXPECT_TRUE(out["unlocked"].empty()) << "nothing reported while signed out";
  const auto& in = r.Line(15)["games"];
  // These are the two that waited: the one a best of 250 already earns, and the one that takes
  // more than that.
  EXPECT_TRUE(Has(in["unlocked"], "SBA010000000000012"));
  EXPECT_TRUE(Has(in["unlocked"], "SBA010000000000010"));
}

}  // namespace
