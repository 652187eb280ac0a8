// The sparks of a catch and the embers of a hit.
#include "objects/CatchBurst.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/render/SpriteRenderer.h"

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

// World units per second squared pulling the sparks down, and the share of speed kept per second.
constexpr float kGravity = 9.0f;
constexpr float kDrag = 0.04f;
constexpr float kSparkSpeed = 5.0f;
constexpr float kEmberSpeed = 6.0f;

}  // namespace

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
  for (Spark& spark : sparks_) {
    platform::GameObject* o = engine().CreateObject("Spark", gameObject);
    auto* r = o->AddComponent<platform::SpriteRenderer>();
    r->SetSprite("spark_dot");
    r->sortingOrder = kSortingOrder;
    spark.renderer = r;
    Hide(spark);
  }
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
  return static_cast<float>(noise_ >> 8) / 16777216.0f;
}

void CatchBurst::Burst(platform::Vec2 at, std::span<const Color> colors, int count, float speed) {
  if (colors.empty() || count <= 0) return;
  count = std::min(count, kPoolSize);
  for (int i = 0; i < count; ++i) {
    Spark& spark = sparks_[static_cast<std::size_t>(next_)];
    next_ = (next_ + 1) % kPoolSize;
    platform::SpriteRenderer* r = spark.renderer.Get();
    if (r == nullptr) continue;
    // Spread evenly round the circle with a little jitter, thrown a little upwards.
    const float angle = 2.0f * std::numbers::pi_v<float> * (static_cast<float>(i) + 0.4f * Noise()) /
                        static_cast<float>(count);
    const float s = speed * (0.55f + 0.7f * Noise());
    spark.velocity = {std::cos(angle) * s, std::sin(angle) * s + 1.5f};
    spark.color = colors[static_cast<std::size_t>(i) % colors.size()];
    spark.age = 0.0f;
    spark.life = kLife * (0.75f + 0.5f * Noise());
    spark.size = 0.7f + 0.6f * Noise();
    spark.spin = (Noise() - 0.5f) * 720.0f;
    r->gameObject->transform.SetPosition(at);
    r->gameObject->transform.localScale = {spark.size, spark.size};
    r->color = spark.color;
  }
}

void CatchBurst::OnFrame() {
  const float dt = engine().time.deltaTime;
  if (dt <= 0.0f) return;
  const float keep = std::pow(kDrag, dt);
  for (Spark& spark : sparks_) {
    if (spark.life <= 0.0f) continue;
    platform::SpriteRenderer* r = spark.renderer.Get();
    spark.age += dt;
    if (r == nullptr || spark.age >= spark.life) {
      Hide(spark);
      continue;
    }
    platform::Transform& t = r->gameObject->transform;
    t.SetPosition(t.Position() + spark.velocity * dt);
    t.SetRotation(t.Rotation() + spark.spin * dt);
    spark.velocity = spark.velocity * keep;
    spark.velocity.y -= kGravity * dt;
    const float left = 1.0f - spark.age / spark.life;
    const float scale = spark.size * (0.35f + 0.65f * left);
    t.localScale = {scale, scale};
    r->color = {spark.color.r, spark.color.g, spark.color.b, spark.color.a * std::min(1.0f, 2.0f * left)};
  }
}

void CatchBurst::Hide(Spark& spark) const {
  spark.life = 0.0f;
  if (platform::SpriteRenderer* r = spark.renderer.Get()) r->color.a = 0.0f;
}

int CatchBurst::LiveSparks() const {
  return static_cast<int>(
      std::count_if(sparks_.begin(), sparks_.end(), [](const Spark& s) { return s.life > 0.0f; }));
}

void CatchBurst::Describe(nlohmann::json& out) const {
  out["liveSparks"] = LiveSparks();
}
