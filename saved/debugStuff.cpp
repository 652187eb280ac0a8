// Debug statistics.
#include "saved/debugStuff.h"

#include "keys/Keys.h"
#include "platform/core/Engine.h"

// Replaces the stored count; the statistics page shows a negative one as 0.
void debugStuff::SetDeaths(int amount) {
  engine().prefs().WriteInt(saved::kDeaths, amount);
}

// An open statistics page keeps its old text until reactivated.
void debugStuff::SetJumps(int amount) {
  engine().prefs().WriteInt(saved::kTotalJumps, amount);
}
