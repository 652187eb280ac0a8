// The death screen's rewarded advert: initialises the ad service before its first frame, loads
// the one rewarded placement when asked, offers it through the advert button once loaded, and
// pays the run's coins a second time when the advert was watched to the end. One load gives one
// chance to watch: the button hides when pressed and shows again only after a new load.
#pragma once

#include <string>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/services/AdService.h"

class DeathScoreShower;
class Money;

namespace platform {
class Animator;
}

class AdsManager : public platform::GameScript,
                   public platform::AdLoadListener,
                   public platform::AdShowListener {
 private:
  platform::Ref<DeathScoreShower> deathScoreShower;
  platform::Ref<Money> money;
  platform::Ref<platform::GameObject> adButton;
  platform::Ref<platform::Animator> coinsAnimator;
  platform::Ref<platform::Animator> textAnimator;
  std::string _adUnitId = "Android_Rewarded";

 public:
  // The ad service's id for this game, a setting of the build read from its configuration.
  static inline std::string adsGameId;

  // What the scene gives it.
  struct Wiring {
    DeathScoreShower* deathScoreShower = nullptr;
    Money* money = nullptr;
    platform::GameObject* adButton = nullptr;  // carries a Button
    platform::Animator* coinsAnimator = nullptr;
    platform::Animator* textAnimator = nullptr;
  };
  void Wire(const Wiring& w);

  void OnFirstFrame() override;

  void LoadAd();
  // The advert button's click action.
  void ShowAd();

  void OnAdLoaded(const std::string& placementId) override;
  void OnAdFailedToLoad(const std::string& placementId, platform::AdLoadError error,
                        const std::string& message) override;
  void OnAdShowFailure(const std::string& placementId, platform::AdShowError error,
                       const std::string& message) override;
  void OnAdShowStart(const std::string& placementId) override;
  void OnAdShowClick(const std::string& placementId) override;
  void OnAdShowComplete(const std::string& placementId, platform::AdCompletionState state) override;

  const std::string& AdUnitId() const { return _adUnitId; }
  // The trigger both animators receive when the reward is paid.
  static constexpr const char* kWatchedAdTrigger = "WatchedAd";

  const char* TypeName() const override { return "AdsManager"; }

 private:
  // Set by ShowAd, cleared by the showing's finish: a second finish report for one showing (or
  // one that no showing of ours asked for) pays nothing.
  bool showingOurs_ = false;
};
