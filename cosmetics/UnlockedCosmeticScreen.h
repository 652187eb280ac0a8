// The notice panel of an earned skin: its message and picture, gone after 4 seconds.
#pragma once

#include <memory>
#include <string>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Image;
class Text;
struct Sprite;
}  // namespace platform

class UnlockedCosmeticScreen : public platform::GameScript {
 public:
  void Wire(platform::Text* message, platform::Image* picture);
  // Fills the panel, plays the sound source on its object if it has one, and removes the panel
  // after 4 seconds.
  void SetStuff(const std::string& message, const std::shared_ptr<platform::Sprite>& sprite);

  const char* TypeName() const override { return "UnlockedCosmeticScreen"; }

 private:
  platform::Ref<platform::Text> messageText;
  platform::Ref<platform::Image> image;
};
