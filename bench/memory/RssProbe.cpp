// rss_probe: a library preloaded (LD_PRELOAD) into a program whose memory is measured. It counts
// the program's SDL_GL_SwapWindow calls; at the one numbered RSS_PROBE_FRAMES it writes the
// process's resident size, split as the kernel splits it, and the mappings that hold the most of
// it, to the file RSS_PROBE_OUT, and ends the process at once (exit status 0). The game and the
// bare program are measured the same way, at the same moment of their lives, without a line of
// either changed.
//
//   RSS_PROBE_FRAMES=240 RSS_PROBE_OUT=/tmp/m.json LD_PRELOAD=librss_probe.so sparkbot ...
//
// The report is one JSON object: {"frames":240,"rssKiB":..,"anonKiB":..,"fileKiB":..,
// "shmemKiB":..,"top":[{"what":"[heap]","rssKiB":..},...]}.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;

namespace {

long StatusKiB(const char* key) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  long value = -1;
  const std::size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
      value = std::strtol(line + n + 1, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  return value;
}

// Resident KiB per mapping name (a file, [heap], [stack], or "anonymous"), largest first.
std::vector<std::pair<std::string, long>> TopMappings(std::size_t count) {
  std::map<std::string, long> by;
  FILE* f = std::fopen("/proc/self/smaps", "r");
  if (f == nullptr) return {};
  char line[4096];
  std::string current = "anonymous";
  while (std::fgets(line, sizeof line, f) != nullptr) {
    char first[128] = "";
    if (std::sscanf(line, "%127s", first) != 1) continue;
    const std::size_t len = std::strlen(first);
    if (first[len - 1] == ':') {  // "Rss:       1234 kB" and the other figures of the mapping
      if (std::strcmp(first, "Rss:") == 0) by[current] += std::strtol(line + 4, nullptr, 10);
      continue;
    }
    // A mapping's header: "start-end perms offset dev inode [name]".
    unsigned long start = 0, end = 0, offset = 0, inode = 0;
    char perms[8], dev[16];
    int used = 0;
    if (std::sscanf(line, "%lx-%lx %7s %lx %15s %lu %n", &start, &end, perms, &offset, dev, &inode, &used) >=
        6) {
      std::string name = line + used;
      while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
      current = name.empty() ? "anonymous" : name;
    }
  }
  std::fclose(f);
  std::vector<std::pair<std::string, long>> out(by.begin(), by.end());
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (out.size() > count) out.resize(count);
  return out;
}

void Report(long frames) {
  const char* file = std::getenv("RSS_PROBE_OUT");
  FILE* out = file != nullptr ? std::fopen(file, "w") : stderr;
  if (out == nullptr) _exit(3);
  std::fprintf(out,
               "{\"frames\":%ld,\"rssKiB\":%ld,\"anonKiB\":%ld,\"fileKiB\":%ld,\"shmemKiB\":%ld,\"top\":[",
               frames, StatusKiB("VmRSS"), StatusKiB("RssAnon"), StatusKiB("RssFile"), StatusKiB("RssShmem"));
  bool first = true;
  for (const auto& [what, kib] : TopMappings(16)) {
    std::string escaped;
    for (char c : what) {
      if (c == '"' || c == '\\') escaped += '\\';
      escaped += c;
    }
    std::fprintf(out, "%s{\"what\":\"%s\",\"rssKiB\":%ld}", first ? "" : ",", escaped.c_str(), kib);
    first = false;
  }
  std::fprintf(out, "]}\n");
  if (out != stderr) std::fclose(out);
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using Swap = void (*)(SDL_Window*);
  static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  static const long target = [] {
    const char* v = std::getenv("RSS_PROBE_FRAMES");
    return v != nullptr ? std::strtol(v, nullptr, 10) : 0L;
  }();
  static long frames = 0;
  if (real != nullptr) real(window);
  if (++frames == target) {
    Report(frames);
    _exit(0);
  }
}
