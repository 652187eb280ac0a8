// Drop-down value rules and the open list's geometry.
#include "platform/ui/Dropdown.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace platform {

// The empty check has to come first: with no options the upper bound would be -1, below the lower
// bound, which std::clamp does not allow. The 0 returned then is not a usable index, so readers
// still check it against the list.
int Dropdown::Clamp(int v) const {
  if (options.empty()) return 0;
  return std::clamp(v, 0, static_cast<int>(options.size()) - 1);
}

// The comparison is made after clamping: with three options SetValue(9) stores 2 and notifies, and
// a second SetValue(9) does nothing. The caption is refreshed before listeners run, so they see it
// up to date.
void Dropdown::SetValue(int v) {
  const int next = Clamp(v);
  if (next == value_) return;
  value_ = next;
  RefreshShownValue();
  onValueChanged.Raise(value_);
}

void Dropdown::SetValueWithoutNotify(int v) {
  value_ = Clamp(v);
  RefreshShownValue();
}

// Leaves the value alone and does not notify. Filling an empty list therefore makes option 0
// appear on the caption with no event.
void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options.push_back({t, {}});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  highlighted_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  // The options may have been edited directly since the value was set.
  const bool valid = value_ >= 0 && value_ < static_cast<int>(options.size());
  if (Text* t = captionText.Get())
    t->text = valid ? options[static_cast<std::size_t>(value_)].text : std::string();
  if (Image* i = captionImage.Get()) {
    i->sprite = valid ? options[static_cast<std::size_t>(value_)].image : std::string();
    // Without a sprite the image component is switched off rather than left enabled with an empty
    // name.
    i->SetEnabled(valid && !i->sprite.empty());
  }
}

// The flag is set before the event system is told, which then closes whichever other list was
// open.
void Dropdown::Show() {
  if (expanded_ || !IsInteractable()) return;
  expanded_ = true;
  highlighted_ = Clamp(value_);
  if (EventSystem* es = engine().Service<EventSystem>()) es->DropdownShown(this);
}

void Dropdown::Hide() {
  if (!expanded_) return;
  expanded_ = false;
  if (EventSystem* es = engine().Service<EventSystem>()) es->DropdownHidden(this);
}

void Dropdown::MoveHighlight(int delta) {
  highlighted_ = Clamp(highlighted_ + delta);
}

// Closes first, so value listeners run with the list already shut. Picking the current option
// closes it without an event, as SetValue ignores an unchanged value.
void Dropdown::PickOption(int index) {
  Hide();
  if (index < 0 || index >= static_cast<int>(options.size())) return;
  SetValue(index);
}

float Dropdown::RowHeightPixels() const {
  UiNode n = ResolveUiNode(gameObject);
  // Converts canvas units to pixels: 40 units at a scale of 1.5 give 60. The absolute value keeps
  // the height positive under a mirrored scale.
  if (itemHeight > 0.0f) return itemHeight * std::abs(n.space.scale.y);
  return n.PixelRect().height;
}

bool Dropdown::OpensUpwards() const {
  const Rect own = ResolveUiNode(gameObject).PixelRect();
  const float listHeight = RowHeightPixels() * static_cast<float>(options.size());
  const float screenHeight = static_cast<float>(engine().screen().Height());
  // Below when it fits there, else on the side with more room.
  const float roomBelow = own.y;
  const float roomAbove = screenHeight - (own.y + own.height);
  // Screen y grows upwards, so own.y is the room below. On a 1000 pixel screen, a control at y 200
  // and 50 high has 200 below and 750 above: a 300 pixel list opens upwards, a 150 pixel one
  // downwards.
  return listHeight > roomBelow && roomAbove > roomBelow;
}

Rect Dropdown::ListPixelRect() const {
  const Rect own = ResolveUiNode(gameObject).PixelRect();
  const float h = RowHeightPixels() * static_cast<float>(options.size());
  if (OpensUpwards()) return {own.x, own.y + own.height, own.width, h};
  return {own.x, own.y - h, own.width, h};
}

// For a list at y 100 with three rows of 50, option 0 starts at 100 + 150 - 50 = 200 and option 2
// at 100.
Rect Dropdown::OptionPixelRect(int index) const {
  const Rect list = ListPixelRect();
  const float row = RowHeightPixels();
  // The first option is the top row either way, as the list reads from the top.
  return {list.x, list.y + list.height - row * static_cast<float>(index + 1), list.width, row};
}

int Dropdown::OptionAt(Vec2 screen) const {
  for (int i = 0; i < static_cast<int>(options.size()); ++i) {
    if (OptionPixelRect(i).Contains(screen)) return i;
  }
  return -1;
}

void Dropdown::OnPointerClick(const PointerEvent&) {
  if (!IsInteractable()) return;
  if (expanded_) {
    Hide();
  } else {
    Show();
  }
}

void Dropdown::OnSubmit() {
  if (!IsInteractable()) return;
  if (expanded_) {
    PickOption(highlighted_);
  } else {
    Show();
  }
}

void Dropdown::OnActivated() {
  RefreshShownValue();
}

// An inactive control must not stay registered as the open list, since the event system sends
// presses and navigation there first.
void Dropdown::OnDeactivated() {
  Selectable::OnDeactivated();
  Hide();
}

void Dropdown::Describe(nlohmann::json& out) const {
  Selectable::Describe(out);
  out["value"] = value_;
  auto list = nlohmann::json::array();
  for (const auto& o : options) list.push_back(o.text);
  out["options"] = std::move(list);
  out["expanded"] = expanded_;
}

}  // namespace platform
