// Spending wipes and creating the wipe object.
#include "objects/WipeManager.h"

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "run/GameManager.h"

namespace Scripts::FallingObjects {

WipeManager::WipeManager() = default;
WipeManager::~WipeManager() = default;

void WipeManager::OnCreated() {
  _controls = std::make_unique<Controls>();
  _controls->Treatfall().UseWipe()->performed.Subscribe<&WipeManager::OnUseWipe>(this);
  wipe = engine().resources.Load<platform::Template>("Wipe");
  // Both the pointer and the template it holds are tested, here and again before the wipe is made.
  if (!wipe || !*wipe) {
    // Wipes would still be spent; say once why they clear nothing.
    engine().log.Write("no template \"Wipe\" in the resources: wipes will clear nothing");
  }
}

void WipeManager::OnActivated() {
  if (_controls && _controls->asset() != nullptr) _controls->asset()->Enable();
}

void WipeManager::OnDeactivated() {
  if (_controls && _controls->asset() != nullptr) _controls->asset()->Disable();
}

void WipeManager::OnUseWipe(platform::CallbackContext&) {
  UserWipe();
}

void WipeManager::UserWipe() {
  GameManager* manager = GameManager::Instance();
  // Checking before spending keeps the count from going below 0 here; with none left the press
  // does nothing.
  if (manager == nullptr || manager->wipes < 1) return;
  engine().log.Write("waaa");
  // Spent before Wipe() runs, so its early returns give nothing back. SoundEffects hears this drop
  // in the counter on its next frame.
  --manager->wipes;
  Wipe();
}

void WipeManager::Wipe() {
  // UserWipe, the only caller, has already ruled out a null manager. The number logged is what
  // remains after spending.
  GameManager* manager = GameManager::Instance();
  platform::Engine& e = engine();
  e.log.Write(std::to_string(manager->wipes));
  // Paused or over: the wipe is spent all the same.
  if (manager->GameOver() || e.time.timeScale == 0.0f) return;
  if (!wipe || !*wipe) return;
  platform::GameObject* parent = e.FindWithTag("WipeParent");
  if (parent == nullptr) e.log.Write("no object tagged \"WipeParent\": the wipe is made at the scene root");
  // With a null parent the wipe is still created, only outside the usual place in the scene.
  e.InstantiateLocal(*wipe, parent);
}

void WipeManager::Describe(nlohmann::json& out) const {
  out["wipe"] = wipe && *wipe ? wipe->Name() : std::string();
}

}  // namespace Scripts::FallingObjects
