// StartEmbedded through the score server's module, opened on the first call. Nothing here uses
// the rest of the server library, so a program that calls only this links none of it, nor httplib.
#include <dlfcn.h>
#include <unistd.h>

#include <mutex>

#include "server/ScoreServer.h"

namespace scores {

namespace {

using StartFn = ScoreServer* (*)(const std::filesystem::path&, EmbeddedScores&, std::string&);
using StopFn = void (*)(ScoreServer*);

struct Module {
  StartFn start = nullptr;
  StopFn stop = nullptr;
  std::string error;
};

// The module beside an installed program (../lib/sparkbot from its folder), else where the build
// put it.
std::filesystem::path FindModule() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::filesystem::path installed = exe.parent_path().parent_path() / SPARKBOT_SCORES_MODULE_INSTALLED;
    if (std::filesystem::exists(installed, ec)) return installed;
  }
  return SPARKBOT_SCORES_MODULE_BUILT;
}

const Module& Open() {
  static Module m;
  static std::once_flag once;
  std::call_once(once, [] {
    const std::filesystem::path file = FindModule();
    // Never closed: the server's threads run its code until the process ends.
    void* lib = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      const char* why = dlerror();
      m.error = std::string("the score server module could not be opened: ") +
                (why != nullptr ? why : file.string());
      return;
    }
    m.start = reinterpret_cast<StartFn>(dlsym(lib, "SparkbotStartEmbeddedScores"));
    m.stop = reinterpret_cast<StopFn>(dlsym(lib, "SparkbotStopEmbeddedScores"));
    if (m.start == nullptr || m.stop == nullptr) {
      m.start = nullptr;
      m.error = "the score server module " + file.string() + " lacks its entry points";
    }
  });
  return m;
}

}  // namespace

std::shared_ptr<ScoreServer> OpenEmbedded(const std::filesystem::path& dataDir, EmbeddedScores& out,
                                          std::string& error) {
  out = {};
  const Module& m = Open();
  if (m.start == nullptr) {
    error = m.error;
    return nullptr;
  }
  ScoreServer* server = m.start(dataDir, out, error);
  if (server == nullptr) return nullptr;
  return std::shared_ptr<ScoreServer>(server, m.stop);
}

}  // namespace scores
