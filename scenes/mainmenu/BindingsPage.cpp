// The key-binding page of the settings.
#include "scenes/mainmenu/BindingsPage.h"

#include <cctype>
#include <string>

#include "keys/Keys.h"
#include "platform/input/InputDevice.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/EventSystem.h"
#include "scenes/kit/Kit.h"
#include "scenes/kit/SettingsWiring.h"

namespace sparkbot {

namespace {

using platform::BindingDevice;
using platform::Bindings;
using platform::GameAction;
using platform::GameObject;

// Lets the player move a game action to another key or pad button. Choosing a row's button starts
// a wait that records the action, the device and what is already held; OnFrame then compares held
// controls from frame to frame and gives the first new one to Take. Take tries it on a copy of the
// bindings and stores the copy if the rebinding succeeds. A wait ends through EndWait, which
// redraws the rows and gives the focus back, or is simply dropped when the page opens, closes or
// is reset.
std::string Fill(std::string pattern, const std::string& a, const std::string& b = {}) {
  // Each part replaces the first {} still left, so `a` goes in before `b`. A pattern with a single
  // {} leaves `b` unused.
  for (const std::string* part : {&a, &b}) {
    const std::size_t at = pattern.find("{}");
    if (at == std::string::npos) break;
    pattern.replace(at, 2, *part);
  }
  return pattern;
}

// The kind of pad whose face names the buttons: the first one plugged in, else the common one.
platform::GamepadType PadKind(platform::InputSystem* input) {
  if (input != nullptr) {
    if (const auto* pad = input->First<platform::Gamepad>()) return pad->type();
  }
  return platform::GamepadType::XInput;
}

// A label of one or two signs, a letter, a digit or a function key reads the same in every
// language; words go through the catalogue.
bool SameEverywhere(const std::string& label) {
  if (label.size() == 1) return true;
  // "F5" and "F12" pass, "Left" does not. For an empty label label[0] is the terminating null, so
  // the test stops before label[1] is read.
  return label[0] == 'F' && std::isdigit(static_cast<unsigned char>(label[1])) != 0;
}

void Label(platform::Button* button, const std::string& words) {
  if (button == nullptr) return;
  if (GameObject* child = button->gameObject->FindChild("Text")) {
    auto* text = child->GetComponent<platform::Text>();
    text->text = words;
    text->translate = !SameEverywhere(words);
  }
}

// The name a pad's control is bound by: "buttonSouth", "dpad/left".
std::string BindingName(const platform::InputControl& c) {
  const platform::InputControl* parent = c.parent();
  return parent != nullptr ? parent->name() + "/" + c.name() : c.name();
}

}  // namespace

void BindingsPage::OnActivated() {
  waiting_ = false;
  ShowBindings();
  if (auto* s = status.Get()) s->text = "Choose a key or a button to change it";
}

void BindingsPage::OnDeactivated() {
  waiting_ = false;
}

void BindingsPage::ShowBindings() {
  auto* input = engine().Service<platform::InputSystem>();
  // Read afresh on each redraw rather than kept in the page. Without an input system the defaults
  // are shown.
  const Bindings& b = input != nullptr ? input->CurrentBindings() : Bindings::Defaults();
  const platform::GamepadType kind = PadKind(input);
  for (int i = 0; i < platform::kGameActions; ++i) {
    const auto a = static_cast<GameAction>(i);
    // The action's number is also its index in `rows`, here as in Choose and EndWait, so the rows
    // must be filled in the order of the enum.
    Label(rows[static_cast<std::size_t>(i)].key.Get(), platform::KeyLabel(b.Of(BindingDevice::Keys, a)));
    Label(rows[static_cast<std::size_t>(i)].pad.Get(), platform::PadLabel(b.Of(BindingDevice::Pad, a), kind));
  }
}

void BindingsPage::Choose(GameAction action, BindingDevice device) {
  waiting_ = true;
  action_ = action;
  // Must be set before HeldNow is called below, as HeldNow returns only the controls of this
  // device.
  device_ = device;
  // What is down already (the Enter or pad button that chose) does not count until let go.
  held_ = HeldNow(escapeHeld_);
  // Nothing has the focus meanwhile, so no key pressed for the binding moves or presses a control.
  if (auto* ui = engine().Service<platform::EventSystem>()) ui->SetSelected(nullptr);
  Row& row = rows[static_cast<std::size_t>(action)];
  Label((device == BindingDevice::Keys ? row.key : row.pad).Get(), "...");
  if (auto* s = status.Get())
    s->text = Fill(device == BindingDevice::Keys ? "Press a key for {}. Escape cancels."
                                                 : "Press a pad button for {}. Escape cancels.",
                   platform::ActionWords(action));
}

// Collects the pressed controls of the chosen device by binding name. Escape is reported
// separately and from any keyboard, so it can cancel a wait for a pad button too.
std::set<std::string> BindingsPage::HeldNow(bool& escape) const {
  std::set<std::string> held;
  escape = false;
  auto* input = engine().Service<platform::InputSystem>();
  if (input == nullptr) return held;
  for (platform::InputDevice* d : input->devices()) {
    const bool keyboard = dynamic_cast<platform::Keyboard*>(d) != nullptr;
    const bool pad = dynamic_cast<platform::Gamepad*>(d) != nullptr;
    if (!keyboard && !pad) continue;
    for (const auto& c : d->allControls()) {
      // Only leaf controls count, so a press on the dpad is reported as "dpad/left" and not as the
      // whole dpad as well.
      if (!c->IsLeaf() || !c->IsPressed()) continue;
      const std::string name = keyboard ? c->name() : BindingName(*c);
      if (keyboard && name == "escape") escape = true;
      // Names are not kept apart by device: the same button on two pads is one entry, and pressing
      // it on the second while the first holds it is not a new press.
      if ((keyboard ? BindingDevice::Keys : BindingDevice::Pad) == device_) held.insert(name);
    }
  }
  return held;
}

void BindingsPage::OnFrame() {
  if (!waiting_) return;
  bool escape = false;
  const std::set<std::string> now = HeldNow(escape);
  // Only a fresh press cancels; an Escape already down when the wait began has to be let go first.
  const bool escapeWentDown = escape && !escapeHeld_;
  escapeHeld_ = escape;
  std::string pressed;
  // The set is sorted by name, so of two controls going down in the same frame the alphabetically
  // first bindable one wins: "a" before "d".
  for (const std::string& c : now) {
    if (held_.count(c) == 0 && platform::Bindable(device_, c)) {
      pressed = c;
      break;
    }
  }
  // Updated before Take runs. If Take goes on waiting, the control still held is then not offered
  // again every frame, only after it is released and pressed once more.
  held_ = now;
  // Escape cancels; given to pause it would change nothing, as Escape always pauses.
  if (escapeWentDown) {
    // Checked before `pressed`, so Escape wins over another control that went down in the same
    // frame.
    EndWait("Nothing changed");
    return;
  }
  if (!pressed.empty()) Take(pressed);
}

void BindingsPage::Take(const std::string& control) {
  auto* input = engine().Service<platform::InputSystem>();
  // A copy, which Rebind changes. Only the Bound outcome passes it to Store; in the other cases it
  // is thrown away and the bindings stay as they were.
  Bindings b = input != nullptr ? input->CurrentBindings() : Bindings::Defaults();
  const std::string shown = device_ == BindingDevice::Keys ? platform::KeyLabel(control)
                                                           : platform::PadLabel(control, PadKind(input));
  const platform::Rebinding r = platform::Rebind(b, device_, action_, control);
  switch (r.outcome) {
    case platform::Rebinding::Outcome::Bound:
      // Store finishes before EndWait starts, so the rows are redrawn after the write and the
      // message can say whether it worked.
      EndWait(Store(b) ? Fill("{} is now on {}", platform::ActionWords(action_), shown)
                       : std::string("That could not be saved"));
      return;
    case platform::Rebinding::Outcome::Held:
      EndWait(Fill("{} is taken by {}", shown, platform::ActionWords(r.holder)));
      return;
    case platform::Rebinding::Outcome::Kept:
      EndWait(Fill("The game keeps {} for itself", shown));
      return;
    case platform::Rebinding::Outcome::Unknown:
      return;  // not a control an action can have: go on waiting
  }
}

bool BindingsPage::Store(const Bindings& b) {
  auto& prefs = engine().prefs();
  const Bindings& defaults = Bindings::Defaults();
  // A device left at the defaults keeps no list.
  auto keep = [&](const char* key, BindingDevice device, const auto& now, const auto& fallback) {
    // An absent key already means the defaults and counts as success; a key that is there must be
    // deleted for this to succeed.
    if (now == fallback) return !prefs.HasKey(key) || prefs.DeleteKey(key);
    return prefs.WriteString(key, platform::FormatBindings(b, device));
  };
  // Both devices are handled before the results are combined. Calling keep inside the && would
  // skip the pad's list whenever the keys' write failed.
  const bool keys = keep(saved::kKeyBindings, BindingDevice::Keys, b.keys, defaults.keys);
  const bool pad = keep(saved::kPadBindings, BindingDevice::Pad, b.pad, defaults.pad);
  return keys && pad;
}

void BindingsPage::EndWait(const std::string& message) {
  const Row& row = rows[static_cast<std::size_t>(action_)];
  platform::Button* chosen = (device_ == BindingDevice::Keys ? row.key : row.pad).Get();
  waiting_ = false;
  ShowBindings();
  if (auto* s = status.Get()) s->text = message;
  // Choose took the focus away, so it goes back to the button that started the wait and keyboard
  // or pad navigation can carry on from there.
  if (auto* ui = engine().Service<platform::EventSystem>()) ui->SetSelected(chosen);
}

void BindingsPage::ResetToDefaults() {
  waiting_ = false;
  // Both devices equal the defaults here, so Store deletes any stored lists instead of writing new
  // ones.
  const bool stored = Store(Bindings::Defaults());
  ShowBindings();
  if (auto* s = status.Get())
    s->text = stored ? "Back to the default keys and buttons" : "That could not be saved";
}

GameObject* AddBindingsPage(platform::Engine& engine, GameObject* canvas, GameObject* controls) {
  // Also sets the page's position: 960 - 590 - 645 puts its centre at -275, so the top edge stays
  // 590 below the top of the 1920 high canvas whatever the height, and the bottom edge is at -920.
  constexpr float kHeight = 1290;
  GameObject* page = ui::BlockingPanel(engine, canvas, "Bindings", {900, kHeight})->gameObject;
  // Under the logo, as the other settings pages.
  page->GetComponent<platform::RectTransform>()->anchoredPosition = {0, 960 - 590 - kHeight / 2};
  auto* script = page->AddComponent<BindingsPage>();
  ui::AddText(engine, page, "Title", "Keys and buttons", ui::Centered(0, 560, 820, 110), 72.0f, ui::kTitle,
              platform::TextAlignment::MiddleCenter, true);
  ui::AddText(engine, page, "KeyHead", "Key", ui::Centered(-25, 455, 290, 60), 40.0f, ui::kLabel);
  ui::AddText(engine, page, "PadHead", "Pad", ui::Centered(285, 455, 290, 60), 40.0f, ui::kLabel);
  platform::Selectable* first = nullptr;
  for (int i = 0; i < platform::kGameActions; ++i) {
    const auto action = static_cast<GameAction>(i);
    // Rows stand at 355, 235, 115, -5 and -125. A sixth, at -245, would run into the status text
    // at -255, so more actions need a new layout.
    const float y = 355 - 120.0f * static_cast<float>(i);
    GameObject* row =
        ui::AddRect(engine, page, platform::ActionObjectName(action), ui::Centered(0, y, 900, 110));
    ui::AddText(engine, row, "Label", platform::ActionWords(action), ui::Centered(-310, 0, 220, 100), 36.0f,
                ui::kLabel, platform::TextAlignment::MiddleLeft);
    platform::Button* key = ui::WideButton(engine, row, "Key", "-", ui::Centered(-25, 0, 290, 100), 32.0f);
    platform::Button* pad = ui::WideButton(engine, row, "Pad", "-", ui::Centered(285, 0, 290, 100), 32.0f);
    key->onClick.Subscribe([script, action] { script->Choose(action, BindingDevice::Keys); }, script);
    pad->onClick.Subscribe([script, action] { script->Choose(action, BindingDevice::Pad); }, script);
    // Stored under the same number the handlers pass to Choose, which uses it to find the button
    // to mark with "...".
    script->rows[static_cast<std::size_t>(i)] = {platform::Ref<platform::Button>(key),
                                                 platform::Ref<platform::Button>(pad)};
    if (first == nullptr) first = key;
  }
  script->status = ui::AddText(engine, page, "Status", "", ui::Centered(0, -255, 820, 100), 40.0f,
                               platform::Color::White(), platform::TextAlignment::MiddleCenter, true);
  ui::AddText(engine, page, "Note",
              "Escape always pauses and goes back. The arrow keys and the left stick also steer.",
              ui::Centered(0, -350, 820, 80), 32.0f, ui::kLabel);
  platform::Button* reset =
      ui::WideButton(engine, page, "Reset", "Reset to defaults", ui::Centered(0, -450, 620, 100), 52.0f);
  reset->onClick.Subscribe<&BindingsPage::ResetToDefaults>(script);
  platform::Button* back =
      ui::WideButton(engine, page, "Back", "Back", ui::Centered(0, -560, 620, 100), 52.0f);
  // Hiding the page also drops a wait in progress, through OnDeactivated.
  ui::LinkPages(back, page, controls);
  ui::SelectFirst(page, first);
  return page;
}

}  // namespace sparkbot
