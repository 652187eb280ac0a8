// The camera shakes.
#include "objects/Shake.h"

#include "platform/render/Animator.h"

// With no animator behind camAnim, the call does nothing and no shake is remembered for later.
void shake::CamShake() {
  if (platform::Animator* a = camAnim.Get()) a->SetTrigger("shake");
}

void shake::LessCamShake() {
  if (platform::Animator* a = camAnim.Get()) a->SetTrigger("lesser_shake");
}
