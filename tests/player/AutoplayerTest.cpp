// The autoplayer: it plays through the control methods' own inputs, and a seed gives one run.
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/Autoplayer.h"
#include "scenes/Game.h"
#include "tests/common/GameFixture.h"

namespace sparkbot::test {
namespace {

// One launch: a whole game on a fresh engine and store, seeded, playing one run.
std::string PlayOnce(std::uint64_t seed, int controlMethod, double seconds) {
  GameWorld world({.tutorialPlayed = true, .seed = seed});
  world.prefs->WriteInt("controlMethod", controlMethod);
  std::ostringstream out;
  EXPECT_EQ(RunAutoplay(world.engine, seconds, 60, out), 0);
  return out.str();
}

TEST(Autoplayer, SameSeedGivesTheSameSummaryLine) {
  const std::string first = PlayOnce(1, 0, 40.0);
  EXPECT_EQ(PlayOnce(1, 0, 40.0), first);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), '\n');
  auto j = nlohmann::json::parse(first);
  for (const char* key : {"score", "timeSurvived", "jumps", "coins", "deaths"})
    EXPECT_TRUE(j.contains(key)) << key;
}

// Each method is steered through its own inputs: tilt readings, joystick drags, pad presses.
TEST(Autoplayer, ScoresWithEveryControlMethod) {
  for (int method : {0, 1, 2}) {
    auto j = nlohmann::json::parse(PlayOnce(7, method, 40.0));
    EXPECT_GT(j["score"].get<int>(), 0) << "method " << method << ": " << j.dump();
    EXPECT_GT(j["timeSurvived"].get<double>(), 0.0) << "method " << method;
  }
}

TEST(Autoplayer, MissingSceneIsReportedNotPlayed) {
  platform::Engine engine;
  std::ostringstream out;
  EXPECT_EQ(RunAutoplay(engine, 1.0, 60, out), 2);
  EXPECT_NE(out.str().find("no scene named"), std::string::npos);
}

}  // namespace
}  // namespace sparkbot::test
