// The saved-data reset.
#include "saved/ResetSaveStore.h"

#include <array>
#include <string>
#include <utility>

#include "keys/Keys.h"
#include "online/AchievementManager.h"
#include "online/GPGSIds.h"
#include "platform/core/Engine.h"

namespace {

// One float setting carried across the wipe: `fallback` is what a missing key reads as, and
// `value` holds the reading until it is written back.
struct KeptFloat {
  const char* key;
  float fallback;
  float value = 0.0f;
};

}  // namespace

// Works in three passes: read what must survive into locals, wipe the store, write the locals back
// with the starting cosmetics. A setting added to the game is lost here unless it joins both the
// reading and the writing pass.
void ResetSaveStore::Reset() {
  platform::Engine& e = engine();
  auto& prefs = e.prefs();

  const std::string username = prefs.ReadString(saved::kUsername, "Enter your username");
  const int controlMethod = prefs.ReadInt(saved::kControlMethod, 0);
  // ReadInt gives 0 both for a missing key and for a stored 0, so presence is noted separately and
  // the key is not created for a player who never had one.
  const bool hadMuted = prefs.HasKey(saved::kMuted);
  // The player's keys and pad buttons are settings too.
  std::array<std::pair<const char*, std::string>, 2> bindings{
      {{saved::kKeyBindings, {}}, {saved::kPadBindings, {}}}};
  // An empty string marks a binding that was not stored; it is not written back below.
  for (auto& [key, value] : bindings) value = prefs.ReadString(key, "");
  const int muted = prefs.ReadInt(saved::kMuted, 0);
  std::array<KeptFloat, 10> floats{{
      {saved::kHighScore, 0.0f},
      {saved::kPostProcessing, 1.0f},
      {saved::kRenderScale, 0.3f},
      {saved::kCalibratedTilt, 0.0f},
      {saved::kTiltSensitivity, 4.0f},
      {saved::kTiltDeadzone, 0.0f},
      {saved::kUISize, 1.0f},
      {saved::kUIOpacity, 0.5f},
      {saved::kMusicVolume, 0.6f},
      {saved::kSFXVolume, 1.0f},
  }};
  for (KeptFloat& f : floats) f.value = prefs.ReadFloat(f.key, f.fallback);
  // The platformer's best time is a record like the high score; kept only when there is one.
  const bool hadBestTime = prefs.HasKey(saved::kPlatformerBestTime);
  const float bestTime = prefs.ReadFloat(saved::kPlatformerBestTime, 0.0f);
  const std::array<const char*, 3> noticeKeys{saved::kShowed400PointUnlockScreen,
                                              saved::kShowed200PointUnlockScreen,
                                              saved::kShowedEvilRobotUnlockScreen};
  std::array<int, 3> notices{};
  for (std::size_t i = 0; i < noticeKeys.size(); ++i) notices[i] = prefs.ReadInt(noticeKeys[i], 0);

  // From here on the locals are the only copy of the kept values, so every read of old data has to
  // come before this line.
  prefs.DeleteAll();

  prefs.WriteInt(saved::kSkinRobot, 1);
  prefs.WriteInt(saved::kBackgroundLab, 1);
  prefs.WriteInt(saved::kEquippedSkin, 0);
  prefs.WriteInt(saved::kEquippedBackground, 0);

  prefs.WriteString(saved::kUsername, username);
  prefs.WriteInt(saved::kControlMethod, controlMethod);
  if (hadMuted) prefs.WriteInt(saved::kMuted, muted);
  for (const auto& [key, value] : bindings) {
    if (!value.empty()) prefs.WriteString(key, value);
  }
  // Written without a presence check, so a key that was missing now holds its fallback: the music
  // level becomes a stored 0.6, and the settings page no longer falls back to its own -15.
  for (const KeptFloat& f : floats) prefs.WriteFloat(f.key, f.value);
  if (hadBestTime) prefs.WriteFloat(saved::kPlatformerBestTime, bestTime);

  if (AchievementManager* achievements = AchievementManager::Find("the reset's achievement")) {
    achievements->AddAchievementToUnlockList(GPGSIds::achievement_alzheimers);
    achievements->AwardAchievements();
  }

  prefs.WriteInt(saved::kSkinIdle, 1);
  prefs.WriteInt(saved::kBackgroundBg, 1);
  prefs.WriteInt(saved::kEquippedSkin, 0);
  prefs.WriteInt(saved::kEquippedBackground, 0);

  // A notice already shown stays held back: the reset took its skin away, and the feat that
  // earned it (a high score, say) is still on record.
  for (std::size_t i = 0; i < noticeKeys.size(); ++i) {
    // Both 1 and 2 end as 2; a notice at 0 gets no key and reads as 0 again.
    if (notices[i] == 1 || notices[i] == 2) prefs.WriteInt(noticeKeys[i], 2);
  }

  // The store is already complete at this point; the reload makes the scene's scripts read it
  // afresh.
  Schedule(&ResetSaveStore::ReloadScene, kReloadDelay);
  if (platform::GameObject* o = loadingScreen.Get()) o->SetActive(true);
}

void ResetSaveStore::ReloadScene() {
  engine().LoadScene(engine().ActiveSceneIndex());
}

// Replaces the balance instead of adding to it.
void ResetSaveStore::Money() {
  engine().prefs().WriteInt(saved::kMoney, kDebugMoney);
}
