// A menu's pages are objects shown and hidden whole; a page the scene lacks is left alone.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace platform {

// Whether the page is there and shown, its parents with it.
inline bool Shown(const Ref<GameObject>& page) {
  const GameObject* o = page.Get();
  return o != nullptr && o->ActiveInHierarchy();
}

// Shows or hides the page, when it is there.
inline void Show(const Ref<GameObject>& page, bool shown) {
  if (GameObject* o = page.Get()) o->SetActive(shown);
}

}  // namespace platform
