// The clips the game ships in assets/audio: every recipe renders, sounds without clipping, and
// the loops join their end to their start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Synthesizer.h"
#include "tests/core/EngineFixture.h"

namespace {

using platform::AudioClip;

struct Shipped {
  const char* name;
  bool loop;
};

class ShippedClips : public ::testing::TestWithParam<Shipped>, public sparkbot::test::EngineFixture {
 protected:
  ShippedClips() { platform::RegisterAudioClipLoader(engine.resources); }
};

TEST_P(ShippedClips, RenderAudiblyWithoutClipping) {
  auto clip = engine.resources.Load<AudioClip>(GetParam().name);
  ASSERT_TRUE(clip) << GetParam().name << ": "
                    << (memoryLog->Lines().empty() ? "" : memoryLog->Lines().back());
  EXPECT_EQ(clip->name, GetParam().name);
  // Whether each is heard, and how loud against the others, is measured in the mix itself
  // (MixBalanceTest): a bed of ambience is meant to be quiet. Here: not silent, not clipped.
  EXPECT_LE(clip->Peak(), 1.0f);
  EXPECT_GT(clip->Peak(), 0.02f);
  EXPECT_GT(clip->Rms(), 0.002f);
  EXPECT_EQ(clip->loopable, GetParam().loop);
  if (GetParam().loop) {
    EXPECT_GE(clip->Length(), 8.0);
    // The join: the first frame follows on from the last no further than any two frames inside do.
    const std::size_t n = clip->samples.size(), ch = static_cast<std::size_t>(clip->channels);
    for (std::size_t c = 0; c < ch; ++c) {
      float largestStep = 0.0f;
      for (std::size_t i = c + ch; i < n; i += ch) {
        largestStep = std::max(largestStep, std::fabs(clip->samples[i] - clip->samples[i - ch]));
      }
      EXPECT_LE(std::fabs(clip->samples[c] - clip->samples[n - ch + c]), largestStep) << "channel " << c;
    }
  } else {
    EXPECT_LT(clip->Length(), 3.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Audio, ShippedClips,
    ::testing::Values(Shipped{"ButtonClick", false}, Shipped{"purchase", false}, Shipped{"refusal", false},
                      Shipped{"catch", false}, Shipped{"hit", false}, Shipped{"heal", false},
                      Shipped{"coin", false}, Shipped{"explosion", false}, Shipped{"wipe", false},
                      Shipped{"powerup_slowmo", false}, Shipped{"powerup_rgb", false},
                      Shipped{"reward", false}, Shipped{"jump", false}, Shipped{"unlock", false},
                      Shipped{"gameover", false}, Shipped{"music_bg", true}, Shipped{"music_lab", true},
                      Shipped{"music_neon", true}, Shipped{"music_sunset", true}, Shipped{"rgbsong", true},
                      Shipped{"ambient_bg", true}, Shipped{"ambient_lab", true},
                      Shipped{"ambient_neon", true}, Shipped{"ambient_sunset", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShippedAudio, EveryRecipeInTheFolderLoads) {
  sparkbot::test::EngineFixture f;
  platform::RegisterAudioClipLoader(f.engine.resources);
  auto clips = f.engine.resources.LoadAll<AudioClip>("audio");
  EXPECT_GE(clips.size(), 24u);
  EXPECT_TRUE(f.memoryLog->Lines().empty()) << f.memoryLog->Lines().front();
}

}  // namespace
