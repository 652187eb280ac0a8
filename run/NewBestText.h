// The death screen's "New best!": empty until the run stores a best score above the old one.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
}

class NewBestText : public platform::GameScript {
 public:
  static constexpr const char* kText = "New best!";
  platform::Ref<platform::Text> text;

  void OnCreated() override;
  const char* TypeName() const override { return "NewBestText"; }

 private:
  void NewBest();
};
