// The run's sound effects: every end of every kind, damage, a jump, a wipe, slow motion's way
// in and out, the end of the run and a new best each play their clip once, on the effects group.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ObjectsFixture.h"
#include "objects/SoundEffects.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/HeadlessAudioDevice.h"

namespace sparkbot::test {
namespace {

using End = fo::CandyBehaviour::End;

// Each test starts from an empty record: the device notes every audio command, and whatever
// loading the scene set off is cleared before the test body runs. Played() then reads only what
// the test caused.
class RunSounds : public ObjectsFixture {
 protected:
  // The device goes into the engine here, before SetUp loads the scene; the fixture keeps its own
  // pointer to read the commands back.
  RunSounds() : device(std::make_shared<platform::HeadlessAudioDevice>()) {
    platform::InstallAudio(engine, device);
  }
  void SetUp() override {
    LoadEndless();
    spawner->SetEnabled(false);
    // One frame runs before the clear, so sounds from the scene's first frame don't count in a
    // test.
    Frame();
    device->Clear();
  }
  // The one-shots played since the last Clear, by clip name; each must be on the effects group.
  std::vector<std::string> Played() const {
    std::vector<std::string> out;
    for (const auto& c : device->Commands()) {
      // Commands of other kinds are passed over. A one-shot on the wrong group fails the test but
      // is still listed, so the order check stays meaningful.
      if (c.kind != platform::AudioCommand::Kind::OneShot) continue;
      EXPECT_EQ(c.params.group, platform::AudioGroup::SFX) << c.clip << " is not on the effects group";
      out.push_back(c.clip);
    }
    return out;
  }
  std::shared_ptr<platform::HeadlessAudioDevice> device;
};

struct EndSound {
  const char* kind;
  End end;
  // Leaves out the clip of the wipe itself, which the test adds.
  std::vector<std::string> clips;  // in the order they play
};

void PrintTo(const EndSound& c, std::ostream* os) {
  *os << c.kind << " " << static_cast<int>(c.end);
}

class EndSounds : public RunSounds, public ::testing::WithParamInterface<EndSound> {};

// The start place decides the end. A wiped SurDodSkalle starts at height 2 and falls about 1.75 a
// second, so in 240 frames (2 s) it drops only 3.5 and can't reach the floor at -7 instead.
TEST_P(EndSounds, PlayTheirClipsOnce) {
  const EndSound& c = GetParam();
  const platform::Vec2 at = c.end == End::Caught  ? platform::Vec2{0.0f, -5.4f}
                            : c.end == End::Floor ? platform::Vec2{4.0f, -6.4f}
                                                  : platform::Vec2{-4.0f, 2.0f};
  platform::GameObject* o = Spawn(c.kind, at);
  ASSERT_NE(o, nullptr);
  if (c.end == End::Wiped) wipes->UserWipe();
  ASSERT_TRUE(StepUntilRemoved(o, 240));
  // One frame more, so a clip that follows the removal, or a second play, is recorded too.
  Frame();
  std::vector<std::string> expected = c.clips;
  // The wipe is heard before the ends it causes: a wiped HealBattery gives "wipe", "heal", a wiped
  // SurDodSkalle "wipe" alone.
  if (c.end == End::Wiped) expected.insert(expected.begin(), "wipe");
  EXPECT_EQ(Played(), expected);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, EndSounds,
                         ::testing::Values(EndSound{"SurDodSkalle", End::Caught, {"catch"}},
                                           // the miss costs a life: the boom and the hit
                                           EndSound{"SurDodSkalle", End::Floor, {"hit", "explosion"}},
                                           EndSound{"SurDodSkalle", End::Wiped, {}},
                                           EndSound{"Lakrits", End::Caught, {"hit", "explosion"}},
                                           EndSound{"Lakrits", End::Floor, {"explosion"}},
                                           EndSound{"HealBattery", End::Caught, {"heal"}},
                                           EndSound{"HealBattery", End::Floor, {"explosion"}},
                                           EndSound{"HealBattery", End::Wiped, {"heal"}},
                                           EndSound{"Coin", End::Caught, {"coin"}},
                                           EndSound{"Coin", End::Floor, {"explosion"}},
                                           EndSound{"StrangeBattery", End::Caught, {"powerup_rgb"}},
                                           EndSound{"StrangeBattery", End::Floor, {"explosion"}},
                                           EndSound{"SlowMotion", End::Caught, {"powerup_slowmo"}},
                                           EndSound{"SlowMotion", End::Floor, {"explosion"}}),
                         [](const ::testing::TestParamInfo<EndSound>& info) {
                           // The end's number keeps test names unique, so a kind and end may
                           // appear only once in the table.
                           return std::string(info.param.kind) +
                                  std::to_string(static_cast<int>(info.param.end));
                         });

TEST_F(RunSounds, JumpsAndSpentWipesAreHeardAnEmptyWipeIsNot) {
  // Only the counter is raised, without a jump: the clip must follow from the count.
  manager->jumps += 1;
  Frame();
  EXPECT_EQ(Played(), (std::vector<std::string>{"jump"}));
  // Exactly one wipe is left, and a frame passes before the clear, so only spending it can be
  // heard.
  manager->wipes = 1;
  Frame();
  device->Clear();
  wipes->UserWipe();
  Frames(2);
  wipes->UserWipe();  // none left
  Frames(2);
  EXPECT_EQ(Played(), (std::vector<std::string>{"wipe"}));
}

TEST_F(RunSounds, SlowMotionIsHeardGoingInAndComingOut) {
  platform::GameObject* o = Spawn("SlowMotion", {0.0f, -5.4f});
  ASSERT_TRUE(StepUntilRemoved(o, 240));
  EXPECT_EQ(Played(), (std::vector<std::string>{"powerup_slowmo"}));
  device->Clear();
  // Five scaled seconds, then the climb back.
  for (int i = 0; i < 1200 && Played().empty(); ++i) Frame();
  EXPECT_EQ(Played(), (std::vector<std::string>{"powerup_slowmo"}));
  // The loop stops in the frame of the first one-shot, so this relies on that being the frame's
  // last command.
  const auto& out = device->Commands().back();
  EXPECT_LT(out.params.pitch, 1.0f) << "the way out plays lower than the way in";
}

TEST_F(RunSounds, TheEndAndANewBest) {
  // The score comes before the end of the run, so there are 5 points to set as the best.
  manager->AddScore(5);
  EndRun(*manager);
  manager->SetHighscore();
  Frame();
  const std::vector<std::string> played = Played();
  ASSERT_FALSE(played.empty());
  // Counted by name, since other clips may play as the run ends.
  EXPECT_EQ(std::count(played.begin(), played.end(), "gameover"), 1);
  EXPECT_EQ(std::count(played.begin(), played.end(), "reward"), 1);
  // No best beaten the second time: no fanfare.
  device->Clear();
  // The score is still 5, which equals the best and doesn't beat it.
  manager->SetHighscore();
  Frame();
  const std::vector<std::string> again = Played();
  EXPECT_EQ(std::count(again.begin(), again.end(), "reward"), 0);
}

}  // namespace
}  // namespace sparkbot::test
