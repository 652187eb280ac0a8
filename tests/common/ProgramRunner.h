// Runs the built program headless on a scenario script in a scratch data folder and collects
// its JSON lines.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sparkbot::test {

struct ProgramRun {
  int exitCode = -1;
  std::vector<nlohmann::json> lines;
  std::string raw;

  // The output line of a script line.
  const nlohmann::json& Line(int scriptLine) const {
    static const nlohmann::json none;
    for (const auto& l : lines) {
      if (l.contains("line") && l["line"] == scriptLine) return l;
    }
    return none;
  }
};

class ProgramRunner {
 public:
  explicit ProgramRunner(const std::string& name)
      : dataDir_(std::filesystem::temp_directory_path() /
                 ("sparkbot-e2e-" + std::to_string(::getpid()) + "-" + name)) {
    std::filesystem::remove_all(dataDir_);
  }
  ~ProgramRunner() { std::filesystem::remove_all(dataDir_); }

  // The data folder the runs share; it exists once a run has opened the store.
  const std::filesystem::path& DataDir() const { return dataDir_; }

  ProgramRun Run(const std::string& script, const std::string& extra = "") const {
    std::filesystem::create_directories(dataDir_.parent_path());
    std::filesystem::path scriptFile = dataDir_.string() + ".script";
    std::ofstream(scriptFile) << script;
    ProgramRun r = RunArgs("--script " + scriptFile.string() + " " + extra);
    std::filesystem::remove(scriptFile);
    return r;
  }

  // The program headless with these arguments, in the scratch data folder.
  ProgramRun RunArgs(const std::string& args) const {
    std::string cmd = std::string(SPARKBOT_PROGRAM) + " --headless --data-dir " + dataDir_.string() + " " +
                      args + " 2>/dev/null";
    ProgramRun r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 1 << 16> buf{};
    while (p != nullptr && std::fgets(buf.data(), static_cast<int>(buf.size()), p) != nullptr)
      r.raw += buf.data();
    int status = p != nullptr ? pclose(p) : -1;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(r.raw);
    std::string line;
    while (std::getline(in, line)) r.lines.push_back(nlohmann::json::parse(line, nullptr, false));
    return r;
  }

 private:
  std::filesystem::path dataDir_;
};

}  // namespace sparkbot::test
