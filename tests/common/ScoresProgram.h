// The score server as a program for the end-to-end cases: sparkbot-scores started on a loopback
// port over a store in a scratch folder, stopped and started again on the same port over the same
// store, its request log read back, and its list read over a plain socket.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sparkbot::test {

class ScoresProgram {
 public:
  static constexpr const char* kPrivate = "Qq7_-Rr8Qq7_-Rr8Qq7_-Rr8Qq7_-Rr8Qq7_-Rr8LMNO";
  static constexpr const char* kPublic = "abcdef0123456789abcdef01";

  // `extra`: further flags (say "--max-score 10").
  explicit ScoresProgram(std::vector<std::string> extra = {})
      : folder_(std::filesystem::temp_directory_path() /
                ("sparkbot-scores-" + std::to_string(::getpid()) + "-" +
                 std::to_string(reinterpret_cast<std::uintptr_t>(this)))),
        extra_(std::move(extra)) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~ScoresProgram() {
    Stop();
    std::filesystem::remove_all(folder_);
  }
  ScoresProgram(const ScoresProgram&) = delete;
  ScoresProgram& operator=(const ScoresProgram&) = delete;

  // Starts it on `port` (0: a free one; later starts keep the first port); false when it does not
  // say it serves within 60 s (a sanitizer build on a loaded machine starts slowly).
  bool Start(int port = 0) {
    if (pid_ > 0) return true;
    if (port == 0) port = port_ != 0 ? port_ : PortToKeep();
    int pipes[2];
    if (::pipe(pipes) != 0) return false;
    std::vector<std::string> args = {
        SPARKBOT_SCORES_EXE, "--port", std::to_string(port), "--db", (folder_ / "scores.sqlite").string(),
        "--private-code",    kPrivate, "--public-code",      kPublic};
    args.insert(args.end(), extra_.begin(), extra_.end());
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipes[1], 1);
      ::dup2(pipes[1], 2);
      ::close(pipes[0]);
      ::close(pipes[1]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(pipes[1]);
    out_ = pipes[0];
    ::fcntl(out_, F_SETFL, O_NONBLOCK);
    const std::regex serving("serving http://127\\.0\\.0\\.1:([0-9]+)/lb/");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::size_t from = output_.size();  // this start's own lines
    std::smatch match;
    while (std::chrono::steady_clock::now() < deadline) {
      Read(200);
      const std::string fresh = output_.substr(from);
      if (std::regex_search(fresh, match, serving)) {
        port_ = std::stoi(match[1]);
        return true;
      }
    }
    return false;
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    Read(0);
    ::close(out_);
    pid_ = -1;
    out_ = -1;
  }

  int Port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/lb/"; }

  // What a data folder's game.json says to point the game at this table.
  nlohmann::json GameConfig() const {
    return {{"webURL", BaseUrl()}, {"privateCode", kPrivate}, {"publicCode", kPublic}};
  }

  // The request log so far ("... GET /lb/****/add/bob/42 200"), each line from the method on.
  std::vector<std::string> Requests() {
    Read(300);  // a line is written as its reply goes out
    std::vector<std::string> out;
    std::istringstream in(output_);
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t get = line.find(" GET ");
      if (get != std::string::npos) out.push_back(line.substr(get + 1));
    }
    return out;
  }
  int CountRequests(const std::string& part) {
    int n = 0;
    for (const auto& r : Requests()) n += r.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  // The list's body, "" when there is no answer.
  std::string List() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port_));
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      const std::string request = std::string("GET /lb/") + kPublic +
                                  "/pipe/ HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
      (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
      char buffer[4096];
      for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, n);
    }
    ::close(fd);
    const std::size_t body = reply.find("\r\n\r\n");
    return body == std::string::npos ? "" : reply.substr(body + 4);
  }

 private:
  // A free port below the range the kernel hands out for port 0, so that while the table is
  // stopped no other test's server or client is given it and the table starts again on it.
  static int PortToKeep() {
    int low = 32768;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
      if (std::fscanf(f, "%d", &low) != 1) low = 32768;
      std::fclose(f);
    }
    const int first = std::min(10000, low / 2);
    std::uint32_t seed =
        static_cast<std::uint32_t>(::getpid()) * 2654435761u ^
        static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 200; ++attempt) {
      seed = seed * 1664525u + 1013904223u;
      const int port = first + static_cast<int>(seed % static_cast<std::uint32_t>(low - first));
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<std::uint16_t>(port));
      ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
      const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(fd);
      if (free) return port;
    }
    return 0;  // the kernel's choice, then
  }

  // Takes what the program has written, waiting up to `ms` for the first bytes.
  void Read(int ms) {
    if (out_ < 0) return;
    pollfd fd{out_, POLLIN, 0};
    if (::poll(&fd, 1, ms) <= 0) return;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out_, buffer, sizeof buffer)) > 0;) output_.append(buffer, n);
  }

  std::filesystem::path folder_;
  std::vector<std::string> extra_;
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
  std::string output_;
};

}  // namespace sparkbot::test
