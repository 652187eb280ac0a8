// The endless run's fit to the phone's screen: the in-run interface keeps to the safe area,
// and a small frame-rate display sits in its top-right corner.
#pragma once

#include "platform/core/Engine.h"
#include "scenes/endless/EndlessParts.h"

namespace sparkbot {

// Comes last in the scene, once the other parts have filled the in-run interface.
void BuildEndlessScreen(platform::Engine& engine, const RunCanvas& canvas);

}  // namespace sparkbot
