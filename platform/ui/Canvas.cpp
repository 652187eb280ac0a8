// Canvas scaling and the canvas groups' rules.
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"

namespace platform {

// --- Canvas ---

float Canvas::ScaleFactor() const {
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) {
    return constantScaleFactor > 0.0f ? constantScaleFactor : 1.0f;
  }
  Screen& screen = engine().screen();
  const float w = static_cast<float>(screen.Width());
  const float h = static_cast<float>(screen.Height());
  // A minimised window reports 0 x 0; a reference of 0 is a scene mistake. Neither may
  // turn the layout into infinities.
  if (w <= 0.0f || h <= 0.0f || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
  const float match = std::clamp(std::isnan(matchWidthOrHeight) ? 0.5f : matchWidthOrHeight, 0.0f, 1.0f);
  const float logW = std::log2(w / referenceResolution.x);
  const float logH = std::log2(h / referenceResolution.y);
  return std::exp2(logW + (logH - logW) * match);
}

Rect Canvas::RootRect() const {
  Screen& screen = engine().screen();
  const float s = ScaleFactor();
  const float w = static_cast<float>(std::max(screen.Width(), 0));
  const float h = static_cast<float>(std::max(screen.Height(), 0));
  return {0.0f, 0.0f, w / s, h / s};
}

bool Canvas::IsRootCanvas() const {
  for (GameObject* p = gameObject->Parent(); p != nullptr; p = p->Parent()) {
    if (p->GetComponent<Canvas>() != nullptr) return false;
  }
  return true;
}

void Canvas::Describe(nlohmann::json& out) const {
  out["sortingOrder"] = sortingOrder;
  out["scaleFactor"] = ScaleFactor();
}

void CanvasGroup::Describe(nlohmann::json& out) const {
  out["alpha"] = alpha;
  out["interactable"] = interactable;
  out["blocksRaycasts"] = blocksRaycasts;
}

// These run for every control drawn in a frame, so they walk the components in place
// rather than collecting them.
bool GroupsAllowInteraction(const GameObject* object) {
  for (const GameObject* o = object; o != nullptr; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      auto* g = dynamic_cast<const CanvasGroup*>(c.get());
      if (g != nullptr && g->Enabled() && !g->interactable) return false;
    }
  }
  return true;
}

bool GroupsBlockRaycasts(const GameObject* object) {
  for (const GameObject* o = object; o != nullptr; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      auto* g = dynamic_cast<const CanvasGroup*>(c.get());
      if (g != nullptr && g->Enabled() && !g->blocksRaycasts) return false;
    }
  }
  return true;
}

void CollectRootCanvases(const Engine& engine, std::vector<Canvas*>& out) {
  out.clear();
  for (const auto& o : engine.Objects()) {
    if (o->IsRemoved() || !o->ActiveInHierarchy()) continue;
    Canvas* c = o->GetComponent<Canvas>();
    if (c != nullptr && c->Enabled() && c->IsRootCanvas()) out.push_back(c);
  }
  // A stable insertion sort: a handful of canvases, and unlike std::stable_sort it needs no
  // scratch buffer, so a frame's draw list allocates nothing.
  for (std::size_t i = 1; i < out.size(); ++i) {
    Canvas* c = out[i];
    std::size_t j = i;
    for (; j > 0 && out[j - 1]->sortingOrder > c->sortingOrder; --j) out[j] = out[j - 1];
    out[j] = c;
  }
}

Canvas* RootCanvasOf(const GameObject* object) {
  Canvas* found = nullptr;
  for (const GameObject* o = object; o != nullptr; o = o->Parent()) {
    if (Canvas* c = o->GetComponent<Canvas>()) found = c;
  }
  return found;
}

}  // namespace platform
