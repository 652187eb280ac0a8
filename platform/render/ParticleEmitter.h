// ParticleEmitter draws many short-lived copies of one sprite from a single component: a fixed
// pool of particles in world space, each with its place, velocity, colour, size and spin, aged and
// moved by Step and drawn by the render system as one sprite each. Emitting into a full pool takes
// over the oldest particle, so the pool never grows and a burst allocates nothing.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Types.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace platform {

class ParticleEmitter : public Component {
 public:
  struct Particle {
    Vec2 position{};
    Vec2 velocity{};  // world units per second
    Color color = Color::White();
    float size = 1.0f;      // scale of the sprite at birth
    float rotation = 0.0f;  // degrees
    float spin = 0.0f;      // degrees per second
    float age = 0.0f;
    float life = 0.0f;  // seconds; a particle whose age has reached it is gone
    bool Alive() const { return age < life; }
  };

  explicit ParticleEmitter(int capacity = 64);

  std::shared_ptr<Sprite> sprite;
  int sortingOrder = 0;
  float gravity = 0.0f;  // world units per second squared, pulling down
  float drag = 1.0f;     // share of its speed a particle keeps over one second
  float endSize = 1.0f;  // size at the end of a life, as a share of the size at birth

  // Starts a particle with age 0.
  void Emit(const Particle& particle);
  // Ages and moves every live particle by `dt` seconds; nothing happens for dt <= 0.
  void Step(float dt);
  void Clear();

  int Capacity() const { return static_cast<int>(particles_.size()); }
  int LiveCount() const;
  const std::vector<Particle>& Particles() const { return particles_; }
  // How a live particle is drawn now: full colour for the first half of its life, then fading
  // out; its size going from its own to endSize of it.
  Color DrawnColor(const Particle& particle) const;
  SpriteQuad Quad(const Particle& particle) const;

  const char* TypeName() const override { return "ParticleEmitter"; }
  void Describe(nlohmann::json& out) const override;

 private:
  std::vector<Particle> particles_;
  int next_ = 0;
};

}  // namespace platform
