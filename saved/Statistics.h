// The statistics page: play time, launches, jumps, deaths and coins earned, read from the
// saved data each time the page opens.
#pragma once

#include <string>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
}

class Statistics : public platform::GameScript {
 public:
  platform::Ref<platform::Text> playtimeCounter;
  platform::Ref<platform::Text> launchesCounter;
  platform::Ref<platform::Text> jumpCounter;
  platform::Ref<platform::Text> deathCounter;
  platform::Ref<platform::Text> earntCoinsCounter;

  void OnActivated() override;
  const char* TypeName() const override { return "Statistics"; }

  // Whole seconds of play as shown: minutes ("59m") below an hour, else hours ("25h").
  static std::string FormatPlaytime(int seconds);
};
