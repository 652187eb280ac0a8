// The UI kit every page is built from: the palette, panels, wide and round buttons, titles,
// slider rows and label/value rows, on the 1080 x 1920 reference canvas.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "scenes/kit/Palette.h"
#include "scenes/kit/UiBuild.h"

namespace sparkbot::ui {

// A sliced "panel" picture. It lets clicks through; BlockingPanel keeps them from falling
// through to what is under it.
platform::Image* Panel(platform::Engine& engine, platform::GameObject* parent, const std::string& name,
                       const Place& place);
platform::Image* BlockingPanel(platform::Engine& engine, platform::GameObject* parent,
                               const std::string& name, platform::Vec2 size);
// The dark rounded plate a hint's line sits on, readable over any backdrop; touches go through.
platform::Image* HintPlate(platform::Engine& engine, platform::GameObject* parent, const std::string& name,
                           const Place& place);

// A sliced "button_wide" button with a label.
platform::Button* WideButton(platform::Engine& engine, platform::GameObject* parent, const std::string& name,
                             const std::string& label, const Place& place, float fontSize = 64.0f);
// A "button_round" button with an icon over it.
platform::Button* RoundButton(platform::Engine& engine, platform::GameObject* parent, const std::string& name,
                              const std::string& icon, const Place& place, platform::Vec2 iconSize);

// A field to type a name into, on a light button's picture: what is typed in the buttons' ink,
// the placeholder greyed until something is typed, both centred. The Online page's name and the
// games service's sign-in look alike.
platform::InputField* NameField(platform::Engine& engine, platform::GameObject* parent,
                                const std::string& name, const std::string& placeholder, const Place& place);

// A page's title, centred at height y.
platform::Text* Title(platform::Engine& engine, platform::GameObject* parent, const std::string& text,
                      float y);

// A full-screen stretched image that takes the clicks meant for what is under it.
platform::Image* Shade(platform::Engine& engine, platform::GameObject* parent, platform::Color color);

// A settings slider in the label colour, centred at height y.
platform::Slider* SliderRow(platform::Engine& engine, platform::GameObject* parent, const std::string& name,
                            const std::string& label, float y, float minValue, float maxValue,
                            SliderFormat format = SliderFormat::Travel);

// One row of a list: a label on the left and its value on the right, centred at height y.
// Gives the value's text.
platform::Text* ValueRow(platform::Engine& engine, platform::GameObject* parent, const std::string& name,
                         const std::string& label, float y);

// The page selects `first` whenever it opens.
void SelectFirst(platform::GameObject* page, platform::Selectable* first);

}  // namespace sparkbot::ui
