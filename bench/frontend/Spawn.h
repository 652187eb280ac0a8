// Runs a program to its end and says how long it took, from just before the fork to the
// moment its exit was collected, and, when asked to watch for a file, to the moment that file
// was created, and how much CPU time (user and system, all its threads) it used. Its output goes
// to /dev/null: the terminal is not part of the cost measured.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct SpawnResult {
  int exitCode = -1;  // -1: it could not start or did not exit normally
  double seconds = 0.0;
  double fileSeconds = -1.0;  // when the watched file appeared; -1 when it never did
  double cpuSeconds = 0.0;    // user + system time of the whole process
  // The CPU time of all its threads when the watched file appeared; -1 when it never did.
  double fileCpuSeconds = -1.0;
};

// The CPU time a running process has used so far, all its threads (ended ones too); -1 when it
// cannot be read.
inline double RunningCpuSeconds(pid_t pid) {
  clockid_t clock{};
  timespec ts{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &ts) != 0) return -1.0;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// `watch`: a file the program creates (it is removed first); its creation is timed too.
inline SpawnResult RunProgram(const std::vector<std::string>& args, const std::filesystem::path& watch = {}) {
  SpawnResult r;
  int notify = -1;
  if (!watch.empty()) {
    std::error_code ec;
    std::filesystem::remove(watch, ec);
    notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify >= 0 && inotify_add_watch(notify, watch.parent_path().c_str(), IN_CREATE) < 0) {
      close(notify);
      notify = -1;
    }
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  auto since = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (notify >= 0) close(notify);
    return r;
  }
  int status = 0;
  bool reaped = false;
  rusage usage{};
  const std::string name = watch.filename().string();
  for (;;) {
    if (notify >= 0 && r.fileSeconds < 0) {
      // The file's creation wakes the poll at once; the timeout only lets the exit be seen.
      pollfd p{notify, POLLIN, 0};
      if (poll(&p, 1, 2) > 0) {
        alignas(inotify_event) char buf[4096];
        const ssize_t n = read(notify, buf, sizeof buf);
        const double now = since();
        for (ssize_t off = 0; off < n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(buf + off);
          if (e->len > 0 && name == e->name) {
            r.fileSeconds = now;
            r.fileCpuSeconds = RunningCpuSeconds(pid);
          }
          off += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
      }
      const pid_t w = wait4(pid, &status, WNOHANG, &usage);
      if (w == pid) {
        reaped = true;
        break;
      }
      if (w < 0 && errno != EINTR) break;
      continue;
    }
    if (wait4(pid, &status, 0, &usage) == pid) {
      reaped = true;
      break;
    }
    if (errno != EINTR) break;
  }
  r.seconds = since();
  auto secondsOf = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  r.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
  r.exitCode = reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (notify >= 0) close(notify);
  return r;
}

}  // namespace bench
