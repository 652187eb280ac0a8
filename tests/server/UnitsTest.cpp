// The server's parts that need no network: escaping, rate limits, codes and their file, and the
// embedded default's start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "server/AddBatches.h"
#include "server/Codes.h"
#include "server/Protocol.h"
#include "server/RateLimiter.h"
#include "server/ScoreServer.h"
#include "tests/server/ServerFixture.h"

namespace scores_test {
namespace {

// Sends all 256 byte values through FormEscape and back. The literal after it covers what
// FormEscape never writes itself: uppercase hex digits.
TEST(FormEscaping, EveryByteSurvivesTheGamesEscapingAndBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(scores::DecodeFormEscaped(FormEscape(all)), all);
  EXPECT_EQ(scores::DecodeFormEscaped("a+b%2B%2b"), "a b++");
  // A lone "%", an escape cut short, a digit that is not hex and a second "%" in a digit's place
  // each make the whole text undecodable, rather than decoded in part.
  for (const char* bad : {"%", "%a", "a%g0", "%%41"})
    EXPECT_EQ(scores::DecodeFormEscaped(bad), std::nullopt) << bad;
}

// The game trims what the player types and cuts what a list reply names with these; both keep
// whole characters.
TEST(NameRule, TrimmingAndCuttingKeepWholeCharacters) {
  // Trimming also takes the two Unicode spaces, C2 A0 and E3 80 80, as whole sequences. Cutting
  // leaves spaces alone and acts only on length: 40 bytes of "x" become 32.
  const struct {
    std::string name, trimmed, cut;
  } cases[] = {
      {"  bob smith  ", "bob smith", "  bob smith  "},
      {"\xc2\xa0"
       "ada"
       "\xe3\x80\x80",
       "ada",
       "\xc2\xa0"
       "ada"
       "\xe3\x80\x80"},  // no-break, ideographic
      {"   ", "", "   "},
      {"", "", ""},
      {std::string(40, 'x'), std::string(40, 'x'), std::string(32, 'x')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scores::TrimName(c.name), c.trimmed) << c.name;
    EXPECT_EQ(scores::CutName(c.name), c.cut) << c.name;
  }
  std::string letters;  // "a" and 20 two-byte letters: 41 bytes, cut to "a" and 15 letters
  for (int i = 0; i < 20; ++i) letters += "\xc3\xa9";
  // The 32-byte limit falls inside the 16th letter: "a" and 15 letters take 1 + 15 * 2 = 31 bytes,
  // and a 32nd byte would be half a letter. So the cut stops at 31.
  EXPECT_EQ(scores::CutName("a" + letters), "a" + letters.substr(0, 30));
  EXPECT_EQ(scores::CheckName(" bob"), scores::NameFault::kSurroundingSpace);
  EXPECT_EQ(scores::CheckName("b\xc3\xa9"
                              "b"),
            scores::NameFault::kNone);
}

TEST(CodeComparison, OnlyTheSameTextMatches) {
  EXPECT_TRUE(scores::CodesEqual(kPublic, kPublic));
  EXPECT_FALSE(scores::CodesEqual(kPublic.substr(0, 23), kPublic));
  EXPECT_FALSE(scores::CodesEqual(kPublic + "0", kPublic));
  EXPECT_FALSE(scores::CodesEqual("", kPublic));
  // The explicit length keeps the NUL in the string. It is then 24 bytes long like the public code
  // and differs only in its last byte, so comparing lengths alone would not tell them apart.
  EXPECT_FALSE(scores::CodesEqual(std::string("0123456789abcdef0123456\0", 24), kPublic));
}

TEST(LogMasking, EverySpellingOfACodeAndUnprintableBytesAreHidden) {
  // Half of a code escaped, for the cases that spell one letter by letter.
  std::string escapedPrivate;
  // Characters at even positions stay and those at odd ones are escaped, so "Ab" becomes "A%62".
  for (std::size_t i = 0; i < kPrivate.size(); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(kPrivate[i]));
    escapedPrivate += i % 2 ? std::string(hex) : kPrivate.substr(i, 1);
  }
  // What follows /lb/ is masked whether or not it looks like a code. The prefix is found through
  // doubled slashes, dot segments and repeated escaping: "%256cb" decodes to "%6cb" and then to
  // "lb". Outside /lb/ a full code is masked wherever it stands, but 23 of the public code's 24
  // characters are left as they are. Unprintable bytes and the backslash come out as \xhh, so a
  // target cannot send control sequences to a terminal.
  const struct {
    std::string target;
    std::string logged;
  } cases[] = {
      {"/lb/SECRET/add/a+b/5", "/lb/****/add/a+b/5"},
      {"/lb/SECRET", "/lb/****"},
      {"/x\x1b[2J\\", "/x\\x1b[2J\\x5c"},
      {"//lb/" + kPrivate + "/add/a/1", "//lb/****/add/a/1"},
      {"/x/../lb/" + kPrivate + "/add/a/1", "/x/../lb/****/add/a/1"},
      {"/%6cb/" + kPrivate + "/add/a/1", "/lb/****/add/a/1"},
      {"/%256cb/" + kPublic + "/pipe/", "/lb/****/pipe/"},
      {"http://h/lb/" + kPublic + "/pipe/", "http://h/lb/****/pipe/"},
      {"/pipe/?c=" + kPublic, "/pipe/?c=****"},
      {"/other/" + escapedPrivate + "/add", "/other/****/add"},
      {"/%e9mile/" + kPublic.substr(0, 23), "/\\xe9mile/" + kPublic.substr(0, 23)},  // short runs stay
  };
  for (const auto& c : cases) EXPECT_EQ(scores::LoggableTarget(c.target), c.logged) << c.target;
}

TEST(RateLimit, ABucketSpendsItsBurstThenRefillsAtItsRate) {
  scores::RateLimiter limiter(2.0, 3);
  // The time is an argument of Allow, so the test moves the clock by hand and never sleeps.
  const auto t0 = scores::RateLimiter::Clock::now();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("a", t0)) << i;
  EXPECT_FALSE(limiter.Allow("a", t0));
  EXPECT_TRUE(limiter.Allow("b", t0));  // addresses are apart
  // At 2 a second, 400 ms bring back 0.8 of a request, which is too little. At 510 ms it is 1.02,
  // enough for one, provided the refused tries in between cost nothing.
  EXPECT_FALSE(limiter.Allow("a", t0 + std::chrono::milliseconds(400)));
  EXPECT_TRUE(limiter.Allow("a", t0 + std::chrono::milliseconds(510)));
  // A long rest refills only up to the burst.
  const auto later = t0 + std::chrono::hours(1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("a", later)) << i;
  EXPECT_FALSE(limiter.Allow("a", later));
  // A rate of 0 turns the limit off whatever the burst: with a burst of 1, a hundred requests at
  // the same instant all pass.
  scores::RateLimiter off(0, 1);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(off.Allow("a", t0));
}

