// The sparks of a catch and the embers of a hit.
#include "objects/CatchBurst.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Engine.h"
#include "platform/render/ParticleEmitter.h"

namespace {

namespace fo = Scripts::FallingObjects;
using platform::Color;

constexpr Color kGreen[] = {{0.55f, 1.0f, 0.45f, 1.0f}, {0.85f, 1.0f, 0.75f, 1.0f}};
constexpr Color kPink[] = {{1.0f, 0.5f, 0.65f, 1.0f}, {1.0f, 0.82f, 0.88f, 1.0f}};
constexpr Color kBlue[] = {{0.5f, 0.75f, 1.0f, 1.0f}, {0.82f, 0.92f, 1.0f, 1.0f}};
constexpr Color kGold[] = {{1.0f, 0.82f, 0.25f, 1.0f}, {1.0f, 0.95f, 0.65f, 1.0f}};
constexpr Color kRainbow[] = {{1.0f, 0.35f, 0.48f, 1.0f}, {1.0f, 0.64f, 0.23f, 1.0f},
                              {1.0f, 0.9f, 0.35f, 1.0f},  {0.37f, 0.94f, 0.48f, 1.0f},
                              {0.25f, 0.72f, 1.0f, 1.0f}, {0.6f, 0.42f, 1.0f, 1.0f}};
constexpr Color kEmbers[] = {{1.0f, 0.45f, 0.12f, 1.0f}, {1.0f, 0.8f, 0.3f, 1.0f}, {0.9f, 0.2f, 0.1f, 1.0f}};

constexpr float kSparkSpeed = 5.0f;
constexpr float kEmberSpeed = 6.0f;

}  // namespace

// The spans point into the constant arrays above, so they stay valid after the return. An unknown
// name gives an empty one, which Burst turns away before it divides by the colour count.
std::span<const Color> CatchBurst::ColorsFor(std::string_view kind) {
  if (kind == "SurDodSkalle") return kGreen;
  if (kind == "HealBattery") return kPink;
  if (kind == "SlowMotion") return kBlue;
  if (kind == "StrangeBattery") return kRainbow;
  if (kind == "Coin") return kGold;
  if (kind == "Lakrits") return kEmbers;
  return {};
}

void CatchBurst::OnCreated() {
  auto* emitter = gameObject->AddComponent<platform::ParticleEmitter>(kPoolSize);
  emitter->sprite = engine().resources.Load<platform::Sprite>("spark_dot");
  emitter->sortingOrder = kSortingOrder;
  // Thrown out fast, slowed and pulled down within their short life, shrinking as they go.
  emitter->gravity = 9.0f;
  emitter->drag = 0.04f;
  emitter->endSize = 0.35f;
  emitter_ = emitter;
  // The event is static and shared by all falling objects, so this one subscription also hears
  // objects created later.
  fo::CandyBehaviour::Ended.Subscribe<&CatchBurst::Ended>(this);
}

void CatchBurst::Ended(const fo::CandyBehaviour& object, fo::CandyBehaviour::End end) {
  if (end != fo::CandyBehaviour::End::Caught) return;
  const std::string_view kind = object.TypeName();
  const bool hit = kind == "Lakrits";
  Burst(object.transform().Position(), ColorsFor(kind), hit ? kEmbersPerHit : kSparksPerCatch,
        hit ? kEmberSpeed : kSparkSpeed);
}

float CatchBurst::Noise() {
  // xorshift32: cheap, and the same sparks for the same run.
  noise_ ^= noise_ << 13;
  noise_ ^= noise_ >> 17;
  noise_ ^= noise_ << 5;
  // Dropping 8 bits leaves 24, which a float holds exactly, so the largest result is
  // 16777215/16777216 and 1 is never reached. The state must not be 0, since the shifts would then
  // yield 0 for ever.
  return static_cast<float>(noise_ >> 8) / 16777216.0f;
}

void CatchBurst::Burst(platform::Vec2 at, std::span<const Color> colors, int count, float speed) {
  platform::ParticleEmitter* emitter = emitter_.Get();
  if (emitter == nullptr || colors.empty() || count <= 0) return;
  // Limited before the loop because the angle divides by count: the sparks that are thrown still
  // fill the whole circle.
  count = std::min(count, kPoolSize);
  // With 12 sparks the slots are 30 degrees apart and the jitter adds less than 12, so neighbours
  // keep their order. Each spark draws six numbers from Noise, and reordering the draws changes
  // the pattern.
  for (int i = 0; i < count; ++i) {
    // Spread evenly round the circle with a little jitter, thrown a little upwards.
    const float angle = 2.0f * std::numbers::pi_v<float> * (static_cast<float>(i) + 0.4f * Noise()) /
                        static_cast<float>(count);
    // Between 0.55 and 1.25 times the given speed: 2.75 to 6.25 for a catch.
    const float s = speed * (0.55f + 0.7f * Noise());
    platform::ParticleEmitter::Particle p;
    p.position = at;
    p.velocity = {std::cos(angle) * s, std::sin(angle) * s + 1.5f};
    // Twelve sparks show each of the six rainbow colours twice.
    p.color = colors[static_cast<std::size_t>(i) % colors.size()];
    // Between 0.6 and 1 times kLife, so the sparks fade out at different moments.
    p.life = kLife * (0.6f + 0.4f * Noise());
    p.size = 0.7f + 0.6f * Noise();
    p.rotation = 360.0f * Noise();
    p.spin = (Noise() - 0.5f) * 720.0f;
    emitter->Emit(p);
  }
}

void CatchBurst::OnFrame() {
  if (platform::ParticleEmitter* emitter = emitter_.Get()) emitter->Step(engine().time.deltaTime);
}
