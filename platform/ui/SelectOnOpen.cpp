/*
 * Activating the component passes its referenced control to SelectNow, which records it in the
 * EventSystem service before selecting it.
 */
#include "platform/ui/SelectOnOpen.h"

#include "platform/core/Engine.h"
#include "platform/ui/EventSystem.h"

namespace platform {

void SelectNow(Selectable* s) {
  if (s == nullptr) return;
  auto* events = s->engine().Service<EventSystem>();
  if (events == nullptr) return;
  events->firstSelected = s;
  events->SetSelected(s);
}

void SelectOnOpen::OnActivated() {
  SelectNow(first.Get());
}

}  // namespace platform
