// A hidden code field for skins; for now it only finds the text field on its own object and
// unlocks nothing.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class InputField;
}

class SecretSkin : public platform::GameScript {
 public:
  void SecretCode();
  platform::InputField* Field() const { return inputField.Get(); }
  const char* TypeName() const override { return "SecretSkin"; }

 private:
  platform::Ref<platform::InputField> inputField;
};
