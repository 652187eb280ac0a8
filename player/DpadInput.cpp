// The d-pad's value.
#include "player/DpadInput.h"

#include "player/FindPlayer.h"

void DpadInput::OnActivated() {
  movement = player_detail::FindPlayerMovement(engine());
}

void DpadInput::OnFrame() {
  const float value = (leftDown ? -1.0f : 0.0f) + (rightDown ? 1.0f : 0.0f);
  // With no button held the 0 is still sent, and MovementFunction turns it into zero horizontal
  // velocity.
  if (MovementScript* m = movement.Get()) m->MovementFunction(value);
}
