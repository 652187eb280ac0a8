// Keyboard and controller navigation start on a page's first control whenever the page opens,
// so every page works without a mouse.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace platform {

class SelectOnOpen : public Component {
 public:
  Ref<Selectable> first;

  void OnActivated() override;
  const char* TypeName() const override { return "SelectOnOpen"; }
};

// Selects `s` now and makes it the event system's first selection (nothing without either).
void SelectNow(Selectable* s);

}  // namespace platform
