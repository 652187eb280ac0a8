// The table's rows from the service's replies, the refresh times, the reply parser, and what
// deactivating the table does to a download in flight.
#include <string>
#include <vector>

#include "tests/highscores/TableFixture.h"

namespace sparkbot::test {
namespace {

// Plays the highscore table against the loopback service and compares its rows, its stored list
// and its log with what each reply should leave. A case points the table at the service and sets
// the list body before BuildTable activates the object, because activation already starts a
// download. Settle then runs frames of zero length until the reply has been handled, while Seconds
// moves the scaled time that the refresh waits count. The parser test at the end needs no service
// and hands reply texts straight to FormatHighscores.
std::vector<std::string> Numbered(int rows, const std::string& suffix) {
  std::vector<std::string> out;
  for (int i = 1; i <= rows; ++i) out.push_back(std::to_string(i) + suffix);
  return out;
}

using TableTest = TableFixture;

TEST_F(TableTest, RowsShowNumbersThenNamesAndAShorterReplyClearsTheScoresItMisses) {
  UseService();
  SetList("ada|30\nbo|20\ncy|10\n");
  BuildTable(10, true);
  // No frame has run yet, so the rows still hold what activation wrote: bare numbers and empty
  // scores.
  EXPECT_EQ(Column(names), Numbered(10, ""));
  EXPECT_EQ(Column(scores), std::vector<std::string>(10, ""));

  Settle();
  // Rows without an entry keep this placeholder, so only the first three of the ten differ.
  std::vector<std::string> expectedNames = Numbered(10, ". Fetching...");
  expectedNames[0] = "1. ada";
  expectedNames[1] = "2. bo";
  expectedNames[2] = "3. cy";
  std::vector<std::string> expectedScores(10, "");
  expectedScores[0] = "30";
  expectedScores[1] = "20";
  expectedScores[2] = "10";
  EXPECT_EQ(Column(names), expectedNames);
  EXPECT_EQ(Column(scores), expectedScores);

  // The quick second download brings a shorter list: the rows it misses lose their scores, which
  // would otherwise stand beside ". Fetching..." for nobody.
  SetList("zed|99\n");
  // 1.6 s takes the table past its 1.5 s wait and starts the second download; Settle then brings
  // in the reply.
  f.Seconds(1.6);
  Settle();
  EXPECT_EQ(ListRequests(), 2);
  expectedNames[1] = "2. Fetching...";
  expectedNames[2] = "3. Fetching...";
  expectedNames[0] = "1. zed";
  expectedScores = std::vector<std::string>(10, "");
  expectedScores[0] = "99";
  EXPECT_EQ(Column(names), expectedNames);
  EXPECT_EQ(Column(scores), expectedScores);
}

TEST_F(TableTest, EmptyAndLongRepliesFillTheRowsTheyCan) {
  UseService();
  // An empty body counts as a valid list of no entries, so the rows go to their placeholders and
  // nothing is rejected.
  SetList("");
  BuildTable(10, true);
  Settle();
  EXPECT_EQ(Column(names), Numbered(10, ". Fetching..."));

  // Entry i scores 100 - i, so row 10 shows p10 with 90. Entries 11 and 12 have no row, yet they
  // stay in the list.
  std::string twelve;
  for (int i = 1; i <= 12; ++i) twelve += "p" + std::to_string(i) + "|" + std::to_string(100 - i) + "\n";
  SetList(twelve);
  f.Seconds(1.6);
  Settle();
  EXPECT_EQ(names[9]->text, "10. p10");
  EXPECT_EQ(scores[9]->text, "90");
  EXPECT_EQ(highscores->highscoresList.size(), 12u) << "the list keeps the whole reply";
}

TEST_F(TableTest, AMalformedReplyLeavesTableAndListAsTheyWere) {
  UseService();
  SetList("ada|30\n");
  BuildTable(3, true);
  Settle();
  // The first line is good and would change the score to 31. The second has no bar, which rejects
  // the whole reply, so 30 must remain.
  SetList("ada|31\nbroken line\n");
  f.Seconds(1.6);
  Settle();
  // Shows that the second reply was really fetched; otherwise unchanged rows would prove nothing.
  EXPECT_EQ(ListRequests(), 2);
  EXPECT_EQ(names[0]->text, "1. ada");
  EXPECT_EQ(scores[0]->text, "30");
  ASSERT_EQ(highscores->highscoresList.size(), 1u);
  EXPECT_EQ(highscores->highscoresList[0].score, 30);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"Error downloading: the reply is not a score list"});
}

TEST_F(TableTest, DownloadsAtZeroThenAfterOneAndAHalfThenEveryThirtySeconds) {
  UseService();
  BuildTable(10, true);
  // Requests are counted in total, just before and just after the due times 1.5, 31.5 and 61.5 s;
  // the last step lies just past 91.5 s.
  struct Step {
    double at;  // scaled seconds since the first activation
    int requests;
  } steps[] = {{0.0, 1}, {1.45, 1}, {1.55, 2}, {31.45, 2}, {31.55, 3}, {61.45, 3}, {61.55, 4}, {91.55, 5}};
  double now = 0.0;
  for (const Step& s : steps) {
    f.Seconds(s.at - now);
    now = s.at;
    // Settling adds no scaled time, so the clock stays at s.at and the steps do not drift.
    Settle();
    EXPECT_EQ(ListRequests(), s.requests) << "at " << s.at << " s";
  }
  // A later activation starts the table afresh at once, then every 30 s.
  table->SetActive(false);
  table->SetActive(true);
  EXPECT_EQ(names[0]->text, "1");
  Settle();
  EXPECT_EQ(ListRequests(), 6);
  // 29.9 s is well past 1.5 s, so an unchanged count also shows that the quick second download is
  // not repeated. The next 0.2 s crosses the 30 s mark.
  f.Seconds(29.9);
  Settle();
  EXPECT_EQ(ListRequests(), 6);
  f.Seconds(0.2);
  Settle();
  EXPECT_EQ(ListRequests(), 7);
  EXPECT_EQ(display->FirstTime(), 1);
}

