// Selectables, buttons, toggles and press/release actions.
#include "platform/ui/Selectable.h"

#include <nlohmann/json.hpp>

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace platform {

const char* ToString(SelectionState s) {
  switch (s) {
    case SelectionState::Normal:
      return "normal";
    case SelectionState::Highlighted:
      return "highlighted";
    case SelectionState::Pressed:
      return "pressed";
    case SelectionState::Selected:
      return "selected";
    case SelectionState::Disabled:
      return "disabled";
  }
  return "normal";
}

// --- Selectable ---

bool Selectable::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && GroupsAllowInteraction(gameObject);
}

// The checks run in priority order and the first match wins. A selected control whose press has
// slid off (pointerDown_ 1, pointerInside_ 0) reports Selected, and Pressed again once the pointer
// returns. Unlike IsInteractable, this does not ask whether the component is active and enabled.
SelectionState Selectable::State() const {
  if (!interactable || !GroupsAllowInteraction(gameObject)) return SelectionState::Disabled;
  if (pointerDown_ > 0 && pointerInside_ > 0) return SelectionState::Pressed;
  if (selected_) return SelectionState::Selected;
  if (pointerInside_ > 0) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Color Selectable::TintColor() const {
  Color c = colors.normalColor;
  switch (State()) {
    case SelectionState::Normal:
      c = colors.normalColor;
      break;
    case SelectionState::Highlighted:
      c = colors.highlightedColor;
      break;
    case SelectionState::Pressed:
      c = colors.pressedColor;
      break;
    case SelectionState::Selected:
      c = colors.selectedColor;
      break;
    case SelectionState::Disabled:
      c = colors.disabledColor;
      break;
  }
  // Alpha is scaled too: the default disabled alpha of 0.5 with a multiplier of 2 gives 1.0.
  const float m = colors.colorMultiplier;
  return {c.r * m, c.g * m, c.b * m, c.a * m};
}

Graphic* Selectable::TargetGraphic() const {
  if (Graphic* g = targetGraphic_.Get()) return g;
  return gameObject != nullptr ? gameObject->GetComponent<Graphic>() : nullptr;
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
  // Another selectable may have claimed the old graphic since, so its back reference is cleared
  // only while it still points here.
  if (Graphic* old = targetGraphic_.Get(); old != nullptr && old->tintedBy_ == this) old->tintedBy_.Reset();
  targetGraphic_ = graphic;
  if (graphic != nullptr) graphic->tintedBy_ = this;
}

Selectable* TintSourceOf(const Graphic* graphic) {
  // The back reference is tried first and checked against the selectable's present target. Failing
  // that, the graphic's own object is searched, which finds selectables that tint it by default
  // without a SetTargetGraphic call.
  if (Selectable* s = graphic->TintedBy(); s != nullptr && s->TargetGraphic() == graphic) return s;
  for (const auto& c : graphic->gameObject->Components()) {  // per drawn graphic: no collecting
    auto* s = dynamic_cast<Selectable*>(c.get());
    if (s != nullptr && s->TargetGraphic() == graphic) return s;
  }
  return nullptr;
}

void Selectable::OnPointerDown(const PointerEvent&) {
  ++pointerDown_;
}
void Selectable::OnPointerUp(const PointerEvent&) {
  // OnDeactivated may have zeroed the count during a press, so a release that arrives later must
  // not take it below zero.
  if (pointerDown_ > 0) --pointerDown_;
}
void Selectable::OnPointerEnter(const PointerEvent&) {
  ++pointerInside_;
}
void Selectable::OnPointerExit(const PointerEvent&) {
  if (pointerInside_ > 0) --pointerInside_;
}

void Selectable::OnDeactivated() {
  // Hidden controls forget their presses: they get no release while inactive.
  pointerDown_ = 0;
  pointerInside_ = 0;
}

void Selectable::Describe(nlohmann::json& out) const {
  out["interactable"] = interactable;
  out["state"] = ToString(State());
}

// --- Button ---

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.Raise();
  return true;
}

void Button::OnPointerClick(const PointerEvent&) {
  Click();
}

void Button::Describe(nlohmann::json& out) const {
  Selectable::Describe(out);
  out["clickActions"] = onClick.Count();
}

// --- Toggle ---

void Toggle::SetIsOn(bool on) {
  // Also ends the recursion when a listener writes the same value back, because isOn_ is already
  // updated when the event is raised.
  if (isOn_ == on) return;
  isOn_ = on;
  UpdateGraphic();
  onValueChanged.Raise(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  UpdateGraphic();
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnSubmit() {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnActivated() {
  // Catches up a graphic that was assigned after the state was last set.
  UpdateGraphic();
}

void Toggle::Describe(nlohmann::json& out) const {
  Selectable::Describe(out);
  out["isOn"] = isOn_;
}

// --- PointerEvents ---

void PointerEvents::OnPointerDown(const PointerEvent&) {
  // Only the first pointer down and the last one up raise events: with two fingers the count goes
  // 0, 1, 2, 1, 0 and listeners hear one press and one release.
  if (held_++ == 0) onPointerDown.Raise();
}

void PointerEvents::OnPointerUp(const PointerEvent&) {
  if (held_ == 0) return;
  if (--held_ == 0) onPointerUp.Raise();
}

void PointerEvents::OnPointerClick(const PointerEvent&) {
  onPointerClick.Raise();
}

void PointerEvents::OnDeactivated() {
  if (held_ == 0) return;
  // Cleared before raising, so listeners see IsHeld() as false and a late OnPointerUp does not
  // raise a second release.
  held_ = 0;
  onPointerUp.Raise();
}

void PointerEvents::Describe(nlohmann::json& out) const {
  out["held"] = held_ > 0;
}

}  // namespace platform
