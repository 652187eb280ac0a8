// Small helpers that build UI objects for the scenes: a canvas, images, texts and buttons laid
// out on the 1080 x 1920 reference canvas.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "scenes/kit/Palette.h"
#include "scenes/kit/SliderValue.h"

namespace sparkbot::ui {

struct Place {
  platform::Vec2 anchorMin{0.5f, 0.5f};
  platform::Vec2 anchorMax{0.5f, 0.5f};
  platform::Vec2 position{};  // from the anchors, canvas units
  platform::Vec2 size{100.0f, 100.0f};
  platform::Vec2 pivot{0.5f, 0.5f};
};

// A full-screen place.
inline Place Stretch() {
  return Place{{0, 0}, {1, 1}, {0, 0}, {0, 0}};
}

// A w x h rectangle whose centre is (x, y) from the parent's centre.
inline Place Centered(float x, float y, float w, float h) {
  return Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {w, h}};
}

// A w x h rectangle whose centre is (x, y) from the middle of the parent's bottom edge.
inline Place FromBottom(float x, float y, float w, float h) {
  return Place{{0.5f, 0.0f}, {0.5f, 0.0f}, {x, y}, {w, h}};
}

// A w x h rectangle whose centre is (x, y) from the middle of the parent's top edge.
inline Place FromTop(float x, float y, float w, float h) {
  return Place{{0.5f, 1.0f}, {0.5f, 1.0f}, {x, y}, {w, h}};
}

// A rectangle pinned by its own corner or edge point `at` (say {0, 1}, the top left) to the same
// point of the parent, `offset` away from it.
inline Place Pinned(platform::Vec2 at, platform::Vec2 offset, platform::Vec2 size) {
  return Place{at, at, offset, size, at};
}

platform::GameObject* AddCanvas(platform::Engine& engine, const std::string& name = "Canvas",
                                int sortingOrder = 0);
platform::GameObject* AddRect(platform::Engine& engine, platform::GameObject* parent, const std::string& name,
                              const Place& place);
platform::Image* AddImage(platform::Engine& engine, platform::GameObject* parent, const std::string& name,
                          const std::string& sprite, const Place& place,
                          platform::Color color = platform::Color::White());
platform::Text* AddText(platform::Engine& engine, platform::GameObject* parent, const std::string& name,
                        const std::string& text, const Place& place, float fontSize,
                        platform::Color color = platform::Color::White(),
                        platform::TextAlignment alignment = platform::TextAlignment::MiddleCenter,
                        bool bold = false);
// A button with a picture and an optional label child named "Text".
platform::Button* AddButton(platform::Engine& engine, platform::GameObject* parent, const std::string& name,
                            const std::string& sprite, const Place& place, const std::string& label = "",
                            float fontSize = 64.0f);

// A score board's rows: "1." to "N." on the left and "-" on the right (objects "NameK" and
// "ScoreK"), the first at height `top`, each `step` below the one before; the texts are added to
// `names` and `scores`.
struct BoardRows {
  int rows;
  float top, step, height, fontSize;
};
void AddBoardRows(platform::Engine& engine, platform::GameObject* parent, const BoardRows& rows,
                  std::vector<platform::Ref<platform::Text>>& names,
                  std::vector<platform::Ref<platform::Text>>& scores);

// A settings slider: a label above a track with its fill and a round handle, centred at height
// y on the reference canvas, and the value in words at the track's right end above it (an
// object named `name` + "Value").
platform::Slider* AddLabelledSlider(platform::Engine& engine, platform::GameObject* parent,
                                    const std::string& name, const std::string& label, float y,
                                    float minValue, float maxValue, platform::Color labelColor,
                                    SliderFormat format = SliderFormat::Travel);

}  // namespace sparkbot::ui
