// sparkbot-scores as a program: its flags, its errors, serving and stopping on a signal.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

#include "tests/server/PgCluster.h"
#include "tests/server/ServerFixture.h"

namespace scores_test {
namespace {

struct Child {
  pid_t pid = -1;
  int out = -1;  // stdout and stderr together
};

// Starts the program with exactly the environment in `env`; nothing is inherited, so variables set
// in the tester's shell cannot change a result. The caller must pass the child to Wait, which
// reaps it and closes the pipe.
Child Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  int pipes[2];
  if (pipe(pipes) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipes[1], 1);
    dup2(pipes[1], 2);
    // Descriptors 1 and 2 now hold the pipe. The originals are closed so that the pipe ends when
    // the program does.
    close(pipes[0]);
    close(pipes[1]);
    // execve wants null-terminated arrays of char*. The pointers borrow from `args` and `env`,
    // which outlive the call.
    std::vector<char*> argv{const_cast<char*>(SPARKBOT_SCORES_EXE)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    // Reached only if execve fails. _exit skips the static destructors copied from the parent,
    // among them the one in PgCluster.cpp that would stop the shared database server.
    _exit(127);
  }
  // While the parent held a write end, read would never report the end of the output.
  close(pipes[1]);
  return {pid, pipes[0]};
}

// Reads until `until` matches the output so far, the output ends, or 20 s pass.
std::string ReadOutput(const Child& child, const std::optional<std::regex>& until = std::nullopt) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  char buffer[1024];
  // The whole text is searched again each time, because a match may be split across two reads.
  while (std::chrono::steady_clock::now() < deadline && !(until && std::regex_search(text, *until))) {
    pollfd fd{child.out, POLLIN, 0};
    // Nothing came within 200 ms, or the wait was interrupted. Going round again lets the deadline
    // be checked even when the program stays silent.
    if (poll(&fd, 1, 200) <= 0) continue;
    const ssize_t n = read(child.out, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Blocks until the child ends. Death by a signal gives 128 plus its number, so a program that
// SIGTERM (15) kills outright yields 143 and cannot pass for a clean exit with 0. The pipe is
// closed here, so read the output first.
int Wait(Child& child) {
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ScoresProgram, HelpNamesItsFlags) {
  Child child = Spawn({"--help"});
  const std::string text = ReadOutput(child);
  EXPECT_EQ(Wait(child), 0);
  for (const char* flag :
       {"--port", "--db", "--postgres", "--private-code", "--public-code", "--private-code-file",
        "--list-size", "--max-score", "--add-rate", "--list-rate", "--host", "--web", "--allow-origin"}) {
    EXPECT_NE(text.find(flag), std::string::npos) << flag;
  }
}

TEST(ScoresProgram, BadCommandLinesAreUsageErrorsWithStatus2) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"--port"}, "--port needs a value"},
      {{"--port", "http"}, "--port takes a number"},
      {{"--port", "70000"}, "--port takes a number from 0 to 65535"},
      {{"--list-size", "0"}, "--list-size takes a number"},
      {{"--add-rate", "-1"}, "--add-rate takes a number"},
      {{"--port", "0"}, "both codes are needed"},
      {{"--private-code", "short", "--public-code", kPublic}, "the private code must be"},
      {{"--private-code", kPrivate, "--public-code", "XYZ"}, "the public code must be"},
      {{"--private-code-file", "/nonexistent/code"}, "cannot read /nonexistent/code"},
      {{"--allow-origin", "https://a.example,game.example"}, "--allow-origin takes * or scheme://host"},
      {{"--allow-origin", "https://a.example/path"}, "not \"https://a.example/path\""},
  };
  for (const auto& c : cases) {
    Child child = Spawn(c.args);
    const std::string text = ReadOutput(child);
    EXPECT_EQ(Wait(child), 2) << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    EXPECT_EQ(text.find(kPrivate), std::string::npos) << text;
  }
}

