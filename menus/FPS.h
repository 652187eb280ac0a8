// Shows the frame rate, averaged over the last 50 frames, on its own text display.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
}

class FPS : public platform::GameScript {
 public:
  static constexpr int kFrames = 50;

  // 50 over the sum of the stored frame times; 0 until a frame with a duration is stored.
  float CalculateFPS() const;

  void OnCreated() override;
  void OnFrame() override;
  const char* TypeName() const override { return "FPS"; }

 private:
  platform::Ref<platform::Text> uiText;
  std::int32_t lastFrameIndex = 0;
  // Real frame times in seconds, used as a ring; slots not yet written count as 0.
  std::array<float, kFrames> frameDeltaTimeArray{};
};
