// The frame-rate choice and its display.
#include "saved/FrameRate.h"

#include <algorithm>
#include <iterator>

#include "keys/Keys.h"

namespace saved {

// The check runs on every read and leaves the store alone: a stored 90 matches none of the choices
// and comes back as 120, while the key still holds 90.
int StoredFrameRate(platform::PreferenceStore& prefs) {
  const int v = prefs.ReadInt(kFrameRate, kFrameRateDefault);
  return std::find(std::begin(kFrameRates), std::end(kFrameRates), v) != std::end(kFrameRates)
             ? v
             : kFrameRateDefault;
}

void ApplyFrameRate(platform::Engine& engine) {
  const int choice = StoredFrameRate(engine.prefs());
  platform::Application& app = engine.application();
  app.SetVSync(choice == kFrameRateVsync);
  // A stored 60 gives vsync off and target 60.
  app.SetTargetFrameRate(choice == kFrameRateVsync ? 0 : choice);
}

bool ShowFrameRate(platform::PreferenceStore& prefs) {
  return prefs.ReadInt(kShowFrameRate, 1) != 0;
}

}  // namespace saved
