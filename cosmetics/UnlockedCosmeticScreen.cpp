// The notice panel of an earned skin.
#include "cosmetics/UnlockedCosmeticScreen.h"

#include "cosmetics/CosmeticUnlocker.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

// Wire supplies the text and image that SetStuff fills, so it has to run first; a display that is
// missing is skipped, and the sound and timed removal still go ahead.
void UnlockedCosmeticScreen::Wire(platform::Text* message, platform::Image* picture) {
  messageText = message;
  image = picture;
}

void UnlockedCosmeticScreen::SetStuff(const std::string& message,
                                      const std::shared_ptr<platform::Sprite>& sprite) {
  if (platform::Text* t = messageText.Get()) t->text = message;
  // A null sprite empties the name, so no earlier picture stays set.
  if (platform::Image* i = image.Get()) i->sprite = sprite ? sprite->name : std::string();
  if (auto* source = GetComponent<platform::AudioSource>()) source->Play();
  engine().Remove(gameObject, CosmeticUnlocker::kNoticeSeconds);
}
