// Pointer input through the event system: which target a press hits, what makes a click,
// dragging sliders and the joystick, held buttons, several fingers, and the open list.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/input/InputSystem.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Fingers.h"
#include "platform/ui/InputField.h"
#include "platform/ui/OnScreenJoystick.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "tests/ui/UiFixture.h"

namespace {

using platform::Button;
using platform::GameObject;
using platform::Vec2;
using sparkbot::test::UiWorld;

Button* CountingButton(UiWorld& w, const std::string& name, GameObject* parent, platform::Rect r,
                       int& clicks) {
  Button* b = w.MakeBox(name, parent, r)->AddComponent<Button>();
  b->onClick.Subscribe([&clicks] { ++clicks; });
  return b;
}

// Two buttons over the same spot; each case arranges them differently and says which one a
// tap there must click.
TEST(PointerHit, TapClicksTheTopmostTargetOnlyAndNeverTheOneBelow) {
  struct Scene {
    UiWorld w;
    int lowClicks = 0, highClicks = 0;
    GameObject* first = nullptr;   // canvas made first
    GameObject* second = nullptr;  // canvas made second
    Button* low = nullptr;
    Button* high = nullptr;
  };
  struct Case {
    const char* name;
    std::function<void(Scene&)> build;
    bool highWins;
  };
  auto siblings = [](Scene& s) {
    s.low = CountingButton(s.w, "Low", s.first, {0, 0, 400, 400}, s.lowClicks);
    s.high = CountingButton(s.w, "High", s.first, {100, 100, 400, 400}, s.highClicks);
  };
  const std::vector<Case> cases = {
      {"the later sibling is on top", siblings, true},
      {"a higher sorting order wins over creation order",
       [](Scene& s) {
         s.first->GetComponent<platform::Canvas>()->sortingOrder = 5;
         s.high = CountingButton(s.w, "High", s.first, {100, 100, 400, 400}, s.highClicks);
         s.low = CountingButton(s.w, "Low", s.second, {0, 0, 400, 400}, s.lowClicks);
       },
       true},
      {"an inactive top does not block",
       [&](Scene& s) {
         siblings(s);
         s.high->gameObject->SetActive(false);
       },
       false},
      {"a top that is not a raycast target does not block",
       [&](Scene& s) {
         siblings(s);
         s.high->gameObject->GetComponent<platform::Image>()->raycastTarget = false;
       },
       false},
      {"a hidden image does not block",
       [&](Scene& s) {
         siblings(s);
         s.high->gameObject->GetComponent<platform::Image>()->SetEnabled(false);
       },
       false},
      {"a canvas group that lets the pointer through",
       [&](Scene& s) {
         siblings(s);
         s.high->gameObject->AddComponent<platform::CanvasGroup>()->blocksRaycasts = false;
       },
       false},
      {"a hit on a child graphic goes to the button above it",
       [&](Scene& s) {
         siblings(s);
         s.w.MakeBox("Icon", s.high->gameObject, {50, 50, 300, 300});
       },
       true},
      {"a non-interactable top still blocks, and does nothing",
       [&](Scene& s) {
         siblings(s);
         s.high->interactable = false;
       },
       true},
  };
  for (const Case& c : cases) {
    Scene s;
    s.first = s.w.MakeCanvas("First");
    s.second = s.w.MakeCanvas("Second");
    c.build(s);
    s.w.TapAt({200, 200});
    const bool highEnabled = s.high->interactable;
    EXPECT_EQ(c.highWins && highEnabled ? 1 : 0, s.highClicks) << c.name;
    EXPECT_EQ(c.highWins ? 0 : 1, s.lowClicks) << c.name;
  }
}

class PointerTest : public sparkbot::test::UiFixture {
 protected:
  PointerTest() { canvas = MakeCanvas("Canvas"); }
  GameObject* canvas = nullptr;
};

TEST_F(PointerTest, ClickNeedsPressAndReleaseOnTheSameButton) {
  int a = 0, b = 0;
  Button* ba = CountingButton(*this, "A", canvas, {0, 0, 200, 200}, a);
  Button* bb = CountingButton(*this, "B", canvas, {300, 0, 200, 200}, b);
  events->PointerDown(CentreOf(ba->gameObject));
  events->PointerUp(CentreOf(bb->gameObject));
  Frame();
  EXPECT_EQ(0, a);
  EXPECT_EQ(0, b);
  // Sliding off and back before letting go still clicks.
  events->PointerDown(CentreOf(ba->gameObject));
  events->PointerMove(CentreOf(bb->gameObject));
  events->PointerMove(CentreOf(ba->gameObject));
  events->PointerUp(CentreOf(ba->gameObject));
  Frame();
  EXPECT_EQ(1, a);
  // A press whose button is hidden before the release clicks nothing.
  events->PointerDown(CentreOf(ba->gameObject));
  Frame();
  EXPECT_EQ(ba->gameObject, events->PressedObject(platform::kMousePointerId));
  ba->gameObject->SetActive(false);
  events->PointerUp({100, 100});
  Frame();
  EXPECT_EQ(1, a);
}

TEST_F(PointerTest, MouseHoverHighlightsAndALiftedFingerLeavesNoHoverBehind) {
  int clicks = 0;
  Button* b = CountingButton(*this, "B", canvas, {0, 0, 200, 200}, clicks);
  events->PointerMove({100, 100});
  Frame();
  EXPECT_EQ(platform::SelectionState::Highlighted, b->State());
  events->PointerDown({100, 100});
  Frame();
  EXPECT_EQ(platform::SelectionState::Pressed, b->State());
  events->PointerMove({500, 500});  // held, but off the button: not drawn pressed
  Frame();
  EXPECT_FALSE(b->IsPointerInside());
  EXPECT_NE(platform::SelectionState::Pressed, b->State());
  events->PointerUp({500, 500});
  Frame();
  EXPECT_EQ(0, clicks);

  Tap(b->gameObject, 0);  // finger 0 is a finger, not the mouse
  EXPECT_EQ(1, clicks);
  EXPECT_FALSE(b->IsPointerInside());
  EXPECT_FALSE(b->IsPointerDown());
}

TEST_F(PointerTest, DraggingMovesASliderAlongItsArea) {
  auto* slider = MakeBox("Slider", canvas, {100, 500, 500, 40})->AddComponent<platform::Slider>();
  slider->SetMaxValue(10);
  std::vector<float> heard;
  slider->onValueChanged.Subscribe([&](float v) { heard.push_back(v); });
  events->PointerDown({225, 520});  // a quarter along
  events->PointerMove({350, 900});  // dragging far above it still follows x
  events->PointerMove({900, 520});  // past the end
  events->PointerUp({900, 520});
  events->PointerMove({100, 520});  // hovering afterwards changes nothing
  Frame();
  EXPECT_EQ((std::vector<float>{2.5f, 5.0f, 10.0f}), heard);

  slider->interactable = false;
  events->PointerDown({225, 520});
  events->PointerUp({225, 520});
  Frame();
  EXPECT_FLOAT_EQ(10.0f, slider->Value());
}

class JoystickTest : public PointerTest {
 protected:
  JoystickTest() {
    base = MakeBox("Joystick", canvas, {100, 100, 400, 400});
    joystick = base->AddComponent<platform::OnScreenJoystick>();
    joystick->movementRange = 100;
    knob = MakeBox("Knob", base, {150, 150, 100, 100})->GetComponent<platform::RectTransform>();
    joystick->knob = knob;
  }
  GameObject* base = nullptr;
  platform::OnScreenJoystick* joystick = nullptr;
  platform::RectTransform* knob = nullptr;
};

TEST_F(JoystickTest, DragGivesTheDeflectionOverTheRangeAndReleaseReturnsToZero) {
  const struct {
    Vec2 drag;
    float horizontal;
  } cases[] = {
      {{25, 0}, 0.25f}, {{-50, 0}, -0.5f}, {{300, 0}, 1.0f}, {{-300, 0}, -1.0f}, {{100, 100}, 0.70711f}};
  const Vec2 press{200, 250};  // off centre: the offset counts from where the press began
  for (const auto& c : cases) {
    events->PointerDown(press, 3);
    events->PointerMove(press + c.drag, 3);
    Frame();
    EXPECT_NEAR(c.horizontal, joystick->Horizontal(), 1e-4) << c.drag.x << "," << c.drag.y;
    EXPECT_LE(joystick->Value().Length(), 1.0f + 1e-5f);
    EXPECT_NEAR(150 + c.horizontal * 100, knob->anchoredPosition.x, 1e-2);
    events->PointerUp(press + c.drag, 3);
    Frame();
    EXPECT_EQ(0.0f, joystick->Horizontal());
    EXPECT_EQ((Vec2{150, 150}), knob->anchoredPosition);
  }
}

TEST_F(JoystickTest, ASecondFingerNeitherStealsTheJoystickNorIsBlockedByIt) {
  int jumps = 0;
  Button* jump = CountingButton(*this, "Jump", canvas, {700, 100, 200, 200}, jumps);
  events->PointerDown({300, 300}, 1);
  events->PointerMove({350, 300}, 1);
  events->PointerDown({310, 300}, 2);  // lands on the joystick too: ignored by it
  events->PointerMove({200, 300}, 2);
  events->PointerUp({200, 300}, 2);
  Frame();
  EXPECT_NEAR(0.5f, joystick->Horizontal(), 1e-4);
  Tap(jump->gameObject, 4);
  EXPECT_EQ(1, jumps);
  EXPECT_NEAR(0.5f, joystick->Horizontal(), 1e-4);
}

TEST_F(JoystickTest, HidingAHeldJoystickLetsGo) {
  // The in-run controls are hidden by the pause menu while a finger may still be down.
  events->PointerDown({300, 300}, 1);
  events->PointerMove({400, 300}, 1);
  Frame();
  EXPECT_NEAR(1.0f, joystick->Horizontal(), 1e-4);
  base->SetActive(false);
  EXPECT_EQ(0.0f, joystick->Horizontal());
  base->SetActive(true);
  EXPECT_EQ(0.0f, joystick->Horizontal());
  EXPECT_EQ((Vec2{150, 150}), knob->anchoredPosition);
  events->PointerMove({200, 300}, 1);  // the old finger no longer steers
  events->PointerUp({200, 300}, 1);
  Frame();
  EXPECT_EQ(0.0f, joystick->Horizontal());
}

// The window and the driver hand fingers over the same way: the touchscreen device and the UI
// both see them, and a finger without a new position stays where it was for both.
TEST_F(JoystickTest, AFingerReachesTheTouchscreenAndTheUiAlike) {
  auto input = platform::InputSystem::Install(engine);
  auto* screen = input->First<platform::Touchscreen>();
  ASSERT_NE(screen, nullptr);
  const Vec2 stay{std::nanf(""), std::nanf("")};
  platform::DeliverFinger(engine, 7, platform::TouchPhase::Began, {300, 300});
  platform::DeliverFinger(engine, 7, platform::TouchPhase::Moved, {350, 300});
  Frame();
  EXPECT_NEAR(0.5f, joystick->Horizontal(), 1e-4);
  ASSERT_EQ(1u, screen->Touches().size());
  EXPECT_EQ(7, screen->Touches()[0].touchId);
  EXPECT_EQ((Vec2{350, 300}), screen->Touches()[0].position);

  platform::DeliverFinger(engine, 7, platform::TouchPhase::Moved, stay);
  Frame();
  EXPECT_NEAR(0.5f, joystick->Horizontal(), 1e-4);
  EXPECT_EQ((Vec2{350, 300}), screen->Touches()[0].position);

  platform::DeliverFinger(engine, 7, platform::TouchPhase::Ended, stay);
  Frame();
  EXPECT_EQ(0.0f, joystick->Horizontal());
  EXPECT_FALSE(screen->AnyTouchDown());
  EXPECT_EQ(nullptr, events->PressedObject(7));
}

// A finger the system takes away (a gesture, a call) lets go of what it held without clicking it.
TEST_F(PointerTest, CanceledFingerReleasesWithoutAClick) {
  int clicks = 0;
  Button* b = CountingButton(*this, "B", canvas, {0, 0, 200, 200}, clicks);
  auto* held = b->gameObject->AddComponent<platform::PointerEvents>();
  std::vector<std::string> heard;
  held->onPointerDown.Subscribe([&] { heard.push_back("down"); });
  held->onPointerUp.Subscribe([&] { heard.push_back("up"); });
  events->PointerDown({100, 100}, 2);
  events->PointerCancel(2);
  events->PointerCancel(5);  // a finger that is not down
  Frame();
  EXPECT_EQ(0, clicks);
  EXPECT_EQ((std::vector<std::string>{"down", "up"}), heard);
  EXPECT_FALSE(b->IsPointerDown());
  EXPECT_FALSE(b->IsPointerInside());
  Tap(b->gameObject, 2);  // the finger comes back as a new one
  EXPECT_EQ(1, clicks);
}

TEST_F(PointerTest, HeldButtonReportsOnePressAndOneReleaseWhateverHappens) {
  GameObject* left = MakeBox("Left", canvas, {0, 0, 200, 200});
  auto* held = left->AddComponent<platform::PointerEvents>();
  std::vector<std::string> heard;
  held->onPointerDown.Subscribe([&] { heard.push_back("down"); });
  held->onPointerUp.Subscribe([&] { heard.push_back("up"); });

  events->PointerDown({100, 100}, 1);
  events->PointerMove({900, 900}, 1);  // slides off
  events->PointerUp({900, 900}, 1);
  Frame();
  EXPECT_EQ((std::vector<std::string>{"down", "up"}), heard);

  heard.clear();
  events->PointerDown({50, 50}, 1);
  events->PointerDown({150, 150}, 2);  // two thumbs on one button
  events->PointerUp({50, 50}, 1);
  Frame();
  EXPECT_EQ(std::vector<std::string>{"down"}, heard);
  left->SetActive(false);  // hidden while still held
  EXPECT_EQ((std::vector<std::string>{"down", "up"}), heard);
  left->SetActive(true);
  events->PointerUp({150, 150}, 2);
  Frame();
  EXPECT_EQ((std::vector<std::string>{"down", "up"}), heard);
}

TEST_F(PointerTest, OpenDropdownListTakesThePointerFirst) {
  int clicks = 0;
  GameObject* o = MakeBox("Controls", canvas, {100, 1000, 400, 100});
  auto* dropdown = o->AddComponent<platform::Dropdown>();
  dropdown->AddOptions({"Tilt", "Joystick", "D-pad"});
  // A button right under where the list opens, and one beside it.
  CountingButton(*this, "Under", canvas, {100, 700, 400, 300}, clicks);
  Button* beside = CountingButton(*this, "Beside", canvas, {700, 1000, 200, 100}, clicks);
  std::vector<int> heard;
  dropdown->onValueChanged.Subscribe([&](int v) { heard.push_back(v); });

  Tap(o);
  ASSERT_TRUE(dropdown->IsExpanded());
  EXPECT_EQ(dropdown, events->ExpandedDropdown());
  TapAt({300, 750});  // the third row: rows of 100 below the caption
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(std::vector<int>{2}, heard);
  EXPECT_EQ(0, clicks);

  Tap(o);
  Tap(beside->gameObject);  // a press beside the open list only closes it
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(0, clicks);
  EXPECT_EQ(std::vector<int>{2}, heard);

  // Near the bottom of the screen the list opens upwards, first option at the top.
  o->GetComponent<platform::RectTransform>()->anchoredPosition = {100, 50};
  Tap(o);
  EXPECT_EQ(0, dropdown->OptionAt({300, 420}));
  EXPECT_EQ(2, dropdown->OptionAt({300, 200}));
}

TEST_F(PointerTest, TappingAFieldFocusesItAndTappingElsewhereEndsTheEdit) {
  auto* field = MakeBox("Name", canvas, {100, 100, 600, 80})->AddComponent<platform::InputField>();
  std::vector<std::string> ends;
  field->onEndEdit.Subscribe([&](const std::string& t) { ends.push_back(t); });
  events->TypeText("lost");  // nothing focused yet
  Tap(field->gameObject);
  EXPECT_TRUE(field->IsFocused());
  EXPECT_TRUE(events->WantsTextInput());
  events->TypeText("Ann");
  events->Backspace();
  events->TypeText("na");
  Frame();
  EXPECT_EQ("Anna", field->Text());
  TapAt({900, 1800});  // empty space
  EXPECT_FALSE(field->IsFocused());
  EXPECT_FALSE(events->WantsTextInput());
  EXPECT_EQ(std::vector<std::string>{"Anna"}, ends);
}

}  // namespace
