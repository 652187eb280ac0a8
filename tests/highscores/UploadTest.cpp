// Uploads at the end of a run: the add request's exact address, which scores go up, the names
// that are not names, and the log lines.
#include <string>

#include "highscores/Username.h"
#include "platform/ui/InputField.h"
#include "run/GameManager.h"
#include "tests/highscores/TableFixture.h"

namespace sparkbot::test {
namespace {

// Ends runs with a chosen score, stored record and stored username, then checks which add requests
// reach the loopback service, what is logged and what the preferences hold afterwards. The
// username must be stored before EndRun, which activates the upload script and waits for its
// request to finish. The last test leaves the service out and checks how the name field loads and
// saves that same username.
class UploadTest : public TableFixture {
 protected:
  // A death screen's object: Highscores and UploadNewHighscore, activated after a run scored
  // `score` with the stored record `record`.
  void EndRun(int score, float record) {
    f.engine.prefs().WriteFloat(saved::kHighScore, record);
    GameManager* game = GameManager::Instance();
    // AddScore adds to the one shared manager, so scores pile up when a test calls EndRun more
    // than once.
    game->AddScore(score);
    auto* screen = f.engine.CreateObject("DeathScreen");
    // Kept inactive until both scripts are attached, so neither is activated without the other.
    screen->SetActive(false);
    screen->AddComponent<Highscores>();
    screen->AddComponent<UploadNewHighscore>();
    screen->SetActive(true);
    Settle();
  }
  std::string AddPath(const std::string& escapedName, int score) const {
    return std::string("/lb/") + kPrivateCode + "/add/" + escapedName + "/" + std::to_string(score);
  }
};

TEST_F(UploadTest, ARecordGoesUpUnderTheEscapedNameAndIsStored) {
  UseService();
  f.engine.prefs().WriteString(saved::kUsername, "bob smith/é&co");
  EndRun(42, 41.0f);
  // The space becomes +, the slash %2f, the two UTF-8 bytes of é %c3%a9 and the ampersand %26.
  // Comparing the whole target list also shows that no list download was made.
  EXPECT_EQ(service.Targets(), std::vector<std::string>{AddPath("bob+smith%2f%c3%a9%26co", 42)});
  EXPECT_EQ(LogLines(), std::vector<std::string>{"Upload Successful! username: bob smith/é&coscore: 42"});
  EXPECT_EQ(f.engine.prefs().ReadFloat(saved::kHighScore, 0.0f), 42.0f);
}

TEST_F(UploadTest, ATieGoesUpAndOnePointLessDoesNot) {
  UseService();
  f.engine.prefs().WriteString(saved::kUsername, "ada");
  EndRun(30, 30.0f);
  EXPECT_EQ(Count("/add/"), 1);
  // 30 - 1 gives 29, below the record of 30, so neither the upload count nor the record changes.
  EndRun(-1, 30.0f);  // the same manager: 29 now
  EXPECT_EQ(Count("/add/"), 1);
  EXPECT_EQ(f.engine.prefs().ReadFloat(saved::kHighScore, 0.0f), 30.0f);
}

TEST_F(UploadTest, NoChosenNameUploadsAndLogsNothing) {
  UseService();
  const std::optional<std::string> storedNames[] = {
      std::nullopt, "Enter your username", "enter your username", "ENTER YOUR USERNAME",
      "",           "eNtEr YoUr UsErNaMe"};
  for (const auto& stored : storedNames) {
    if (stored) {
      f.engine.prefs().WriteString(saved::kUsername, *stored);
    } else {
      f.engine.prefs().DeleteKey(saved::kUsername);
    }
    // The record is reset to 0 while the score grows by 100 each time, so every run is a record
    // and only the name can hold the upload back.
    EndRun(100, 0.0f);
    EXPECT_EQ(Count("/add/"), 0) << stored.value_or("(unset)");
  }
  EXPECT_EQ(LogLines().size(), 0u);
  EXPECT_GT(f.engine.prefs().ReadFloat(saved::kHighScore, 0.0f), 0.0f) << "the record is still stored";
}

TEST_F(UploadTest, AFailedUploadIsOneLineAndNoRetry) {
  UseService();
  addStatus = 503;
  f.engine.prefs().WriteString(saved::kUsername, "ada");
  EndRun(5, 0.0f);
  // Leaves a timed retry 40 s in which to show itself.
  f.Seconds(40);
  Settle();
  EXPECT_EQ(Count("/add/"), 1);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"Error uploading: HTTP 503"});
}

TEST_F(UploadTest, TheNameFieldShowsTheStoredNameAndStoresTypedOnesLowerCased) {
  // A missing key shows the prompt, but a stored empty name shows an empty field. Lower-casing
  // must reach beyond ASCII, as with É and Σ.
  const struct {
    std::optional<std::string> stored;
    const char* shown;
    const char* typed;
    const char* kept;
  } table[] = {{std::nullopt, "Enter your username", "Bob Smith", "bob smith"},
               {"ada", "ada", "ÉMILE Ÿves", "émile ÿves"},
               {"", "", "ΣΟΦΊΑ", "σοφία"}};
  for (const auto& row : table) {
    if (row.stored) {
      f.engine.prefs().WriteString(saved::kUsername, *row.stored);
    } else {
      f.engine.prefs().DeleteKey(saved::kUsername);
    }
    auto* object = f.engine.CreateObject("NameField");
    object->SetActive(false);
    auto* field = object->AddComponent<platform::InputField>();
    auto* username = object->AddComponent<Username>();
    object->SetActive(true);
    EXPECT_EQ(field->Text(), row.shown);
    field->SetText(row.typed);
    username->SwitchedUsername();
    // The fallback "-" matches no expected name, so a username that was never stored fails the
    // check.
    EXPECT_EQ(f.engine.prefs().ReadString(saved::kUsername, "-"), row.kept);
  }
}

}  // namespace
}  // namespace sparkbot::test
