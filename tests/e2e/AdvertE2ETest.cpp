// The death screen's rewarded advert through the driver, on the game's own local ad service: a
// run of 25 points ends, the advert button appears once the advert has loaded, and the advert
// is watched to the end (the run's coins paid again), skipped, or never loaded.
#include <string>

#include <gtest/gtest.h>

#include "tests/common/ProgramRunner.h"
#include "tests/common/TreeDump.h"

namespace {

using sparkbot::test::ProgramRun;
using sparkbot::test::ProgramRunner;

// A run that scores 25 and ends with its third heart; the script's lines 1 to 13. Line 11 reads
// the balance just before the run ends, so the coins the run caught are known.
const char* const kRunOf25 =
    "set hasPlayedTutorial int 1\n"  // 1
    "set deaths int 1\n"             // 2: no first-run help
    "set money int 40\n"             // 3
    "set totalMoney int 100\n"       // 4
    "load Endless\n"                 // 5
    "advance 0.2\n"                  // 6
    "console addscore 25\n"          // 7
    "console damage\n"               // 8
    "advance 3.2\n"                  // 9
    "console damage\n"               // 10
    "get money\n"                    // 11
    "advance 3.2\n"                  // 12
    "console damage\n";              // 13

// The text of the object at a tree line, and whether it is shown.
std::string TextAt(const nlohmann::json& line) {
  // The reply has to hold a tree, so use this for objects the run is sure to have; Shown below is
  // the one that copes with a reply without a tree.
  return sparkbot::test::TextOf(line["tree"]);
}
bool Shown(const nlohmann::json& line) {
  // A reply with no tree counts as hidden, just like an inactive object. A false result therefore
  // says the object isn't up, not that it exists.
  return line.contains("tree") && line["tree"]["active"] == true;
}
// -1 stands for a value that isn't a number. The balances expected here are 40 or more, so it
// can't pass for one: read as the balance before the last hit, it makes caught -41, which the
// first test's ASSERT_GE stops.
int Value(const nlohmann::json& line) {
  return line["value"].is_number() ? line["value"].get<int>() : -1;
}

// The points are fixed at 25, so this fits only runs that score exactly that. One coin takes the
// singular: Sentence(1) ends in "1 coin!", Sentence(2) in "2 coins!".
std::string Sentence(int coins) {
  return "You got 25 points and " + std::to_string(coins) + (coins == 1 ? " coin!" : " coins!");
}

// The advert pays again the 2 coins the score earned, not the ones caught on the way. With 3
// caught, the balance goes from 40 to 43, to 45 when the run ends, and to 47 after the advert.
TEST(AdvertEndToEnd, AWatchedAdvertPaysTheRunsCoinsAgain) {
  ProgramRunner runner("advert-watched");
  const ProgramRun r = runner.Run(std::string(kRunOf25) +
                                  "tree Canvas/DeathScreen/Panel/WatchAd\n"   // 14: not loaded yet
                                  "advance 1\n"                               // 15
                                  "tree Canvas/DeathScreen/Panel/Result\n"    // 16
                                  "tree Canvas/DeathScreen/Panel/Coins\n"     // 17
                                  "tree Canvas/DeathScreen/Panel/WatchAd\n"   // 18
                                  "click Canvas/DeathScreen/Panel/WatchAd\n"  // 19
                                  "advance 0.5\n"                             // 20
                                  "tree Advert/Skip/Text\n"                   // 21
                                  "tree Canvas/DeathScreen/Panel/WatchAd\n"   // 22
                                  "advance 4.7\n"                             // 23
                                  "tree Advert/Countdown\n"                   // 24
                                  "click Advert/Skip\n"                       // 25
                                  "advance 0.5\n"                             // 26
                                  "tree Canvas/DeathScreen/Panel/Result\n"    // 27
                                  "tree Canvas/DeathScreen/Panel/Coins\n"     // 28
                                  "get money\n"                               // 29
                                  "get totalMoney\n"                          // 30
                                  "tree Canvas/DeathScreen/Panel/WatchAd\n"   // 31
                                  "console ads\n"                             // 32
                                  "log grep Ad\n"                             // 33
                                  "log grep completed\n");                    // 34
  // An ASSERT, because everything below reads numbered replies that a program which stopped early
  // may not have given; the start of the raw output shows why.
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 3000);
  // The run began with 40, so what the balance has above that was caught: a balance of 43 gives 3.
  // The expectations are built on this rather than on a fixed number of coins.
  const int caught = Value(r.Line(11)) - 40;
  ASSERT_GE(caught, 0);

  EXPECT_FALSE(Shown(r.Line(14))) << "the advert takes a moment to load";
  EXPECT_EQ(TextAt(r.Line(16)), Sentence(caught + 2));
  EXPECT_EQ(TextAt(r.Line(17)), std::to_string(40 + caught + 2));
  EXPECT_TRUE(Shown(r.Line(18)));
  // Half a second in, the button still counts down the wait before a skip. The skipped-advert test
  // clicks it only after 2.2 s for that reason.
  EXPECT_EQ(TextAt(r.Line(21)), "Skip in 2");
  EXPECT_FALSE(Shown(r.Line(22))) << "pressed: one load, one chance";
  // 0.5 s and 4.7 s make 5.2 s of play, by which time the reward is earned. The click on Skip that
  // follows closes the advert, and the death screen is read after it.
  EXPECT_EQ(TextAt(r.Line(24)), "Reward earned");

