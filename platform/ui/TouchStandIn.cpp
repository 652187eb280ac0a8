// Finding the control a key stands in for, and touching it.
#include "platform/ui/TouchStandIn.h"

#include <limits>

#include "platform/core/Engine.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {

// The centre of a stand-in's control on screen, or nothing when it has no area.
bool CentreOf(TouchStandIn* standIn, Vec2& at) {
  const Rect r = ResolveUiNode(standIn->gameObject).PixelRect();
  if (r.width <= 0.0f || r.height <= 0.0f) return false;
  at = {r.x + r.width / 2, r.y + r.height / 2};
  return true;
}

}  // namespace

bool TouchStandIns::Press(Engine& engine, EventSystem& ui, std::string_view name) {
  if (!held_.empty()) return held_ == name;
  TouchStandIn* lastResort = nullptr;
  Vec2 lastResortAt{};
  for (TouchStandIn* standIn : engine.FindObjectsOfType<TouchStandIn>()) {
    if (standIn->name != name || !standIn->IsActiveAndEnabled()) continue;
    Vec2 at{};
    if (!CentreOf(standIn, at)) continue;
    if (standIn->onRelease) {
      if (lastResort == nullptr) {
        lastResort = standIn;
        lastResortAt = at;
      }
      continue;
    }
    ui.PointerDown(at, kStandInPointerId);
    held_ = std::string(name);
    return true;
  }
  if (lastResort == nullptr) return false;
  held_ = std::string(name);
  if (ui.Raycast(lastResortAt) != nullptr) {
    ui.PointerDown(lastResortAt, kStandInPointerId);
  } else {
    direct_ = lastResort;
  }
  return true;
}

void TouchStandIns::Release(EventSystem& ui, std::string_view name) {
  if (held_ != name) return;
  held_.clear();
  if (direct_) {
    TouchStandIn* standIn = direct_.Get();
    direct_ = nullptr;
    // Gone or hidden since the press: as a finger whose control vanished, nothing happens.
    if (standIn != nullptr && standIn->IsActiveAndEnabled()) standIn->onRelease();
    return;
  }
  // Lifted where it went down, even when the control has moved or gone since.
  const float keep = std::numeric_limits<float>::quiet_NaN();
  ui.PointerUp({keep, keep}, kStandInPointerId);
}

}  // namespace platform
