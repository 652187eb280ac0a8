// The audio system's share of a steady frame: 64 sources playing (music, ambience, effects)
// to a device that does nothing (so only the system is measured), the mix's pitch following the game speed
// every frame. Counts heap allocations per frame too, which must stay at 0 once the scene has settled.
#include <benchmark/benchmark.h>

#include "bench/common/AllocationCounter.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"

namespace {

class NullDevice : public platform::AudioDevice {
 public:
  const char* Name() const override { return "null"; }
  void Play(platform::VoiceId, const std::shared_ptr<const platform::AudioClip>&,
            const platform::VoiceParams&, double) override {}
  void Stop(platform::VoiceId) override {}
  void Pause(platform::VoiceId) override {}
  void Resume(platform::VoiceId) override {}
  void PlayOneShot(platform::VoiceId, const std::shared_ptr<const platform::AudioClip>&, float,
                   const platform::VoiceParams&) override {}
  void SetParams(platform::VoiceId, const platform::VoiceParams&) override {}
  void Release(platform::VoiceId) override {}
  void SetMix(const platform::MixState&) override {}
};

void SteadyAudioFrame(benchmark::State& state) {
  platform::Engine engine;
  auto& system = platform::InstallAudio(engine, std::make_shared<NullDevice>());
  auto clip = std::make_shared<platform::AudioClip>("loop", 1, 22050, std::vector<float>(22050 * 10));
  for (int i = 0; i < 64; ++i) {
    auto* s = engine.CreateObject("Source")->AddComponent<platform::AudioSource>();
    s->SetClip(clip);
    s->loop = true;
    s->Play();
  }
  engine.time.unscaledDeltaTime = 1.0f / 120.0f;
  system.OnRender();  // the first frame starts every voice
  float pitch = 1.0f;
  const std::uint64_t before = AllocationCount();
  long frames = 0;
  for (auto _ : state) {
    pitch = pitch > 0.66f ? pitch - 0.001f : 1.0f;  // a slow-motion ramp moving the mix each frame
    system.Mixer().SetFloat("pitch", pitch);
    system.OnRender();
    ++frames;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(SteadyAudioFrame);

}  // namespace
