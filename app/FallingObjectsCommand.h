// The driver command "objects": every falling object in the scene with its kind, position and
// velocity, in scene order.
#pragma once

#include "app/Driver.h"

namespace sparkbot {

// {"count":2,"objects":[{"kind":"SurDodSkalle","name":"SurDodSkalle","position":[0.5,4.2],
//   "velocity":[0,-1.75]},...]}
nlohmann::json DescribeFallingObjects(const platform::Engine& engine);

void AddFallingObjectsCommand(DriverCommands& commands);

}  // namespace sparkbot
