// Scene registration, in build order. Each scene's builder lives in its own file.
#include "scenes/Scenes.h"

#include "scenes/Endless.h"

namespace sparkbot {

// The platformer mode comes later; until then its scene is an empty stage.
void BuildPlatformer(platform::Engine& engine) {
  engine.CreateObject("Platforms");
}

void RegisterScenes(platform::Engine& engine) {
  engine.RegisterScene("MainMenuScreen", BuildMainMenuScreen);
  engine.RegisterScene("Endless", BuildEndless);
  engine.RegisterScene("Platformer", BuildPlatformer);
}

}  // namespace sparkbot