TEST(ScoresProgram, ServesWithCodesFromFileAndEnvironmentAndStopsOnSigterm) {
  const TempFolder scratch;
  ASSERT_FALSE(scratch.path.empty());
  const std::filesystem::path& folder = scratch.path;
  std::ofstream(folder / "private") << kPrivate << "\n";
  for (const int stopSignal : {SIGTERM, SIGINT}) {
    Child child = Spawn({"--port", "0", "--db", (folder / "s.sqlite").string(), "--private-code-file",
                         (folder / "private").string()},
                        {"SPARKBOT_SCORES_PUBLIC_CODE=" + kPublic});
    std::smatch match;
    const std::regex serving("serving http://127\\.0\\.0\\.1:([0-9]+)/lb/");
    std::string text = ReadOutput(child, serving);
    ASSERT_TRUE(std::regex_search(text, match, serving)) << text;
    const int port = std::stoi(match[1]);
    EXPECT_EQ(Get(port, "/lb/" + kPrivate + "/add/ann/" + std::to_string(stopSignal)).status, 200);
    EXPECT_EQ(Get(port, "/lb/" + kPublic + "/pipe/").body,
              "ann|" + std::to_string(std::max(SIGTERM, SIGINT)) + "\n");
    kill(child.pid, stopSignal);
    text += ReadOutput(child, std::regex("stopped"));
    EXPECT_EQ(Wait(child), 0) << text;
    EXPECT_NE(text.find("/lb/****/add/ann/"), std::string::npos) << text;
    EXPECT_EQ(text.find(kPrivate), std::string::npos) << text;
    EXPECT_EQ(text.find(kPublic), std::string::npos) << text;
  }
}

