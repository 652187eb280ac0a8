// The scenario driver's script check, and the run of the lines that touch only the store and the
// log: what the check accepts must run without throwing, and every output line must be JSON.
#include <sstream>

#include "app/Driver.h"
#include "app/FallingObjectsCommand.h"
#include "fuzz/FuzzTarget.h"
#include "platform/input/InputSystem.h"

namespace {

sparkbot::DriverCommands MakeCommands() {
  sparkbot::DriverCommands commands;
  sparkbot::AddCoreCommands(commands);
  sparkbot::AddFallingObjectsCommand(commands);
  // The input module's commands are checked by the input system itself.
  for (const char* verb : {"press", "release", "touch", "tilt", "connect", "disconnect"}) {
    commands.Add(verb, {0, -1, verb,
                        [verb](const std::vector<std::string>& a) {
                          return platform::InputSystem::CheckCommand(verb, a);
                        },
                        [](sparkbot::DriverContext&, const std::vector<std::string>&, nlohmann::json&,
                           std::string&) { return true; }});
  }
  return commands;
}

// Lines that are cheap to run on a bare engine (no scene, no frames).
bool Cheap(const std::string& command) {
  for (const char* c : {"set", "get", "delete", "prefs", "mark", "log", "echo", "timescale"}) {
    if (command == c) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const sparkbot::DriverCommands commands = MakeCommands();
  std::vector<sparkbot::ScriptLine> lines;
  std::string error;
  if (!sparkbot::ParseScript(sparkbot::fuzz::Text(data, size), commands, lines, error)) return 0;
  std::vector<sparkbot::ScriptLine> cheap;
  for (auto& l : lines) {
    if (Cheap(l.command)) cheap.push_back(std::move(l));
  }
  platform::Engine engine;
  engine.SetPreferenceStore(std::make_shared<platform::MemoryPreferenceStore>());
  auto log = std::make_shared<platform::MemoryLogSink>();
  engine.log.AddSink(log);
  sparkbot::DriverContext context{engine, 120, log};
  std::ostringstream out;
  sparkbot::RunScript(context, commands, cheap, out);
  std::istringstream printed(out.str());
  for (std::string line; std::getline(printed, line);) {
    if (nlohmann::json::parse(line, nullptr, false).is_discarded()) __builtin_trap();
  }
  return 0;
}
