// The physics world: body bookkeeping, the fixed step with its transform exchange and trigger
// calls, and the shape queries.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameScript.h"
#include "platform/physics/PhysicsInternal.h"

namespace platform {

namespace physics_detail {

namespace {

// Smallest half extent or radius a shape is built with: below it Box2D welds the corners
// together and the shape degenerates.
constexpr float kMinExtent = 0.5f * b2_linearSlop;

bool Finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

// NaN, infinity, zero and negative values all come out as the minimum, so Box2D is never handed a
// degenerate shape.
float SafeExtent(float v) {
  return (std::isfinite(v) && v > kMinExtent) ? v : kMinExtent;
}

// Walks from the object itself up to the root, so an object counts as going away as soon as one of
// its ancestors does.
bool AncestorPendingRemoval(const GameObject* o) {
  for (; o != nullptr; o = o->Parent()) {
    if (o->IsPendingRemoval() || o->IsRemoved()) return true;
  }
  return false;
}

// Box2D rounds polygons with a skin so resting shapes keep a small gap; queries use the bare
// geometry so a cast reports where the shapes really meet.
void MakeProxy(b2DistanceProxy& proxy, const b2Shape* shape, int child) {
  proxy.Set(shape, child);
  // A circle keeps its radius, because there the radius is the geometry itself and not a skin.
  if (shape->GetType() == b2Shape::e_polygon) proxy.m_radius = 0.0f;
}

b2Transform MakeTransform(Vec2 p, float degrees) {
  b2Transform xf;
  xf.Set(ToB2(p), degrees * kRadiansPerDegree);
  return xf;
}

struct FixtureCollector : b2QueryCallback {
  std::vector<b2Fixture*>* out = nullptr;
  bool ReportFixture(b2Fixture* fixture) override {
    out->push_back(fixture);
    // True tells Box2D to go on, so the list ends up with every candidate and not just the first.
    return true;
  }
};

// Distance at which two shapes count as touching.
constexpr float kTouchTolerance = 0.1f * b2_linearSlop;

// Sweeps proxy B from xfB along `dir` (unit length) over at most `maxDistance` against the
// fixed proxy A. For two convex shapes under pure translation the gap is a convex function of the
// distance travelled, so Newton steps approach the first touch from before it and never pass it.
bool SweepProxy(const b2DistanceProxy& a, const b2Transform& xfA, const b2DistanceProxy& b, b2Transform xfB,
                b2Vec2 dir, float maxDistance, float& travelled, b2Vec2& normal, b2Vec2& point) {
  b2DistanceInput in;
  in.proxyA = a;
  in.proxyB = b;
  in.transformA = xfA;
  in.useRadii = true;
  b2SimplexCache cache;
  // An empty cache makes the first distance call start from scratch; later iterations reuse what
  // the previous one left, as the shapes have moved only a little.
  cache.count = 0;
  const b2Vec2 start = xfB.p;
  float t = 0.0f;
  // Reported when the shapes already touch at the start, where the gap is too small to give a
  // direction of its own.
  b2Vec2 lastNormal = -dir;
  for (int iter = 0; iter < 32; ++iter) {
    xfB.p = start + t * dir;
    in.transformB = xfB;
    b2DistanceOutput out;
    b2Distance(&out, &cache, &in);
    if (out.distance <= kTouchTolerance) {
      travelled = t;
      normal = lastNormal;
      point = out.pointA;
      return true;
    }
    // Unit vector from A towards B. The division holds because a gap within the touch tolerance
    // has returned above.
    b2Vec2 n = (1.0f / out.distance) * (out.pointB - out.pointA);
    float rate = b2Dot(dir, n);        // change of the gap per unit travelled
    // As the gap is convex in the distance travelled, one that is not shrinking here cannot shrink
    // further on, so the sweep can stop at once.
    if (rate >= -1e-6f) return false;  // moving apart or alongside: the gap never closes
    lastNormal = n;
    // Travel needed to close the gap at the present rate: a gap of 2 met head on (rate -1)
    // advances 2, while at rate -0.5 it advances 4.
    t += out.distance / -rate;
    // The steps never pass the first touch, so once they exceed the range the touch lies beyond it
    // as well. With a range of zero only the starting position is tested.
    if (t > maxDistance) return false;
  }
  // A gap that 32 steps have not brought within the tolerance is reported as a miss.
  return false;
}

}  // namespace

bool LayerFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  // Box2D's own category, mask and group rules come first; the layer table can only forbid further
  // pairs, not allow one they refuse.
  if (!b2ContactFilter::ShouldCollide(a, b)) return false;
  auto* ca = reinterpret_cast<Collider*>(a->GetUserData().pointer);
  auto* cb = reinterpret_cast<Collider*>(b->GetUserData().pointer);
  if (ca == nullptr || cb == nullptr || ca->gameObject == nullptr || cb->gameObject == nullptr) return true;
  int la = ca->gameObject->layer, lb = cb->gameObject->layer;
  // A layer outside 0 to 31 has no bit in the table, so such an object collides with every layer.
  if (la < 0 || la >= 32 || lb < 0 || lb >= 32) return true;
  // Looking one way is enough, because IgnoreLayerCollision writes both directions of a pair.
  return (ignored[la] & LayerBit(lb)) == 0;
}

// The Box2D world keeps plain pointers to this object as listener and to layerFilter, so neither
// may move while the world exists. Records are held by unique_ptr, so their addresses survive
// growth of the vector.
WorldImpl::WorldImpl(Engine& e) : engine(&e), world(b2Vec2(0.0f, -9.81f)) {
  world.SetContactListener(this);
  world.SetContactFilter(&layerFilter);
  records.reserve(512);
  contacts.reserve(256);
  dispatching.reserve(256);
  queryScratch.reserve(64);
}

WorldImpl::~WorldImpl() {
  // Components that outlive the world lose their links; b2World frees the bodies.
  for (auto& r : records) {
    if (r->rigidbody != nullptr) r->rigidbody->record_ = nullptr;
    for (Collider* c : r->colliders) {
      c->record_ = nullptr;
      c->fixture_ = nullptr;
    }
  }
  world.SetContactListener(nullptr);
  world.SetContactFilter(nullptr);
}

// Runs inside the step, while Box2D forbids creating or destroying bodies, so the overlap is only
// noted here and Dispatch calls the scripts afterwards. Pairs of two solid shapes are not
// recorded.
void WorldImpl::BeginContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  if (!fa->IsSensor() && !fb->IsSensor()) return;
  auto* ca = reinterpret_cast<Collider*>(fa->GetUserData().pointer);
  auto* cb = reinterpret_cast<Collider*>(fb->GetUserData().pointer);
  if (ca == nullptr || cb == nullptr) return;
  // Held as Ref because a script called for an earlier contact may remove a collider before this
  // one is delivered.
  contacts.push_back({Ref<Collider>(ca), Ref<Collider>(cb)});
}

