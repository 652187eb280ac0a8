// Sizes the main camera once, at the start of the scene, so the whole arena picture is visible
// on any screen shape.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/render/SpriteRenderer.h"

class CameraScript : public platform::GameScript {
 public:
  platform::Ref<platform::SpriteRenderer> arena;  // the arena's picture

  void OnFirstFrame() override { FixAspectRatio(); }
  void FixAspectRatio();
};
