// The table's address and codes: their formats, a malformed one turning the table off with one
// line, the codes kept out of the log, and the status line under the table.
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "highscores/HighscoreStatus.h"
#include "server/ScoreServer.h"
#include "tests/highscores/TableFixture.h"

namespace sparkbot::test {
namespace {

// Each refused value breaks its format in one place, so a row that fails points at the rule that
// gave way. An address needs http or https, a host, no space, and a path of its own ending in
// /lb/; the same ending inside a query does not count.
TEST(HighscoreSettingsFormat, AddressAndCodes) {
  // The wrong private codes are cut from this good one. Dropping its first character before adding
  // "/" or "=" keeps the length right, so only the added character can be the reason for refusal.
  const std::string good44 = kPrivateCode;
  const struct {
    const char* what;
    // The three checks share one signature, which lets a single table drive them all.
    bool (*check)(std::string_view);
    std::string value;
    bool ok;
  } table[] = {
      {"address", &HighscoreSettings::IsWebURL, "http://127.0.0.1:8080/lb/", true},
      {"address", &HighscoreSettings::IsWebURL, "https://scores.example.org/api/lb/", true},
      {"address", &HighscoreSettings::IsWebURL, "https://scores.example.org/lb", false},
      {"address", &HighscoreSettings::IsWebURL, "ftp://scores.example.org/lb/", false},
      {"address", &HighscoreSettings::IsWebURL, "https:///lb/", false},
      {"address", &HighscoreSettings::IsWebURL, "https://a b/lb/", false},
      {"address", &HighscoreSettings::IsWebURL, "https://x/?q=/lb/", false},
      {"address", &HighscoreSettings::IsWebURL, "", false},
      {"private", &HighscoreSettings::IsPrivateCode, good44, true},
      {"private", &HighscoreSettings::IsPrivateCode, good44.substr(1), false},
      {"private", &HighscoreSettings::IsPrivateCode, good44 + "A", false},
      {"private", &HighscoreSettings::IsPrivateCode, good44.substr(1) + "/", false},
      {"private", &HighscoreSettings::IsPrivateCode, good44.substr(1) + "=", false},
      {"public", &HighscoreSettings::IsPublicCode, "0123456789abcdef01234567", true},
      {"public", &HighscoreSettings::IsPublicCode, "0123456789ABCDEF01234567", false},
      {"public", &HighscoreSettings::IsPublicCode, "0123456789abcdef0123456", false},
      {"public", &HighscoreSettings::IsPublicCode, "0123456789abcdef0123456g", false},
  };
  for (const auto& row : table) EXPECT_EQ(row.check(row.value), row.ok) << row.what << " " << row.value;
}

using SettingsTest = TableFixture;

// The first two rows spoil the address, the last two one code each. The other values in a row are
// well formed, so the single line logged must name the spoilt one.
TEST_F(SettingsTest, AMalformedValueIsOneLineAndNoRequest) {
  const struct {
    std::string webURL, privateCode, publicCode;
    const char* line;
  } cases[] = {
      {"http://127.0.0.1:1/lb", kPrivateCode, kPublicCode, "highscores: webURL is not"},
      {"", kPrivateCode, kPublicCode, "highscores: webURL is not"},
      {"*", "short-code", kPublicCode, "highscores: privateCode is not"},
      {"*", kPrivateCode, "0123456789ABCDEF01234567", "highscores: publicCode is not"},
  };
  for (const auto& row : cases) {
    // The log is shared by all rows; without clearing it, the count of one line below would fail
    // from the second row on.
    f.memoryLog->Clear();
    // "*" stands for the running service's own address, so in those rows a request that slipped
    // out would reach it and be seen at the end.
    const std::string url = row.webURL == "*" ? service.Url("/lb/") : row.webURL;
    HighscoreSettings::Install(f.engine,
                               HighscoreSettings::Make(url, row.privateCode, row.publicCode, f.engine.log));
    EXPECT_FALSE(HighscoreSettings::Of(f.engine).usable);
    f.engine.prefs().WriteString(saved::kUsername, "ada");
    BuildTable(2, true);
    // An upload to a table that is off must stay silent too: a line of its own would make the
    // count below two.
    highscores->AddNewHighscore("ada", 5);
    f.Seconds(2);
    Settle();
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u) << row.line;
    // rfind from position 0 matches only at the start, so this compares the beginning of the line
    // and leaves its wording after that free.
    EXPECT_EQ(lines[0].rfind(row.line, 0), 0u) << lines[0];
    // Holds for the refused code as well: the complaint names the setting without quoting
    // "short-code".
    EXPECT_EQ(lines[0].find(row.privateCode), std::string::npos);
    // The table goes before the next row installs other settings and builds its own.
    f.engine.Remove(table);
  }
  // Checked once after all rows, since the service keeps its list of requests across them.
  EXPECT_TRUE(service.Targets().empty());
}

TEST_F(SettingsTest, TheCodesReachNoLogLine) {
  UseService();
  SetList("ada|30\n");
  f.engine.prefs().WriteString(saved::kUsername, "ada");
  BuildTable(2, true);
  highscores->AddNewHighscore("ada", 31);
  Settle();
  // Set only after the first upload has settled, so that one succeeds and the next meets the
  // error.
  addStatus = 500;
  highscores->AddNewHighscore("ada", 32);
  Settle();
  // Anything that would print an address holding a code is masked too.
  f.engine.log.Write(std::string("request to ") + service.Url("/lb/") + kPrivateCode + "/add/ada/1 and " +
                     kPublicCode);
  const auto lines = LogLines();
  // One line for each upload and one for the direct write; the downloads add none.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Upload Successful! username: adascore: 31");
  EXPECT_EQ(lines[1], "Error uploading: HTTP 500");
  // Only the codes are replaced; the rest of the address stays readable.
  EXPECT_EQ(lines[2], "request to " + service.Url("/lb/") + "***/add/ada/1 and ***");
  for (const auto& l : lines) {
    EXPECT_EQ(l.find(kPrivateCode), std::string::npos) << l;
    EXPECT_EQ(l.find(kPublicCode), std::string::npos) << l;
  }
}

TEST_F(SettingsTest, TheDataFolderConfigurationOverridesTheShippedOne) {
  // The process id keeps test programs running side by side out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("sparkbot-hs-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const nlohmann::json shipped = {
      {"webURL", "https://far.example/lb/"}, {"privateCode", ""}, {"publicCode", ""}};
  // The unnamed stream closes at the end of the statement, so the file is complete on disk before
  // Load reads it.
  std::ofstream(dir / "shipped.json") << shipped.dump();
  const nlohmann::json user = {
      {"webURL", service.Url("/lb/")}, {"privateCode", kPrivateCode}, {"publicCode", kPublicCode}};
  std::ofstream(dir / "game.json") << user.dump();
  HighscoreSettings::Load(f.engine, dir / "shipped.json", dir);
  // The shipped codes are empty, so the table can be usable only with those from game.json.
  EXPECT_TRUE(HighscoreSettings::Of(f.engine).usable);
  EXPECT_EQ(HighscoreSettings::Of(f.engine).webURL, service.Url("/lb/"));
  EXPECT_TRUE(LogLines().empty());
  std::filesystem::remove_all(dir);
}

