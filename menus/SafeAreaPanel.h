// Makes its UI panel cover exactly the screen's safe area, so what it holds stays visible
// past notches and rounded corners. The panel's offsets stay zero.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"

namespace platform {
class RectTransform;
}

class SafeAreaPanel : public platform::GameScript {
 public:
  void RefreshPanel(platform::Rect safeArea);

  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  const char* TypeName() const override { return "SafeAreaPanel"; }

 private:
  platform::Ref<platform::RectTransform> _rectTransform;
};
