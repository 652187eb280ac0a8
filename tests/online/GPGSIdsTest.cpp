// The games-service ids come from the configuration; bad configurations are logged and change
// nothing they should not.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "online/GPGSIds.h"
#include "platform/core/Log.h"
#include "tests/common/ClassWideState.h"
#include "tests/store/TempFolder.h"

namespace sparkbot::test {
namespace {

// Feeds good and bad configurations to GPGSIds and checks the ids, the return value and the log.
// The ids are static strings that outlive a test, so the fixture resets them both when it is built
// and when it is destroyed; without that, one test's ids would show up in the next. Tests that
// need a starting set apply the shipped game.json first and then a second source over it. Apply
// takes parsed JSON and ApplyFile a path, and both write to the same strings.
class GPGSIdsTest : public ::testing::Test {
 protected:
  GPGSIdsTest() : log(std::make_shared<platform::MemoryLogSink>()) {
    ResetClassWideState();
    engineLog.AddSink(log);
  }
  ~GPGSIdsTest() override { ResetClassWideState(); }

  // Gives pointers, so a loop reads the ids as they stand at that moment. The list is kept by
  // hand: twelve achievements and three leaderboards. An id added to the class must be added here
  // and to the 15 expected below, or it goes unchecked.
  std::vector<const std::string*> All() const {
    return {&GPGSIds::achievement_cling_to_life,      &GPGSIds::achievement_explorer,
            &GPGSIds::achievement_a_chance_encounter, &GPGSIds::achievement_alzheimers,
            &GPGSIds::achievement_a_full_wardrobe,    &GPGSIds::achievement_cartographer,
            &GPGSIds::achievement_maxed_out,          &GPGSIds::achievement_tailored,
            &GPGSIds::achievement_completionist,      &GPGSIds::leaderboard_most_jumps_in_one_run,
            &GPGSIds::leaderboard_longest_session,    &GPGSIds::achievement_resplendant,
            &GPGSIds::achievement_time_dilated,       &GPGSIds::achievement_decadent,
            &GPGSIds::leaderboard_highest_score};
  }

  platform::Log engineLog;
  std::shared_ptr<platform::MemoryLogSink> log;
};

TEST_F(GPGSIdsTest, ShippedConfigurationSetsFifteenDistinctIds) {
  EXPECT_TRUE(
      GPGSIds::ApplyFile(std::filesystem::path(SPARKBOT_ASSET_DIR) / "config" / "game.json", engineLog));
  std::set<std::string> distinct;
  for (const std::string* id : All()) {
    EXPECT_EQ(id->size(), GPGSIds::kIdLength) << *id;
    distinct.insert(*id);
  }
  // A set drops duplicates, so 15 entries from 15 pointers means that no two names share an id.
  EXPECT_EQ(distinct.size(), 15u);
  EXPECT_TRUE(log->Lines().empty());
}

TEST_F(GPGSIdsTest, AUserFileOverridesOnlyTheIdsItNames) {
  GPGSIds::ApplyFile(std::filesystem::path(SPARKBOT_ASSET_DIR) / "config" / "game.json", engineLog);
  const std::string explorer = GPGSIds::achievement_explorer;
  // The new id has the full 18 characters; a shorter one would be refused, as the TooShort case
  // shows.
  EXPECT_TRUE(GPGSIds::Apply(
      nlohmann::json::parse(R"({"GPGSIds": {"achievement_decadent": "XYZ000000000000001"}})"), engineLog));
  EXPECT_EQ(GPGSIds::achievement_decadent, "XYZ000000000000001");
  EXPECT_EQ(GPGSIds::achievement_explorer, explorer);
}

// One bad file: name becomes the test's suffix, json is the file's whole text, and logged is a
// piece of the line expected for it.
struct BadConfigCase {
  const char* name;
  const char* json;
  const char* logged;
};

class BadConfig : public GPGSIdsTest, public ::testing::WithParamInterface<BadConfigCase> {};

TEST_P(BadConfig, IsLoggedAndKeepsTheIds) {
  GPGSIds::ApplyFile(std::filesystem::path(SPARKBOT_ASSET_DIR) / "config" / "game.json", engineLog);
  const std::string decadent = GPGSIds::achievement_decadent;
  // Cleared after the good file, so the line looked for can only come from the bad one.
  log->Clear();
  TempFolder folder;
  WriteFile(folder / "game.json", GetParam().json);
  EXPECT_FALSE(GPGSIds::ApplyFile(folder / "game.json", engineLog));
  // TooShort and NotText name this very id, so a value stored before it was checked would show
  // here.
  EXPECT_EQ(GPGSIds::achievement_decadent, decadent);
  EXPECT_TRUE(log->Contains(GetParam().logged)) << (log->Lines().empty() ? "" : log->Lines()[0]);
}

// Each case breaks one thing only. UnknownName, for example, carries an id of the right length, so
// nothing but its name can be the reason for refusing it.
INSTANTIATE_TEST_SUITE_P(
    Table, BadConfig,
    ::testing::Values(BadConfigCase{"NotJson", "{\"GPGSIds\": ", "is not valid JSON"},
                      BadConfigCase{"NoIds", "{\"webURL\": \"x\"}", "no \"GPGSIds\" object"},
                      BadConfigCase{"IdsNotAnObject", "{\"GPGSIds\": [1, 2]}", "is not an object"},
                      BadConfigCase{"TooShort", "{\"GPGSIds\": {\"achievement_decadent\": \"SBA1\"}}",
                                    "GPGSIds.achievement_decadent must be a text of 18 characters"},
                      BadConfigCase{"NotText", "{\"GPGSIds\": {\"achievement_decadent\": 12}}",
                                    "GPGSIds.achievement_decadent must be a text"},
                      BadConfigCase{"UnknownName",
                                    "{\"GPGSIds\": {\"achievement_flying\": \"SBA000000000000099\"}}",
                                    "GPGSIds.achievement_flying is not an id this game uses"}),
    [](const auto& info) { return info.param.name; });

TEST_F(GPGSIdsTest, MissingFileIsOneLineAndLeavesIdsEmpty) {
  TempFolder folder;
  EXPECT_FALSE(GPGSIds::ApplyFile(folder / "absent.json", engineLog));
  EXPECT_EQ(log->Lines().size(), 1u);
  // Empty because the fixture's reset came first and no good file was applied in this test.
  EXPECT_TRUE(GPGSIds::achievement_decadent.empty());
  EXPECT_TRUE(GPGSIds::Loaded()) << "not retried every time an id is needed";
}

}  // namespace
}  // namespace sparkbot::test