TEST(HighscoreStatusText, SaysHowTheTableStands) {
  using enum HighscoreStatus::Failure;
  const struct {
    bool usable;
    HighscoreStatus::Failure failed;
    // Both are in seconds, and an age of -1 means no list has arrived yet: the text then has no
    // "Updated" part. An age of 75 is still told in seconds, while 600 becomes 600 / 60 = 10 min.
    int retry, age;
    const char* text;
  } table[] = {
      {false, kNone, 0, -1, "The online score table is not set up"},
      {true, kNone, 0, -1, "Fetching the score table..."},
      {true, kUnreachable, 30, -1, "Can't reach the score table \u2014 trying again in 30 s"},
      {true, kUnreachable, 12, 75,
       "Can't reach the score table \u2014 trying again in 12 s\nUpdated 75 s ago"},
      {true, kUnreadable, 30, -1, "Can't read the score table's answer \u2014 trying again in 30 s"},
      {true, kNone, 0, 3, "Updated just now"},
      {true, kNone, 0, 600, "Updated 10 min ago"},
  };
  for (const auto& row : table) {
    EXPECT_EQ(HighscoreStatus::Describe(row.usable, row.failed, row.retry, row.age), row.text) << row.text;
  }
}

TEST_F(SettingsTest, TheStatusLineTellsOfAFailureAndLeavesTheRowsAlone) {
  // Every request gets a 503. The server does answer, yet the status line counts this as not
  // reaching the table rather than as an unreadable answer.
  stub::Server failing([](stub::Exchange& x) { stub::Reply(x, 503, "busy", "Busy"); });
  UseService(failing.Url("/lb/"));
  BuildTable(3, true);
  auto* status = f.engine.CreateObject("Status", table)->AddComponent<platform::Text>();
  auto* line = table->AddComponent<HighscoreStatus>();
  line->highscores = highscores;
  line->display = display;
  line->statusText = status;
  Settle();
  f.Seconds(1.6);  // past the quick second download
  Settle();
  f.Frame();
  EXPECT_EQ(status->text, "Can't reach the score table \u2014 trying again in 30 s");
  EXPECT_EQ(Column(names), (std::vector<std::string>{"1", "2", "3"}));
  // With 10.2 s of a 30 s wait gone, 19.8 s are left and the line says 20; cutting off the
  // fraction would give 19.
  f.Seconds(10.2);
  EXPECT_EQ(status->text, "Can't reach the score table \u2014 trying again in 20 s");
}

}  // namespace
}  // namespace sparkbot::test

