// The "objects" driver command, and the program end to end: a run where nobody moves.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "ObjectsFixture.h"
#include "app/Driver.h"
#include "app/FallingObjectsCommand.h"

namespace sparkbot::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ObjectsCommand : public ObjectsFixture {};

TEST_F(ObjectsCommand, ListsKindPositionAndVelocity) {
  LoadEndless();
  spawner->SetEnabled(false);
  Frame();
  Spawn("SurDodSkalle", {1.0f, 4.0f});
  Spawn("Lakrits", {-2.0f, 3.0f});
  DriverCommands commands;
  AddFallingObjectsCommand(commands);
  std::vector<ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(ParseScript("objects\n", commands, lines, error)) << error;
  std::ostringstream out;
  DriverContext context{engine, 120, log};
  ASSERT_EQ(RunScript(context, commands, lines, out), 0);
  const json j = json::parse(out.str());
  ASSERT_EQ(j["count"], 2) << j.dump();
  EXPECT_EQ(j["objects"][0]["kind"], "SurDodSkalle");
  EXPECT_NEAR(j["objects"][0]["position"][0].get<double>(), 1.0, 1e-5);
  EXPECT_NEAR(j["objects"][0]["position"][1].get<double>(), 4.0, 1e-5);
  EXPECT_NEAR(j["objects"][0]["velocity"][1].get<double>(), -1.75, 1e-5);
  EXPECT_EQ(j["objects"][1]["kind"], "Lakrits");
  EXPECT_NEAR(j["objects"][1]["velocity"][1].get<double>(), -1.75 * 1.2, 1e-5);

  lines.clear();
  EXPECT_FALSE(ParseScript("objects all\n", commands, lines, error)) << "takes no words";
}

struct Program {
  int exitCode = -1;
  std::vector<json> lines;
  std::string raw;
};

// Runs the built program headless on a script in a fresh data folder.
Program RunProgram(const std::string& script, const std::string& extra) {
  const fs::path dataDir =
      fs::temp_directory_path() / ("sparkbot-objects-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dataDir);
  const fs::path scriptFile = dataDir.string() + ".script";
  std::ofstream(scriptFile) << script;
  const std::string cmd = std::string(SPARKBOT_PROGRAM) + " --headless --data-dir " + dataDir.string() +
                          " --script " + scriptFile.string() + " " + extra + " 2>&1";
  Program r;
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 1 << 16> buf{};
  while (p != nullptr && std::fgets(buf.data(), buf.size(), p) != nullptr) r.raw += buf.data();
  const int status = p != nullptr ? pclose(p) : -1;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(r.raw);
  std::string line;
  while (std::getline(in, line)) r.lines.push_back(json::parse(line, nullptr, false));
  fs::remove(scriptFile);
  fs::remove_all(dataDir);
  return r;
}

// Nobody moves: the robot stands at x 0 and catches only what falls onto it; the rest reaches
// the floor until the third heart goes. The time slows after the end, so the end is read from
// the first second at which "deaths" has grown by one. The player has died once before, so no
// first-run help holds the start.
TEST(ProgramRun, StandingStillEndsByFloorHits) {
  constexpr int kSeconds = 110;
  std::string script = "set deaths int 1\nload Endless\nadvance 2\nobjects\n";
  for (int i = 0; i < kSeconds; ++i) script += "advance 1\nget deaths int\n";
  script += "log grep spawning\n";

  for (const char* seed : {"1", "7"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    Program r = RunProgram(script, std::string("--seed ") + seed);
    ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 2000);
    ASSERT_EQ(r.lines.size(), 4u + 2u * kSeconds + 1u);

    const json& objects = r.lines[3];
    ASSERT_GE(objects["count"].get<int>(), 1) << "the Endless scene has no spawner: " << objects.dump();
    for (const json& o : objects["objects"]) {
      EXPECT_EQ(o["kind"], "SurDodSkalle") << "only SurDodSkalle come in the first two seconds";
      EXPECT_LT(o["velocity"][1].get<double>(), 0.0);
    }

    double endedBy = -1;
    for (int i = 0; i < kSeconds; ++i) {
      if (r.lines[5 + 2 * i]["value"] == 2) {
        endedBy = r.lines[4 + 2 * i]["time"].get<double>();
        break;
      }
      ASSERT_EQ(r.lines[5 + 2 * i]["value"], 1);
    }
    ASSERT_GT(endedBy, 0.0) << "the run never ended";
    // The earliest a heart can go: the first SurDodSkalle, made just after 1.5 s at height 5,
    // falls at most 1.0 x 1.85 units a second to the floor at -7 (its bottom 0.31 below it).
    // Each hit then gives 3 s of invincibility, so the third comes 6 s later at the soonest.
    const double firstHit = 1.5 + (5.0 - 0.31 + 7.0) / 1.85;
    EXPECT_GE(endedBy, firstHit + 2 * 3.0);
    // Standing still misses most of what falls, one SurDodSkalle every 1.7 s or sooner.
    EXPECT_LE(endedBy, 40.0);
    const double lastTime = r.lines[4 + 2 * (kSeconds - 1)]["time"].get<double>();
    ASSERT_GT(lastTime, 60.0) << "the script must outlast the 60 s draw for the log check to mean anything";
    EXPECT_EQ(r.lines.back()["lines"].empty(), endedBy < 60.0)
        << "\"spawning?\" comes only to a run that reached 60 s; the run ended by " << endedBy;
    // Within a second of the end, deaths counted once and only once.
    EXPECT_EQ(r.lines[5 + 2 * (kSeconds - 1)]["value"], 2);
  }
}

}  // namespace
}  // namespace sparkbot::test
