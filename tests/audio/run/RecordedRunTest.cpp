// A run recorded with --record-audio holds a sound at every catch, hit and jump: the program's
// own recording of its mix, in game time, against the events it noted beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/common/ProgramRunner.h"
#include "tools/mixcheck/RunCheck.h"

namespace {

namespace fs = std::filesystem;

const mixcheck::KindCheck& Kind(const mixcheck::RunCheck& c, const std::string& kind) {
  for (const auto& k : c.kinds) {
    if (k.kind == kind) return k;
  }
  static const mixcheck::KindCheck none;
  return none;
}

class RecordedRun : public ::testing::Test {
 protected:
  // Checks the recording of the last run; every event of the kinds must have its onset.
  mixcheck::RunCheck Check() {
    mixcheck::RunCheck check;
    std::string error;
    EXPECT_TRUE(mixcheck::CheckRecording(wav, fs::path(wav).replace_extension(".events.tsv"), 0.03, 6.0,
                                         check, error))
        << error;
    for (const auto& k : check.kinds) EXPECT_EQ(k.matched, k.events) << k.kind << " without a sound";
    // Between events the bed alone rarely looks like an effect, or a match would mean little.
    EXPECT_LT(check.controlMatched * 4, check.controlTimes);
    return check;
  }

  sparkbot::test::ProgramRunner runner{"recorded-run"};
  fs::path wav = runner.DataDir() / "run.wav";
};

TEST_F(RecordedRun, ABotsRunIsHeardAtEveryCatch) {
  const auto run = runner.RunArgs("--autoplay --seconds 10 --seed 1 --record-audio " + wav.string());
  ASSERT_EQ(run.exitCode, 0) << run.raw;
  const mixcheck::RunCheck check = Check();
  EXPECT_NEAR(check.seconds, 10.0, 0.01);
  EXPECT_GE(Kind(check, "catch").events, 3);
}

TEST_F(RecordedRun, AHitAndJumpsAreHeardWhenTheyHappen) {
  const auto run = runner.Run(
      "set deaths int 1\nload Endless\nadvance 1\nconsole damage\nadvance 1\nconsole runjumps 1\n"
      "advance 0.5\nconsole runjumps 2\nadvance 1\n",
      "--record-audio " + wav.string());
  ASSERT_EQ(run.exitCode, 0) << run.raw;
  const mixcheck::RunCheck check = Check();
  EXPECT_EQ(Kind(check, "hit").events, 1);
  EXPECT_EQ(Kind(check, "jump").events, 2);
}

}  // namespace
