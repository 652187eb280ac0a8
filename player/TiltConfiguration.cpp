// The tilt settings page's sliders and its forget button.
#include "player/TiltConfiguration.h"

#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"

void TiltConfiguration::OnActivated() {
  auto& prefs = engine().prefs();
  // Without notifying: the page saves both sliders on every change, so moving the dead zone
  // slider first would store the sensitivity slider's stale value over the saved one.
  if (platform::Slider* s = deadzone.Get()) s->SetValueWithoutNotify(prefs.ReadFloat("tiltDeadzone", 0.0f));
  if (platform::Slider* s = sensitivity.Get())
    s->SetValueWithoutNotify(prefs.ReadFloat("tiltSensitivity", 3.0f));
  // Once shown the button stays: forgetting twice is harmless.
  if (prefs.HasKey("CalibratedTilt")) {
    if (platform::GameObject* button = resetCalibration.Get()) button->SetActive(true);
  }
}

void TiltConfiguration::SaveSliders() {
  auto& prefs = engine().prefs();
  if (platform::Slider* s = deadzone.Get()) prefs.WriteFloat("tiltDeadzone", s->Value());
  if (platform::Slider* s = sensitivity.Get()) prefs.WriteFloat("tiltSensitivity", s->Value());
}

void TiltConfiguration::ResetCalibration() {
  engine().prefs().DeleteKey("CalibratedTilt");
}
