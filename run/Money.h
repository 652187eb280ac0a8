// A coin counter: shows the current balance ("money") on the text display of its own object,
// read when it is activated, once more a hundredth of a second later, and whenever someone
// asks (the advert's reward).
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"

class Money : public platform::GameScript {
 private:
  platform::Ref<platform::Text> text;

 public:
  void OnActivated() override;
  void UpdateCoins();

  const char* TypeName() const override { return "Money"; }
};
