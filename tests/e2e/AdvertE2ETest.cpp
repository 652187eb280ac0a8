// The death screen's rewarded advert through the driver, on the game's own local ad service: a
// run of 25 points ends, the advert button appears once the advert has loaded, and the advert
// is watched to the end (the run's coins paid again), skipped, or never loaded.
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/ProgramRunner.h"

namespace {

using sparkbot::test::ProgramRun;
using sparkbot::test::ProgramRunner;

// A run that scores 25 and ends with its third heart; the script's lines 1 to 12. Line 10 reads
// the balance just before the run ends, so the coins the run caught are known.
const char* const kRunOf25 =
    "set hasPlayedTutorial int 1\n"  // 1
    "set money int 40\n"             // 2
    "set totalMoney int 100\n"       // 3
    "load Endless\n"                 // 4
    "advance 0.2\n"                  // 5
    "console addscore 25\n"          // 6
    "console damage\n"               // 7
    "advance 3.2\n"                  // 8
    "console damage\n"               // 9
    "get money\n"                    // 10
    "advance 3.2\n"                  // 11
    "console damage\n";              // 12

// The text of the object at a tree line, and whether it is shown.
std::string TextOf(const nlohmann::json& line) {
  for (const auto& c : line["tree"]["components"]) {
    if (c["type"] == "Text") return c["text"];
  }
  return "<no text>";
}
bool Shown(const nlohmann::json& line) {
  return line.contains("tree") && line["tree"]["active"] == true;
}
int Value(const nlohmann::json& line) {
  return line["value"].is_number() ? line["value"].get<int>() : -1;
}

std::string Sentence(int coins) {
  return "You got 25 points and " + std::to_string(coins) + (coins == 1 ? " coin!" : " coins!");
}

TEST(AdvertEndToEnd, AWatchedAdvertPaysTheRunsCoinsAgain) {
  ProgramRunner runner("advert-watched");
  const ProgramRun r = runner.Run(std::string(kRunOf25) +
                                  "tree Canvas/DeathScreen/Panel/WatchAd\n"   // 13: not loaded yet
                                  "advance 1\n"                               // 14
                                  "tree Canvas/DeathScreen/Panel/Result\n"    // 15
                                  "tree Canvas/DeathScreen/Panel/Coins\n"     // 16
                                  "tree Canvas/DeathScreen/Panel/WatchAd\n"   // 17
                                  "click Canvas/DeathScreen/Panel/WatchAd\n"  // 18
                                  "advance 0.5\n"                             // 19
                                  "tree Advert/Skip/Text\n"                   // 20
                                  "tree Canvas/DeathScreen/Panel/WatchAd\n"   // 21
                                  "advance 4.7\n"                             // 22
                                  "tree Advert/Countdown\n"                   // 23
                                  "click Advert/Skip\n"                       // 24
                                  "advance 0.5\n"                             // 25
                                  "tree Canvas/DeathScreen/Panel/Result\n"    // 26
                                  "tree Canvas/DeathScreen/Panel/Coins\n"     // 27
                                  "get money\n"                               // 28
                                  "get totalMoney\n"                          // 29
                                  "tree Canvas/DeathScreen/Panel/WatchAd\n"   // 30
                                  "console ads\n"                             // 31
                                  "log grep Ad\n"                             // 32
                                  "log grep completed\n");                    // 33
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 3000);
  const int caught = Value(r.Line(10)) - 40;
  ASSERT_GE(caught, 0);

  EXPECT_FALSE(Shown(r.Line(13))) << "the advert takes a moment to load";
  EXPECT_EQ(TextOf(r.Line(15)), Sentence(caught + 2));
  EXPECT_EQ(TextOf(r.Line(16)), std::to_string(40 + caught + 2));
  EXPECT_TRUE(Shown(r.Line(17)));
  EXPECT_EQ(TextOf(r.Line(20)), "Skip in 2");
  EXPECT_FALSE(Shown(r.Line(21))) << "pressed: one load, one chance";
  EXPECT_EQ(TextOf(r.Line(23)), "Reward earned");