// Makes the body and its record from the object's present pose, static when rb is null. The links
// from the components back to the record are left to the callers.
BodyRecord* WorldImpl::CreateRecord(GameObject* object, Rigidbody2D* rb) {
  auto rec = std::make_unique<BodyRecord>();
  const Transform& t = object->transform;
  Vec2 p = t.Position();
  float rot = t.Rotation();
  if (!Finite(p) || !std::isfinite(rot)) {
    engine->log.Write("physics: \"" + object->Path() +
                      "\" has no valid position; its body starts at the origin");
    p = {};
    rot = 0.0f;
  }
  b2BodyDef bd;
  bd.position = ToB2(p);
  bd.angle = rot * kRadiansPerDegree;
  bd.type = b2_staticBody;
  if (rb != nullptr) {
    const Rigidbody2DDef& d = rb->def_;
    bd.type = d.bodyType == RigidbodyType2D::Dynamic     ? b2_dynamicBody
              : d.bodyType == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                         : b2_staticBody;
    bd.gravityScale = d.gravityScale;
    bd.fixedRotation = d.fixedRotation;
    bd.linearDamping = d.linearDamping;
    bd.angularDamping = d.angularDamping;
    bd.linearVelocity = ToB2(d.velocity);
    bd.angularVelocity = d.angularVelocity * kRadiansPerDegree;
    bd.bullet = d.bullet;
  }
  // The address is that of the heap record, which stays the same when the unique_ptr is moved into
  // the list below.
  bd.userData.pointer = reinterpret_cast<uintptr_t>(rec.get());
  rec->body = world.CreateBody(&bd);
  rec->object = object;
  rec->rigidbody = rb;
  // Storing the pose the body was given keeps the next push from seeing a move. After the fallback
  // to the origin the transform does differ, and that push writes the origin back into it.
  rec->syncedPosition = p;
  rec->syncedRotation = rot;
  rec->syncedScale = t.LossyScale();
  rec->slot = records.size();
  records.push_back(std::move(rec));
  return records.back().get();
}