TEST(ScoresProgram, SigtermFinishesTheRequestInFlightAndTakesNoNewOne) {
  const TempFolder scratch;
  ASSERT_FALSE(scratch.path.empty());
  const std::filesystem::path& folder = scratch.path;
  Child child = Spawn({"--port", "0", "--db", (folder / "s.sqlite").string(), "--quiet"},
                      {"SPARKBOT_SCORES_PRIVATE_CODE=" + kPrivate, "SPARKBOT_SCORES_PUBLIC_CODE=" + kPublic});
  std::smatch match;
  const std::regex serving("serving http://127\\.0\\.0\\.1:([0-9]+)/lb/");
  std::string text = ReadOutput(child, serving);
  ASSERT_TRUE(std::regex_search(text, match, serving)) << text;
  const int port = std::stoi(match[1]);

  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string first = "GET /lb/" + kPrivate + "/add/ann/7 HTTP/1.1\r\n";
  ASSERT_EQ(::send(sock, first.data(), first.size(), 0), static_cast<ssize_t>(first.size()));
  kill(child.pid, SIGTERM);
  text += ReadOutput(child, std::regex("SIGTERM, stopping"));
  // New connections are refused once the server stops listening.
  bool refused = false;
  for (int tries = 0; tries < 100 && !refused; ++tries) {
    refused = Get(port, "/healthz").status == 0;
    if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(refused);
  const std::string rest = "Host: x\r\n\r\n";
  ASSERT_EQ(::send(sock, rest.data(), rest.size(), 0), static_cast<ssize_t>(rest.size()));
  std::string reply;
  char buffer[1024];
  pollfd fd{sock, POLLIN, 0};
  while (poll(&fd, 1, 10'000) > 0) {
    const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(sock);
  EXPECT_EQ(reply.substr(0, 15), "HTTP/1.1 200 OK") << reply;
  EXPECT_NE(reply.find("Connection: close\r\n"), std::string::npos) << reply;
  text += ReadOutput(child, std::regex("stopped"));
  EXPECT_EQ(Wait(child), 0) << text;

  // The add that was in flight is in the table.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder / "s.sqlite").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT score FROM scores WHERE name = 'ann'", -1, &statement, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(statement, 0), 7);
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

TEST(ScoresProgram, EveryAcknowledgedAddOnSqliteSurvivesAKill) {
  const TempFolder scratch;
  ASSERT_FALSE(scratch.path.empty());
  const std::vector<std::string> args = {
      "--port", "0", "--db", (scratch.path / "s.sqlite").string(), "--quiet", "--add-rate", "0"};
  const std::vector<std::string> env = {"SPARKBOT_SCORES_PRIVATE_CODE=" + kPrivate,
                                        "SPARKBOT_SCORES_PUBLIC_CODE=" + kPublic};
  const std::regex serving("serving http://127\\.0\\.0\\.1:([0-9]+)/lb/");
  Child child = Spawn(args, env);
  std::smatch match;
  std::string text = ReadOutput(child, serving);
  ASSERT_TRUE(std::regex_search(text, match, serving)) << text;
  const int port = std::stoi(match[1]);

  // Eight clients add at once, so adds are committed in groups, until the server is killed.
  std::mutex mutex;
  std::map<std::string, int> acknowledged;
  std::atomic<int> count{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 8; ++c) {
    clients.emplace_back([&, c] {
      for (int i = 1; i <= 400; ++i) {
        const std::string name = "c" + std::to_string(c);
        if (Get(port, "/lb/" + kPrivate + "/add/" + name + "/" + std::to_string(i)).status != 200) break;
        std::lock_guard lock(mutex);
        acknowledged[name] = i;
        ++count;
      }
    });
  }
  while (count < 200) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kill(child.pid, SIGKILL);
  Wait(child);
  for (auto& t : clients) t.join();

  Child again = Spawn(args, env);
  text = ReadOutput(again, serving);
  ASSERT_TRUE(std::regex_search(text, match, serving)) << text;
  const std::string list = Get(std::stoi(match[1]), "/lb/" + kPublic + "/pipe/").body;
  for (const auto& [name, score] : acknowledged) {
    const auto at = list.find(name + "|");
    ASSERT_NE(at, std::string::npos) << name << "\n" << list;
    EXPECT_GE(std::stoi(list.substr(at + name.size() + 1)), score) << name;
  }
  kill(again.pid, SIGTERM);
  ReadOutput(again, std::regex("stopped"));
  EXPECT_EQ(Wait(again), 0);
}

TEST(ScoresProgram, TwoProcessesShareOnePostgresTable) {
  PgCluster* cluster = nullptr;
  std::string conninfo, error;
  ASSERT_TRUE(PgCluster::Get(cluster, error)) << error;
  ASSERT_TRUE(cluster->NewDatabase(conninfo, error)) << error;
  const std::vector<std::string> env = {"SPARKBOT_SCORES_POSTGRES=" + conninfo,
                                        "SPARKBOT_SCORES_PRIVATE_CODE=" + kPrivate,
                                        "SPARKBOT_SCORES_PUBLIC_CODE=" + kPublic};
  const std::regex serving("serving http://127\\.0\\.0\\.1:([0-9]+)/lb/ from PostgreSQL");
  std::vector<Child> children;
  std::vector<int> ports;
  for (int i = 0; i < 2; ++i) {
    // The "serving" line must appear even with --quiet, as it is the only way to learn the port.
    children.push_back(Spawn({"--port", "0", "--quiet"}, env));
    const std::string text = ReadOutput(children.back(), serving);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, serving)) << text;
    ports.push_back(std::stoi(match[1]));
  }
  const std::string add = "/lb/" + kPrivate + "/add/", list = "/lb/" + kPublic + "/pipe/";
  EXPECT_EQ(Get(ports[0], add + "ann/5").status, 200);
  EXPECT_EQ(Get(ports[1], list).body, "ann|5\n");
  EXPECT_EQ(Get(ports[0], list).body, "ann|5\n");  // now cached in both
  // Goes in through the other process, so the first one has to notice that its cached list is out
  // of date. ann's 4 is below her 5 and changes nothing, and bob's equal 5 came later, so he is
  // listed second.
  EXPECT_EQ(Get(ports[1], add + "bob/5").status, 200);
  EXPECT_EQ(Get(ports[1], add + "ann/4").status, 200);
  EXPECT_EQ(Get(ports[0], list).body, "ann|5\nbob|5\n");
  for (Child& child : children) {
    kill(child.pid, SIGTERM);
    ReadOutput(child, std::regex("stopped"));
    EXPECT_EQ(Wait(child), 0);
  }
}

}  // namespace
}  // namespace scores_test
