// The table's protocol over real HTTP on loopback, the same cases against SQLite and PostgreSQL.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "tests/server/PgCluster.h"
#include "tests/server/ServerFixture.h"

namespace scores_test {
namespace {

using Protocol = ServerOverStore;

// Runs against each store. An entry's place among equal scores is set by when it reached its best,
// not by when its name was first sent.
TEST_P(Protocol, ListsOneLinePerNameBestFirstWithTheEarlierOfEqualScoresFirst) {
  Start();
  EXPECT_EQ(List().body, "");
  // carl reaches 40 before dave; carl sending 40 again keeps his place; erin climbs to 40 last.
  const std::vector<std::pair<std::string, long long>> adds = {{"carl", 40}, {"bob smith", 50}, {"dave", 40},
                                                               {"erin", 10}, {"bob smith", 20}, {"carl", 40},
                                                               {"erin", 40}, {"bob smith", 70}, {"zed", 0}};
  // An add that does not raise the name's best, such as bob smith's 20 after his 50, must still be
  // answered with 200.
  for (const auto& [name, score] : adds) {
    const Reply reply = Add(name, score);
    EXPECT_EQ(reply.status, 200) << name << " " << score;
  }
  const Reply list = List();
  EXPECT_EQ(list.status, 200);
  // bob smith shows 70, the highest of 50, 20 and 70. erin's 10 came early, but her place among
  // the three 40s dates from her last add, so she stands below dave. A score of 0 still makes an
  // entry.
  EXPECT_EQ(list.body, "bob smith|70\ncarl|40\ndave|40\nerin|40\nzed|0\n");
}

TEST_P(Protocol, NamesAreDecodedFromTheGamesEscaping) {
  Start();
  const std::string privatePrefix = "/lb/" + kPrivate + "/add/";
  EXPECT_EQ(Get(port_, privatePrefix + FormEscape("émile") + "/5").status, 200);
  // Upper-case hex digits name the same bytes, so the same entry.
  EXPECT_EQ(Get(port_, privatePrefix + "%C3%A9mile/9").status, 200);
  // This name holds the path's own separator as well as a space, plus, percent and ampersand, and
  // the list must give it back unchanged. Decoding the whole path before splitting it would break
  // the name at its slash.
  EXPECT_EQ(Get(port_, privatePrefix + FormEscape("a/b c+d%e&f") + "/3").status, 200);
  EXPECT_EQ(Get(port_, privatePrefix + "plain-name_1./2/").status, 200);  // a trailing slash is tolerated
  EXPECT_EQ(List().body, "émile|9\na/b c+d%e&f|3\nplain-name_1.|2\n");
}

// The two codes are not interchangeable: the public one cannot add and the private one cannot
// list. Both mistakes get the same 404 as an unknown code or path, so the status does not tell
// them apart.
TEST_P(Protocol, OnlyTheRightCodeForEachRequestIsAccepted) {
  Start();
  ASSERT_EQ(Add("ann", 5).status, 200);
  // Shares its first 43 characters with the real code, so a comparison that stopped early would
  // accept it.
  const std::string wrongPrivate = kPrivate.substr(0, 43) + "x";
  const struct {
    std::string target;
    int status;
  } cases[] = {
      {"/lb/" + wrongPrivate + "/add/ann/9", 404},
      {"/lb/" + kPrivate.substr(0, 20) + "/add/ann/9", 404},
      {"/lb/" + kPrivate + "x/add/ann/9", 404},
      {"/lb/" + kPublic + "/add/ann/9", 404},
      {"/lb/" + kPrivate + "/pipe/", 404},
      {"/lb/" + kPublic + "0/pipe/", 404},
      {"/lb//pipe/", 404},
      {"/lb/" + kPublic + "/other/", 404},
      {"/", 404},
      {"/lb/" + kPublic + "/pipe", 200},
  };
  for (const auto& c : cases) EXPECT_EQ(Get(port_, c.target).status, c.status) << c.target;
  // The refused adds all sent ann a 9, so a 5 here proves that none of them reached the store.
  EXPECT_EQ(List().body, "ann|5\n");
}

TEST_P(Protocol, BadNamesAndScoresAreRefusedAndStoreNothing) {
  scores::ServerOptions options = Options();
  options.maxScore = 10'000'000;
  Start(options);
  const std::string p = "/lb/" + kPrivate + "/add/";
  // A path of the right shape with a bad name or score gets 400, and that includes an empty name
  // or score. One with a segment too many or too few, such as dan/5/6 or dan, gets 404. The limits
  // are tested from both sides: 32 bytes pass and 33 fail, 10000000 passes and 10000001 fails.
  const struct {
    std::string rest;
    int status;
  } cases[] = {
      {"/5", 400},                                    // empty name
      {std::string(33, 'a') + "/5", 400},             // 33 bytes
      {std::string(32, 'b') + "/5", 200},             // 32 bytes
      {"%c3%a9" + std::string(30, 'c') + "/5", 200},  // 32 bytes, 31 characters
      {"a%7cb/5", 400},                               // "|" would split the reply's line
      {"a%0ab/5", 400},                               // line feed
      {"a%09b/5", 400},                               // tab
      {"a%7fb/5", 400},                               // delete
      {"a%c2%85b/5", 400},                            // C1 control
      {"a%e2%80%a8b/5", 400},                         // line separator
      {"%ff/5", 400},                                 // not UTF-8
      {"%c0%af/5", 400},                              // overlong "/"
      {"%ed%a0%80/5", 400},                           // surrogate
      {"%e2%82/5", 400},                              // cut short
      {"+/5", 400},                                   // a space alone
      {"%c2%a0%e3%80%80/5", 400},                     // no-break and ideographic spaces alone
      {"+dan/5", 400},                                // a space at the start
      {"dan+/5", 400},                                // a space at the end
      {"a%zzb/5", 400},                               // bad escaping
      {"ab%2/5", 400},
      {"a%00b/5", 400},
      {"dan/-1", 400},
      {"dan/+1", 400},
      {"dan/10000001", 400},
      {"dan/99999999999999999999999", 400},
      {"dan/1e3", 400},
      {"dan/1.5", 400},
      {"dan/", 400},
      {"dan/abc", 400},
      {"dan/5/6", 404},
      {"dan", 404},
      {"dan/10000000", 200},
  };
  for (const auto& c : cases) EXPECT_EQ(Get(port_, p + c.rest).status, c.status) << c.rest;
  // Just the three adds expected to give 200 may appear. The name limit counts bytes: the accented
  // letter takes two, so with 30 more letters it fills all 32. The two scores of 5 stand in the
  // order they were added.
  EXPECT_EQ(List().body,
            "dan|10000000\n" + std::string(32, 'b') + "|5\n" + "é" + std::string(30, 'c') + "|5\n");
}

TEST_P(Protocol, MaxScoreAndListSizeFollowTheirSettings) {
  scores::ServerOptions options = Options();
  options.maxScore = 1000;
  options.listSize = 3;
  Start(options);
  // One above the maximum is refused outright, not lowered to 1000, so this name must be missing
  // from the list below.
  EXPECT_EQ(Add("over", 1001).status, 400);
  // Gives p1 100 up to p5 500. All five are stored, but a list size of 3 shows just the top three.
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(Add("p" + std::to_string(i), i * 100).status, 200);
  EXPECT_EQ(List().body, "p5|500\np4|400\np3|300\n");
}

TEST_P(Protocol, TheCachedListChangesExactlyWhenTheTableDoes) {
  Start();
  ASSERT_EQ(Add("ann", 10).status, 200);
  EXPECT_EQ(List().body, "ann|10\n");
  EXPECT_EQ(List().body, "ann|10\n");
  // Accepted with 200 although 5 is below ann's 10, so the list must stay as it was.
  ASSERT_EQ(Add("ann", 5).status, 200);  // no change
  EXPECT_EQ(List().body, "ann|10\n");
  ASSERT_EQ(Add("ann", 11).status, 200);
  EXPECT_EQ(List().body, "ann|11\n");
  // Ties with ann, who reached 11 first and therefore stays on top. A new name must show up in the
  // next list just as a raised score does.
  ASSERT_EQ(Add("bea", 11).status, 200);
  EXPECT_EQ(List().body, "ann|11\nbea|11\n");
}

// Each server caches the list, yet an add made through one must show in the next list from the
// other. The test needs `port_` and `second` to name two different servers.
TEST_P(Protocol, TwoServersOnOneStoreSeeEachOthersAddsAndKeepEveryBest) {
  Start();
  const int second = Start().Port();
  ASSERT_EQ(Add("ann", 10).status, 200);
  // Listing here is what fills the second server's cache. Without it, the check after the next add
  // could pass without ever meeting an outdated copy.
  ASSERT_EQ(List(second).body, "ann|10\n");  // second's cache now holds this
  ASSERT_EQ(Add("ann", 20, port_).status, 200);
  EXPECT_EQ(List(second).body, "ann|20\n");

  // Eight clients, half on each server, race adds over the same few names.
  std::map<std::string, long long> best;
  std::vector<std::vector<std::pair<std::string, long long>>> plans(8);
  // The fixed seed gives the same names and scores on every run, so just the interleaving of the
  // threads varies. The plans and `best` are complete before any thread starts and need no lock.
  std::mt19937 random(7);
  for (auto& plan : plans) {
    for (int i = 0; i < 40; ++i) {
      const std::string name = "n" + std::to_string(random() % 5);
      const long long score = random() % 100'000;
      plan.emplace_back(name, score);
      // A name met for the first time starts at 0 in the map, which is harmless because no planned
      // score is below 0.
      best[name] = std::max(best[name], score);
    }
  }
  // ann is not among the planned names n0 to n4, so her score from the steps above has to be put
  // in by hand.
  best["ann"] = 20;
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  for (std::size_t c = 0; c < plans.size(); ++c) {
    // `c` is captured by value because the loop goes on changing it while the threads run. The
    // rest is captured by reference, which holds because every thread is joined before those
    // variables go away.
    clients.emplace_back([&, c] {
      for (const auto& [name, score] : plans[c]) {
        if (Add(name, score, c % 2 ? second : port_).status != 200) ++failures;
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(failures.load(), 0);
  // Sorts by score from the highest down, as the list does. A multimap is needed because a plain
  // map would drop the second of two names with equal scores.
  std::multimap<long long, std::string, std::greater<>> expected;
  for (const auto& [name, score] : best) expected.emplace(score, name);
  std::string lines;
  for (const auto& [score, name] : expected) lines += name + "|" + std::to_string(score) + "\n";
  EXPECT_EQ(List(port_).body, lines);
  EXPECT_EQ(List(second).body, lines);
}

// Adds that arrive together are committed together; names that mean something to a store's own
// syntax stay exactly themselves, and a name sent several times at once keeps its best.
TEST_P(Protocol, AddsArrivingTogetherKeepEveryNameExactAndItsBest) {
  scores::ServerOptions options = Options();
  // Sixteen server threads leave room for all twelve clients at once, while with PostgreSQL their
  // adds have to share a single connection.
  options.threads = 16;
  options.postgresConnections = 1;
  Start(options);
  // Quotes, backslashes, commas, braces and the bare word NULL all have a meaning in a PostgreSQL
  // array literal. ann must stay last, because the expected list below is built by skipping the
  // last name.
  const std::vector<std::string> names = {"a\"b",        "back\\slash", "x,y", "{brace}",        "NULL",
                                          "two  spaces", "\"",          "\\",  "\xc3\xa9,\"\\}", "ann"};
  ASSERT_EQ(Add("ann", 1000).status, 200);  // higher than any below: kept
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 12; ++c) {
    clients.emplace_back([&, c] {
      for (std::size_t n = 0; n < names.size(); ++n) {
        // Each client sends every name once but starts at a different offset: client 3 goes 3, 4
        // and so on to 9, then 0, 1, 2. Different names, and repeats of the same name, are thus in
        // flight together.
        const std::size_t at = (n + static_cast<std::size_t>(c)) % names.size();
        // The score is the name's index times 100 plus the client's number, so client 11 sends
        // each name its best. The highest sent to ann is 911, below the 1000 she already has.
        if (Add(names[at], static_cast<long long>(at * 100 + static_cast<std::size_t>(c))).status != 200)
          ++failures;
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(failures.load(), 0);
  std::string expected = "ann|1000\n";
  // The decrement happens before the body runs, so `at` goes from 8 down to 0 and leaves out ann
  // at 9. Higher indexes have higher scores, so this is also the list's order: 811 first, 11 last.
  for (std::size_t at = names.size() - 1; at-- > 0;)
    expected += names[at] + "|" + std::to_string(at * 100 + 11) + "\n";
  EXPECT_EQ(List().body, expected);
}

TEST_P(Protocol, RateLimitsAnswer429AndCountAddsApartFromLists) {
  scores::ServerOptions options = Options();
  // At 0.001 a second a new token takes 1000 seconds, so no budget refills during the test and the
  // burst sizes alone decide the counts.
  options.addsPerSecond = 0.001;
  options.addBurst = 3;
  options.listsPerSecond = 0.001;
  options.listBurst = 5;
  Start(options);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Add("ann", i).status, 200) << i;
  EXPECT_EQ(Add("ann", 9).status, 429);
  // Wrong codes spend tokens too, so guessing is as slow as adding.
  EXPECT_EQ(Get(port_, "/lb/" + std::string(44, 'x') + "/add/ann/9").status, 429);
  // The adds are used up by now, yet all five lists pass, because lists draw on a budget of their
  // own.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(List().status, 200) << i;
  EXPECT_EQ(List().status, 429);
  // A wrong code gets 429 here and not 404, so the limit is applied before the code is judged.
  EXPECT_EQ(Get(port_, "/lb/" + std::string(24, 'f') + "/pipe/").status, 429);
}

TEST_P(Protocol, OversizedOrForeignRequestsAreRefused) {
  Start();
  const std::string list = "/lb/" + kPublic + "/pipe/";
  // The plain request must succeed first, so that the refusals below can be put down to size.
  // Twelve characters are just enough for the protocol version and the three-digit status.
  EXPECT_EQ(RawExchange(port_, "GET " + list + " HTTP/1.1\r\nConnection: close\r\n\r\n").substr(0, 12),
            "HTTP/1.1 200");
  // One header over the cap, and many small ones that are over it together.
  EXPECT_EQ(RawExchange(port_, "GET " + list + " HTTP/1.1\r\nConnection: close\r\nX-Long: " +
                                   std::string(9000, 'a') + "\r\n\r\n")
                .substr(0, 12),
            "HTTP/1.1 431");
  // Each of these headers is at most 26 bytes, far below the cap for one, but together they come
  // to about 50 kB.
  std::string many = "GET " + list + " HTTP/1.1\r\nConnection: close\r\n";
  for (int i = 0; i < 2000; ++i) many += "X-" + std::to_string(i) + ": aaaaaaaaaaaaaaaa\r\n";
  EXPECT_EQ(RawExchange(port_, many + "\r\n").substr(0, 12), "HTTP/1.1 431");
  // A request line that is too long gets 414, where headers that are too large get 431.
  EXPECT_EQ(RawExchange(port_, "GET /lb/" + std::string(9000, 'a') + " HTTP/1.1\r\nConnection: close\r\n\r\n")
                .substr(0, 12),
            "HTTP/1.1 414");
  // Far past the cap the server stops reading, answers and closes.
  for (const std::size_t size : {40'000u, 1u << 20})
    EXPECT_EQ(RawExchange(port_, "GET /lb/" + std::string(size, 'a') + " HTTP/1.1\r\n\r\n").substr(0, 12),
              "HTTP/1.1 414")
        << size;
  EXPECT_EQ(Get(port_, list).status, 200);  // and it still serves
  httplib::Client client("127.0.0.1", port_);
  // The path is a valid one, so it is the method that is refused, with 405 and not 404.
  EXPECT_EQ(client.Post(list.c_str(), "x", "text/plain")->status, 405);
}

TEST_P(Protocol, ARequestBodyIsNeverReadAsTheNextRequest) {
  Start();
  // A complete, valid add with the right private code. If the server ever read these bytes as a
  // request of their own, the name would turn up in the table, which the last check of this test
  // would catch.
  const std::string smuggled = "GET /lb/" + kPrivate + "/add/smuggled/77 HTTP/1.1\r\nHost: x\r\n\r\n";
  // The blank line that ends the headers is left off, so that each case can append its own framing
  // lines.
  const std::string list = "GET /lb/" + kPublic + "/pipe/ HTTP/1.1\r\nHost: x\r\n";
  // Each case leaves room for two readings of where the request ends. With lengths of 0 and the
  // real size, for example, one reader would stop at once and take the rest as a new request.
  // `why` is text the reply must contain, so a 400 given for some other reason does not pass.
  const struct {
    std::string framing;
    const char* why;
  } cases[] = {
      {"Content-Length: " + std::to_string(smuggled.size()) + "\r\n", "a GET carries no body"},
      {"Transfer-Encoding: chunked\r\n", "a GET carries no body"},
      {"Content-Length: 0\r\nContent-Length: " + std::to_string(smuggled.size()) + "\r\n",
       "more than one Content-Length"},
      {"Content-Length: +5\r\n", "a malformed Content-Length"},
      {"Content-Length : 5\r\n", "a malformed header"},
      {" Content-Length: 5\r\n", "a malformed header"},
      {"X-Folded: a\r\n b\r\n", "a malformed header"},
  };
  for (const auto& c : cases) {
    const std::string reply = RawExchange(port_, list + c.framing + "\r\n" + smuggled);
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 400") << c.framing;
    EXPECT_NE(reply.find(c.why), std::string::npos) << reply;
    // The search starts at 1 to pass over the reply's own status line, so any hit is a second
    // reply.
    EXPECT_EQ(reply.find("HTTP/1.1", 1), std::string::npos) << "one reply only: " << reply;
  }
  // A kept-alive connection's pipelined requests are each answered, in order.
  const std::string two = RawExchange(port_, list + "\r\n" + list + "Connection: close\r\n\r\n");
  EXPECT_NE(two.find("HTTP/1.1", 1), std::string::npos) << two;
  EXPECT_EQ(List().body, "");
}

TEST_P(Protocol, TheLogNeverHoldsACode) {
  Start();
  Add("ann", 5);
  List();
  Get(port_, "/lb/" + kPrivate + "/pipe/");
  Get(port_, "/lb/" + kPublic + "/add/ann/5");
  // The code without its first character is wrong but still nearly the whole secret. A search for
  // the code's beginning would miss it, while the search for its tail below would find it.
  Get(port_, "/lb/" + kPrivate.substr(1) + "/add/x/1");
  // Paths that reach no route but would carry a code into the log.
  for (const std::string& target :
       {"//lb/" + kPrivate + "/add/a/1", "/x/../lb/" + kPrivate + "/add/a/1",
        "/%6cb/" + kPrivate + "/add/a/1", "http://h/lb/" + kPublic + "/pipe/", "/lb/x/pipe/?c=" + kPublic})
    Get(port_, target);
  servers_.front()->Stop();  // a line is written just after its reply is sent: wait for them all
  const std::vector<std::string> lines = LogLines();
  // Ten requests were sent, and each must have left a line. Without this check an empty log would
  // pass the loop below.
  ASSERT_GE(lines.size(), 10u);
  for (const std::string& line : lines) {
    // Looking for the start and the tail separately also catches a code that was masked or cut
    // only in part.
    EXPECT_EQ(line.find(kPrivate.substr(0, 12)), std::string::npos) << line;
    EXPECT_EQ(line.find(kPrivate.substr(30)), std::string::npos) << line;
    EXPECT_EQ(line.find(kPublic.substr(0, 12)), std::string::npos) << line;
    // Every line must carry the masked form, even for targets that were not written as a plain
    // /lb/ path.
    EXPECT_NE(line.find("/lb/****/"), std::string::npos) << line;
  }
}

// Servers on one PostgreSQL database keep their rate limits in it: a client gets one limit from
// all of them together, not one from each.
TEST(SharedLimits, ServersOnOnePostgresDatabaseGiveAClientOneLimitBetweenThem) {
  PgCluster* cluster = nullptr;
  std::string conninfo, error;
  ASSERT_TRUE(PgCluster::Get(cluster, error)) << error;
  ASSERT_TRUE(cluster->NewDatabase(conninfo, error)) << error;
  std::vector<std::unique_ptr<scores::ScoreServer>> servers;
  // All three servers get the same database and a burst of 4. Separate limits would let 12 adds
  // through between them.
  for (int i = 0; i < 3; ++i) {
    scores::ServerOptions o = TestOptions();
    o.postgresConninfo = conninfo;
    o.addsPerSecond = 0.001;
    o.addBurst = 4;
    servers.push_back(std::make_unique<scores::ScoreServer>(o));
    ASSERT_TRUE(servers.back()->Start(error)) << error;
  }
  const auto add = [&](std::size_t server, int score) {
    return Get(servers[server]->Port(), "/lb/" + kPrivate + "/add/ann/" + std::to_string(score)).status;
  };
  // The adds go to servers 0, 1, 2 and 0 again, which spends the shared burst of 4 exactly.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(add(static_cast<std::size_t>(i) % 3, i), 200) << i;
  // Servers 1 and 2 have served one add each, so they can refuse only by counting what the others
  // served.
  for (std::size_t s = 0; s < 3; ++s) EXPECT_EQ(add(s, 9), 429) << "server " << s;
  // The best accepted score was 3. A 9 here would mean that a refused add had been stored.
  EXPECT_EQ(Get(servers[0]->Port(), "/lb/" + kPublic + "/pipe/").body, "ann|3\n");
}

TEST(PostgresConnections, AServerWhoseConnectionsWereCutReconnectsAndPreparesAnew) {
  PgCluster* cluster = nullptr;
  std::string conninfo, error;
  ASSERT_TRUE(PgCluster::Get(cluster, error)) << error;
  ASSERT_TRUE(cluster->NewDatabase(conninfo, error)) << error;
  scores::ServerOptions o = TestOptions();
  o.postgresConninfo = conninfo;
  // The number of sessions cut below is checked against this value, so the two must change
  // together.
  o.postgresConnections = 2;
  scores::ScoreServer server(o);
  ASSERT_TRUE(server.Start(error)) << error;
  const int port = server.Port();
  // Puts the connections to use before they are cut, so that the later adds depend on recovery and
  // not on a first connection.
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(Get(port, "/lb/" + kPrivate + "/add/ann/" + std::to_string(i)).status, 200);
  ASSERT_EQ(Get(port, "/lb/" + kPublic + "/pipe/").body, "ann|3\n");

  // Every session of the server's is ended from outside, as a database restart would.
  PGconn* admin = PQconnectdb(conninfo.c_str());
  ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
  PGresult* cut = PQexec(admin,
                         "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = "
                         "current_database() AND pid <> pg_backend_pid()");
  EXPECT_EQ(PQresultStatus(cut), PGRES_TUPLES_OK) << PQerrorMessage(admin);
  // The query leaves out the admin's own session, and the database was made for this test alone,
  // so what it counts are the server's two connections.
  EXPECT_EQ(std::string(PQgetvalue(cut, 0, 0)), "2");
  PQclear(cut);
  PQfinish(admin);

  // No failed request is allowed after the cut: the server has to notice a dead connection and
  // recover while answering the same request. Prepared statements belong to a session and end with
  // it, so a new connection needs them prepared again.
  for (int i = 4; i < 8; ++i)
    EXPECT_EQ(Get(port, "/lb/" + kPrivate + "/add/ann/" + std::to_string(i)).status, 200);
  EXPECT_EQ(Get(port, "/lb/" + kPublic + "/pipe/").body, "ann|7\n");
}

// Runs every TEST_P above once per store. The plain TEST cases are outside this and set up
// PostgreSQL themselves.
INSTANTIATE_TEST_SUITE_P(Stores, Protocol, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         StoreName);

}  // namespace
}  // namespace scores_test
