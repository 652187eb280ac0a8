// The burst of sparks where a falling object ends in the robot's hands: a caught battery or coin
// throws sparks of its own colours, a meteor that hits throws embers. The sparks are the particles
// of one emitter with a fixed pool, so a burst in the middle of a run creates, removes and
// allocates nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "objects/CandyBehaviour.h"
#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"

namespace platform {
class ParticleEmitter;
}

class CatchBurst : public platform::GameScript {
 public:
  static constexpr int kPoolSize = 48;
  static constexpr int kSparksPerCatch = 12;
  static constexpr int kEmbersPerHit = 14;
  // A spark's longest life in scaled seconds, so a burst freezes with a pause and drifts in slow
  // motion.
  static constexpr float kLife = 0.56f;
  // Drawn over the falling objects, the robot and the catch's own flash.
  static constexpr int kSortingOrder = 31;

  // The colours a kind's burst is drawn in, by the kind's script name: none for a kind that
  // bursts into nothing.
  static std::span<const platform::Color> ColorsFor(std::string_view kind);

  // Throws `count` sparks from `at` at about `speed`, cycling through `colors`.
  void Burst(platform::Vec2 at, std::span<const platform::Color> colors, int count, float speed);
  platform::ParticleEmitter* Emitter() const { return emitter_.Get(); }

  void OnCreated() override;
  void OnFrame() override;
  const char* TypeName() const override { return "CatchBurst"; }

 private:
  void Ended(const Scripts::FallingObjects::CandyBehaviour& object,
             Scripts::FallingObjects::CandyBehaviour::End end);
  // Its own sequence in [0, 1): a burst never draws from the run's seeded random source, so the
  // sparks cannot change where the next battery falls.
  float Noise();

  platform::Ref<platform::ParticleEmitter> emitter_;
  std::uint32_t noise_ = 0x2545f491u;
};