TEST(RateLimit, AnIPv6ClientIsLimitedByItsWhole64) {
  // An IPv6 address is cut to its first four groups, since one client commonly holds a whole /64
  // and could change address within it. An IPv4-mapped address stays whole; cut the same way,
  // every IPv4 client would share "::/64". Text that is no address is its own key.
  const struct {
    const char* address;
    const char* key;
  } cases[] = {
      {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
      {"127.0.0.1", "127.0.0.1"},
      {"::ffff:10.1.2.3", "::ffff:10.1.2.3"},
      {"not an address", "not an address"},
  };
  for (const auto& c : cases) EXPECT_EQ(scores::RateLimitKey(c.address), c.key) << c.address;
}

TEST(RateLimit, AFullTableOfBusyAddressesCannotGrowAndLetsNoFloodThrough) {
  // One request a second, a burst of 1 and room for 4 addresses, so a single request from each of
  // the four both fills the table and empties its buckets.
  scores::RateLimiter limiter(1.0, 1, 4);
  const auto t0 = scores::RateLimiter::Clock::now();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(limiter.Allow("a" + std::to_string(i), t0));
  // New addresses while every tracked one is empty share one bucket.
  EXPECT_TRUE(limiter.Allow("new1", t0));
  EXPECT_FALSE(limiter.Allow("new2", t0));
  // Once refilled, old buckets are dropped and new addresses get their own again.
  EXPECT_TRUE(limiter.Allow("new3", t0 + std::chrono::seconds(5)));
  // Passes at the same instant as "new3". One shared bucket with a burst of 1 could not let both
  // through, so each has its own.
  EXPECT_TRUE(limiter.Allow("new4", t0 + std::chrono::seconds(5)));
}

// Adds that arrive while a batch is being committed go together into the next one, whose
// failure reaches each of its adds; with two committers a second batch does not wait for the
// first.
TEST(AddBatches, AddsArrivingDuringACommitShareTheNextOneAndItsOutcome) {
  // The same adds are made with one committer and with two. The number decides how many commits
  // are held at once, and so which batch "second" falls into.
  for (const int committers : {1, 2}) {
    SCOPED_TRACE(committers);
    scores::AddBatches batches(committers);
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    // Multisets, because the adders' threads queue in no fixed order, and because "a" is added
    // twice and both must be counted.
    std::vector<std::multiset<std::string>> commits;
    // Plays the store's part: it records the names in the batch, holds the first commits open
    // until release, then gives every add in the batch the same outcome. One "bad" therefore fails
    // all that share its batch.
    const auto commit = [&](const std::vector<scores::PendingAdd*>& batch) {
      std::unique_lock lock(mutex);
      std::multiset<std::string> names;
      bool refused = false;
      for (const scores::PendingAdd* add : batch) {
        names.insert(add->name);
        refused = refused || add->name == "bad";
      }
      commits.push_back(names);
      changed.notify_all();
      // The batch is already recorded, so the size is 1 for the first commit. With one committer
      // only that commit waits; with two, the first two do. Waiting frees the mutex, which lets
      // another commit and waitFor in. The 20 s bound keeps a failing test from hanging.
      if (commits.size() <= static_cast<std::size_t>(committers))
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
      for (scores::PendingAdd* add : batch) {
        add->ok = !refused;
        add->error = refused ? "refused" : "";
      }
    };
    const auto waitFor = [&](const auto& condition) {
      std::unique_lock lock(mutex);
      return changed.wait_for(lock, std::chrono::seconds(20), condition);
    };
    struct Result {
      bool ok = false;
      std::string error;
    };
    const std::vector<std::string> names = {"first", "second", "a", "bad", "a"};
    std::vector<Result> results(names.size());
    std::vector<std::thread> adders;
    const auto add = [&](std::size_t i) {
      // The index is captured by value because it is a parameter that is gone once this lambda
      // returns. The rest is captured by reference and outlives the threads, which are joined
      // below. Each thread writes only its own element of results, whose size must not change
      // meanwhile.
      adders.emplace_back([&, i] { results[i].ok = batches.Add(names[i], 1, results[i].error, commit); });
    };
    add(0);
    // "first" has to be inside its commit before "second" is added, or the two could share a
    // batch.
    EXPECT_TRUE(waitFor([&] { return commits.size() == 1; }));
    add(1);
    if (committers == 2) {
      // With a second committer free, "second" starts a commit of its own while the first is still
      // held. From here on both committers are busy and later adds must queue.
      EXPECT_TRUE(waitFor([&] { return commits.size() == 2; }));
    }
    for (std::size_t i = 2; i < names.size(); ++i) add(i);
    // Release has to wait until all remaining adds are queued, or a late one would land in a batch
    // of its own. That is "second", "a", "bad" and "a" for one committer, and the last three for
    // two. The wait gives up after about 10 s.
    for (int tries = 0; tries < 2000 && batches.Queued() < (committers == 1 ? 4u : 3u); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
      // Set under the mutex, so a commit that has just found release false cannot miss the
      // notification before it begins to wait.
      std::lock_guard lock(mutex);
      release = true;
    }
    changed.notify_all();
    for (auto& t : adders) t.join();
    using Names = std::multiset<std::string>;
    const std::vector<Names> expected = committers == 1
                                            ? std::vector<Names>{{"first"}, {"second", "a", "bad", "a"}}
                                            : std::vector<Names>{{"first"}, {"second"}, {"a", "bad", "a"}};
    EXPECT_EQ(commits, expected);
    EXPECT_TRUE(results[0].ok);
    // With one committer "second" shares the batch with "bad" and is refused along with it. With
    // two it was committed alone and succeeds.
    EXPECT_EQ(results[1].ok, committers == 2);
    for (std::size_t i = 2; i < names.size(); ++i) {
      EXPECT_FALSE(results[i].ok) << names[i];
      EXPECT_EQ(results[i].error, "refused") << names[i];
    }
  }
}

class CodesFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp replaces the X's in place; a pointer to a literal would not
    // do.
    char pattern[] = "/tmp/sparkbot-codes-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  static unsigned Mode(const std::filesystem::path& path) {
    struct stat info {};
    // Keeps the permission bits and drops the file type. A path that cannot be examined gives 0,
    // so a missing file fails a comparison with 0600.
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
  }
  std::filesystem::path folder_;
};

