// Draws the UI canvases over the world each frame: the UI's draw list turned into the render
// backend's image and text calls.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/RenderBackend.h"
#include "platform/ui/UiDrawList.h"

namespace platform {

class UiOverlay : public platform::RenderOverlay {
 public:
  explicit UiOverlay(platform::Engine& engine) : engine_(engine) {}
  void DrawOverlay(platform::UIPainter& painter) override;
  bool HidesWorld(platform::UIPainter& painter) override;

 private:
  const platform::Sprite* SpriteNamed(std::string_view name);
  // The image command as the painter takes it; false when it draws nothing.
  bool ImageOf(const platform::UiDrawCommand& c, platform::UIImageDraw& d);

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  platform::Engine& engine_;
  platform::UiDrawList list_;
  bool built_ = false;  // list_ is this frame's already (HidesWorld built it)
  std::unordered_map<std::string, const platform::Sprite*, Hash, std::equal_to<>> sprites_;
};

// Makes the overlay and adds it to the engine's render system (when both exist).
void InstallUiOverlay(platform::Engine& engine);

}  // namespace platform