namespace sparkbot::test {
namespace {

// With no address configured, the game's own server runs in-process: an upload then shows in
// the table over real HTTP, and its codes are as secret as configured ones.
TEST_F(SettingsTest, WithNoAddressOurOwnTableServesTheGame) {
  const auto dir = std::filesystem::temp_directory_path() / ("sparkbot-own-" + std::to_string(::getpid()));
  // An assertion that fails below returns before the cleanup at the end, so a folder left under
  // the same process id is cleared first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "shipped.json") << R"({"webURL": "", "privateCode": "", "publicCode": ""})";
  HighscoreSettings::Load(f.engine, dir / "shipped.json", dir);
  const HighscoreSettings& settings = HighscoreSettings::Of(f.engine);
  ASSERT_TRUE(settings.usable) << (LogLines().empty() ? "" : LogLines()[0]);
  // Only the start is compared, which leaves the port open.
  EXPECT_EQ(settings.webURL.rfind("http://127.0.0.1:", 0), 0u) << settings.webURL;

  // The space in the name has to survive the upload, the stored list and the download to show up
  // in the first row.
  f.engine.prefs().WriteString(saved::kUsername, "bob smith");
  BuildTable(3, true);
  highscores->AddNewHighscore("bob smith", 77);
  Settle();
  f.Seconds(1.6);
  Settle();
  EXPECT_EQ(names[0]->text, "1. bob smith");
  EXPECT_EQ(scores[0]->text, "77");
  // The list holds one entry for three rows, so the second keeps its waiting text.
  EXPECT_EQ(names[1]->text, "2. Fetching...");
  f.engine.log.Write("codes: " + settings.privateCode + " " + settings.publicCode);
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"Upload Successful! username: bob smithscore: 77", "codes: *** ***"}));
  f.engine.SetService<scores::ScoreServer>(nullptr);  // stops it before the folder goes
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sparkbot::test
