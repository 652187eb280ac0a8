// The health as a row of hearts: the first three slots always show a full or an empty heart,
// later slots appear only while healing lifts the health above three.
#pragma once

#include <string>
#include <vector>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Image;
}

class HeartDisplay : public platform::GameScript {
 public:
  int numOfHearts = 5;
  std::vector<platform::Ref<platform::Image>> hearts;
  // Sprite names.
  std::string fullHeart = "heart_full";
  std::string emptyHeart = "heart_empty";
  std::string invisible;

  void OnFrame() override;
  const char* TypeName() const override { return "HeartDisplay"; }
};
