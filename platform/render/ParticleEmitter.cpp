// The particle pool: emission, stepping and how each particle is drawn.
#include "platform/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

namespace platform {

// The pool gets its full size here. A capacity below 1 becomes 1, so Emit has a slot to write to
// and its modulo never divides by zero.
ParticleEmitter::ParticleEmitter(int capacity)
    : particles_(static_cast<std::size_t>(std::max(1, capacity))) {}

// Slots are used as a ring: with a capacity of 3, the fourth call writes slot 0 again, even if the
// particle there is still alive.
void ParticleEmitter::Emit(const Particle& particle) {
  Particle& p = particles_[static_cast<std::size_t>(next_)];
  p = particle;
  p.age = 0.0f;
  next_ = (next_ + 1) % Capacity();
}

void ParticleEmitter::Step(float dt) {
  // Written as a negation so that a NaN step is turned away too.
  if (!(dt > 0.0f)) return;
  // Raising drag to the power dt makes the slowdown independent of frame rate: a drag of 0.25
  // keeps 0.5 over half a second, and two such steps keep 0.25.
  const float keep = std::pow(std::clamp(drag, 0.0f, 1.0f), dt);
  for (Particle& p : particles_) {
    if (!p.Alive()) continue;
    p.age += dt;
    p.position = p.position + p.velocity * dt;
    p.rotation += p.spin * dt;
    p.velocity = p.velocity * keep;
    p.velocity.y -= gravity * dt;
  }
}

void ParticleEmitter::Clear() {
  for (Particle& p : particles_) p.life = 0.0f;
}

int ParticleEmitter::LiveCount() const {
  return static_cast<int>(
      std::count_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.Alive(); }));
}

Color ParticleEmitter::DrawnColor(const Particle& p) const {
  const float left = p.life > 0.0f ? std::clamp(1.0f - p.age / p.life, 0.0f, 1.0f) : 0.0f;
  Color c = p.color;
  c.a *= std::min(1.0f, 2.0f * left);
  return c;
}

SpriteQuad ParticleEmitter::Quad(const Particle& p) const {
  SpriteQuad q;
  if (!sprite) return q;
  const float t = p.life > 0.0f ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
  const float scale = p.size * (1.0f + (endSize - 1.0f) * t);
  const Vec2 size = sprite->Size() * scale;
  const float radians = p.rotation * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  q.axisX = {c * size.x, s * size.x};
  q.axisY = {-s * size.y, c * size.y};
  // Steps back from the particle's position along both rotated axes by the pivot's share, so the
  // sprite turns and shrinks about its pivot.
  q.origin = p.position - q.axisX * sprite->pivot.x - q.axisY * sprite->pivot.y;
  return q;
}

void ParticleEmitter::Describe(nlohmann::json& out) const {
  out["sprite"] = sprite ? sprite->name : "";
  out["live"] = LiveCount();
  out["capacity"] = Capacity();
}

}  // namespace platform
