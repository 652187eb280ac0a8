// The jump and wipe buttons' target.
#include "player/GetPlayer.h"

#include "platform/core/Engine.h"
#include "player/MovementScript.h"

#include "objects/WipeManager.h"

void GetPlayer::OnFirstFrame() {
  player = engine().FindWithTag("Player");
}

void GetPlayer::Jump() {
  if (platform::GameObject* p = player.Get()) {
    // MovementScript::Jump makes its own ground and game-over checks, so a press in mid-air is
    // simply dropped.
    if (auto* m = p->GetComponent<MovementScript>()) m->Jump();
  }
}

void GetPlayer::Wipe() {
  if (platform::GameObject* p = player.Get()) {
    if (auto* w = p->GetComponent<Scripts::FallingObjects::WipeManager>()) w->UserWipe();
  }
}

void GetPlayer::OnFrame() {
  // With exactly one side held the last direction set stays; both or neither clear it.
  if (holdingLeft == holdingRight) movementDir = 0.0f;
}
