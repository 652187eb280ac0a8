// Keyboard and gamepad navigation: moving the selection by geometry, submit and cancel, the
// controls that use a move themselves, and the driver's actions by path.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiCommands.h"
#include "tests/ui/UiFixture.h"

namespace {

using platform::Button;
using platform::GameObject;
using platform::NavDirection;
using platform::Selectable;

//   A   B
//   C   D
//       E   (far below D)
class NavigationTest : public sparkbot::test::UiFixture {
 protected:
  // Builds the grid drawn above, in canvas units with y pointing up. The buttons are made in the
  // order A to E, which decides where a first move lands.
  NavigationTest() {
    canvas = MakeCanvas("Canvas");
    const struct {
      const char* name;
      platform::Rect r;
    } layout[] = {{"A", {100, 1500, 300, 200}},
                  {"B", {600, 1500, 300, 200}},
                  {"C", {100, 1000, 300, 200}},
                  {"D", {600, 1000, 300, 200}},
                  {"E", {600, 200, 300, 200}}};
    for (const auto& l : layout) {
      Button* b = MakeBox(l.name, canvas, l.r)->AddComponent<Button>();
      // The name is copied into the handler, because layout is gone by the time a click comes in.
      b->onClick.Subscribe([this, name = std::string(l.name)] { clicked.push_back(name); });
      buttons.push_back(b);
    }
  }
  // Gives null for an unknown name. The tests use the result at once, so they ask only for A to E.
  Button* Get(const std::string& name) {
    for (Button* b : buttons) {
      if (b->gameObject->name == name) return b;
    }
    return nullptr;
  }
  // Gives an empty string when nothing is selected, so that a failed check prints a mismatch
  // instead of following a null pointer.
  std::string SelectedName() const {
    Selectable* s = events->Selected();
    return s != nullptr ? s->gameObject->name : "";
  }
  // Makes one move and runs a frame, so that checks see the settled state. Tests that need several
  // inputs within one frame call events directly.
  void Nav(NavDirection d) {
    events->Navigate(d);
    Frame();
  }
  GameObject* canvas = nullptr;
  std::vector<Button*> buttons;
  std::vector<std::string> clicked;
};

// A move without a target leaves the selection where it is and does not wrap round, as the cases
// from A to the left and up show. Distance alone does not rule a target out: D reaches E far below
// it.
TEST_F(NavigationTest, MovesToTheNearestSelectableInTheDirection) {
  const struct {
    const char* from;
    NavDirection d;
    const char* to;
  } cases[] = {
      {"A", NavDirection::Right, "B"}, {"A", NavDirection::Down, "C"}, {"A", NavDirection::Left, "A"},
      {"A", NavDirection::Up, "A"},    {"B", NavDirection::Down, "D"}, {"C", NavDirection::Right, "D"},
      {"D", NavDirection::Down, "E"},  {"E", NavDirection::Up, "D"},   {"D", NavDirection::Left, "C"},
  };
  for (const auto& c : cases) {
    // Selecting the start anew makes the cases independent of one another and of their order.
    events->SetSelected(Get(c.from));
    Nav(c.d);
    EXPECT_EQ(c.to, SelectedName()) << c.from << " moving " << static_cast<int>(c.d);
  }
  // Hidden and locked controls are passed over.
  Get("D")->gameObject->SetActive(false);
  // C lies diagonally below B and could stand in for the hidden D, so it is locked as well. E is
  // then the only one left below.
  Get("C")->interactable = false;
  events->SetSelected(Get("B"));
  Nav(NavDirection::Down);
  EXPECT_EQ("E", SelectedName());
}

TEST_F(NavigationTest, StartsFromTheFirstSelectableAndSubmitClicksTheSelection) {
  EXPECT_EQ(nullptr, events->Selected());
  Nav(NavDirection::Down);  // the first move only selects
  EXPECT_EQ("A", SelectedName());
  EXPECT_TRUE(events->SelectionVisible());
  // Moving on from A before submitting shows that the click goes to the current selection and not
  // to the one first made.
  Nav(NavDirection::Right);
  events->Submit();
  Frame();
  EXPECT_EQ(std::vector<std::string>{"B"}, clicked);

  // The page closes under the selection: the next move starts again, from firstSelected.
  events->firstSelected = Get("D");
  Get("B")->gameObject->SetActive(false);
  // No frame has run since the button was hidden: the selection reads as null at once.
  EXPECT_EQ(nullptr, events->Selected());
  // A move to the left from D would have reached C. Ending on D shows that this move was spent on
  // making a selection.
  Nav(NavDirection::Left);
  EXPECT_EQ("D", SelectedName());

  // The pointer takes over: the focus is no longer drawn.
  Tap(Get("E")->gameObject);
  // A tap selects as a move does, but it switches the drawn focus off.
  EXPECT_EQ("E", SelectedName());
  EXPECT_FALSE(events->SelectionVisible());
}

TEST_F(NavigationTest, SliderStepsAlongItsAxisAndLeavesAcrossIt) {
  auto* slider = MakeBox("Volume", canvas, {100, 1250, 300, 100})->AddComponent<platform::Slider>();
  // The range is set before the value, so that -20 already lies within it.
  slider->SetMinValue(-40);
  slider->SetMaxValue(0);
  slider->SetValue(-20);
  events->SetSelected(slider);
  Nav(NavDirection::Right);
  // A step is a tenth of the range: 40 / 10 = 4, so -20 becomes -16, and the two moves back give
  // -24.
  EXPECT_FLOAT_EQ(-16, slider->Value());
  Nav(NavDirection::Left);
  Nav(NavDirection::Left);
  EXPECT_FLOAT_EQ(-24, slider->Value());
  // The slider runs sideways, so a move up is not its own and goes to A, the nearest control
  // above.
  Nav(NavDirection::Up);
  EXPECT_EQ("A", SelectedName());
}

TEST_F(NavigationTest, DropdownOpensPicksAndCancelsWithoutAPointer) {
  auto* dropdown = MakeBox("Method", canvas, {100, 600, 300, 100})->AddComponent<platform::Dropdown>();
  dropdown->AddOptions({"Tilt", "Joystick", "D-pad"});
  events->SetSelected(dropdown);
  // The first submit opens the list. The moves then shift the highlight within it, not the
  // selection, and the second submit takes the highlighted option.
  events->Submit();
  events->Navigate(NavDirection::Down);
  events->Navigate(NavDirection::Down);
  events->Navigate(NavDirection::Down);  // stops at the last option
  events->Submit();
  Frame();
  EXPECT_EQ(2, dropdown->Value());
  EXPECT_FALSE(dropdown->IsExpanded());

  events->Submit();
  // The highlight goes up to option 1, but cancel closes the list without taking it, so the value
  // stays 2.
  events->Navigate(NavDirection::Up);
  events->Cancel();
  Frame();
  EXPECT_EQ(2, dropdown->Value());
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ("Method", SelectedName());

  int cancels = 0;
  // Subscribed only now, after the cancel that closed the list, so the count covers just the one
  // that follows.
  events->onCancel.Subscribe([&] { ++cancels; });
  events->Cancel();  // nothing open: the menus hear it
  Frame();
  EXPECT_EQ(1, cancels);
}

TEST_F(NavigationTest, FocusedFieldKeepsSideMovesAndLosesItsEditWhenLeftUpOrDown) {
  auto* field = MakeBox("Name", canvas, {100, 1250, 300, 100})->AddComponent<platform::InputField>();
  std::vector<std::string> ends;
  field->onEndEdit.Subscribe([&](const std::string& t) { ends.push_back(t); });
  events->SetSelected(field);
  events->Submit();  // starts the edit
  events->TypeText("zed");
  // While the field is being edited, a side move belongs to it: the edit goes on and the selection
  // stays.
  events->Navigate(NavDirection::Right);
  Frame();
  EXPECT_TRUE(field->IsFocused());
  EXPECT_EQ("Name", SelectedName());
  Nav(NavDirection::Up);
  EXPECT_EQ("A", SelectedName());
  // Leaving upwards ends the edit and reports the typed text once; "zed" is not thrown away.
  EXPECT_EQ(std::vector<std::string>{"zed"}, ends);
}

TEST_F(NavigationTest, ClickByPathClicksOnlyWhatTheDriverCouldPress) {
  GameObject* page = engine.CreateObject("Page", canvas);
  Button* hidden = MakeBox("Hidden", page, {0, 0, 10, 10})->AddComponent<Button>();
  hidden->onClick.Subscribe([this] { clicked.push_back("Hidden"); });
  // Only the parent is switched off. The button's own flag is untouched, so the refusal must come
  // from looking at its ancestors too.
  page->SetActive(false);
  MakeBox("Label", canvas, {0, 0, 10, 10}, false);
  Get("C")->interactable = false;

  const struct {
    const char* path;
    const char* error;  // empty: clicks
  } cases[] = {
      {"Canvas/A", ""},
      {"Canvas/Missing", "no object at \"Canvas/Missing\""},
      {"Canvas/Page/Hidden", "\"Canvas/Page/Hidden\" is not active"},
      {"Canvas/Label", "\"Canvas/Label\" has no button"},
      {"Canvas/C", "the button at \"Canvas/C\" does not accept input"},
  };
  for (const auto& c : cases) {
    const platform::UiCommandResult r = platform::ClickByPath(engine, c.path);
    // An empty message and success go together: a refused click must explain itself and an
    // accepted one must leave the message empty.
    EXPECT_EQ(c.error[0] == '\0', r.ok) << c.path;
    EXPECT_EQ(c.error, r.error) << c.path;
  }
  // The clicks land without a frame being run. The refused buttons have handlers as well, so a
  // single entry shows that none of them ran.
  EXPECT_EQ(std::vector<std::string>{"A"}, clicked);
}

// A number beyond the slider's range is accepted and clamped, so -80 arrives as -40, while text
// and NaN are refused. The dropdown takes an option's text or its index: "Joystick" gives 1, "2"
// is the third option and "9" has none. A plain button has no value to set.
TEST_F(NavigationTest, SetValueByPathActsAsThePlayerAndRefusesBadValues) {
  auto* slider = MakeBox("Music", canvas, {0, 0, 10, 10})->AddComponent<platform::Slider>();
  slider->SetMinValue(-40);
  slider->SetMaxValue(0);
  auto* dropdown = MakeBox("Method", canvas, {0, 0, 10, 10})->AddComponent<platform::Dropdown>();
  dropdown->AddOptions({"Tilt", "Joystick", "D-pad"});
  auto* field = MakeBox("Name", canvas, {0, 0, 10, 10})->AddComponent<platform::InputField>();
  // All three controls write to one list, which therefore checks the order too.
  std::vector<std::string> heard;
  slider->onValueChanged.Subscribe(
      [&](float v) { heard.push_back("slider " + std::to_string(static_cast<int>(v))); });
  dropdown->onValueChanged.Subscribe([&](int v) { heard.push_back("dropdown " + std::to_string(v)); });
  field->onEndEdit.Subscribe([&](const std::string& t) { heard.push_back("name " + t); });

  const struct {
    const char* path;
    const char* value;
    bool ok;
  } cases[] = {
      {"Canvas/Music", "-80", true},       {"Canvas/Music", "loud", false}, {"Canvas/Music", "nan", false},
      {"Canvas/Method", "Joystick", true}, {"Canvas/Method", "2", true},    {"Canvas/Method", "9", false},
      {"Canvas/Name", "Bob Smith", true},  {"Canvas/A", "1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.ok, platform::SetValueByPath(engine, c.path, c.value).ok) << c.path << " = " << c.value;
  }
  // The five accepted values... are heard in order and the refused ones raise no event.
  EXPECT_EQ((std::vector<std::string>{"slider -40", "dropdown 1", "dropdown 2", "name Bob Smith"}), heard);
}

}  // namespace
