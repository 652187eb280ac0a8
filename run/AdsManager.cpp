// The rewarded advert on the death screen and its reward.
#include "run/AdsManager.h"

#include "keys/Coins.h"
#include "keys/Keys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/render/Animator.h"
#include "platform/ui/Selectable.h"
#include "run/DeathScoreShower.h"
#include "run/Money.h"

namespace {

// Carries the death screen's advert from a load request to the coin payout, mostly through service
// callbacks. LoadAd and ShowAd hand this object to the service as listener; OnAdLoaded hooks
// ShowAd to the button and reveals it, and OnAdShowComplete pays. Both callbacks that act compare
// the placement id first, and showingOurs_ ties a finish to a press of the button. The service is
// looked up at each use, and a null one skips the call.
platform::AdService* Service() {
  return platform::engine().Service<platform::AdService>();
}

}  // namespace

void AdsManager::Wire(const Wiring& w) {
  deathScoreShower = w.deathScoreShower;
  money = w.money;
  adButton = w.adButton;
  coinsAnimator = w.coinsAnimator;
  textAnimator = w.textAnimator;
}

void AdsManager::OnFirstFrame() {
  if (platform::AdService* ads = Service()) ads->Initialize(adsGameId, true);
  if (platform::GameObject* b = adButton.Get()) b->SetActive(false);
}

void AdsManager::LoadAd() {
  engine().log.Write("Loading Ad: " + _adUnitId);
  if (platform::AdService* ads = Service()) ads->Load(_adUnitId, this);
}

void AdsManager::ShowAd() {
  if (platform::GameObject* b = adButton.Get()) b->SetActive(false);
  // Set before Show, so a finish reported from inside that call would still count as ours.
  showingOurs_ = true;
  if (platform::AdService* ads = Service()) ads->Show(_adUnitId, this);
}

void AdsManager::OnAdLoaded(const std::string& placementId) {
  engine().log.Write("Ad Loaded: " + placementId);
  if (placementId != _adUnitId) return;
  platform::GameObject* b = adButton.Get();
  if (b == nullptr) return;
  // A run that paid nothing has nothing to double: the offer would be a video for 0 coins.
  if (DeathScoreShower* shower = deathScoreShower.Get(); shower != nullptr && shower->earnedCoins == 0)
    return;
  if (auto* button = b->GetComponent<platform::Button>())
    button->onClick.Subscribe<&AdsManager::ShowAd>(this);
  b->SetActive(true);
}

// Failures are only logged: the button needs no hiding, since OnAdLoaded alone reveals it.
void AdsManager::OnAdFailedToLoad(const std::string& placementId, platform::AdLoadError error,
                                  const std::string& message) {
  engine().log.Write("Error loading Ad Unit " + placementId + ": " + platform::AdErrorName(error) + " - " +
                     message);
}

void AdsManager::OnAdShowFailure(const std::string& placementId, platform::AdShowError error,
                                 const std::string& message) {
  engine().log.Write("Error showing Ad Unit " + placementId + ": " + platform::AdErrorName(error) + " - " +
                     message);
}

void AdsManager::OnAdShowStart(const std::string&) {}

void AdsManager::OnAdShowClick(const std::string&) {}

void AdsManager::OnAdShowComplete(const std::string& placementId, platform::AdCompletionState state) {
  if (placementId != _adUnitId) return;
  const bool ours = showingOurs_;
  // Cleared before the state is looked at, so a showing that was not completed uses up the flag
  // too.
  showingOurs_ = false;
  if (state != platform::AdCompletionState::Completed || !ours) return;
  engine().log.Write("Rewarded ad completed: " + placementId);
  DeathScoreShower* shower = deathScoreShower.Get();
  auto& prefs = engine().prefs();
  if (shower != nullptr) {
    // Added to the balance as it stands now, which already holds the first payout: a score of 250
    // earns 25, so 100 coins became 125 at death and become 150 here.
    prefs.WriteInt(saved::kMoney, saved::AddCoins(prefs.ReadInt(saved::kMoney, 0), shower->earnedCoins));
    // Must follow the write: ChangeText works out the sentence's coins from the stored balance.
    shower->ChangeText();
  }
  if (auto* sound = GetComponent<platform::AudioSource>()) sound->Play();
  if (platform::Animator* a = coinsAnimator.Get()) a->SetTrigger(kWatchedAdTrigger);
  if (platform::Animator* a = textAnimator.Get()) a->SetTrigger(kWatchedAdTrigger);
  if (Money* m = money.Get()) m->UpdateCoins();
}
