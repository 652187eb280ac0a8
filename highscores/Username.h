// The name field: shows the stored name when created and stores what the player typed,
// lower-cased, when the edit ends.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class InputField;
}

class Username : public platform::GameScript {
 public:
  void OnCreated() override;
  void SwitchedUsername();
  const char* TypeName() const override { return "Username"; }

 private:
  platform::Ref<platform::InputField> usernameText;
};
