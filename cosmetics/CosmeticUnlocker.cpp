// Notices of skins earned by feats.
#include "cosmetics/CosmeticUnlocker.h"

#include <array>

#include "cosmetics/CosmeticItem.h"
#include "cosmetics/CosmeticManager.h"
#include "cosmetics/UnlockedCosmeticScreen.h"
#include "keys/Keys.h"
#include "platform/core/Engine.h"

namespace {

// Selects which stored number a rule is measured against in RefreshUnlockedCosmetics; a new value
// needs a case in the switch there.
enum class Feat { HighScore, Deaths, Jumps };

// One rule: the skin with this animation name is earned once the feat's number reaches the
// threshold. With a threshold of 100, 99 deaths are too few and 100 are enough. The strings are
// plain pointers, so they must live as long as the table, as literals do.
struct EarnedSkin {
  const char* animationName;
  const char* noticeKey;
  Feat feat;
  float threshold;  // inclusive
};

// In the order the rules are tested for each item of the catalogue.
constexpr std::array<EarnedSkin, 4> kEarnedSkins{{
    {"trol", saved::kShowed200PointUnlockScreen, Feat::HighScore, 200.0f},
    {"crown", saved::kShowed400PointUnlockScreen, Feat::HighScore, 400.0f},
    {"evilrobot", saved::kShowedEvilRobotUnlockScreen, Feat::Deaths, 100.0f},
    {"tiredrobot", saved::kShowedTiredRobotUnlockScreen, Feat::Jumps, 1000.0f},
}};

// Notice states: 0 (or absent) due, 1 shown, 2 held back until a run earns the skin again.
constexpr int kHeld = 2;

}  // namespace

void CosmeticUnlocker::Wire(const Wiring& w) {
  skinCosmeticManager = w.skinCosmeticManager;
  backgroundCosmeticManager = w.backgroundCosmeticManager;
  crownIcon = w.crownIcon;
  trollIcon = w.trollIcon;
  CosmeticUnlockedScreen = w.CosmeticUnlockedScreen;
}

// The event is class-wide and is given this object, so each subscription must be undone in
// OnDeactivated. The flag keeps a repeated activation from subscribing twice, which would run the
// refresh twice per announcement.
void CosmeticUnlocker::OnActivated() {
  if (listening_) return;
  CosmeticManager::OnLoadedCosmetics.Subscribe<&CosmeticUnlocker::OnLoadedCosmetics>(this);
  listening_ = true;
}

void CosmeticUnlocker::OnDeactivated() {
  if (!listening_) return;
  CosmeticManager::OnLoadedCosmetics.Unsubscribe<&CosmeticUnlocker::OnLoadedCosmetics>(this);
  listening_ = false;
}

// The type is ignored because the refresh reads the skin catalogue whichever one was announced; if
// the skins are not loaded yet, it finds no items and marks nothing.
void CosmeticUnlocker::OnLoadedCosmetics(const std::string& /*type*/) {
  RefreshUnlockedCosmetics();
}

// Compares the stored numbers with the rules for each skin in the catalogue, marks the due notices
// as shown and hands their items to one sequence.
void CosmeticUnlocker::RefreshUnlockedCosmetics() {
  auto& prefs = engine().prefs();
  const float highScore = prefs.ReadFloat(saved::kHighScore, 0.0f);
  const int deaths = prefs.ReadInt(saved::kDeaths, 0);
  const int jumps = prefs.ReadInt(saved::kTotalJumps, 0);
  // Read once before the walk, so the second announcement of a scene finds nothing new.
  std::array<int, kEarnedSkins.size()> states{};
  for (std::size_t i = 0; i < kEarnedSkins.size(); ++i) {
    states[i] = prefs.ReadInt(kEarnedSkins[i].noticeKey, 0);
    // An unknown state such as 7 is logged but not rewritten. Being other than 0, it fails the
    // test in the walk, which is what holds the notice back.
    if (states[i] < 0 || states[i] > kHeld) {
      engine().log.Write(std::string("stored \"") + kEarnedSkins[i].noticeKey + "\" " +
                         std::to_string(states[i]) + " is not a notice state; the notice is held back");
    }
  }

  CosmeticManager* skins = skinCosmeticManager.Get();
  if (skins == nullptr) return;
  std::vector<std::shared_ptr<CosmeticItem>> due;
  for (const auto& item : skins->cosmetics) {
    if (!item) continue;
    for (std::size_t i = 0; i < kEarnedSkins.size(); ++i) {
      const EarnedSkin& skin = kEarnedSkins[i];
      // Compares the text of the names, and lets only state 0 through, so shown and held notices
      // are both passed over.
      if (item->AnimationName() != skin.animationName || states[i] != 0) continue;
      float reached = 0.0f;
      switch (skin.feat) {
        case Feat::HighScore:
          reached = highScore;
          break;
        case Feat::Deaths:
          reached = static_cast<float>(deaths);
          break;
        case Feat::Jumps:
          reached = static_cast<float>(jumps);
          break;
      }
      // Rules on the same feat do not exclude each other: a best score of 400 makes both "trol"
      // and "crown" due, while 399 gives only "trol". Written as a negated comparison, it also
      // skips a score that is not a number.
      if (!(reached >= skin.threshold)) continue;
      due.push_back(item);
      // Marked when queued and not when the panel appears, so another announcement while the
      // sequence still runs does not queue the same skin again.
      prefs.WriteInt(skin.noticeKey, 1);
    }
  }
  if (!due.empty()) StartSequence(ShowUnlockedCosmetics(std::move(due)));
}

// Takes the list by value because the sequence outlives the call that starts it; a reference would
// dangle after the first wait. For three skins, the second and third panels come about 4 and 8
// seconds after the first.
platform::TimedSequence CosmeticUnlocker::ShowUnlockedCosmetics(
    std::vector<std::shared_ptr<CosmeticItem>> itemsToUnlock) {
  for (const auto& item : itemsToUnlock) {
    UnlockCosmetic(item->longUnlockExplanation, item->Icon);
    co_await platform::WaitSeconds(kNoticeSeconds);
  }
}

void CosmeticUnlocker::UnlockCosmetic(const std::string& message,
                                      const std::shared_ptr<platform::Sprite>& sprite) {
  // The panel is put under the object tagged "Canvas"; without one, or with an empty template, no
  // panel is made.
  platform::GameObject* canvas = engine().FindWithTag("Canvas");
  if (canvas == nullptr || !CosmeticUnlockedScreen) return;
  platform::GameObject* panel = engine().InstantiateLocal(CosmeticUnlockedScreen, canvas);
  if (panel == nullptr) return;
  // The sprite may be null, since an item whose Icon was not found is still loaded.
  if (auto* screen = panel->GetComponent<UnlockedCosmeticScreen>()) screen->SetStuff(message, sprite);
}
