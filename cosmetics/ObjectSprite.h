// Puts a picture on an object, whichever way the object shows one: a world sprite renderer or,
// in a menu, a UI image.
#pragma once

#include <memory>

#include "platform/core/Object.h"
#include "platform/render/Sprite.h"

namespace cosmetics_detail {

// False when the object has neither, or there is no picture.
bool SetObjectSprite(platform::GameObject* object, const std::shared_ptr<platform::Sprite>& sprite);

}  // namespace cosmetics_detail
