// Projection between the world and the screen for the orthographic camera.
#include "platform/render/Camera.h"

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"

namespace platform {

namespace {

Vec2 ScreenSize() {
  Screen& s = Engine::Current().screen();
  return {static_cast<float>(s.Width()), static_cast<float>(s.Height())};
}

// World units per pixel; a degenerate viewport or size projects everything to the centre
// instead of dividing by zero.
float UnitsPerPixel(float orthographicSize, Vec2 viewport) {
  if (!(viewport.y > 0.0f) || !std::isfinite(orthographicSize)) return 0.0f;
  return 2.0f * orthographicSize / viewport.y;
}

}  // namespace

Vec2 Camera::WorldToScreenPoint(Vec2 world) const {
  return WorldToScreenPoint(world, ScreenSize());
}
Vec2 Camera::ScreenToWorldPoint(Vec2 screen) const {
  return ScreenToWorldPoint(screen, ScreenSize());
}

Vec2 Camera::WorldToScreenPoint(Vec2 world, Vec2 viewport) const {
  float upp = UnitsPerPixel(orthographicSize, viewport);
  Vec2 centre = viewport * 0.5f;
  if (upp == 0.0f) return centre;
  Vec2 d = world - transform().Position();
  float r = -transform().Rotation() * std::numbers::pi_v<float> / 180.0f;
  Vec2 local{d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r)};
  return centre + local / upp;
}

Vec2 Camera::ScreenToWorldPoint(Vec2 screen, Vec2 viewport) const {
  float upp = UnitsPerPixel(orthographicSize, viewport);
  Vec2 local = (screen - viewport * 0.5f) * upp;
  float r = transform().Rotation() * std::numbers::pi_v<float> / 180.0f;
  Vec2 d{local.x * std::cos(r) - local.y * std::sin(r), local.x * std::sin(r) + local.y * std::cos(r)};
  return transform().Position() + d;
}

Camera* Camera::Main() {
  Engine& e = Engine::Current();
  // Asked for several times a frame: the usual answer, the first tagged object, without a list.
  GameObject* first = e.FindWithTag("MainCamera");
  if (first == nullptr) return nullptr;
  if (Camera* c = first->GetComponent<Camera>(); c != nullptr && c->Enabled()) return c;
  for (GameObject* o : e.FindAllWithTag("MainCamera")) {
    if (Camera* c = o->GetComponent<Camera>(); c != nullptr && c->Enabled()) return c;
  }
  return nullptr;
}

void Camera::Describe(nlohmann::json& out) const {
  out["orthographicSize"] = orthographicSize;
}

}  // namespace platform