// Links are cleared before the body goes, since destroying it frees the fixtures the colliders
// point to. The record itself is freed too, so callers must not use r afterwards.
void WorldImpl::DestroyRecord(BodyRecord* r) {
  for (Collider* c : r->colliders) {
    c->fixture_ = nullptr;
    c->record_ = nullptr;
  }
  if (r->rigidbody != nullptr) r->rigidbody->record_ = nullptr;
  world.DestroyBody(r->body);  // also destroys the fixtures
  std::size_t slot = r->slot;
  // Fills the hole with the last record instead of shifting the rest: removing slot 1 of 5 moves
  // the record from slot 4 to slot 1 and corrects its index. The move frees r, which is why slot
  // was copied first.
  if (slot + 1 != records.size()) {
    records[slot] = std::move(records.back());
    records[slot]->slot = slot;
  }
  records.pop_back();
}

// The object holds no link to its static body, so it is found through any sibling collider already
// attached to one. Null means that no such sibling exists yet.
BodyRecord* WorldImpl::StaticRecordOf(GameObject* object) {
  for (const auto& comp : object->Components()) {
    auto* c = dynamic_cast<Collider*>(comp.get());
    if (c != nullptr && c->record_ != nullptr && c->record_->rigidbody == nullptr) return c->record_;
  }
  return nullptr;
}

BodyRecord* WorldImpl::EnsureBodyRecord(Rigidbody2D& rb) {
  if (rb.record_ != nullptr) return rb.record_;
  // The link must be set before the colliders are attached: AttachCollider calls back into this
  // method, which then returns at its first line instead of creating a second body.
  rb.record_ = CreateRecord(rb.gameObject, &rb);
  // Colliders that were static until now move onto the new body.
  AttachActiveColliders(rb.gameObject);
  return rb.record_;
}

// Carries changed settings over to a living body. Velocities are not touched, so changing the
// damping, say, does not stop a moving body.
void WorldImpl::ApplyBodySettings(BodyRecord& r, const Rigidbody2DDef& d) {
  b2BodyType type = d.bodyType == RigidbodyType2D::Dynamic     ? b2_dynamicBody
                    : d.bodyType == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                               : b2_staticBody;
  if (r.body->GetType() != type) r.body->SetType(type);
  r.body->SetGravityScale(d.gravityScale);
  r.body->SetFixedRotation(d.fixedRotation);
  r.body->SetLinearDamping(d.linearDamping);
  r.body->SetAngularDamping(d.angularDamping);
  r.body->SetBullet(d.bullet);
}

void WorldImpl::AttachActiveColliders(GameObject* object) {
  const auto& comps = object->Components();
  for (std::size_t i = 0; i < comps.size(); ++i) {
    auto* c = dynamic_cast<Collider*>(comps[i].get());
    // Colliders not yet created or not active are passed over; they join through their own
    // activation.
    if (c != nullptr && c->WasCreated() && c->IsActiveAndEnabled()) AttachCollider(*c);
  }
}

void WorldImpl::AttachCollider(Collider& c) {
  GameObject* o = c.gameObject;
  auto* rb = o->GetComponent<Rigidbody2D>();
  // A disabled or departed Rigidbody2D counts as absent, so the collider goes to the object's
  // static body instead.
  if (rb != nullptr && (!rb->Enabled() || rb->gone_)) rb = nullptr;
  BodyRecord* target = nullptr;
  if (rb != nullptr) {
    target = EnsureBodyRecord(*rb);
  } else {
    target = StaticRecordOf(o);
    if (target == nullptr) target = CreateRecord(o, nullptr);
  }
  if (c.record_ == target) return;  // creating the body attached it already
  // Leaving the old body may destroy it when it was static and this was its last collider. The
  // target is a different record at this point, so it is unaffected.
  if (c.record_ != nullptr) DetachCollider(c);
  target->colliders.push_back(&c);
  c.record_ = target;
  BuildFixture(*target, c);
}

void WorldImpl::DetachCollider(Collider& c) {
  BodyRecord* r = c.record_;
  if (r == nullptr) return;
  // Must come before record_ is cleared, because DestroyFixture reaches the body through it.
  DestroyFixture(c);
  std::erase(r->colliders, &c);
  c.record_ = nullptr;
  // A static body exists only to carry colliders and goes with the last one; a Rigidbody2D's body
  // stays even when it has none.
  if (r->rigidbody == nullptr && r->colliders.empty()) DestroyRecord(r);
}

