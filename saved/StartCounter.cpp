// Launch counting and first-launch defaults.
#include "saved/StartCounter.h"

#include <climits>
#include <string>

#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "platform/core/Utf8.h"

void StartCounter::OnCreated() {
  platform::Engine& e = engine();
  if (e.FindAllWithTag(kTag).size() > 1) e.Remove(gameObject);
  e.KeepAcrossLoads(gameObject);
  // Full screen is left to the desktop player (--fullscreen, --windowed, F11 and the remembered
  // window): forcing it at every menu load would throw away that choice.
  e.application().SetTargetFrameRate(kTargetFrameRate);
  auto& prefs = e.prefs();
  prefs.WriteInt(saved::kControls, 1);
  // Names are stored lower-cased, accents and other alphabets included.
  prefs.WriteString(saved::kUsername, platform::ToLowerUtf8(prefs.ReadString(saved::kUsername, "")));
}

void StartCounter::OnFirstFrame() {
  // The copy a later load made is still here until the end of this frame; only the launch's
  // own counter counts.
  if (gameObject->IsPendingRemoval()) return;
  platform::Engine& e = engine();
  auto& prefs = e.prefs();
  prefs.WriteInt(saved::kSkinIdle, 1);
  prefs.WriteInt(saved::kBackgroundBg, 1);
  int starts = prefs.ReadInt(saved::kStarts, 0);
  if (starts < 0) {
    e.log.Write("stored launch count " + std::to_string(starts) +
                " is below 0; counting from the first launch");
    starts = 0;
  }
  if (starts == 0) {
    prefs.WriteFloat(saved::kMusicVolume, -15.0f);
    e.log.Write("first time launching");
    prefs.WriteInt(saved::kEquippedSkin, 0);
    prefs.WriteInt(saved::kEquippedBackground, 0);
  }
  // Held at the top instead of wrapping round to a negative count.
  prefs.WriteInt(saved::kStarts, starts == INT_MAX ? INT_MAX : starts + 1);
}
