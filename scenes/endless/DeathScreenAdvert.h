// The death screen's coin counter and rewarded advert: the balance under the result sentence,
// the advert button that doubles the run's coins, the AdsManager with its reward sound, and the
// "WatchedAd" pulse of the counter and the sentence.
#pragma once

#include "platform/core/Engine.h"

class AdsManager;
class DeathScoreShower;

namespace sparkbot {

struct DeathScreenAdvertParts {
  platform::GameObject* screen;  // "Canvas/DeathScreen": inactive until the run ends
  platform::GameObject* panel;   // its panel, where the counter and the button go
  platform::GameObject* result;  // the sentence, with its DeathScoreShower
  platform::Vec2 counterAt;      // the counter's place on the panel
  platform::Vec2 buttonAt;       // the advert button's
};

// Builds the counter ("Panel/Coins"), the button ("Panel/WatchAd"), the "AdsManager" object
// (active from the start, so it initialises the service before the screen asks for an advert)
// and the loader on the screen. Gives the AdsManager.
AdsManager* AddDeathScreenAdvert(platform::Engine& engine, const DeathScreenAdvertParts& parts);

}  // namespace sparkbot