// Works out the shape for a given scale without touching the simulation, so building, rescaling
// and Bounds all agree on the result.
ScaledShape WorldImpl::ShapeFor(const Collider& c, Vec2 scale) {
  if (!Finite(scale)) scale = {1.0f, 1.0f};
  ScaledShape s;
  // The centre keeps the sign of the scale while the extents drop it: a box of size (1, 2) and
  // offset (0.5, 0) at scale (-2, 1) gets centre (-1, 0) and half extents (1, 1).
  s.center = {c.offset_.x * scale.x, c.offset_.y * scale.y};
  if (!Finite(s.center)) s.center = {};
  if (c.shape_ == ColliderShape2D::Box) {
    s.half = {SafeExtent(std::fabs(c.boxSize_.x * scale.x) * 0.5f),
              SafeExtent(std::fabs(c.boxSize_.y * scale.y) * 0.5f)};
  } else {
    // A circle cannot become an ellipse, so the larger axis decides: radius 0.5 at scale (1, 3) is
    // built as 1.5.
    s.radius = SafeExtent(c.radius_ * std::max(std::fabs(scale.x), std::fabs(scale.y)));
  }
  return s;
}

// Reads every parameter from the collider's fields, so values set while it was out of the
// simulation take effect here. Any old fixture must already be destroyed, as fixture_ is simply
// overwritten.
void WorldImpl::BuildFixture(BodyRecord& r, Collider& c) {
  ScaledShape s = ShapeFor(c, r.object->transform.LossyScale());
  b2PolygonShape box;
  b2CircleShape circle;
  b2FixtureDef fd;
  if (c.shape_ == ColliderShape2D::Box) {
    box.SetAsBox(s.half.x, s.half.y, ToB2(s.center), 0.0f);
    fd.shape = &box;
  } else {
    circle.m_radius = s.radius;
    circle.m_p = ToB2(s.center);
    fd.shape = &circle;
  }
  fd.isSensor = c.isTrigger_;
  fd.friction = c.friction_;
  fd.restitution = c.bounciness_;
  fd.density = c.density_;
  fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  c.fixture_ = r.body->CreateFixture(&fd);
  // Remembered so that Rescale can tell whether a new scale really changes the shape.
  c.builtHalf_ = s.half;
  c.builtCenter_ = s.center;
  c.builtRadius_ = s.radius;
}

// Leaves record_ set, so the collider still belongs to its body and BuildFixture can follow
// directly.
void WorldImpl::DestroyFixture(Collider& c) {
  if (c.fixture_ == nullptr || c.record_ == nullptr) return;
  c.record_->body->DestroyFixture(c.fixture_);
  c.fixture_ = nullptr;
}

void WorldImpl::AttachWaiting() {
  if (waiting.empty()) return;
  std::vector<Ref<Collider>> batch;
  // Swapped out first, so each entry is tried once. Those gone, already attached or inactive are
  // dropped; an inactive one attaches through ActivateCollider when it wakes.
  batch.swap(waiting);
  for (const auto& ref : batch) {
    Collider* c = ref.Get();
    if (c != nullptr && c->record_ == nullptr && c->WasCreated() && c->IsActiveAndEnabled())
      AttachCollider(*c);
  }
}

void WorldImpl::Rescale(BodyRecord& r) {
  for (Collider* c : r.colliders) {
    // Mirroring flips the sign of an x offset, so a shape that is off centre in x does get
    // rebuilt. Rebuilding leaves r.colliders unchanged, which keeps this loop valid.
    ScaledShape s = ShapeFor(*c, r.syncedScale);
    // A mirrored object keeps the same shape and so keeps its contacts.
    if (s.half == c->builtHalf_ && s.center == c->builtCenter_ && s.radius == c->builtRadius_) continue;
    DestroyFixture(*c);
    BuildFixture(r, *c);
  }
}

