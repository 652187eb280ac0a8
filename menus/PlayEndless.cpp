// The endless mode's start button.
#include "menus/PlayEndless.h"

#include "platform/core/Engine.h"

void PlayEndless::Play() {
  engine().LoadScene("Endless");
}