TEST_F(TableTest, RefreshWaitsStandStillWhileTimeIsFrozen) {
  UseService();
  BuildTable(1, true);
  Settle();
  f.engine.time.timeScale = 0.0f;
  // Five seconds would outlast the 1.5 s wait if it ran on unscaled time.
  f.Seconds(5);
  Settle();
  EXPECT_EQ(ListRequests(), 1);
  f.engine.time.timeScale = 1.0f;
  f.Seconds(1.6);
  Settle();
  EXPECT_EQ(ListRequests(), 2);
}

TEST_F(TableTest, DeactivatingTheTableCancelsItsDownloadQuietly) {
  stub::Server silent(stub::faults::NeverAnswers);
  UseService(silent.Url("/lb/"));
  BuildTable(3, true);
  // Waits until the server has seen the request, so that the deactivation meets a download already
  // under way.
  for (int i = 0; i < 2000 && silent.Targets().empty(); ++i) {
    f.engine.Frame(0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(client->InFlight(), 1u);
  table->SetActive(false);
  // Checked before another frame runs: the cancellation takes effect within SetActive itself.
  EXPECT_EQ(client->InFlight(), 0u);
  // The transfer is closed, not left to run into its 1 s timeout: the server sees the hang-up.
  for (int i = 0; i < 500 && silent.PeerHangups() == 0; ++i) {
    f.engine.Frame(0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(silent.PeerHangups(), 1);
  // Gives a late completion some frames in which it could still write to the log or the rows.
  f.Frames(3);
  EXPECT_EQ(LogLines().size(), 0u) << "a cancelled download says nothing";
  EXPECT_EQ(names[0]->text, "1");
}

TEST(FormatHighscores, ParsesLinesAndDropsAReplyWithABadOne) {
  using Entries = std::vector<std::pair<std::string, int>>;
  // Entries stay empty for rejected replies, whose expected result is the old list. The long names
  // show that the limit of 32 counts bytes: 20 y, two é of 2 bytes each and 8 z make 32. A name
  // that is empty, holds a control character or is not valid UTF-8 becomes "?".
  const struct {
    const char* name;
    std::string reply;
    bool parses;
    Entries entries;
  } table[] = {
      {"plain", "ada|30\nbo|20\n", true, {{"ada", 30}, {"bo", 20}}},
      {"no final newline", "ada|30", true, {{"ada", 30}}},
      {"empty lines skipped", "\n\nada|30\n\n\nbo|2\n", true, {{"ada", 30}, {"bo", 2}}},
      {"extra fields ignored", "ada|30|0|12/24/2026 3:14:00 PM|\n", true, {{"ada", 30}}},
      {"white space and signs",
       "a| 7 \nb|+8\nc|-9\nd|\t10\r\n",
       true,
       {{"a", 7}, {"b", 8}, {"c", -9}, {"d", 10}}},
      {"empty name", "|5\n", true, {{"?", 5}}},
      {"names held to the table's rule",
       std::string(60000, 'x') + "|9\n a b |8\nc\x01d|7\n" + std::string(20, 'y') + "\xc3\xa9\xc3\xa9" +
           std::string(20, 'z') + "|6\n\xff|5\n",
       true,
       {{std::string(32, 'x'), 9},
        {"a b", 8},
        {"?", 7},
        {std::string(20, 'y') + "\xc3\xa9\xc3\xa9" + "zzzzzzzz", 6},
        {"?", 5}}},
      {"32-bit limits", "a|2147483647\nb|-2147483648\n", true, {{"a", 2147483647}, {"b", -2147483648}}},
      {"empty reply", "", true, {}},
      {"no bar", "ada|30\nada 30\n", false, {}},
      {"empty score", "ada|\n", false, {}},
      {"not an integer", "ada|3.5\n", false, {}},
      {"two numbers", "ada|3 5\n", false, {}},
      {"above 32 bits", "ada|2147483648\n", false, {}},
      {"below 32 bits", "ada|-2147483649\n", false, {}},
      {"very long number", "ada|99999999999999999999999\n", false, {}},
      {"sign alone", "ada|-\n", false, {}},
  };
  EngineFixture f;
  auto* h = f.engine.CreateObject("t")->AddComponent<Highscores>();
  for (const auto& row : table) {
    // The seeded entry tells the outcomes apart: a parsed reply replaces it, even with an empty
    // list, and a rejected one leaves it in place.
    h->highscoresList = {{"before", 1}};
    EXPECT_EQ(h->FormatHighscores(row.reply), row.parses) << row.name;
    Entries got;
    for (const auto& e : h->highscoresList) got.emplace_back(e.username, e.score);
    const Entries expected = row.parses ? row.entries : Entries{{"before", 1}};
    EXPECT_EQ(got, expected) << row.name;
  }
}

}  // namespace
}  // namespace sparkbot::test
