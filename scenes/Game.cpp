// Wiring of a whole game on an engine.
#include "scenes/Game.h"

#include "scenes/Scenes.h"

namespace sparkbot {

void InstallGame(platform::Engine& engine, const GameOptions& /*options*/) {
  RegisterScenes(engine);
}

}  // namespace sparkbot
