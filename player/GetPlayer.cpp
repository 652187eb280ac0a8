// The jump and wipe buttons' target.
#include "player/GetPlayer.h"

#include "platform/core/Engine.h"
#include "player/MovementScript.h"

#if defined(HAVE_SPARKBOT_OBJECTS) && __has_include("objects/WipeManager.h")
#include "objects/WipeManager.h"
#define SPARKBOT_PLAYER_HAS_WIPE 1
#endif

void GetPlayer::OnFirstFrame() {
  player = engine().FindWithTag("Player");
}

void GetPlayer::Jump() {
  if (platform::GameObject* p = player.Get()) {
    if (auto* m = p->GetComponent<MovementScript>()) m->Jump();
  }
}

void GetPlayer::Wipe() {
#ifdef SPARKBOT_PLAYER_HAS_WIPE
  if (platform::GameObject* p = player.Get()) {
    if (auto* w = p->GetComponent<Scripts::FallingObjects::WipeManager>()) w->UserWipe();
  }
#else
  engine().log.Write("wipe button: this build has no wipe bomb");
#endif
}

void GetPlayer::OnFrame() {
  if (holdingLeft == holdingRight) movementDir = 0.0f;
}