TEST_F(CodesFolder, MadeCodesAreInTheGamesFormatsAndDiffer) {
  // Two sets are made because one alone could not show that the codes change from call to call.
  scores::Codes a, b;
  std::string error;
  ASSERT_TRUE(scores::MakeCodes(a, error));
  ASSERT_TRUE(scores::MakeCodes(b, error));
  EXPECT_TRUE(scores::IsPrivateCode(a.privateCode)) << a.privateCode;
  EXPECT_TRUE(scores::IsPublicCode(a.publicCode)) << a.publicCode;
  EXPECT_NE(a.privateCode, b.privateCode);
  EXPECT_NE(a.publicCode, b.publicCode);
}

TEST_F(CodesFolder, TheEmbeddedServerKeepsItsCodesPrivateAndAcrossStarts) {
  const std::filesystem::path data = folder_ / "data";  // made when missing
  scores::EmbeddedScores first;
  std::string error;
  {
    // The first server lives only in this block. The second then starts on the same folder with
    // nothing in memory, so its codes and its scores must come from disk.
    auto server = scores::StartEmbedded(data, first, error);
    ASSERT_NE(server, nullptr) << error;
    EXPECT_EQ(first.notice, "");
    EXPECT_EQ(first.webURL, "http://127.0.0.1:" + std::to_string(server->Port()) + "/lb/");
    EXPECT_TRUE(scores::IsPrivateCode(first.privateCode));
    EXPECT_TRUE(scores::IsPublicCode(first.publicCode));
    EXPECT_EQ(Mode(data / "score-codes"), 0600u);
    EXPECT_EQ(Get(server->Port(), "/lb/" + first.privateCode + "/add/ann/7").status, 200);
  }
  scores::EmbeddedScores second;
  auto server = scores::StartEmbedded(data, second, error);
  ASSERT_NE(server, nullptr) << error;
  EXPECT_EQ(second.privateCode, first.privateCode);
  EXPECT_EQ(second.publicCode, first.publicCode);
  // The 7 that ann got through the first server, read through the second with the public code: one
  // "name|score" line for each entry.
  EXPECT_EQ(Get(server->Port(), "/lb/" + second.publicCode + "/pipe/").body, "ann|7\n");
}

