// One coin straight into the saved balance when caught or wiped.
#pragma once

#include "objects/CandyBehaviour.h"
#include "platform/core/Template.h"

namespace Scripts::FallingObjects {

class Coin : public CandyBehaviour {
 public:
  platform::Template explosion;
  platform::Template consumption;
  platform::Template scoreAddText;

  const char* TypeName() const override { return "Coin"; }

 protected:
  void HitPlayer() override;
  void Wiped() override;
  void Floor() override;

 private:
  void Collect();
};

}  // namespace Scripts::FallingObjects
