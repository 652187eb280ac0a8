// The statistics page's texts.
#include "saved/Statistics.h"

#include <climits>
#include <cmath>

#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"

namespace {

void SetText(const platform::Ref<platform::Text>& label, const std::string& text) {
  if (platform::Text* t = label.Get()) t->text = text;
}

// A damaged count would show as a negative number; the page shows the nearest sane one.
int AtLeast(platform::Engine& e, const char* key, int value, int lowest) {
  if (value >= lowest) return value;
  e.log.Write(std::string("stored \"") + key + "\" of " + std::to_string(value) +
              " is out of range; showing " + std::to_string(lowest));
  return lowest;
}

// The stored play time in whole seconds (truncated); a value no clock could have produced
// (negative, not a number, beyond an int) is shown as the nearest one that could.
int PlaytimeSeconds(platform::Engine& e) {
  const float stored = e.prefs().ReadFloat(saved::kPlaytime, 0.0f);
  if (std::isnan(stored) || stored < 0.0f) {
    e.log.Write("stored \"playtime\" of " + std::to_string(stored) + " is out of range; showing 0");
    return 0;
  }
  if (stored >= 2147483647.0f) {
    e.log.Write("stored \"playtime\" of " + std::to_string(stored) +
                " is out of range; showing the largest time");
    return INT_MAX;
  }
  return static_cast<int>(stored);
}

}  // namespace

std::string Statistics::FormatPlaytime(int seconds) {
  if (seconds < 3600) return std::to_string(seconds / 60) + "m";
  return std::to_string(seconds / 3600) + "h";
}

void Statistics::OnActivated() {
  platform::Engine& e = engine();
  auto& prefs = e.prefs();
  const int t = PlaytimeSeconds(e);
  SetText(playtimeCounter, FormatPlaytime(t));
  e.log.Write(std::to_string(t));
  SetText(launchesCounter, std::to_string(AtLeast(e, saved::kStarts, prefs.ReadInt(saved::kStarts, 1), 1)));
  SetText(jumpCounter,
          std::to_string(AtLeast(e, saved::kTotalJumps, prefs.ReadInt(saved::kTotalJumps, 0), 0)));
  SetText(deathCounter, std::to_string(AtLeast(e, saved::kDeaths, prefs.ReadInt(saved::kDeaths, 0), 0)));
  SetText(earntCoinsCounter,
          std::to_string(AtLeast(e, saved::kTotalMoney, prefs.ReadInt(saved::kTotalMoney, 0), 0)));
}
