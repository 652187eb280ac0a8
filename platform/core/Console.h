// The debug console: commands registered by name by scenes and scripts, run from the scenario
// driver. It changes only what a player could change by playing or with the game's own debug
// controls.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Console {
 public:
  // A command gets its arguments and returns a result text; it returns an error by setting it.
  struct Result {
    bool ok = true;
    std::string text;
  };
  using Handler = std::function<Result(const std::vector<std::string>& args)>;

  void Register(const std::string& name, const std::string& help, Handler handler) {
    commands_[name] = Command{help, std::move(handler)};
  }
  void Unregister(const std::string& name) { commands_.erase(name); }
  bool Has(const std::string& name) const { return commands_.count(name) != 0; }

  Result Run(const std::string& name, const std::vector<std::string>& args) {
    auto it = commands_.find(name);
    if (it == commands_.end()) return {false, "unknown console command \"" + name + "\""};
    return it->second.handler(args);
  }

  std::vector<std::pair<std::string, std::string>> List() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, c] : commands_) out.emplace_back(name, c.help);
    return out;
  }

 private:
  struct Command {
    std::string help;
    Handler handler;
  };
  std::map<std::string, Command> commands_;
};

}  // namespace platform
