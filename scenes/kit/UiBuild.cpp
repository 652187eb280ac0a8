// UI building helpers for the scenes.
#include "scenes/kit/UiBuild.h"

namespace sparkbot::ui {

using platform::GameObject;

// Builds the scenes' UI objects from a few layers of helpers. AddRect makes a child object and
// copies a Place into its RectTransform; the image, text and button helpers add their graphics on
// top of that, and the board rows and labelled sliders are put together from those. No state is
// kept between calls: results go back as pointers or, for the board, into the caller's lists.
GameObject* AddCanvas(platform::Engine& engine, const std::string& name, int sortingOrder) {
  GameObject* o = engine.CreateObject(name);
  o->tag = "Canvas";
  auto* c = o->AddComponent<platform::Canvas>();
  c->sortingOrder = sortingOrder;
  o->AddComponent<platform::RectTransform>();
  return o;
}

GameObject* AddRect(platform::Engine& engine, GameObject* parent, const std::string& name, const Place& p) {
  GameObject* o = engine.CreateObject(name, parent);
  auto* rt = o->AddComponent<platform::RectTransform>();
  rt->anchorMin = p.anchorMin;
  rt->anchorMax = p.anchorMax;
  rt->pivot = p.pivot;
  rt->anchoredPosition = p.position;
  rt->sizeDelta = p.size;
  return o;
}

platform::Image* AddImage(platform::Engine& engine, GameObject* parent, const std::string& name,
                          const std::string& sprite, const Place& place, platform::Color color) {
  GameObject* o = AddRect(engine, parent, name, place);
  auto* img = o->AddComponent<platform::Image>();
  img->sprite = sprite;
  img->color = color;
  // Plain pictures take no pointer input, so one laid over a control does not catch its clicks.
  // AddButton makes its own image because it needs the opposite.
  img->raycastTarget = false;
  return img;
}

void AddBoardRows(platform::Engine& engine, GameObject* parent, const BoardRows& b,
                  std::vector<platform::Ref<platform::Text>>& names,
                  std::vector<platform::Ref<platform::Text>>& scores) {
  // With top 300 and step 80 the rows stand at 300, 220, 140 and so on; a row count of zero adds
  // nothing.
  float y = b.top;
  for (int i = 0; i < b.rows; ++i) {
    const std::string n = std::to_string(i + 1);
    platform::Text* name = AddText(engine, parent, "Name" + n, n + ".", Centered(-110, y, 560, b.height),
                                   b.fontSize, kLabel, platform::TextAlignment::MiddleLeft);
    name->translate = false;  // a rank and a player's name read the same in every language
    // Each row appends one name and one score and the lists are not cleared first. Pass lists of
    // equal length, so that one index means the same row in both.
    names.push_back(name);
    scores.push_back(AddText(engine, parent, "Score" + n, "-", Centered(280, y, 200, b.height), b.fontSize,
                             kTitle, platform::TextAlignment::MiddleRight, true));
    y -= b.step;
  }
}

platform::Text* AddText(platform::Engine& engine, GameObject* parent, const std::string& name,
                        const std::string& text, const Place& place, float fontSize, platform::Color color,
                        platform::TextAlignment alignment, bool bold) {
  GameObject* o = AddRect(engine, parent, name, place);
  auto* t = o->AddComponent<platform::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = alignment;
  t->bold = bold;
  return t;
}

platform::Button* AddButton(platform::Engine& engine, GameObject* parent, const std::string& name,
                            const std::string& sprite, const Place& place, const std::string& label,
                            float fontSize) {
  GameObject* o = AddRect(engine, parent, name, place);
  auto* img = o->AddComponent<platform::Image>();
  img->sprite = sprite;
  img->raycastTarget = true;
  auto* b = o->AddComponent<platform::Button>();
  b->SetTargetGraphic(img);
  // The label's anchors span the whole button, so its size is a difference: -32 on a 620 wide
  // button leaves 588, that is 16 free at each end.
  if (!label.empty()) {
    // Kept off the rounded ends, so a long label wraps rather than runs over them.
    AddText(engine, o, "Text", label, Place{{0, 0}, {1, 1}, {0, 0}, {-32, 0}}, fontSize, kInk,
            platform::TextAlignment::MiddleCenter, true);
  }
  return b;
}

platform::Slider* AddLabelledSlider(platform::Engine& engine, GameObject* parent, const std::string& name,
                                    const std::string& label, float y, float minValue, float maxValue,
                                    platform::Color labelColor, SliderFormat format) {
  // The label from the track's left end, the value up to its right end.
  AddText(engine, parent, name + "Label", label, Centered(-80, y + 52, 480, 60), 44.0f, labelColor,
          platform::TextAlignment::MiddleLeft);
  platform::Text* value = AddText(engine, parent, name + "Value", "", Centered(240, y + 52, 160, 60), 44.0f,
                                  kTitle, platform::TextAlignment::MiddleRight, true);
  // The track runs from -320 to 320. The label's box (centre -80, width 480) starts at -320, the
  // value's (centre 240, width 160) ends at 320, and they meet at 160. A new track width means
  // moving both.
  GameObject* o = AddRect(engine, parent, name, Centered(0, y, 640, 44));
  platform::Image* track = o->AddComponent<platform::Image>();
  track->color = platform::Color{0.13f, 0.11f, 0.27f, 1.0f};
  GameObject* fillArea = AddRect(engine, o, "FillArea", Stretch());
  platform::Image* fill =
      AddImage(engine, fillArea, "Fill", "", Stretch(), platform::Color{0.25f, 0.9f, 1.0f, 1.0f});
  GameObject* handleArea = AddRect(engine, o, "HandleArea", Stretch());
  // Anchored to the full height of the area, so 28 is added to the track's 44: the handle is 72 by
  // 72, which keeps the picture round.
  platform::Image* handle =
      AddImage(engine, handleArea, "Handle", "button_round", Place{{0, 0}, {0, 1}, {0, 0}, {72, 28}});
  auto* slider = o->AddComponent<platform::Slider>();
  slider->SetTargetGraphic(handle);
  slider->fillRect = fill->GetComponent<platform::RectTransform>();
  slider->handleRect = handle->GetComponent<platform::RectTransform>();
  slider->SetMinValue(minValue);
  slider->SetMaxValue(maxValue);
  auto* words = value->gameObject->AddComponent<SliderValueText>();
  // SliderValueText subscribes in OnCreated only if the slider is set by then; if not, its check
  // in OnFrame still picks up the changes.
  words->slider = slider;
  words->format = format;
  return slider;
}

}  // namespace sparkbot::ui
