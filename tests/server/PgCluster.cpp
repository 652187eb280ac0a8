/*
 * Runs one throwaway PostgreSQL server for the whole test program and hands out databases on it.
 * The first call to Get finds the installed server, sets up its data in a temporary folder and
 * starts it; later calls return the same cluster or the same error. NewDatabase then needs only
 * that running server and a counter. The server's tools run as child processes whose output goes
 * to a log, and the end of that log becomes the error text. A static object stops the server and
 * deletes the folder at normal program exit.
 */
#include "tests/server/PgCluster.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace scores_test {

namespace {

// Runs a program (as `uid` when given), its output into `logPath`; returns its exit status.
int Run(const std::vector<std::string>& args, int uid, int gid, const std::string& logPath) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // Opened before the change of user, so the new user needs no rights to the file. Appending
    // keeps the output of successive commands together.
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    if (uid >= 0) {
      // The order matters: once setuid has given up root, the process may no longer change its
      // groups.
      if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(gid)) != 0 ||
          setuid(static_cast<uid_t>(uid)) != 0) {
        _exit(126);
      }
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv does not search PATH, so args[0] must be a full path.
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait; trying again keeps the child's status from being lost.
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives at most the last 1500 bytes, where the reason for a failure usually stands. A missing file
// gives an empty string.
std::string Tail(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string all = text.str();
  return all.size() > 1500 ? all.substr(all.size() - 1500) : all;
}

// Set only once Start has succeeded, so a non-null pointer means a server that was started.
PgCluster* shared = nullptr;
std::mutex sharedMutex;

struct StopAtExit {
  ~StopAtExit() {
    if (shared != nullptr) shared->Stop();
  }
} stopAtExit;

}  // namespace

// Starting is tried once per program. A failure is remembered, so later tests get its reason at
// once instead of each waiting for another attempt.
bool PgCluster::Get(PgCluster*& cluster, std::string& error) {
  std::lock_guard lock(sharedMutex);
  static std::string startError;
  static bool tried = false;
  if (!tried) {
    tried = true;
    auto* made = new PgCluster;
    if (made->Start(startError)) {
      shared = made;
    } else {
      // Removes the folder a half-finished start may have left.
      made->Stop();
      delete made;
    }
  }
  cluster = shared;
  error = startError;
  return shared != nullptr;
}

bool PgCluster::Start(std::string& error) {
  // The newest installed server.
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  // With an error code, a missing directory gives an empty loop instead of an exception, and the
  // message below explains it.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    if (std::filesystem::exists(entry.path() / "bin" / "initdb")) found.push_back(entry.path() / "bin");
  }
  if (found.empty()) {
    error = "no PostgreSQL server under /usr/lib/postgresql (scripts/install-deps.sh installs it)";
    return false;
  }
  // Compares versions as numbers: as text, "9.6" would sort after "15".
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::atoi(a.parent_path().filename().c_str()) < std::atoi(b.parent_path().filename().c_str());
  });
  binDir_ = found.back().string();

  char pattern[] = "/tmp/sparkbot-pg-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    error = "cannot make a temporary folder";
    return false;
  }
  // Kept from here on so that Stop can delete the folder if a later step fails.
  folder_ = pattern;
  // mkdtemp makes the folder for its owner alone, so under root it has to be handed to the user
  // the server will run as.
  if (geteuid() == 0) {
    const passwd* user = getpwnam("postgres");
    if (user == nullptr) user = getpwnam("nobody");
    if (user == nullptr || chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
      error = "running as root and no user to run PostgreSQL as";
      return false;
    }
    runAs_ = static_cast<int>(user->pw_uid);
    runAsGroup_ = static_cast<int>(user->pw_gid);
  }
  const std::string log = folder_ + "/setup.log";
  const std::string data = folder_ + "/data";
  if (Run({binDir_ + "/initdb", "-D", data, "-U", "sparkbot", "--auth=trust", "-N", "-E", "UTF8",
           "--no-locale"},
          runAs_, runAsGroup_, log) != 0) {
    error = "initdb failed: " + Tail(log);
    return false;
  }
  // -w waits up to 60 seconds for the server to be ready, so NewDatabase can connect straight
  // away. Flushing to disk is turned off because the data is thrown away.
  if (Run({binDir_ + "/pg_ctl", "-D", data, "-l", folder_ + "/server.log", "-w", "-t", "60", "-o",
           "-k " + folder_ +
               " -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c max_connections=200",
           "start"},
          runAs_, runAsGroup_, log) != 0) {
    error = "pg_ctl start failed: " + Tail(log) + Tail(folder_ + "/server.log");
    return false;
  }
  running_ = true;
  return true;
}

bool PgCluster::NewDatabase(std::string& conninfo, std::string& error) {
  std::string name;
  {
    // Only the counter needs the lock; creating databases t1, t2 and so on can then overlap.
    std::lock_guard lock(sharedMutex);
    // Formatted rather than "t" + to_string: g++ 12 warns falsely (restrict) on that when optimising.
    char text[32];
    std::snprintf(text, sizeof text, "t%d", ++databases_);
    name = text;
  }
  const std::string base = "host=" + folder_ + " user=sparkbot";
  // libpq takes a host that starts with a slash as the folder of a Unix socket. CREATE DATABASE
  // needs a connection to some existing database, here "postgres".
  PGconn* admin = PQconnectdb((base + " dbname=postgres").c_str());
  bool ok = PQstatus(admin) == CONNECTION_OK;
  if (ok) {
    PGresult* result = PQexec(admin, ("CREATE DATABASE " + name).c_str());
    ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
  }
  // Must come before PQfinish, which frees the message.
  if (!ok) error = std::string("cannot make a test database: ") + PQerrorMessage(admin);
  PQfinish(admin);
  conninfo = base + " dbname=" + name;
  return ok;
}

// May be called twice or after a failed start: running_ and folder_ tell what is left to undo, and
// both are cleared. The server is stopped before its files go, and "immediate" skips an orderly
// shutdown that deleted data does not need.
void PgCluster::Stop() {
  if (running_) {
    Run({binDir_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "immediate", "-w", "stop"}, runAs_, runAsGroup_,
        "/dev/null");
    running_ = false;
  }
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    folder_.clear();
  }
}

}  // namespace scores_test
