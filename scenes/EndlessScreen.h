// The endless run's fit to the phone's screen: the in-run interface keeps to the safe area,
// and a small frame-rate display sits in its top-right corner.
#pragma once

#include "platform/core/Engine.h"

namespace sparkbot {

// Comes last in the scene: it fits "Canvas/RunInterface", which the other parts build.
void BuildEndlessScreen(platform::Engine& engine);

}  // namespace sparkbot
