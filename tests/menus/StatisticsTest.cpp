// The statistics page's texts from the stored values, read afresh at every opening; damaged
// values are shown as the nearest sane ones.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "saved/Statistics.h"
#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

struct PlaytimeCase {
  std::optional<float> stored;
  const char* shown;
  bool complaint;
};

class StatisticsPage : public MenuFixture {
 protected:
  void Open() {
    Escape();
    Click("Canvas/MainMenuScreen/Statistics");
  }
  std::string Value(const char* row) const { return TextAt(std::string(kStats) + "/" + row); }
};

TEST_F(StatisticsPage, PlaytimeInMinutesThenHours) {
  LoadMenu();
  const PlaytimeCase cases[] = {
      {std::nullopt, "0m", false}, {59.9f, "0m", false},
      {60.0f, "1m", false},        {3599.0f, "59m", false},
      {3600.0f, "1h", false},      {90000.0f, "25h", false},
      {-5.0f, "0m", true},         {std::numeric_limits<float>::quiet_NaN(), "0m", true},
      {1e30f, "596523h", true},
  };
  for (const auto& c : cases) {
    if (c.stored) {
      prefs->WriteFloat(saved::kPlaytime, *c.stored);
    } else {
      prefs->DeleteKey(saved::kPlaytime);
    }
    const auto mark = log->Count();
    Open();
    const std::string label = c.stored ? std::to_string(*c.stored) : "absent";
    EXPECT_EQ(Value("Playtime"), c.shown) << label;
    bool complained = false;
    for (const auto& l : log->LinesSince(mark))
      complained = complained || l.find("\"playtime\"") != std::string::npos;
    EXPECT_EQ(complained, c.complaint) << label;
  }
}

TEST_F(StatisticsPage, CountersFromTheStore) {
  LoadMenu();  // counts this launch: "starts" is 1
  Open();
  EXPECT_EQ(Value("Launches"), "1");
  EXPECT_EQ(Value("Jumps"), "0");
  EXPECT_EQ(Value("Deaths"), "0");
  EXPECT_EQ(Value("Coins"), "0");

  prefs->WriteInt(saved::kStarts, 12);
  prefs->WriteInt(saved::kTotalJumps, 4321);
  prefs->WriteInt(saved::kDeaths, 77);
  prefs->WriteInt(saved::kTotalMoney, 1500);
  prefs->WriteFloat(saved::kPlaytime, 754.0f);
  Open();
  EXPECT_EQ(Value("Launches"), "12");
  EXPECT_EQ(Value("Jumps"), "4321");
  EXPECT_EQ(Value("Deaths"), "77");
  EXPECT_EQ(Value("Coins"), "1500");
  EXPECT_EQ(Value("Playtime"), "12m");
  const auto lines = log->Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "754"), lines.end()) << "the whole seconds are logged";

  prefs->WriteInt(saved::kDeaths, -3);
  prefs->DeleteKey(saved::kStarts);  // after a reset, before the next launch
  Open();
  EXPECT_EQ(Value("Deaths"), "0");
  EXPECT_EQ(LogCount("stored \"deaths\" of -3"), 1);
  EXPECT_EQ(Value("Launches"), "1");
}

// The home page shows the balance and the best score from the store, so a player sees what
// the runs so far have earned without opening another page.
TEST_F(MenuFixture, HomePageShowsCoinsAndBest) {
  prefs->WriteInt(saved::kMoney, 321);
  prefs->WriteFloat(saved::kHighScore, 57.0f);
  LoadMenu();
  Frames(2);
  EXPECT_EQ(TextAt("Canvas/MainMenuScreen/Coins"), "321");
  EXPECT_EQ(TextAt("Canvas/MainMenuScreen/Highscore"), "Highscore:57");
}

// The coin debug control works on the main menu only.
TEST_F(MenuFixture, MoneyDebugCommandFillsTheBalanceOnTheMenu) {
  LoadMenu();
  EXPECT_TRUE(engine.console.Run("money", {}).ok);
  EXPECT_EQ(prefs->ReadInt(saved::kMoney, 0), 99999999);
  prefs->WriteInt(saved::kMoney, 3);
  engine.LoadScene("Endless");
  Frames(2);
  EXPECT_FALSE(engine.console.Run("money", {}).ok);
  EXPECT_EQ(prefs->ReadInt(saved::kMoney, 0), 3);
}

}  // namespace
}  // namespace sparkbot::test
