// Offline rendering through the loopback device.
#include "tools/mixcheck/MixRender.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/OpenALAudioDevice.h"

namespace mixcheck {

// Sets the default group levels and renders a timed list of plays into one stereo buffer. Each
// render opens its own loopback device, sets the mix, then alternates between pulling frames up to
// a play's start and starting that play. The plays go in time order because the device can only
// move forward.
platform::MixState GameDefaultMix() {
  platform::MixState mix;
  mix.volumeDb[static_cast<int>(platform::AudioGroup::Music)] = -15.0f;
  mix.volumeDb[static_cast<int>(platform::AudioGroup::SFX)] = 1.0f;
  return mix;
}

bool Render(const std::vector<Play>& plays, double seconds, const platform::MixState& mix, Sound& out,
            int rate) {
  platform::OpenALAudioDevice device(platform::OpenALOptions{.loopback = true, .loopbackRate = rate});
  if (!device.IsOpen()) return false;
  device.SetMix(mix);
  std::vector<std::size_t> order(plays.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return plays[a].at < plays[b].at; });

  out = Sound{{}, 2, rate};
  const std::size_t total = static_cast<std::size_t>(std::ceil(seconds * rate));
  out.samples.assign(2 * total, 0.0f);
  std::size_t done = 0;
  // Advances the output to an absolute frame, held to the buffer's end. A frame already reached
  // renders nothing, so plays with equal times start together.
  auto renderTo = [&](std::size_t frame) {
    frame = std::min(frame, total);
    if (frame > done) device.Render(out.samples.data() + 2 * done, static_cast<int>(frame - done));
    done = std::max(done, frame);
  };
  platform::VoiceId voice = 1;
  for (std::size_t i : order) {
    const Play& p = plays[i];
    // At 44100 Hz a play at 0.5 s first has the sound up to frame 22050 rendered, then starts
    // there.
    renderTo(static_cast<std::size_t>(std::llround(p.at * rate)));
    const platform::VoiceParams params{.volume = 1.0f, .loop = p.loop, .group = p.group};
    if (p.loop) {
      device.Play(voice, p.clip, platform::VoiceParams{.volume = p.volume, .loop = true, .group = p.group},
                  0.0);
    } else {
      device.PlayOneShot(voice, p.clip, p.volume, params);
    }
    ++voice;
  }
  renderTo(total);
  return true;
}

}  // namespace mixcheck
