// Running commands and installing the build tree into a scratch prefix, for the install tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace sparkbot::test {

struct Ran {
  int exitCode = -1;
  std::string out;  // stdout and stderr together unless the command redirects them
};

inline Ran Sh(const std::string& command) {
  Ran r;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return r;
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline std::string Quote(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}

// A folder of its own under the temporary folder, removed with the object.
class Scratch {
 public:
  explicit Scratch(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() /
             ("sparkbot-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~Scratch() { std::filesystem::remove_all(dir_); }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// `cmake --install` of this build tree into `prefix`; true on success.
inline bool InstallInto(const std::filesystem::path& prefix, std::string& output) {
  Ran r = Sh(std::string(CMAKE_PROGRAM) + " --install " + Quote(SPARKBOT_BUILD_DIR) + " --prefix " +
             Quote(prefix) + " 2>&1");
  output = r.out;
  return r.exitCode == 0;
}

}  // namespace sparkbot::test