TEST_F(CodesFolder, ADamagedOrWidenedCodesFileIsReportedAndMended) {
  const std::filesystem::path codes = folder_ / "score-codes";
  // An empty file, a private code that is too short, text without any setting, and a good private
  // code without a public one. Each must count as damaged as a whole, even where one of the two
  // codes could still be used.
  const struct {
    const char* text;
  } damaged[] = {{""},
                 {"privateCode=short\npublicCode=0123456789abcdef01234567\n"},
                 {"garbage"},
                 {"privateCode=AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcdef\n"}};
  for (const auto& c : damaged) {
    // The stream is a temporary, closed at the end of this statement, so the text is on file
    // before the server reads it.
    std::ofstream(codes) << c.text;
    scores::EmbeddedScores out;
    std::string error;
    auto server = scores::StartEmbedded(folder_, out, error);
    ASSERT_NE(server, nullptr) << error;
    EXPECT_NE(out.notice.find("moved to"), std::string::npos) << out.notice;
    EXPECT_EQ(out.notice.find("short"), std::string::npos) << "a notice never quotes the file";
    // Each round expects its own text here, so a newly damaged file takes the place of the one set
    // aside in the round before.
    std::ifstream aside(folder_ / "score-codes.damaged");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), c.text);
    EXPECT_TRUE(scores::IsPrivateCode(out.privateCode));
    EXPECT_EQ(Mode(codes), 0600u);
  }
  // A good file that others may read is narrowed, and said so.
  ::chmod(codes.c_str(), 0644);
  // The last round left new, valid codes in the file, so only the 0644 set above remains to be
  // mended, and the notice must name the mode.
  scores::EmbeddedScores out;
  std::string error;
  ASSERT_NE(scores::StartEmbedded(folder_, out, error), nullptr) << error;
  EXPECT_NE(out.notice.find("0600"), std::string::npos) << out.notice;
  EXPECT_EQ(Mode(codes), 0600u);
}

