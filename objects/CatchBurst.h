// The burst of sparks where a falling object ends in the robot's hands: a caught battery or coin
// throws sparks of its own colour, a meteor that hits throws embers. The sparks are a fixed pool
// of sprite objects made with the scene; an idle one is fully transparent, which the renderer
// skips, so a burst in the middle of a run creates, removes and allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "objects/CandyBehaviour.h"
#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"

namespace platform {
class SpriteRenderer;
}

class CatchBurst : public platform::GameScript {
 public:
  static constexpr int kPoolSize = 48;
  static constexpr int kSparksPerCatch = 12;
  static constexpr int kEmbersPerHit = 14;
  // A spark's life in scaled seconds, so a burst freezes with a pause and drifts in slow motion.
  static constexpr float kLife = 0.45f;

  // Drawn over the falling objects, the robot and the catch's own flash.
  static constexpr int kSortingOrder = 31;

  // The colours a kind's burst is drawn in, by the kind's script name: none for a kind that
  // bursts into nothing.
  static std::span<const platform::Color> ColorsFor(std::string_view kind);

  // Throws `count` sparks from `at`, cycling through `colors`; when the pool is busy the oldest
  // sparks are taken over.
  void Burst(platform::Vec2 at, std::span<const platform::Color> colors, int count, float speed);
  int LiveSparks() const;

  void OnCreated() override;
  void OnFrame() override;
  const char* TypeName() const override { return "CatchBurst"; }
  void Describe(nlohmann::json& out) const override;

 private:
  struct Spark {
    platform::Ref<platform::SpriteRenderer> renderer;
    platform::Vec2 velocity{};
    platform::Color color{};
    float age = 0.0f;
    float life = 0.0f;  // 0: idle
    float size = 1.0f;
    float spin = 0.0f;
  };
  void Ended(const Scripts::FallingObjects::CandyBehaviour& object,
             Scripts::FallingObjects::CandyBehaviour::End end);
  // Its own sequence in [0, 1): a burst never draws from the run's seeded random source, so the
  // sparks cannot change where the next battery falls.
  float Noise();
  void Hide(Spark& spark) const;

  std::array<Spark, kPoolSize> sparks_{};
  int next_ = 0;
  std::uint32_t noise_ = 0x2545f491u;
};
