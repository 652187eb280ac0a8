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
  // A copy a later load made goes again at once; only the launch's own counter counts.
  if (!gameObject->IsPendingRemoval()) CountLaunch();
}

// Counted as the scene is made, not in its first frame: the count is a launch's first change to
// the store, and the store's first commit of a launch waits for the disk (the journal it starts
// is synced). A start builds the first scene while the window opens, where that wait holds up
// nothing; in the first frame it held up the first picture by about 10 ms.
void StartCounter::CountLaunch() {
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
