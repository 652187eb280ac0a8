// The health as "Health: " and the number, until the run ends.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
}

class HealthCounter : public platform::GameScript {
 public:
  platform::Ref<platform::Text> health;

  void OnCreated() override;
  void OnFrame() override;
  const char* TypeName() const override { return "HealthCounter"; }

 private:
  int shown_ = -1;  // the number the text holds, so a steady health builds no new text
};
