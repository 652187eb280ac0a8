// The endless run's safe area and frame-rate display.
#include "scenes/EndlessScreen.h"

#include "menus/FPS.h"
#include "menus/SafeAreaDetection.h"
#include "menus/SafeAreaPanel.h"
#include "platform/ui/Graphic.h"
#include "scenes/UiBuild.h"

namespace sparkbot {

void BuildEndlessScreen(platform::Engine& engine) {
  engine.CreateObject("SafeAreaDetection")->AddComponent<SafeAreaDetection>();
  platform::GameObject* hud = engine.FindByPath("Canvas/RunInterface");
  if (hud == nullptr) return;
  // The hearts, score, pause button and on-screen controls all live here, so none of them
  // can end up under a notch.
  hud->AddComponent<SafeAreaPanel>();
  platform::Text* fps =
      ui::AddText(engine, hud, "FPS", "", ui::Place{{1, 1}, {1, 1}, {-24, -24}, {160, 56}, {1, 1}}, 36.0f,
                  platform::Color{1.0f, 1.0f, 1.0f, 0.6f}, platform::TextAlignment::MiddleRight);
  fps->gameObject->AddComponent<FPS>();
}

}  // namespace sparkbot
