// The player's invincibility after a hit that leaves it alive: 3 scaled seconds in which the
// run's health ignores damage, shown by an effect cut to the equipped skin's shape.
#pragma once

#include <string>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class InvincibilityFrame : public platform::GameScript {
 public:
  static constexpr float kDuration = 3.0f;

  platform::Ref<platform::GameObject> invincibilityEffect;

  void EnableInvincibilityFrame();
  void EndInvincibility();
  // Listener of the catalogue announcements: the skin one gives the mask its picture.
  void LoadMask(const std::string& type);

  void OnFirstFrame() override;
  const char* TypeName() const override { return "InvincibilityFrame"; }
};
