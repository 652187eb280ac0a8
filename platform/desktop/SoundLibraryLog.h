// The sound libraries print their device probing to stderr (the ALSA library through its error
// handler, OpenAL Soft at its default log level). A window run keeps the terminal for the game's
// own warnings, so their lines go to the debug log instead.
#pragma once

#include "platform/core/Log.h"

namespace platform {

// From now on the sound libraries' lines go to `log` (as "audio (ALSA): ..."); a log level the
// player set for OpenAL Soft stays.
void QuietSoundLibraries(Log& log);
// The log goes away: the lines are dropped from now on.
void ForgetSoundLog();

}  // namespace platform
