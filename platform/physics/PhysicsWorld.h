// The 2D physics world of an engine. Each fixed step it pushes script-moved transforms into the
// bodies, steps the simulation, writes body positions back into the transforms and then calls
// OnTriggerEntered on the scripts of both objects of every trigger overlap that began in that
// step. It also answers box casts, ray casts and box overlaps, filtered by object layer.
//
// Scripts reach it as engine().Service<PhysicsWorld>() or through the Physics2D helpers below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/core/Types.h"

namespace platform {

class Collider;
class Rigidbody2D;
namespace physics_detail {
struct WorldImpl;
}  // namespace physics_detail

// Layer masks: bit n stands for objects whose `layer` is n (0-31).
inline constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;
constexpr std::uint32_t LayerBit(int layer) {
  return (layer >= 0 && layer < 32) ? (std::uint32_t{1} << layer) : 0u;
}

// What a cast or ray found. `collider` is valid for the rest of the frame at least (removal
// waits for the end of the frame).
struct RaycastHit2D {
  Collider* collider = nullptr;
  Vec2 point{};           // where the shapes first touch
  Vec2 normal{};          // the surface normal of what was hit, facing the caster
  float distance = 0.0f;  // how far the shape travelled before touching; 0 when it started inside
  float fraction = 0.0f;  // distance / the cast's length
};

class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Makes a world and registers it as the engine's physics service and frame system. Install it
  // before objects with bodies are created: a body made without a world does not simulate.
  static std::shared_ptr<PhysicsWorld> Install(Engine& engine);

  Vec2 Gravity() const;
  void SetGravity(Vec2 gravity);
  // Whether casts, rays and overlaps see trigger colliders.
  bool queriesHitTriggers = true;
  int velocityIterations = 8;
  int positionIterations = 3;

  // One physics step of `dt` scaled seconds, then the trigger calls.
  void OnFixedStep(float dt) override;
  // Pushes transforms moved by scripts into their bodies now rather than before the next step.
  void SyncTransforms();

  // Sweeps a box of `size` centred at `origin`, turned by `angleDegrees`, along `direction` over
  // `distance`, and returns the nearest collider on a layer in `layerMask`. A collider that
  // already overlaps the box at the start is a hit at distance 0.
  std::optional<RaycastHit2D> BoxCast(Vec2 origin, Vec2 size, float angleDegrees, Vec2 direction,
                                      float distance, std::uint32_t layerMask = AllLayers);
  // The nearest collider crossed by the ray; a ray starting inside a shape does not hit it.
  std::optional<RaycastHit2D> Raycast(Vec2 origin, Vec2 direction, float distance,
                                      std::uint32_t layerMask = AllLayers);
  // A collider overlapping the box, or null.
  Collider* OverlapBox(Vec2 center, Vec2 size, float angleDegrees, std::uint32_t layerMask = AllLayers);

  // Colliders on layers `a` and `b` (the same layer when a == b) never touch or trigger each
  // other. Pairs already touching keep their contact until they part; set it up with the scene.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;

  // Counts for tests and the object dump.
  std::size_t BodyCount() const;
  std::size_t StepCount() const;

  // --- used by Rigidbody2D and the colliders ---
  void ActivateBody(Rigidbody2D& rb);
  void DeactivateBody(Rigidbody2D& rb);
  void RemoveBody(Rigidbody2D& rb);
  void BodySettingsChanged(Rigidbody2D& rb);
  void ActivateCollider(Collider& c);
  void DeactivateCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void ColliderChanged(Collider& c);

 private:
  Engine* engine_;
  std::unique_ptr<physics_detail::WorldImpl> impl_;
};

// Queries on the current engine's physics world; with no world installed nothing is hit.
struct Physics2D {
  static std::optional<RaycastHit2D> BoxCast(Vec2 origin, Vec2 size, float angleDegrees, Vec2 direction,
                                             float distance, std::uint32_t layerMask = AllLayers);
  static std::optional<RaycastHit2D> Raycast(Vec2 origin, Vec2 direction, float distance,
                                             std::uint32_t layerMask = AllLayers);
  static Collider* OverlapBox(Vec2 center, Vec2 size, float angleDegrees,
                              std::uint32_t layerMask = AllLayers);
};

}  // namespace platform
