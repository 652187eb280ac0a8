// The platformer mode comes later; until then its scene is an empty stage.
#include "scenes/platformer/Platformer.h"

namespace sparkbot {

void BuildPlatformer(platform::Engine& engine) {
  engine.CreateObject("Platforms");
}

}  // namespace sparkbot
