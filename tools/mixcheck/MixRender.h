// Renders sound the way a player hears it: through the OpenAL Soft device on its loopback
// output, with each clip at its volume on its group of the mix, the groups at the game's levels.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "tools/mixcheck/MixMeasure.h"

namespace mixcheck {

// The mix a player starts with: the music slider at -15 dB (set at the first launch) and the
// effects slider at its default, 1 dB.
platform::MixState GameDefaultMix();

struct Play {
  std::shared_ptr<const platform::AudioClip> clip;
  float volume = 1.0f;
  platform::AudioGroup group = platform::AudioGroup::SFX;
  bool loop = false;
  double at = 0.0;  // seconds into the render
};

// Renders `seconds` of stereo sound at `rate` with `plays` started at their times. False when
// this OpenAL cannot render to memory.
bool Render(const std::vector<Play>& plays, double seconds, const platform::MixState& mix, Sound& out,
            int rate = 44100);

}  // namespace mixcheck
