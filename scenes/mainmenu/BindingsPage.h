// The settings page of the player's keys and pad buttons: for each of move left, move right,
// jump, wipe and pause its key and its pad button, either of which waits, once chosen, for the
// next key or pad button pressed (Escape cancels). A control another action has is refused with
// the action's name, one the game keeps for itself is refused too; "Reset to defaults" brings
// back the game's own keys and buttons. Every change is stored at once and holds from the next
// run on.
#pragma once

#include <array>
#include <set>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/input/KeyBindings.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace sparkbot {

class BindingsPage : public platform::GameScript {
 public:
  struct Row {
    platform::Ref<platform::Button> key;
    platform::Ref<platform::Button> pad;
  };
  std::array<Row, platform::kGameActions> rows;
  platform::Ref<platform::Text> status;

  // Starts waiting for the next key (or pad button) for `action`; a wait already running is
  // replaced by this one.
  void Choose(platform::GameAction action, platform::BindingDevice device);
  void ResetToDefaults();
  bool Waiting() const { return waiting_; }

  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;
  const char* TypeName() const override { return "BindingsPage"; }

 private:
  // Every row's two labels from the bindings as stored.
  void ShowBindings();
  // The controls held down now on the device being waited for, by their binding names, and
  // whether Escape is among the keys.
  std::set<std::string> HeldNow(bool& escape) const;
  void Take(const std::string& control);
  void EndWait(const std::string& message);
  bool Store(const platform::Bindings& bindings);

  bool waiting_ = false;
  platform::GameAction action_ = platform::GameAction::Jump;
  platform::BindingDevice device_ = platform::BindingDevice::Keys;
  std::set<std::string> held_;
  bool escapeHeld_ = false;
};

// Builds the page (object "Bindings" under `canvas`); its Back button returns to `controls`.
// Gives the page.
platform::GameObject* AddBindingsPage(platform::Engine& engine, platform::GameObject* canvas,
                                      platform::GameObject* controls);

}  // namespace sparkbot