// Brings script changes into the simulation in a fixed order: waiting colliders, then pose, scale
// and finally a pending move, which is therefore measured from the updated position.
void WorldImpl::PushTransforms(float dt) {
  AttachWaiting();
  for (const auto& up : records) {
    BodyRecord& r = *up;
    const Transform& t = r.object->transform;
    Vec2 p = t.Position();
    float rot = t.Rotation();
    // Exact comparison is intended: the synced values are copies of what the transform last held,
    // so any difference is a change made since.
    if (p != r.syncedPosition || rot != r.syncedRotation) {
      if (Finite(p) && std::isfinite(rot)) {
        r.body->SetTransform(ToB2(p), rot * kRadiansPerDegree);
        // A sleeping body would otherwise stay asleep at its new place and not react to what is
        // around it there.
        if (r.body->GetType() != b2_staticBody) r.body->SetAwake(true);
        r.syncedPosition = p;
        r.syncedRotation = rot;
      } else {
        engine->log.Write("physics: \"" + r.object->Path() +
                          "\" was moved to an invalid position; it stays where it was");
        r.object->transform.SetPosition(r.syncedPosition);
        r.object->transform.SetRotation(r.syncedRotation);
      }
    }
    Vec2 scale = t.LossyScale();
    if (scale != r.syncedScale) {
      r.syncedScale = scale;
      Rescale(r);
    }
    if (r.movePending) {
      r.movePending = false;
      b2Body* b = r.body;
      b2Vec2 travel = ToB2(r.moveTarget) - b->GetPosition();
      // Box2D caps a body's travel per step; a longer move can only be a jump.
      bool withinReach = travel.Length() < 0.9f * b2_maxTranslation;
      if (b->GetType() == b2_kinematicBody && dt > 0.0f && withinReach) {
        // Travelling there, rather than jumping, lets the body carry what stands on it.
        r.velocityBeforeMove = b->GetLinearVelocity();
        r.restoreVelocity = true;
        // The speed that covers the travel in exactly one step: 0.1 units with dt 0.02 gives 5
        // units per second. PullTransforms puts the old velocity back.
        b->SetLinearVelocity((1.0f / dt) * travel);
        b->SetAwake(true);
      } else {
        // The synced pose is left alone, so the next pull sees the body's new place as a
        // difference and writes it to the transform.
        b->SetTransform(ToB2(r.moveTarget), b->GetAngle());
        if (b->GetType() != b2_staticBody) b->SetAwake(true);
      }
    }
  }
}

void WorldImpl::PullTransforms() {
  for (const auto& up : records) {
    BodyRecord& r = *up;
    // The static bodies of plain colliders follow their object and never lead it, so there is
    // nothing to read back.
    if (r.rigidbody == nullptr) continue;
    b2Body* b = r.body;
    // Done before the unmoved check below, because a body that did not move must get its own
    // velocity back as well.
    if (r.restoreVelocity) {
      b->SetLinearVelocity(r.velocityBeforeMove);
      r.restoreVelocity = false;
    }
    const b2Transform& xf = b->GetTransform();
    Vec2 p{xf.p.x, xf.p.y};
    float rot = b->GetAngle() * kDegreesPerRadian;
    // A body that rested through the step leaves its transform unwritten.
    if (p == r.syncedPosition && rot == r.syncedRotation) continue;
    Transform& t = r.object->transform;
    // Without a parent, local and world pose are the same, so the values are stored directly and
    // match the synced ones exactly.
    if (r.object->Parent() == nullptr) {
      t.localPosition = p;
      t.localRotation = rot;
      r.syncedPosition = p;
      r.syncedRotation = rot;
    } else {
      t.SetPosition(p);
      t.SetRotation(rot);
      // Read back: going through the parent may round, and a difference would look like a move.
      r.syncedPosition = t.Position();
      r.syncedRotation = t.Rotation();
    }
  }
}

void WorldImpl::Dispatch() {
  if (contacts.empty()) return;
  // Calls made below may start new contacts only in a later step; those land in `contacts`.
  dispatching.swap(contacts);
  for (const PendingContact& pc : dispatching) {
    // Both sides are told, each with the other as argument. The second call checks again, since
    // the first may have removed or disabled either collider.
    Deliver(pc.a, pc.b);
    Deliver(pc.b, pc.a);
  }
  dispatching.clear();
}

void WorldImpl::Deliver(const Ref<Collider>& receiver, const Ref<Collider>& other) {
  Collider* self = receiver.Get();
  if (self == nullptr) return;
  GameObject* o = self->gameObject;
  const auto& comps = o->Components();
  // By index: a script may add components while it handles the call.
  for (std::size_t i = 0; i < comps.size(); ++i) {
    // An earlier call may have removed or deactivated either side.
    Collider* otherCollider = other.Get();
    if (otherCollider == nullptr || !self->IsActiveAndEnabled() || AncestorPendingRemoval(o)) return;
    auto* script = dynamic_cast<GameScript*>(comps[i].get());
    // Disabled scripts are skipped one by one, while the checks above end the delivery for the
    // whole object.
    if (script == nullptr || !script->IsActiveAndEnabled()) continue;
    script->OnTriggerEntered(*otherCollider);
  }
}

// Queries go by the caller's mask and the trigger switch alone; the ignored layer pairs concern
// collisions and play no part here.
bool WorldImpl::PassesFilter(b2Fixture* f, std::uint32_t mask, bool hitTriggers) const {
  auto* c = reinterpret_cast<const Collider*>(f->GetUserData().pointer);
  if (c == nullptr || c->gameObject == nullptr) return false;
  if (f->IsSensor() && !hitTriggers) return false;
  return (mask & LayerBit(c->gameObject->layer)) != 0;
}

