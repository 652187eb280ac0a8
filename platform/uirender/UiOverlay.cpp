// The UI overlay.
#include "platform/uirender/UiOverlay.h"

#include <memory>

#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"

namespace platform {

namespace {

platform::TextAlign Align(platform::TextAlignment a) {
  using A = platform::TextAlignment;
  using T = platform::TextAlign;
  switch (a) {
    case A::UpperLeft:
      return T::TopLeft;
    case A::UpperCenter:
      return T::Top;
    case A::UpperRight:
      return T::TopRight;
    case A::MiddleLeft:
      return T::Left;
    case A::MiddleCenter:
      return T::Center;
    case A::MiddleRight:
      return T::Right;
    case A::LowerLeft:
      return T::BottomLeft;
    case A::LowerCenter:
      return T::Bottom;
    case A::LowerRight:
      return T::BottomRight;
  }
  return T::Center;
}

// Screen pixels per sprite pixel of a sliced image's frame: the image's own border (in pixels
// already) over the sprite's, or the sprite's border at the canvas's scale when the image gives
// none. So a panel's frame is as thick on a small window, relative to the panel, as on a phone.
float BorderScale(const platform::UiDrawCommand& c, const platform::Sprite& s) {
  const float image[4] = {c.border.left, c.border.bottom, c.border.right, c.border.top};
  for (int i = 0; i < 4; ++i) {
    if (image[i] > 0.0f && s.border[i] > 0.0f) return image[i] / s.border[i];
  }
  return c.scale > 0.0f ? c.scale : 1.0f;
}

}  // namespace

const platform::Sprite* UiOverlay::SpriteNamed(std::string_view name) {
  if (name.empty()) return nullptr;
  if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  // Resolved once per name; the store keeps the sprite alive.
  auto sprite = engine_.resources.Load<platform::Sprite>(std::string(name));
  const platform::Sprite* raw = sprite.get();
  sprites_.emplace(std::string(name), raw);
  return raw;
}

bool UiOverlay::ImageOf(const platform::UiDrawCommand& c, platform::UIImageDraw& d) {
  d.sprite = SpriteNamed(c.sprite);
  if (!c.sprite.empty() && d.sprite == nullptr) return false;  // a missing picture draws nothing
  d.rect = c.rect;
  if (c.imageType == platform::ImageType::Filled && c.fillAmount < 1.0f) {
    // Filled images shrink along their fill direction.
    float f = std::max(0.0f, c.fillAmount);
    if (c.fillMethod == platform::FillMethod::Vertical) {
      d.rect.height *= f;
    } else {
      d.rect.width *= f;
    }
  }
  d.color = c.color;
  d.sliced = c.imageType == platform::ImageType::Sliced;
  if (d.sliced && d.sprite != nullptr) d.borderScale = BorderScale(c, *d.sprite);
  return true;
}

bool UiOverlay::HidesWorld(platform::UIPainter& painter) {
  list_.Build(engine_);
  built_ = true;
  if (list_.commands.empty() || list_.commands.front().kind != platform::UiDrawKind::Image) return false;
  platform::UIImageDraw d;
  return ImageOf(list_.commands.front(), d) && painter.CoversViewport(d);
}

void UiOverlay::DrawOverlay(platform::UIPainter& painter) {
  if (!built_) list_.Build(engine_);
  built_ = false;
  for (const platform::UiDrawCommand& c : list_.commands) {
    switch (c.kind) {
      case platform::UiDrawKind::Image: {
        platform::UIImageDraw d;
        if (ImageOf(c, d)) painter.DrawUIImage(d);
        break;
      }
      case platform::UiDrawKind::Text: {
        platform::UITextDraw t;
        t.text = c.text;
        t.rect = c.rect;
        t.pixelSize = c.fontSize;
        t.color = c.color;
        t.align = Align(c.alignment);
        t.bold = c.bold;
        painter.DrawUIText(t);
        break;
      }
      case platform::UiDrawKind::Highlight: {
        // The keyboard and controller focus: a bright frame around the selected control.
        const float w = 6.0f;
        platform::Rect r = c.rect;
        platform::Color col = c.color;
        platform::UIImageDraw edge;
        edge.color = col;
        for (platform::Rect e :
             {platform::Rect{r.x - w, r.y - w, r.width + 2 * w, w},
              platform::Rect{r.x - w, r.y + r.height, r.width + 2 * w, w},
              platform::Rect{r.x - w, r.y, w, r.height}, platform::Rect{r.x + r.width, r.y, w, r.height}}) {
          edge.rect = e;
          painter.DrawUIImage(edge);
        }
        break;
      }
    }
  }
}

void InstallUiOverlay(platform::Engine& engine) {
  auto* render = engine.Service<platform::RenderSystem>();
  if (render == nullptr) return;
  auto overlay = std::make_shared<UiOverlay>(engine);
  render->AddOverlay(overlay.get());
  engine.SetService<UiOverlay>(overlay);
}

}  // namespace platform