  EXPECT_EQ(TextOf(r.Line(26)), Sentence(caught + 4));
  EXPECT_EQ(TextOf(r.Line(27)), std::to_string(40 + caught + 4));
  EXPECT_EQ(Value(r.Line(28)), 40 + caught + 4);
  EXPECT_EQ(Value(r.Line(29)), 102) << "the reward is not counted as earned by a run";
  EXPECT_FALSE(Shown(r.Line(30)));
  EXPECT_EQ(r.Line(31)["result"], "initialised=1 testMode=1 fault=none loading=0 loaded=- showing=-");
  const nlohmann::json ads = r.Line(32)["lines"];
  EXPECT_EQ(ads, (nlohmann::json{"Loading Ad: Android_Rewarded", "Ad Loaded: Android_Rewarded"}));
  EXPECT_EQ(r.Line(33)["lines"].size(), 1u);
}

TEST(AdvertEndToEnd, ASkippedAdvertAndACompletionForAnotherPlacementPayNothing) {
  ProgramRunner runner("advert-skipped");
  const ProgramRun r = runner.Run(std::string(kRunOf25) +
                                  "advance 1\n"                                          // 13
                                  "click Canvas/DeathScreen/Panel/WatchAd\n"             // 14
                                  "advance 2.2\n"                                        // 15
                                  "click Advert/Skip\n"                                  // 16
                                  "advance 0.5\n"                                        // 17
                                  "console ads report completed Android_Interstitial\n"  // 18
                                  "advance 6\n"                                          // 19
                                  "tree Canvas/DeathScreen/Panel/Result\n"               // 20
                                  "tree Canvas/DeathScreen/Panel/Coins\n"                // 21
                                  "get money\n"                                          // 22
                                  "get totalMoney\n"                                     // 23
                                  "tree Canvas/DeathScreen/Panel/WatchAd\n"              // 24
                                  "log grep completed\n");                               // 25
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 3000);
  const int caught = Value(r.Line(10)) - 40;
  EXPECT_EQ(TextOf(r.Line(20)), Sentence(caught + 2));
  EXPECT_EQ(TextOf(r.Line(21)), std::to_string(40 + caught + 2));
  EXPECT_EQ(Value(r.Line(22)), 40 + caught + 2);
  EXPECT_EQ(Value(r.Line(23)), 102);
  EXPECT_FALSE(Shown(r.Line(24))) << "a skipped advert is not offered again";
  EXPECT_TRUE(r.Line(25)["lines"].empty());
}

TEST(AdvertEndToEnd, ALoadFailureLeavesTheButtonHiddenForTheRestOfTheScreen) {
  ProgramRunner runner("advert-load-fails");
  const ProgramRun r = runner.Run(std::string("console ads fault load\n") +  // 1
                                  "set hasPlayedTutorial int 1\n"            // 2
                                  "load Endless\n"                           // 3
                                  "advance 0.2\n"                            // 4
                                  "console addscore 25\n"                    // 5
                                  "console damage\n"                         // 6
                                  "advance 3.2\n"                            // 7
                                  "console damage\n"                         // 8
                                  "advance 3.2\n"                            // 9
                                  "console damage\n"                         // 10
                                  "advance 2\n"                              // 11
                                  "log grep Ad\n"                            // 12
                                  "console ads fault none\n"                 // 13
                                  "advance 10\n"                             // 14
                                  "tree Canvas/DeathScreen/Panel/WatchAd\n"  // 15
                                  "tree Canvas/DeathScreen/Panel/Result\n"   // 16
                                  "console ads\n");                          // 17
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 3000);
  EXPECT_EQ(r.Line(12)["lines"],
            (nlohmann::json{"Loading Ad: Android_Rewarded",
                            "Error loading Ad Unit Android_Rewarded: NoFill - no advert to "
                            "fill the placement"}));
  EXPECT_FALSE(Shown(r.Line(15)));
  EXPECT_EQ(r.Line(16)["tree"]["active"], true);
  EXPECT_EQ(r.Line(17)["result"], "initialised=1 testMode=1 fault=none loading=0 loaded=- showing=-")
      << "no second load";
}

}  // namespace