// Gathers candidates by bounding box only, so some may not really touch and callers test the
// geometry themselves. The result lives in queryScratch until the next query replaces it.
void WorldImpl::Query(const b2AABB& box) {
  queryScratch.clear();
  FixtureCollector collector;
  collector.out = &queryScratch;
  world.QueryAABB(&collector, box);
}

}  // namespace physics_detail

using namespace physics_detail;

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(&engine), impl_(std::make_unique<WorldImpl>(engine)) {}

PhysicsWorld::~PhysicsWorld() {
  // While the engine itself is being torn down its system list is already gone.
  if (Engine::HasCurrent() && &Engine::Current() == engine_) engine_->RemoveSystem(this);
}

std::shared_ptr<PhysicsWorld> PhysicsWorld::Install(Engine& engine) {
  auto world = std::make_shared<PhysicsWorld>(engine);
  engine.SetService<PhysicsWorld>(world);
  // The engine's system list is handed a plain pointer, which the destructor takes out again.
  engine.AddSystem(world.get());
  return world;
}

Vec2 PhysicsWorld::Gravity() const {
  return FromB2(impl_->world.GetGravity());
}

void PhysicsWorld::SetGravity(Vec2 gravity) {
  if (!Finite(gravity)) {
    engine_->log.Write("physics: ignoring an invalid gravity");
    return;
  }
  impl_->world.SetGravity(ToB2(gravity));
}

void PhysicsWorld::OnFixedStep(float dt) {
  // Zero, negative, NaN and infinite steps do nothing at all; script moves stay pending for the
  // next valid step.
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  // The order matters: script moves go in before the step, results are written to the transforms
  // after it, and trigger calls come last so that scripts see the new positions and may change
  // bodies freely.
  impl_->PushTransforms(dt);
  impl_->world.Step(dt, velocityIterations, positionIterations);
  ++impl_->steps;
  impl_->PullTransforms();
  impl_->Dispatch();
}

void PhysicsWorld::SyncTransforms() {
  // A dt of zero makes pending moves jump to their target, since no step follows in which a body
  // could travel there.
  impl_->PushTransforms(0.0f);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  // Both directions are written because the filter looks up just one: ignoring layers 3 and 5 sets
  // bit 5 in row 3 and bit 3 in row 5.
  auto set = [ignore](std::uint32_t& bits, int layer) {
    bits = ignore ? (bits | LayerBit(layer)) : (bits & ~LayerBit(layer));
  };
  set(impl_->layerFilter.ignored[a], b);
  set(impl_->layerFilter.ignored[b], a);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return (impl_->layerFilter.ignored[a] & LayerBit(b)) != 0;
}

std::size_t PhysicsWorld::BodyCount() const {
  return impl_->records.size();
}
std::size_t PhysicsWorld::StepCount() const {
  return impl_->steps;
}

std::optional<RaycastHit2D> PhysicsWorld::BoxCast(Vec2 origin, Vec2 size, float angleDegrees, Vec2 direction,
                                                  float distance, std::uint32_t layerMask) {
  // Infinity is allowed as a distance and clamped below; NaN is not, because clamp would let it
  // through.
  if (!Finite(origin) || !Finite(size) || !std::isfinite(angleDegrees) || !Finite(direction) ||
      std::isnan(distance)) {
    engine_->log.Write("physics: a box cast with invalid numbers hits nothing");
    return std::nullopt;
  }
  // Colliders whose body was just removed become static here, so the cast can hit them without
  // waiting for a step.
  impl_->AttachWaiting();
  // Casts "to infinity" stop at a distance far beyond any arena.
  distance = std::clamp(distance, 0.0f, 1.0e5f);
  float len = direction.Length();
  b2Vec2 dir = len > 0.0f ? b2Vec2(direction.x / len, direction.y / len) : b2Vec2(0.0f, -1.0f);
  if (len == 0.0f) distance = 0.0f;

  b2PolygonShape box;
  box.SetAsBox(SafeExtent(std::fabs(size.x) * 0.5f), SafeExtent(std::fabs(size.y) * 0.5f));
  b2Transform xfB = MakeTransform(origin, angleDegrees);
  b2AABB start;
  b2AABB end;
  box.ComputeAABB(&start, xfB, 0);
  end.lowerBound = start.lowerBound + distance * dir;
  end.upperBound = start.upperBound + distance * dir;
  b2AABB swept;
  // The box around the start and end positions holds every position between them: a unit box cast
  // 3 to the right from the origin spans about -0.5 to 3.5 in x.
  swept.Combine(start, end);
  impl_->Query(swept);

  b2DistanceProxy proxyB;
  MakeProxy(proxyB, &box, 0);
  std::optional<RaycastHit2D> best;
  for (b2Fixture* f : impl_->queryScratch) {
    if (!impl_->PassesFilter(f, layerMask, queriesHitTriggers)) continue;
    const b2Shape* shape = f->GetShape();
    // Shapes are tested where their bodies are, so a transform changed by a script counts only
    // after SyncTransforms or the next step.
    const b2Transform& xfA = f->GetBody()->GetTransform();
    for (int child = 0; child < shape->GetChildCount(); ++child) {
      b2DistanceProxy proxyA;
      MakeProxy(proxyA, shape, child);
      float travelled = 0.0f;
      b2Vec2 normal;
      b2Vec2 point;
      if (!SweepProxy(proxyA, xfA, proxyB, xfB, dir, distance, travelled, normal, point)) continue;
      // On equal distances the first one found is kept.
      if (best && best->distance <= travelled) continue;
      RaycastHit2D hit;
      hit.collider = reinterpret_cast<Collider*>(f->GetUserData().pointer);
      hit.point = FromB2(point);
      hit.normal = FromB2(normal);
      hit.distance = travelled;
      hit.fraction = distance > 0.0f ? travelled / distance : 0.0f;
      best = hit;
    }
  }
  return best;
}

