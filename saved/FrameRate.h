// The player's frame rate: in step with the display (vsync), 60 or 120 frames a second, or as
// fast as the machine draws, stored as "frameRate" (0, 60, 120, -1); 120 until the player picks.
// The application's target frame rate is the one rule the desktop's pacing reads.
#pragma once

#include "platform/core/Engine.h"

namespace saved {

inline constexpr int kFrameRateVsync = 0;
inline constexpr int kFrameRateUnlimited = -1;
inline constexpr int kFrameRateDefault = 120;
// The choices in the order the settings list them.
inline constexpr int kFrameRates[] = {kFrameRateVsync, 60, 120, kFrameRateUnlimited};

// The stored choice, a value outside the choices read as the default.
int StoredFrameRate(platform::PreferenceStore& prefs);
// Hands the stored choice to the application: vsync on with no target of its own, or off with
// the chosen target (-1 for none).
void ApplyFrameRate(platform::Engine& engine);

// Whether the frame-rate display shows ("showFrameRate", 1 until the player hides it).
bool ShowFrameRate(platform::PreferenceStore& prefs);

}  // namespace saved