// A scratch folder for a server's store, removed whatever the test's outcome.
class ScratchServer : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sparkbot-server-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Sets only the store and the codes. Rate limits, threads and deadlines stay at the server's own
  // defaults, unlike in TestOptions, so a test that depends on them must set them itself.
  scores::ServerOptions Options() const {
    scores::ServerOptions o;
    o.sqlitePath = (folder_ / "scores.sqlite").string();
    o.privateCode = kPrivate;
    o.publicCode = kPublic;
    return o;
  }
  std::filesystem::path folder_;
};

using ServerStart = ScratchServer;

TEST_F(ServerStart, BadSettingsAreRefusedWithAReasonThatQuotesNoCode) {
  // Each case spoils one setting of options that are otherwise good, so the reason found can only
  // come from that one. The second public code has the right length but uppercase digits, and the
  // host's first number is above 255.
  const struct {
    std::function<void(scores::ServerOptions&)> change;
    const char* reason;
  } cases[] = {
      {[](auto& o) { o.privateCode = "short"; }, "private code"},
      {[](auto& o) { o.publicCode = "0123456789ABCDEF01234567"; }, "public code"},
      {[](auto& o) { o.sqlitePath.clear(); }, "no score store"},
      {[](auto& o) { o.sqlitePath = "/nonexistent-folder/x/scores.sqlite"; }, "cannot open"},
      {[](auto& o) { o.postgresConninfo = "host=/nonexistent-folder connect_timeout=2"; }, "PostgreSQL"},
      {[](auto& o) { o.host = "256.1.1.1"; }, "cannot listen"},
      {[](auto& o) { o.listSize = 0; }, "out of range"},
      {[](auto& o) { o.webFolder = "/nonexistent-folder/web"; }, "cannot serve /nonexistent-folder/web"},
  };
  for (const auto& c : cases) {
    scores::ServerOptions o = Options();
    c.change(o);
    scores::ScoreServer server(o);
    std::string error;
    EXPECT_FALSE(server.Start(error)) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find(kPrivate), std::string::npos);
    // The port stays 0 after every kind of refusal, so a server that failed to start cannot be
    // taken for one that listens.
    EXPECT_EQ(server.Port(), 0);
  }
}

// Opens a loopback connection that the caller must close. On failure the socket is already closed
// and the result is -1.
int Connect(int port) {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(sock);
    return -1;
  }
  return sock;
}

