// The player's wipe bombs: the "UseWipe" action and the on-screen wipe button spend one and
// create the wipe object under "WipeParent".
#pragma once

#include <memory>

#include "controls/Controls.h"
#include "platform/core/GameScript.h"
#include "platform/core/Template.h"

namespace Scripts::FallingObjects {

class WipeManager : public platform::GameScript {
 public:
  WipeManager();
  ~WipeManager() override;

  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

  // Spends a wipe, if one is left, and wipes.
  void UserWipe();

  const char* TypeName() const override { return "WipeManager"; }
  void Describe(nlohmann::json& out) const override;

 private:
  void OnUseWipe(platform::CallbackContext& context);
  void Wipe();

  std::unique_ptr<Controls> _controls;
  std::shared_ptr<platform::Template> wipe;
};

}  // namespace Scripts::FallingObjects
