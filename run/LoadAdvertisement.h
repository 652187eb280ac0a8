// Asks the death screen's AdsManager for an advert each time its own object becomes active.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class AdsManager;

class LoadAdvertisement : public platform::GameScript {
 public:
  platform::Ref<AdsManager> adsManager;

  void OnActivated() override;

  const char* TypeName() const override { return "LoadAdvertisement"; }
};
