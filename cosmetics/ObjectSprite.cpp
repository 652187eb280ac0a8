// Sets a world or UI picture.
#include "cosmetics/ObjectSprite.h"

#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Graphic.h"

namespace cosmetics_detail {

// Prefers the object's world renderer and falls back to its UI image, which is given the sprite's
// name instead of the shared pointer; a false result means nothing was changed.
bool SetObjectSprite(platform::GameObject* object, const std::shared_ptr<platform::Sprite>& sprite) {
  if (object == nullptr || !sprite) return false;
  if (auto* r = object->GetComponent<platform::SpriteRenderer>()) {
    r->sprite = sprite;
    return true;
  }
  if (auto* image = object->GetComponent<platform::Image>()) {
    image->sprite = sprite->name;
    return true;
  }
  return false;
}

}  // namespace cosmetics_detail
