// UI actions by path.
#include "platform/ui/UiCommands.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"

namespace platform {

namespace {

UiCommandResult Fail(std::string message) {
  return {false, std::move(message)};
}

// Finds an active object; the error says which of the two it is not.
GameObject* FindActive(Engine& engine, const std::string& path, UiCommandResult& result) {
  GameObject* o = engine.FindByPath(path);
  if (o == nullptr) {
    result = Fail("no object at \"" + path + "\"");
  } else if (!o->ActiveInHierarchy()) {
    result = Fail("\"" + path + "\" is not active");
    // Null covers both failures, so callers test one pointer and return the filled-in result.
    o = nullptr;
  }
  return o;
}

UiCommandResult NotInteractable(const std::string& path, const char* what) {
  return Fail(std::string(what) + " at \"" + path + "\" does not accept input");
}

bool ParseFloat(const std::string& s, float& out) {
  const char* begin = s.c_str();
  char* end = nullptr;
  out = std::strtof(begin, &end);
  // The whole string must be consumed, which rejects "" and "1.5x". The finite check also turns
  // away "inf", "nan" and overflowing input such as "1e999".
  return end != begin && *end == '\0' && std::isfinite(out);
}

// std::from_chars skips no spaces and takes no plus sign, so " 3" and "+3" are refused, as are
// numbers too large for an int.
bool ParseInt(const std::string& s, int& out) {
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

UiCommandResult ClickByPath(Engine& engine, const std::string& path) {
  UiCommandResult r;
  GameObject* o = FindActive(engine, path, r);
  if (o == nullptr) return r;
  // A disabled button is passed over, so an enabled toggle on the same object can still take the
  // click.
  if (auto* b = o->GetComponent<Button>(); b != nullptr && b->Enabled()) {
    // Click does its own check for accepting input, and false means no action ran.
    if (!b->Click()) return NotInteractable(path, "the button");
    return r;
  }
  if (auto* t = o->GetComponent<Toggle>(); t != nullptr && t->Enabled()) {
    // SetIsOn itself does not look at whether the toggle accepts input, so that has to be tested
    // first.
    if (!t->IsInteractable()) return NotInteractable(path, "the toggle");
    t->SetIsOn(!t->IsOn());
    return r;
  }
  return Fail("\"" + path + "\" has no button");
}

UiCommandResult SetValueByPath(Engine& engine, const std::string& path, const std::string& value) {
  UiCommandResult r;
  GameObject* o = FindActive(engine, path, r);
  if (o == nullptr) return r;
  // The first enabled kind found, in the order slider, drop-down, toggle, input field, decides the
  // outcome. A value it cannot use fails there without trying the later kinds.
  if (auto* s = o->GetComponent<Slider>(); s != nullptr && s->Enabled()) {
    if (!s->IsInteractable()) return NotInteractable(path, "the slider");
    float v = 0.0f;
    if (!ParseFloat(value, v))
      return Fail("the slider at \"" + path + "\" needs a number, not \"" + value + "\"");
    // A number outside the range still succeeds, because the slider clamps it: 5 on a 0..1 slider
    // sets 1.
    s->SetValue(v);
    return r;
  }
  if (auto* d = o->GetComponent<Dropdown>(); d != nullptr && d->Enabled()) {
    if (!d->IsInteractable()) return NotInteractable(path, "the drop-down");
    int index = -1;
    // A number is read as an index before any text is compared. With the options "5" and "10", the
    // value "10" means index 10 and fails.
    if (!ParseInt(value, index)) {
      for (std::size_t i = 0; i < d->options.size(); ++i) {
        // The loop runs on after a match, so among options with equal text the last one is chosen.
        if (d->options[i].text == value) index = static_cast<int>(i);
      }
    }
    if (index < 0 || index >= static_cast<int>(d->options.size())) {
      return Fail("the drop-down at \"" + path + "\" has no option \"" + value + "\"");
    }
    d->SetValue(index);
    return r;
  }
  if (auto* t = o->GetComponent<Toggle>(); t != nullptr && t->Enabled()) {
    if (!t->IsInteractable()) return NotInteractable(path, "the toggle");
    if (value != "true" && value != "false") {
      return Fail("the toggle at \"" + path + "\" needs true or false, not \"" + value + "\"");
    }
    // Asking for the state the toggle already has succeeds, but its listeners hear nothing.
    t->SetIsOn(value == "true");
    return r;
  }
  if (auto* f = o->GetComponent<InputField>(); f != nullptr && f->Enabled()) {
    if (!f->IsInteractable()) return NotInteractable(path, "the input field");
    f->ActivateInputField();
    // The text goes in between activation and deactivation, so the edit ends with the new text in
    // place.
    f->SetText(value);
    f->DeactivateInputField();
    return r;
  }
  return Fail("\"" + path + "\" has no slider, drop-down, toggle or input field");
}

}  // namespace platform
