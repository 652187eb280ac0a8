// The safe-area panel's anchors.
#include "menus/SafeAreaPanel.h"

#include <cmath>

#include "menus/SafeAreaDetection.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"

void SafeAreaPanel::OnCreated() {
  _rectTransform = GetComponent<platform::RectTransform>();
  RefreshPanel(engine().screen().SafeArea());
}

void SafeAreaPanel::OnActivated() {
  SafeAreaDetection::OnSafeAreaChanged.Subscribe<&SafeAreaPanel::RefreshPanel>(this);
}

void SafeAreaPanel::OnDeactivated() {
  SafeAreaDetection::OnSafeAreaChanged.Unsubscribe<&SafeAreaPanel::RefreshPanel>(this);
}

void SafeAreaPanel::RefreshPanel(platform::Rect r) {
  platform::RectTransform* rect = _rectTransform.Get();
  if (rect == nullptr) return;
  const float w = static_cast<float>(engine().screen().Width());
  const float h = static_cast<float>(engine().screen().Height());
  // A screen of no size (a window being minimised) would make every anchor infinite and
  // hide the panel for good; the last fit is the better guess.
  if (!(w > 0.0f) || !(h > 0.0f)) {
    engine().log.Write("SafeAreaPanel: the screen is " + std::to_string(static_cast<int>(w)) + " x " +
                       std::to_string(static_cast<int>(h)) + " pixels; the panel keeps its anchors");
    return;
  }
  const platform::Vec2 lower{r.x / w, r.y / h};
  const platform::Vec2 upper{(r.x + r.width) / w, (r.y + r.height) / h};
  if (!std::isfinite(lower.x) || !std::isfinite(lower.y) || !std::isfinite(upper.x) ||
      !std::isfinite(upper.y)) {
    engine().log.Write("SafeAreaPanel: the safe area is not a number; the panel keeps its anchors");
    return;
  }
  rect->anchorMin = lower;
  rect->anchorMax = upper;
}