namespace {
struct ClosestRay : b2RayCastCallback {
  physics_detail::WorldImpl* impl = nullptr;
  std::uint32_t mask = AllLayers;
  bool hitTriggers = true;
  b2Fixture* fixture = nullptr;
  b2Vec2 point{0.0f, 0.0f};
  b2Vec2 normal{0.0f, 0.0f};
  float fraction = 1.0f;
  float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
    if (!impl->PassesFilter(f, mask, hitTriggers)) return -1.0f;  // ignore this one, keep going
    // Box2D reports hits in no particular order, but each accepted one shortens the ray, so the
    // last one stored is the nearest.
    fixture = f;
    point = p;
    normal = n;
    fraction = frac;
    return frac;  // only something nearer can replace it
  }
};
}  // namespace

std::optional<RaycastHit2D> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance,
                                                  std::uint32_t layerMask) {
  if (!Finite(origin) || !Finite(direction) || std::isnan(distance)) {
    engine_->log.Write("physics: a ray cast with invalid numbers hits nothing");
    return std::nullopt;
  }
  impl_->AttachWaiting();
  distance = std::clamp(distance, 0.0f, 1.0e5f);
  float len = direction.Length();
  // Box2D needs a ray with some length, so an empty one is answered here as a miss.
  if (len == 0.0f || distance == 0.0f) return std::nullopt;
  // The direction need not be unit length: (3, 4) with distance 10 is scaled by 10 / 5 and ends at
  // an offset of (6, 8).
  Vec2 end = origin + direction * (distance / len);
  ClosestRay cb;
  cb.impl = impl_.get();
  cb.mask = layerMask;
  cb.hitTriggers = queriesHitTriggers;
  impl_->world.RayCast(&cb, ToB2(origin), ToB2(end));
  if (cb.fixture == nullptr) return std::nullopt;
  RaycastHit2D hit;
  hit.collider = reinterpret_cast<Collider*>(cb.fixture->GetUserData().pointer);
  hit.point = FromB2(cb.point);
  hit.normal = FromB2(cb.normal);
  hit.fraction = cb.fraction;
  // The fraction is of the clamped distance, so 0.25 of a ray of 10 is 2.5 units.
  hit.distance = cb.fraction * distance;
  return hit;
}

// Returns the first match in the order the broad phase lists them, which need not be the nearest.
// Shapes that just touch count as overlapping.
Collider* PhysicsWorld::OverlapBox(Vec2 center, Vec2 size, float angleDegrees, std::uint32_t layerMask) {
  if (!Finite(center) || !Finite(size) || !std::isfinite(angleDegrees)) {
    engine_->log.Write("physics: a box overlap with invalid numbers finds nothing");
    return nullptr;
  }
  impl_->AttachWaiting();
  b2PolygonShape box;
  box.SetAsBox(SafeExtent(std::fabs(size.x) * 0.5f), SafeExtent(std::fabs(size.y) * 0.5f));
  b2Transform xfB = MakeTransform(center, angleDegrees);
  b2AABB aabb;
  box.ComputeAABB(&aabb, xfB, 0);
  impl_->Query(aabb);
  b2DistanceProxy proxyB;
  MakeProxy(proxyB, &box, 0);
  for (b2Fixture* f : impl_->queryScratch) {
    if (!impl_->PassesFilter(f, layerMask, queriesHitTriggers)) continue;
    const b2Shape* shape = f->GetShape();
    for (int child = 0; child < shape->GetChildCount(); ++child) {
      b2DistanceInput in;
      MakeProxy(in.proxyA, shape, child);
      in.proxyB = proxyB;
      in.transformA = f->GetBody()->GetTransform();
      in.transformB = xfB;
      in.useRadii = true;
      b2SimplexCache cache;
      cache.count = 0;
      b2DistanceOutput out;
      b2Distance(&out, &cache, &in);
      if (out.distance <= kTouchTolerance) return reinterpret_cast<Collider*>(f->GetUserData().pointer);
    }
  }
  return nullptr;
}

