// The "MainMenuScreen" scene: the game's home. For now a title page that starts the endless
// mode or quits; the shop, settings and statistics pages join it later.
#include "menus/PlayEndless.h"
#include "scenes/Scenes.h"
#include "scenes/UiBuild.h"

namespace sparkbot {

void BuildMainMenuScreen(platform::Engine& engine) {
  using namespace ui;
  platform::GameObject* canvas = AddCanvas(engine);
  AddImage(engine, canvas, "Backdrop", "bg_backdrop", Stretch());
  AddImage(engine, canvas, "Scenery", "bg_scenery1", Stretch());
  AddImage(engine, canvas, "Shade", "", Stretch(), platform::Color{0.02f, 0.02f, 0.08f, 0.35f});
  AddImage(engine, canvas, "Logo", "logo", Place{{0.5f, 1.0f}, {0.5f, 1.0f}, {0, -420}, {900, 300}});
  AddImage(engine, canvas, "Robot", "idle", Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 180}, {420, 420}});

  platform::GameObject* page = AddRect(engine, canvas, "EndlessPage", Stretch());
  auto* play = AddButton(engine, page, "Play", "button_wide", Place{{0.5f, 0.0f}, {0.5f, 0.0f}, {0, 620}, {640, 180}},
                         "Play", 80.0f);
  auto* starter = play->gameObject->AddComponent<PlayEndless>();
  play->onClick.Subscribe<&PlayEndless::Play>(starter);
  auto* quit = AddButton(engine, page, "Quit", "button_wide", Place{{0.5f, 0.0f}, {0.5f, 0.0f}, {0, 400}, {460, 140}},
                         "Quit", 60.0f);
  quit->onClick.Subscribe([&engine] { engine.application().Quit(); }, quit);
  AddText(engine, page, "Hint",
          "Arrows or A/D tilt the robot\nClick the round buttons to jump and wipe",
          Place{{0.5f, 0.0f}, {0.5f, 0.0f}, {0, 200}, {1000, 160}}, 40.0f, platform::Color{0.85f, 0.9f, 1.0f, 0.9f});
}

}  // namespace sparkbot
