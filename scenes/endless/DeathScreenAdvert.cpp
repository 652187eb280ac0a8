// The death screen's coin counter and rewarded advert.
#include "scenes/endless/DeathScreenAdvert.h"

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Animator.h"
#include "run/AdsManager.h"
#include "run/DeathScoreShower.h"
#include "run/LoadAdvertisement.h"
#include "run/Money.h"
#include "scenes/kit/Kit.h"

namespace sparkbot {

namespace {

using platform::GameObject;

// At rest, and a pulse the reward starts: a swell to a third larger and back, in unscaled time
// so the slowed death screen does not drag it.
platform::Animator* AddPulse(GameObject* o, const char* name) {
  auto controller = std::make_shared<platform::AnimatorController>();
  controller->name = name;
  platform::AnimatorState rest;
  rest.name = "Rest";
  rest.transitions = {{AdsManager::kWatchedAdTrigger, "WatchedAd"}};
  platform::AnimatorState pulse;
  pulse.name = "WatchedAd";
  pulse.fps = 30.0f;
  pulse.loop = false;
  pulse.next = "Rest";
  for (float f : {1.06f, 1.14f, 1.22f, 1.3f, 1.33f, 1.3f, 1.24f, 1.17f, 1.1f, 1.05f, 1.02f, 1.0f}) {
    pulse.scales.push_back({f, f});
  }
  controller->states = {rest, pulse};
  auto* animator = o->AddComponent<platform::Animator>();
  animator->controller = controller;
  animator->useUnscaledTime = true;
  return animator;
}

}  // namespace

AdsManager* AddDeathScreenAdvert(platform::Engine& engine, const DeathScreenAdvertParts& parts) {
  // The counter: a coin and the balance beside it.
  platform::Text* coins = ui::AddText(engine, parts.panel, "Coins", "0",
                                      ui::Centered(parts.counterAt.x, parts.counterAt.y, 300, 90), 64.0f,
                                      ui::kTitle, platform::TextAlignment::MiddleLeft, true);
  // Just left of the number, whatever its length.
  ui::AddImage(engine, coins->gameObject, "Icon", "icon_coin",
               ui::Place{{0, 0.5f}, {0, 0.5f}, {-20, 0}, {80, 80}, {1, 0.5f}});
  auto* money = coins->gameObject->AddComponent<Money>();
  platform::Animator* coinsPulse = AddPulse(coins->gameObject, "CoinsCounter");
  platform::Animator* textPulse = AddPulse(parts.result, "ResultSentence");

  platform::Button* watch = ui::WideButton(engine, parts.panel, "WatchAd", "Double coins",
                                           ui::Centered(parts.buttonAt.x, parts.buttonAt.y, 620, 150));
  // Green: it stands apart from restart and quit.
  if (auto* img = watch->GetComponent<platform::Image>())
    img->color = platform::Color{0.55f, 1.0f, 0.75f, 1.0f};

  GameObject* host = engine.CreateObject("AdsManager");
  auto* sound = host->AddComponent<platform::AudioSource>();
  sound->playOnAwake = false;
  sound->outputAudioMixerGroup = platform::AudioGroup::SFX;
  sound->SetClip(engine.resources.Load<platform::AudioClip>("reward"));
  auto* ads = host->AddComponent<AdsManager>();
  ads->Wire(
      {parts.result->GetComponent<DeathScoreShower>(), money, watch->gameObject, coinsPulse, textPulse});
  parts.screen->AddComponent<LoadAdvertisement>()->adsManager = ads;
  return ads;
}

}  // namespace sparkbot
