// Services that misbehave: each download ends within the timeouts as one "Error downloading: "
// line, and the table keeps what it showed.
#include <chrono>
#include <functional>
#include <string>

#include "tests/highscores/TableFixture.h"

namespace sparkbot::test {
namespace {

// Runs the score table against one misbehaving service per row and checks that the player sees no
// damage. A row's start function puts its loopback servers into a vector owned by the test and
// returns the address to use. The test installs that address, builds the table, runs frames until
// no request is in flight, and then reads the log, the rows and the connection counts. The servers
// must stay alive until Settle() returns, since they answer while it runs.
struct FaultCase {
  const char* name;
  // Makes the base address of a misbehaving service (or of none).
  std::function<std::string(std::vector<std::unique_ptr<stub::Server>>&)> start;
  const char* logStart;  // what the error line starts with
};

// The vector owns the server, and the unique_ptr keeps it at a fixed place in memory when a second
// one is added.
std::string Serving(std::vector<std::unique_ptr<stub::Server>>& servers, stub::Behaviour b,
                    const char* address = "127.0.0.1") {
  servers.push_back(std::make_unique<stub::Server>(std::move(b), address));
  return servers.back()->Url("/lb/");
}

const FaultCase kFaults[] = {
    {"NeverAnswers", [](auto& s) { return Serving(s, stub::faults::NeverAnswers); },
     "Error downloading: Operation timed out after"},
    {"TricklesAByteASecond", [](auto& s) { return Serving(s, stub::faults::Trickles); },
     "Error downloading: Operation timed out after"},
    {"TenMegabytesAnnounced",
     [](auto& s) { return Serving(s, [](stub::Exchange& x) { stub::faults::HugeBody(x, true); }); },
     "Error downloading: reply too large"},
    {"TenMegabytesWithoutLength",
     [](auto& s) { return Serving(s, [](stub::Exchange& x) { stub::faults::HugeBody(x, false); }); },
     "Error downloading: reply too large"},
    {"RedirectToAFile",
     [](auto& s) { return Serving(s, [](stub::Exchange& x) { stub::Redirect(x, "file:///etc/passwd"); }); },
     "Error downloading: redirect to another scheme refused"},
    {"RedirectToAnotherHost",
     [](auto& s) {
       // The target starts first because its address goes into the redirect. The lambda copies
       // that string, since this local is gone by the time a request arrives.
       const std::string other = Serving(
           s, [](stub::Exchange& x) { stub::Reply(x, 200, "evil|1\n"); }, "127.0.0.2");
       return Serving(s, [other](stub::Exchange& x) { stub::Redirect(x, other + "x/pipe/"); });
     },
     "Error downloading: redirect to another host refused"},
    {"ServerError",
     [](auto& s) { return Serving(s, [](stub::Exchange& x) { stub::Reply(x, 500, "oops", "Oops"); }); },
     "Error downloading: HTTP 500"},
    {"ClosedMidReply", [](auto& s) { return Serving(s, stub::faults::ClosesMidReply); },
     "Error downloading: transfer closed with 90 bytes remaining to read"},
    {"ClosedBeforeReplying", [](auto& s) { return Serving(s, [](stub::Exchange&) {}); },
     "Error downloading: Empty reply from server"},
    {"Refused", [](auto&) { return "http://127.0.0.1:" + std::to_string(stub::RefusingPort()) + "/lb/"; },
     "Error downloading: Failed to connect to 127.0.0.1 port"},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

class FaultTest : public TableFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, EndsAsOneErrorLineWithinTheTimeouts) {
  std::vector<std::unique_ptr<stub::Server>> servers;
  UseService(GetParam().start(servers));
  BuildTable(3, true);
  const auto start = std::chrono::steady_clock::now();
  // Settle() runs frames of zero length, so no timed refresh falls due and exactly one error line
  // is expected.
  Settle();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took, 1.0 + 3.0) << "the request's 1 s limit, with room for a loaded machine";
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0]);
  // rfind with position 0 is a prefix test; the rest of the line may vary, such as the port
  // number.
  EXPECT_EQ(lines[0].rfind(GetParam().logStart, 0), 0u) << lines[0];
  EXPECT_EQ(Column(names), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(highscores->highscoresList.empty());
  for (auto& s : servers) {
    if (s->Url().find("127.0.0.2") != std::string::npos) {
      // A refused redirect must not even open a connection to the other host.
      EXPECT_EQ(s->Connections(), 0);
    }
  }
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Services, FaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sparkbot::test
