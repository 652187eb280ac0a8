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

bool GroupsAllowInteraction(const GameObject* object) {
  for (const GameObject* o = object; o != nullptr; o = o->Parent()) {
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      if (g->Enabled() && !g->interactable) return false;
    }
  }
  return true;
}

bool GroupsBlockRaycasts(const GameObject* object) {
  for (const GameObject* o = object; o != nullptr; o = o->Parent()) {
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      if (g->Enabled() && !g->blocksRaycasts) return false;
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
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

Canvas* RootCanvasOf(const GameObject* object) {
  Canvas* found = nullptr;
  for (const GameObject* o = object; o != nullptr; o = o->Parent()) {
    if (Canvas* c = o->GetComponent<Canvas>()) found = c;
  }
  return found;
}

}  // namespace platform
