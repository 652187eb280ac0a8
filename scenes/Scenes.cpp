// Scene registration, in build order.
#include "scenes/Scenes.h"

#include "scenes/endless/Endless.h"
#include "scenes/mainmenu/MainMenuScreen.h"
#include "scenes/platformer/Platformer.h"

namespace sparkbot {

// Hands the engine each scene's name with its builder function, uncalled here; swapping two calls
// would change the build order the header lists.
void RegisterScenes(platform::Engine& engine) {
  engine.RegisterScene("MainMenuScreen", BuildMainMenuScreen);
  engine.RegisterScene("Endless", BuildEndless);
  engine.RegisterScene("Platformer", BuildPlatformer);
}

}  // namespace sparkbot
