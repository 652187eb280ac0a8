// The scenario driver: a small command language that loads scenes, advances time, presses
// controls, clicks UI objects, reads and writes preferences and dumps the log and the object
// tree, printing one JSON line per command. A whole script is checked before anything runs, so
// a bad line changes nothing.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"

namespace sparkbot {

struct ScriptLine {
  int number = 0;
  std::string command;
  std::vector<std::string> args;
};

struct DriverContext {
  platform::Engine& engine;
  int fps = 120;
  std::shared_ptr<platform::MemoryLogSink> log;
};

struct DriverCommand {
  int minArgs = 0;
  int maxArgs = 0;  // -1: any number
  std::string usage;
  // Checks the arguments before the script runs; returns an error text, empty when fine.
  std::function<std::string(const std::vector<std::string>&)> check;
  // Runs the command; fills `out` (the line's JSON) or returns false with `error`.
  std::function<bool(DriverContext&, const std::vector<std::string>&, nlohmann::json& out,
                     std::string& error)>
      run;
};

class DriverCommands {
 public:
  void Add(const std::string& name, DriverCommand command) { commands_[name] = std::move(command); }
  const DriverCommand* Find(const std::string& name) const {
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
  }
  const std::map<std::string, DriverCommand>& All() const { return commands_; }

 private:
  std::map<std::string, DriverCommand> commands_;
};

// The commands every build has: load, advance, frames, set, get, delete, prefs, log, mark,
// tree, console, timescale, echo, help.
void AddCoreCommands(DriverCommands& commands);

// `click PATH`: a click on the UI object at the path, as the pointer's would be.
void AddClickCommand(DriverCommands& commands);

// Splits a script into lines of words ("quoted words" keep their spaces; # starts a comment)
// and checks each against the commands. On the first bad line returns false with
// "line N: ..." in `error`.
bool ParseScript(const std::string& text, const DriverCommands& commands, std::vector<ScriptLine>& out,
                 std::string& error);

// Runs the lines, printing one JSON object per line to `out`. Returns the exit code: 0, or 1
// when a command failed (its error line is printed and the script stops there).
int RunScript(DriverContext& context, const DriverCommands& commands, const std::vector<ScriptLine>& lines,
              std::ostream& out);

// The most a single line may ask for: an hour of play, as seconds or frames at 120 a second,
// and a time scale a hundred times normal.
inline constexpr double kMaxAdvanceSeconds = 3600.0;
inline constexpr int kMaxFrames = 3600 * 120;
inline constexpr float kMaxTimeScale = 100.0f;

// Helpers for command checks. A number is decimal (or what strtod reads) and finite; one too small
// for its type reads as the nearest value, one too big for it is no number. Checks and runs both
// read through these, so what a check accepted never throws when the line runs.
std::optional<double> ParseNumber(const std::string& text);
std::optional<float> ParseFloat(const std::string& text);
std::optional<int> ParseInt(const std::string& text);
bool IsNumber(const std::string& text);
bool IsInteger(const std::string& text);
nlohmann::json DescribeTree(const platform::GameObject& object);

}  // namespace sparkbot
