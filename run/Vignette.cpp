// The damage flash.
#include "run/Vignette.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "run/GameManager.h"

void Vignette::OnFirstFrame() {
  if (GameManager* m = GameManager::Instance()) {
    m->HealthSystem().TookDamage.Subscribe<&Vignette::TookDamageFunction>(this);
  }
}

void Vignette::TookDamageFunction() {
  engine().InstantiateLocal(vignette, gameObject);
}

void DamageFlash::OnCreated() {
  elapsed_ = 0.0f;
  SetAlpha(1.0f);
  // Removed after its fade even while time runs slow; at time scale 0 it waits with the game.
  engine().Remove(gameObject, duration);
}

void DamageFlash::OnFrame() {
  elapsed_ += engine().time.deltaTime;
  SetAlpha(duration > 0.0f ? std::clamp(1.0f - elapsed_ / duration, 0.0f, 1.0f) : 0.0f);
}

void DamageFlash::SetAlpha(float alpha) {
  if (auto* image = GetComponent<platform::Image>()) image->color.a = alpha;
  if (auto* sprite = GetComponent<platform::SpriteRenderer>()) sprite->color.a = alpha;
}

platform::Template DamageFlashTemplate() {
  return platform::Template("DamageFlash", [](platform::Engine& engine) {
    platform::GameObject* o = engine.CreateObject("DamageFlash");
    o->AddComponent<platform::RectTransform>()->Stretch();
    auto* image = o->AddComponent<platform::Image>();
    image->sprite = "damage_vignette";
    image->raycastTarget = false;  // the flash must not swallow a press on the buttons under it
    o->AddComponent<DamageFlash>();
    return o;
  });
}
