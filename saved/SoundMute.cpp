// The mute key and the stored choice.
#include "saved/SoundMute.h"

#include "keys/Keys.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/input/InputDevice.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/EventSystem.h"

namespace {

// Silence on the master group; the music and effect levels under it stay as set.
constexpr float kSilentDb = -80.0f;

void Apply(platform::Engine& e, bool muted) {
  if (auto* mixer = e.Service<platform::AudioMixer>())
    mixer->SetGroupVolumeDb(platform::AudioGroup::Master, muted ? kSilentDb : 0.0f);
}

// Whether a mute control is down on any device now.
bool MuteHeld(platform::Engine& e) {
  auto* input = e.Service<platform::InputSystem>();
  if (input == nullptr) return false;
  bool held = false;
  for (platform::InputDevice* d : input->devices()) {
    const char* control = dynamic_cast<platform::Keyboard*>(d) != nullptr  ? "m"
                          : dynamic_cast<platform::Gamepad*>(d) != nullptr ? "buttonNorth"
                                                                           : nullptr;
    if (control == nullptr) continue;
    if (const platform::InputControl* c = d->FindControl(control); c != nullptr && c->ReadValue() >= 0.5f)
      held = true;
  }
  return held;
}

}  // namespace

bool SoundMute::Muted() {
  return platform::engine().prefs().ReadInt(saved::kMuted, 0) != 0;
}

void SoundMute::SetMuted(bool muted) {
  platform::Engine& e = platform::engine();
  e.prefs().WriteInt(saved::kMuted, muted ? 1 : 0);
  Apply(e, muted);
  e.log.Write(muted ? "sound muted" : "sound on");
  ++changes_;
}

void SoundMute::OnFirstFrame() {
  Apply(engine(), Muted());
  held_ = MuteHeld(engine());
}

void SoundMute::OnFrame() {
  const bool held = MuteHeld(engine());
  const bool pressed = held && !held_;
  held_ = held;
  if (!pressed) return;
  // An "m" typed into a name is a letter, not the mute key.
  if (auto* ui = engine().Service<platform::EventSystem>(); ui != nullptr && ui->WantsTextInput()) return;
  Toggle();
}
