// The damage flash: each hit that counts puts a short-lived flash over the screen. The flash
// object (DamageFlash) fades out and removes itself.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Template.h"

class Vignette : public platform::GameScript {
 public:
  platform::Template vignette;

  void TookDamageFunction();

  void OnFirstFrame() override;
  const char* TypeName() const override { return "Vignette"; }
};

// On the flash object: fades its image or sprite from full to clear over `duration` scaled
// seconds, then removes the object.
class DamageFlash : public platform::GameScript {
 public:
  float duration = 0.4f;

  void OnCreated() override;
  void OnFrame() override;
  const char* TypeName() const override { return "DamageFlash"; }

 private:
  float elapsed_ = 0.0f;
  void SetAlpha(float alpha);
};

// The flash recipe the run uses: a full-screen UI image of the damage vignette.
platform::Template DamageFlashTemplate();