// Sends one list request on a kept-alive socket and reads its reply's status line.
std::string ListOn(int sock) {
  const std::string request = "GET /lb/" + kPublic + "/pipe/ HTTP/1.1\r\nHost: x\r\n\r\n";
  if (::send(sock, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
    return "";
  std::string reply;
  char buffer[4096];
  // Stops at the blank line that ends the headers. Part of the body may stay unread in the socket,
  // so a second call on the same one could begin with leftovers.
  while (reply.find("\r\n\r\n") == std::string::npos) {
    pollfd fd{sock, POLLIN, 0};
    if (::poll(&fd, 1, 10'000) <= 0) break;
    const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  return reply.substr(0, reply.find("\r\n"));
}

using Connections = ScratchServer;

TEST_F(Connections, AClientThatTricklesItsRequestIsCutOffAtTheRequestDeadlineAndHoldsNoThread) {
  scores::ServerOptions o = Options();
  o.threads = 1;  // one loop: the trickler and the good client share it
  // Far longer than the 50 ms between the trickler's bytes, so a timeout that each new byte pushed
  // back would never fire. Only a deadline for the whole request can end it.
  o.requestTimeoutMs = 400;
  scores::ScoreServer server(o);
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;

  const int sock = Connect(server.Port());
  ASSERT_GE(sock, 0);
  const auto start = std::chrono::steady_clock::now();
  std::atomic<double> cutOffAfter{-1};
  std::atomic<bool> begun{false};
  std::thread trickler([&] {
    // The blank line that ends a request is missing, so this one never becomes complete and cannot
    // earn an ordinary answer.
    const std::string request = "GET /lb/" + kPublic + "/pipe/ HTTP/1.1\r\nX-Slow: " + std::string(200, 'a');
    for (const char c : request) {
      if (::send(sock, &c, 1, MSG_NOSIGNAL) != 1) break;
      begun = true;
      pollfd fd{sock, POLLIN, 0};
      // Doubles as the pause between bytes: it waits 50 ms unless the server answers or closes,
      // either of which makes the socket readable.
      if (::poll(&fd, 1, 50) > 0) break;  // the server answered or closed
    }
    cutOffAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  });
  while (!begun) std::this_thread::yield();
  // The trickler has sent its first byte by now, so this request competes with an unfinished one
  // for the single event loop.
  EXPECT_EQ(Get(server.Port(), "/lb/" + kPublic + "/pipe/").status, 200);  // while the trickle goes on
  trickler.join();
  ::close(sock);
  // The lower bound, a little under the 400 ms deadline, tells a cut at the deadline from a
  // connection closed at once.
  EXPECT_GT(cutOffAfter.load(), 0.3);
  EXPECT_LT(cutOffAfter.load(), 3.0);  // the whole request would take 10 s at this pace
}

TEST_F(Connections, AnAddressOverItsConnectionCapIsToldSoAndServedOnceOneCloses) {
  scores::ServerOptions o = Options();
  o.threads = 4;
  o.maxConnectionsPerAddress = 2;
  // With the list limit off, a 429 below can only come from the connection cap.
  o.listsPerSecond = 0;
  scores::ScoreServer server(o);
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;
  int held[2];
  for (int& sock : held) {
    sock = Connect(server.Port());
    ASSERT_GE(sock, 0);
    ASSERT_EQ(ListOn(sock), "HTTP/1.1 200 OK");  // answered, so counted, and kept alive
  }
  EXPECT_EQ(Get(server.Port(), "/lb/" + kPublic + "/pipe/").status, 429);
  ::close(held[0]);
  // The server sees the close in its own time: asked again until it has, within a bound.
  int status = 0;
  for (int tries = 0; tries < 200 && status != 200; ++tries) {
    // Get opens a connection of its own. While held[1] stays open it is the second, which fits the
    // cap of 2 only once the server has let go of held[0].
    status = Get(server.Port(), "/lb/" + kPublic + "/pipe/").status;
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(status, 200);
  ::close(held[1]);
}

}  // namespace
}  // namespace scores_test
