// The names and descriptions the local service's screens show: the shipped file names every
// achievement and board of the game, and a bad entry is left out with a line.
#include <gtest/gtest.h>

#include <set>

#include "online/GPGSIds.h"
#include "online/GamesCatalogue.h"
#include "platform/core/Engine.h"
#include "tests/store/TempFolder.h"

namespace sparkbot::test {
namespace {

// Reads games.json files into a GamesCatalogue and checks which achievements and boards survive
// and how many log lines the rest cost. Entries name their ids by key, such as
// "achievement_tailored", and come out holding the id from GPGSIds, so the fixture must apply the
// configuration before any catalogue is read. The log mark is set after that step, and the counts
// in the tests add up from it.
class GamesCatalogueTest : public ::testing::Test {
 protected:
  GamesCatalogueTest() : log(std::make_shared<platform::MemoryLogSink>()) {
    engine.log.AddSink(log);
    // The ids are static and may still hold what another test in this process left there.
    GPGSIds::Clear();
    GPGSIds::ApplyFile(engine.resources.Root() / "config" / "game.json", engine.log);
    mark = log->Count();
  }
  platform::Engine engine;
  std::shared_ptr<platform::MemoryLogSink> log;
  std::uint64_t mark = 0;
  TempFolder folder;
};

TEST_F(GamesCatalogueTest, TheShippedFileNamesEveryAchievementAndBoardOnce) {
  const GamesCatalogue c =
      ReadGamesCatalogue(engine.resources.Root() / "services" / "games.json", engine.log);
  // The line is indexed only when the check fails, and then there is at least one, so the [0] is
  // never reached on an empty list.
  EXPECT_TRUE(log->LinesSince(mark).empty()) << log->LinesSince(mark)[0];
  std::set<std::string> achievements, boards;
  for (const auto& a : c.achievements) {
    EXPECT_FALSE(a.description.empty()) << a.name;
    achievements.insert(a.id);
  }
  for (const auto& b : c.boards) boards.insert(b.id);
  EXPECT_EQ(achievements.size(), 12u);
  // Compared with the set's size above: a repeated id would leave the set at 12 but make this list
  // longer.
  EXPECT_EQ(c.achievements.size(), 12u) << "each once";
  EXPECT_EQ(boards, (std::set<std::string>{GPGSIds::leaderboard_highest_score,
                                           GPGSIds::leaderboard_most_jumps_in_one_run,
                                           GPGSIds::leaderboard_longest_session}));
  for (const auto& b : c.boards) {
    EXPECT_EQ(b.format, b.id == GPGSIds::leaderboard_longest_session ? "milliseconds" : "points");
  }
}

TEST_F(GamesCatalogueTest, BadEntriesAndFilesAreLeftOutWithALine) {
  const auto file = folder / "games.json";
  WriteFile(file,
            R"({"achievements": [
                 {"id": "achievement_tailored", "name": "Fresh Coat", "description": "Own two skins."},
                 {"id": "achievement_nonsense", "name": "Nope"},
                 {"id": "achievement_decadent"},
                 "not an object"
               ],
               "boards": [{"id": "leaderboard_highest_score", "name": "Best", "format": "hours"}]})");
  const GamesCatalogue c = ReadGamesCatalogue(file, engine.log);
  ASSERT_EQ(c.achievements.size(), 1u);
  EXPECT_EQ(c.achievements[0].id, GPGSIds::achievement_tailored);
  ASSERT_EQ(c.boards.size(), 1u);
  EXPECT_EQ(c.boards[0].format, "points") << "an unknown format reads as points";
  // One line for each of the three dropped achievements; the board's unknown format adds none.
  EXPECT_EQ(log->LinesSince(mark).size(), 3u);

  for (const char* text : {"", "[1, 2]", "{broken"}) {
    WriteFile(file, text);
    const GamesCatalogue none = ReadGamesCatalogue(file, engine.log);
    EXPECT_TRUE(none.achievements.empty() && none.boards.empty()) << text;
  }
  const GamesCatalogue missing = ReadGamesCatalogue(folder / "absent.json", engine.log);
  EXPECT_TRUE(missing.achievements.empty());
  // The three lines from before, three for the unusable texts and one for the absent file make 7.
  EXPECT_EQ(log->LinesSince(mark).size(), 7u) << "one line for each file that cannot be used";
}

}  // namespace
}  // namespace sparkbot::test