  // The sentence and the balance line are both rewritten in place: 3 caught coins turn "5 coins"
  // into "7 coins" and 45 into 47.
  EXPECT_EQ(TextAt(r.Line(27)), Sentence(caught + 4));
  EXPECT_EQ(TextAt(r.Line(28)), std::to_string(40 + caught + 4));
  EXPECT_EQ(Value(r.Line(29)), 40 + caught + 4);
  // 100 before the run and 2 for its score. The balance has grown by 2 more since, so the two
  // counters part here.
  EXPECT_EQ(Value(r.Line(30)), 102) << "the reward is not counted as earned by a run";
  EXPECT_FALSE(Shown(r.Line(31)));
  // After the advert nothing is loading, ready or on show, so no second one was fetched for this
  // death screen.
  EXPECT_EQ(r.Line(32)["result"], "initialised=1 testMode=1 fault=none loading=0 loaded=- showing=-");
  const nlohmann::json ads = r.Line(33)["lines"];
  // Two plain strings in braces make a json array, not a key with its value, so this checks the
  // number and the order of the log lines: one load started, one finished.
  EXPECT_EQ(ads, (nlohmann::json{"Loading Ad: Android_Rewarded", "Ad Loaded: Android_Rewarded"}));
  EXPECT_EQ(r.Line(34)["lines"].size(), 1u);
}

TEST(AdvertEndToEnd, ASkippedAdvertAndACompletionForAnotherPlacementPayNothing) {
  ProgramRunner runner("advert-skipped");
  // By 2.2 s Skip can be clicked, but the reward is not yet earned. The 6 s wait after the stray
  // completion is longer than a whole watched advert, so a late payment would show in the replies
  // below.
  const ProgramRun r = runner.Run(std::string(kRunOf25) +
                                  "advance 1\n"                                          // 14
                                  "click Canvas/DeathScreen/Panel/WatchAd\n"             // 15
                                  "advance 2.2\n"                                        // 16
                                  "click Advert/Skip\n"                                  // 17
                                  "advance 0.5\n"                                        // 18
                                  "console ads report completed Android_Interstitial\n"  // 19
                                  "advance 6\n"                                          // 20
                                  "tree Canvas/DeathScreen/Panel/Result\n"               // 21
                                  "tree Canvas/DeathScreen/Panel/Coins\n"                // 22
                                  "get money\n"                                          // 23
                                  "get totalMoney\n"                                     // 24
                                  "tree Canvas/DeathScreen/Panel/WatchAd\n"              // 25
                                  "log grep completed\n");                               // 26
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 3000);
  const int caught = Value(r.Line(11)) - 40;
  EXPECT_EQ(TextAt(r.Line(21)), Sentence(caught + 2));
  EXPECT_EQ(TextAt(r.Line(22)), std::to_string(40 + caught + 2));
  EXPECT_EQ(Value(r.Line(23)), 40 + caught + 2);
  EXPECT_EQ(Value(r.Line(24)), 102);
  EXPECT_FALSE(Shown(r.Line(25))) << "a skipped advert is not offered again";
  // Neither the skip nor the report for Android_Interstitial may log a completion; the watched
  // advert above logs exactly one.
  EXPECT_TRUE(r.Line(26)["lines"].empty());
}

TEST(AdvertEndToEnd, ALoadFailureLeavesTheButtonHiddenForTheRestOfTheScreen) {
  ProgramRunner runner("advert-load-fails");
  // The fault is set before the run starts, so it is in place when the death screen asks for its
  // advert. This script doesn't use kRunOf25, and its numbers start again at 1.
  const ProgramRun r = runner.Run(std::string("console ads fault load\n") +  // 1
                                  "set hasPlayedTutorial int 1\n"            // 2
                                  "set deaths int 1\n"                       // 3: no first-run help
                                  "load Endless\n"                           // 4
                                  "advance 0.2\n"                            // 5
                                  "console addscore 25\n"                    // 6
                                  "console damage\n"                         // 7
                                  "advance 3.2\n"                            // 8
                                  "console damage\n"                         // 9
                                  "advance 3.2\n"                            // 10
                                  "console damage\n"                         // 11
                                  "advance 2\n"                              // 12
                                  "log grep Ad\n"                            // 13
                                  "console ads fault none\n"                 // 14
                                  "advance 10\n"                             // 15
                                  "tree Canvas/DeathScreen/Panel/WatchAd\n"  // 16
                                  "tree Canvas/DeathScreen/Panel/Result\n"   // 17
                                  "console ads\n");                          // 18
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 3000);
  EXPECT_EQ(r.Line(13)["lines"],
            (nlohmann::json{"Loading Ad: Android_Rewarded",
                            "Error loading Ad Unit Android_Rewarded: NoFill - no advert to "
                            "fill the placement"}));
  // The fault was cleared 10 s earlier, so a retry would have had both the time and the means to
  // bring the button up.
  EXPECT_FALSE(Shown(r.Line(16)));
  // Shown is also false for a missing object; this makes sure the death screen itself is up and
  // only its button is hidden.
  EXPECT_EQ(r.Line(17)["tree"]["active"], true);
  EXPECT_EQ(r.Line(18)["result"], "initialised=1 testMode=1 fault=none loading=0 loaded=- showing=-")
      << "no second load";
}

}  // namespace
