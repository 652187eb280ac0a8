// The shared UI kit.
#include "scenes/kit/Kit.h"

#include "platform/ui/RectTransform.h"
#include "platform/ui/SelectOnOpen.h"

namespace sparkbot::ui {

using platform::Engine;
using platform::GameObject;

// Builds the common pieces of a page by creating a picture, button or text through the UiBuild
// helpers and then setting what makes it this kit's kind: slicing, borders, colours and whether it
// takes touches. The pieces stack: BlockingPanel and HintPlate start from Panel and change its
// result, so what they set must come after that call. Each builder hangs its objects under
// `parent`, and those that return a part give the one a page goes on to use.
platform::Image* Panel(Engine& engine, GameObject* parent, const std::string& name, const Place& place) {
  platform::Image* img = AddImage(engine, parent, name, "panel", place);
  img->type = platform::ImageType::Sliced;
  img->border = {64, 64, 64, 64};
  return img;
}

platform::Image* BlockingPanel(Engine& engine, GameObject* parent, const std::string& name,
                               platform::Vec2 size) {
  platform::Image* img = Panel(engine, parent, name, Centered(0, 0, size.x, size.y));
  // This is what stops clicks from reaching what lies under the panel.
  img->raycastTarget = true;
  return img;
}

platform::Image* HintPlate(Engine& engine, GameObject* parent, const std::string& name, const Place& place) {
  platform::Image* img = Panel(engine, parent, name, place);
  img->color = platform::Color{0.1f, 0.08f, 0.22f, 0.82f};
  // Narrower than Panel's 64, so that a low plate still has a middle to stretch: two borders take
  // 80 of its height instead of 128.
  img->border = {40, 40, 40, 40};
  img->raycastTarget = false;
  return img;
}

platform::Button* WideButton(Engine& engine, GameObject* parent, const std::string& name,
                             const std::string& label, const Place& place, float fontSize) {
  platform::Button* b = AddButton(engine, parent, name, "button_wide", place, label, fontSize);
  if (auto* img = b->GetComponent<platform::Image>()) {
    img->type = platform::ImageType::Sliced;
    // Borders on one pair of sides only: the ends keep their shape while the middle stretches to
    // the width asked for.
    img->border = {64, 0, 64, 0};
  }
  return b;
}

platform::Button* RoundButton(Engine& engine, GameObject* parent, const std::string& name,
                              const std::string& icon, const Place& place, platform::Vec2 iconSize) {
  platform::Button* b = AddButton(engine, parent, name, "button_round", place);
  // The icon is a child of the button, so it moves and hides with it, and it sits 4 above the
  // centre.
  AddImage(engine, b->gameObject, "Icon", icon, Centered(0, 4, iconSize.x, iconSize.y));
  return b;
}

platform::InputField* NameField(Engine& engine, GameObject* parent, const std::string& name,
                                const std::string& placeholder, const Place& place) {
  platform::Image* box = AddImage(engine, parent, name, "button_wide", place);
  box->type = platform::ImageType::Sliced;
  // The field lives on the picture's object, so the picture has to take the touch that starts the
  // typing.
  box->raycastTarget = true;
  auto* field = box->gameObject->AddComponent<platform::InputField>();
  // Text and placeholder share this rectangle, so typed words appear where the placeholder stood.
  // It keeps clear of the picture's edge: a place of 600 x 110 leaves 540 x 100.
  const Place inside = Centered(0, 0, place.size.x - 60.0f, place.size.y - 10.0f);
  field->textComponent = AddText(engine, box->gameObject, "Text", "", inside, 50.0f, kInk,
                                 platform::TextAlignment::MiddleCenter);
  field->placeholder =
      AddText(engine, box->gameObject, "Placeholder", placeholder, inside, 46.0f,
              platform::Color{0.3f, 0.3f, 0.4f, 0.8f}, platform::TextAlignment::MiddleCenter);
  return field;
}

platform::Text* Title(Engine& engine, GameObject* parent, const std::string& text, float y) {
  return AddText(engine, parent, "Title", text, Centered(0, y, 760, 130), 96.0f, kTitle,
                 platform::TextAlignment::MiddleCenter, true);
}

platform::Image* Shade(Engine& engine, GameObject* parent, platform::Color color) {
  platform::Image* shade = AddImage(engine, parent, "Shade", "", Stretch(), color);
  shade->raycastTarget = true;
  return shade;
}

platform::Slider* SliderRow(Engine& engine, GameObject* parent, const std::string& name,
                            const std::string& label, float y, float minValue, float maxValue,
                            SliderFormat format) {
  return AddLabelledSlider(engine, parent, name, label, y, minValue, maxValue, kLabel, format);
}

// The label spans -380 to 80 and the value 80 to 380, so they meet without overlapping in a row
// 760 wide, as wide as a title. The value starts empty and is for the caller to fill.
platform::Text* ValueRow(Engine& engine, GameObject* parent, const std::string& name,
                         const std::string& label, float y) {
  AddText(engine, parent, name + "Label", label, Centered(-150, y, 460, 80), 52.0f, kLabel,
          platform::TextAlignment::MiddleLeft);
  return AddText(engine, parent, name, "", Centered(230, y, 300, 80), 56.0f, kTitle,
                 platform::TextAlignment::MiddleRight, true);
}

void SelectFirst(GameObject* page, platform::Selectable* first) {
  page->AddComponent<platform::SelectOnOpen>()->first = first;
}

}  // namespace sparkbot::ui
