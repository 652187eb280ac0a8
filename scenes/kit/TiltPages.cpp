// The tilt pages.
#include "scenes/kit/TiltPages.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "player/TiltCalibration.h"
#include "player/TiltConfiguration.h"
#include "scenes/kit/DeviceWords.h"
#include "scenes/kit/Kit.h"
#include "scenes/kit/SettingsWiring.h"

namespace sparkbot::ui {

namespace {

using platform::Engine;
using platform::GameObject;

// While the calibration panel is up, the tilt settings page under it takes no input, so
// keyboard navigation cannot leave the calibration half done either.
class LockWhileShown : public platform::Component {
 public:
  platform::Ref<platform::CanvasGroup> group;
  // The lock follows this component's own activation, so it belongs on the panel that covers the
  // page, while `group` points at the page underneath.
  void OnActivated() override { Set(false); }
  void OnDeactivated() override { Set(true); }
  const char* TypeName() const override { return "LockWhileShown"; }

 private:
  void Set(bool interactable) {
    if (platform::CanvasGroup* g = group.Get()) g->interactable = interactable;
  }
};

// Says on the tilt page whether a calibration is stored, and its offset: read when the page
// opens and again when the calibration panel closes over it.
class CalibrationState : public platform::GameScript {
 public:
  platform::Ref<platform::GameObject> calibration;
  platform::Ref<platform::Text> text;
  platform::Ref<platform::GameObject> forget;  // offered as soon as a calibration is stored
  void OnActivated() override { Read(); }
  void OnFrame() override {
    const platform::GameObject* c = calibration.Get();
    const bool up = c != nullptr && c->ActiveSelf();
    // Reads only on the frame that finds the panel down after one that found it up, not on every
    // frame the page is open.
    if (calibrating_ && !up) Read();
    calibrating_ = up;
  }
  const char* TypeName() const override { return "CalibrationState"; }

  void Read() {
    // Without a text the forget button is left alone too, so `text` must be set for either to be
    // updated.
    platform::Text* t = text.Get();
    if (t == nullptr) return;
    auto& prefs = engine().prefs();
    // Only ever shows the button; when no calibration is stored, its state is left as it is.
    if (platform::GameObject* f = forget.Get(); f != nullptr && prefs.HasKey("CalibratedTilt"))
      f->SetActive(true);
    // The key's presence decides, not its value: a stored offset of 0 still reads as calibrated.
    t->text = prefs.HasKey("CalibratedTilt")
                  ? "Calibrated (offset " +
                        ::TiltCalibration::OffsetText(prefs.ReadFloat("CalibratedTilt", 0.0f)) + ")"
                  : "Not calibrated";
  }

 private:
  bool calibrating_ = false;
};

platform::Button* PanelButton(Engine& engine, GameObject* parent, const char* name, const char* label,
                              float y, float width = 620.0f) {
  return WideButton(engine, parent, name, label, Centered(0, y, width, 150));
}

}  // namespace

TiltPages AddTiltPages(Engine& engine, GameObject* canvas, float y) {
  GameObject* config = BlockingPanel(engine, canvas, "TiltConfiguration", {900, 1200})->gameObject;
  // Moves the settings page alone; the calibration panel stays centred. With y at -100, the Back
  // button at -470 in the page stands at -570 from the canvas's centre.
  config->GetComponent<platform::RectTransform>()->anchoredPosition = {0, y};
  auto* group = config->AddComponent<platform::CanvasGroup>();
  Title(engine, config, "Tilt", 470);
  platform::Slider* sensitivity =
      SliderRow(engine, config, "Sensitivity", "Sensitivity", 290, 1, 10, SliderFormat::Number);
  platform::Slider* deadzone =
      SliderRow(engine, config, "Deadzone", "Dead zone", 130, 0, 0.5f, SliderFormat::Hundredths);
  platform::Button* calibrate = PanelButton(engine, config, "Calibrate", "Calibrate", -40);
  platform::Button* forget = PanelButton(engine, config, "ResetCalibration", "Forget calibration", -210);
  forget->gameObject->SetActive(false);  // shown once a calibration is stored
  platform::Button* back = PanelButton(engine, config, "Back", "Back", -470);
  SelectFirst(config, sensitivity);

  // A child of the canvas, not of the settings page: the group that gets locked sits on the
  // settings page, and the panel must stay outside it to remain usable.
  GameObject* calibration = AddRect(engine, canvas, "TiltCalibration", Stretch());
  Shade(engine, calibration, kShade);
  GameObject* panel = BlockingPanel(engine, calibration, "Panel", {860, 600})->gameObject;
  FollowDeviceWords(AddText(engine, panel, "Hint", "", Centered(0, 175, 760, 130), 52.0f, kLabel),
                    &DeviceWords::calibrate);
  platform::Text* timer = AddText(engine, panel, "Timer", "5", Centered(0, -40, 760, 200), 120.0f, kTitle,
                                  platform::TextAlignment::MiddleCenter, true);
  // Sits on the calibration object, so showing that object locks the settings page and hiding it,
  // by whatever route, unlocks the page again.
  calibration->AddComponent<LockWhileShown>()->group = group;
  // Nothing is hidden here: the settings page stays active under the panel. That is why it needs
  // the lock, and why CalibrationState can watch from there for the panel to close.
  LinkPages(calibrate, nullptr, calibration);

  auto* configuration = config->AddComponent<::TiltConfiguration>();
  configuration->sensitivity = sensitivity;
  configuration->deadzone = deadzone;
  configuration->resetCalibration = forget->gameObject;
  // Both handlers drop the new value and call the same SaveSliders, which gets no arguments and
  // depends on the configuration's own fields. Those are therefore filled in before the
  // subscriptions.
  sensitivity->onValueChanged.Subscribe([configuration](float) { configuration->SaveSliders(); },
                                        configuration);
  deadzone->onValueChanged.Subscribe([configuration](float) { configuration->SaveSliders(); }, configuration);
  forget->onClick.Subscribe([configuration] { configuration->ResetCalibration(); }, configuration);
  calibration->AddComponent<::TiltCalibration>()->timerText = timer;
  auto* state = config->AddComponent<CalibrationState>();
  state->calibration = calibration;
  state->forget = forget->gameObject;
  state->text = AddText(engine, config, "CalibrationState", "", Centered(0, -330, 760, 50), 38.0f, kDim);
  // Subscribed after the handler that calls ResetCalibration. Read looks at the stored key, so it
  // can report the new state only once the reset has run; keep the two in this order.
  forget->onClick.Subscribe<&CalibrationState::Read>(state);
  return {config, calibration, back};
}

}  // namespace sparkbot::ui