// --- component requests ---

void PhysicsWorld::ActivateBody(Rigidbody2D& rb) {
  if (rb.gone_) return;
  // A body created by the next line already has the current pose; only one that existed before and
  // was disabled needs it refreshed.
  bool existed = rb.record_ != nullptr;
  BodyRecord* r = impl_->EnsureBodyRecord(rb);
  if (existed && !r->body->IsEnabled()) {
    // The object may have been moved while it was inactive.
    const Transform& t = rb.gameObject->transform;
    Vec2 p = t.Position();
    float rot = t.Rotation();
    if (Finite(p) && std::isfinite(rot)) {
      r->body->SetTransform(ToB2(p), rot * kRadiansPerDegree);
      r->syncedPosition = p;
      r->syncedRotation = rot;
    }
    r->body->SetEnabled(true);
  }
  // Picks up colliders that became active while the body was off. Those already on this body are
  // left as they are.
  impl_->AttachActiveColliders(rb.gameObject);
}

void PhysicsWorld::DeactivateBody(Rigidbody2D& rb) {
  // The body is switched off, not destroyed, so its record, velocity and settings are there when
  // it is activated again.
  if (rb.record_ != nullptr) rb.record_->body->SetEnabled(false);
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb) {
  BodyRecord* r = rb.record_;
  if (r == nullptr) return;
  // Colliders that stay on the object become static at the next step or query; those removed
  // together with the body are gone by then.
  for (Collider* c : r->colliders) impl_->waiting.push_back(Ref<Collider>(c));
  // Comes after the loop, since it frees the collider list that the loop reads. It also clears
  // rb.record_.
  impl_->DestroyRecord(r);
}

void PhysicsWorld::BodySettingsChanged(Rigidbody2D& rb) {
  // Without a body nothing is lost: CreateRecord reads the same settings when one is made.
  if (rb.record_ != nullptr) impl_->ApplyBodySettings(*rb.record_, rb.def_);
}

void PhysicsWorld::ActivateCollider(Collider& c) {
  impl_->AttachCollider(c);
}

void PhysicsWorld::DeactivateCollider(Collider& c) {
  impl_->DetachCollider(c);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  impl_->DetachCollider(c);
  // A collider waiting for a body has no record, so detaching alone would miss it. Its entry is
  // matched by address.
  std::erase_if(impl_->waiting, [&c](const Ref<Collider>& r) { return r.Raw() == &c; });
}

// Swaps the fixture on the same body. The old contacts go with the old fixture, so an overlap that
// still exists begins anew and reports its trigger again.
void PhysicsWorld::ColliderChanged(Collider& c) {
  if (c.record_ == nullptr || c.fixture_ == nullptr) return;
  impl_->DestroyFixture(c);
  impl_->BuildFixture(*c.record_, c);
}

// --- Physics2D ---

namespace {
// Null without an engine or an installed world; the Physics2D calls below then answer as if
// nothing were hit.
PhysicsWorld* CurrentWorld() {
  return Engine::HasCurrent() ? Engine::Current().Service<PhysicsWorld>() : nullptr;
}
}  // namespace

std::optional<RaycastHit2D> Physics2D::BoxCast(Vec2 origin, Vec2 size, float angleDegrees, Vec2 direction,
                                               float distance, std::uint32_t layerMask) {
  PhysicsWorld* w = CurrentWorld();
  return w != nullptr ? w->BoxCast(origin, size, angleDegrees, direction, distance, layerMask) : std::nullopt;
}

std::optional<RaycastHit2D> Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance,
                                               std::uint32_t layerMask) {
  PhysicsWorld* w = CurrentWorld();
  return w != nullptr ? w->Raycast(origin, direction, distance, layerMask) : std::nullopt;
}

Collider* Physics2D::OverlapBox(Vec2 center, Vec2 size, float angleDegrees, std::uint32_t layerMask) {
  PhysicsWorld* w = CurrentWorld();
  return w != nullptr ? w->OverlapBox(center, size, angleDegrees, layerMask) : nullptr;
}

}  // namespace platform
