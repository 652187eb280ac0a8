// Finding the control a key stands in for, and touching it.
#include "platform/ui/TouchStandIn.h"

#include <limits>

#include "platform/core/Engine.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace platform {

bool TouchStandIns::Press(Engine& engine, EventSystem& ui, std::string_view name) {
  if (!held_.empty()) return held_ == name;
  for (TouchStandIn* standIn : engine.FindObjectsOfType<TouchStandIn>()) {
    if (standIn->name != name || !standIn->IsActiveAndEnabled()) continue;
    const Rect r = ResolveUiNode(standIn->gameObject).PixelRect();
    if (r.width <= 0.0f || r.height <= 0.0f) continue;
    ui.PointerDown({r.x + r.width / 2, r.y + r.height / 2}, kStandInPointerId);
    held_ = std::string(name);
    return true;
  }
  return false;
}

void TouchStandIns::Release(EventSystem& ui, std::string_view name) {
  if (held_ != name) return;
  held_.clear();
  // Lifted where it went down, even when the control has moved or gone since.
  const float keep = std::numeric_limits<float>::quiet_NaN();
  ui.PointerUp({keep, keep}, kStandInPointerId);
}

}  // namespace platform
