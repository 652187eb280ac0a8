// The in-run wipes counter: "Wipes: 3" while the run lasts, empty after it (a prefix of its own
// can say it shorter).
#pragma once

#include <string>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
}

namespace Scripts::FallingObjects {

class WipesText : public platform::GameScript {
 public:
  std::string prefix = "Wipes: ";

  void OnCreated() override;
  void OnFrame() override;

  const char* TypeName() const override { return "WipesText"; }

 private:
  platform::Ref<platform::Text> text;
};

}  // namespace Scripts::FallingObjects
