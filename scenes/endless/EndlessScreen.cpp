// The endless run's safe area and frame-rate display.
#include "scenes/endless/EndlessScreen.h"

#include "menus/FPS.h"
#include "menus/SafeAreaDetection.h"
#include "menus/SafeAreaPanel.h"
#include "platform/ui/Graphic.h"
#include "saved/FrameRate.h"
#include "scenes/kit/UiBuild.h"

namespace sparkbot {

void BuildEndlessScreen(platform::Engine& engine, const RunCanvas& canvas) {
  engine.CreateObject("SafeAreaDetection")->AddComponent<SafeAreaDetection>();
  // The hearts, score, pause button and on-screen controls all live here, so none of them
  // can end up under a notch.
  canvas.hud->AddComponent<SafeAreaPanel>();
  // The frame rate has the top-right corner to itself, above the wipes count.
  platform::Text* fps =
      ui::AddText(engine, canvas.hud, "FPS", "", ui::Pinned({1, 1}, {-16, -8}, {160, 40}), 28.0f,
                  platform::Color{1.0f, 1.0f, 1.0f, 0.6f}, platform::TextAlignment::MiddleRight);
  fps->gameObject->AddComponent<FPS>();
  // Shown unless the player hid it in the settings.
  if (!saved::ShowFrameRate(engine.prefs())) fps->gameObject->SetActive(false);
}

}  // namespace sparkbot
