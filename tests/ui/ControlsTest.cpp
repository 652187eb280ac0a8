// Control state: button click lists, slider and drop-down value rules, toggles, and the
// text field's editing events.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/GameScript.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiDrawList.h"
#include "tests/ui/UiFixture.h"

namespace {

using platform::Button;
using platform::Dropdown;
using platform::GameObject;
using platform::InputField;
using platform::Slider;

// A listener that logs its calls in order, so a test can check which actions ran, how often and in
// what sequence.
class Recorder : public platform::GameScript {
 public:
  void A() { calls.push_back("A"); }
  void B() { calls.push_back("B"); }
  std::vector<std::string> calls;
};

// Puts a button on a panel under a canvas, and the listener on an object of its own, so hiding the
// panel or the button leaves the listener alone. The members are public because the lock and
// unlock lambdas below reach them through a ButtonTest&; a test's derived class could not use
// protected members that way.
class ButtonTest : public sparkbot::test::UiFixture {
 public:
  ButtonTest() {
    GameObject* canvas = MakeCanvas("Canvas");
    panel = engine.CreateObject("Panel", canvas);
    buttonObject = MakeBox("Button", panel, {0, 0, 100, 100});
    button = buttonObject->AddComponent<Button>();
    recorder = engine.CreateObject("Listener")->AddComponent<Recorder>();
  }
  GameObject* panel = nullptr;
  GameObject* buttonObject = nullptr;
  Button* button = nullptr;
  Recorder* recorder = nullptr;
};

// Subscriptions are a list, not a set: the same method on the same object may stand in it twice
// and then runs twice per click, in the order added.
TEST_F(ButtonTest, ClickListRunsEachAdditionAndRemovalTakesOneOccurrence) {
  button->onClick.Subscribe<&Recorder::A>(recorder);
  button->onClick.Subscribe<&Recorder::B>(recorder);
  button->onClick.Subscribe<&Recorder::A>(recorder);  // added again, as a repeated ad report does
  EXPECT_TRUE(button->Click());
  EXPECT_EQ((std::vector<std::string>{"A", "B", "A"}), recorder->calls);

  recorder->calls.clear();
  // Of A, B, A it is the last A that goes. Dropping the first would leave B, A, and dropping both
  // would leave B alone.
  button->onClick.Unsubscribe<&Recorder::A>(recorder);
  button->Click();
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), recorder->calls);

  // An action whose object was removed is not called.
  engine.Remove(recorder->gameObject);
  Frame();
  // Click reports that the button took the click, not that an action ran, so it is still true
  // here. The recorder is not read again because its object has been removed.
  EXPECT_TRUE(button->Click());
}

// Each case blocks the button in one way, checks that Click returns false and runs nothing, then
// lifts the block and checks that exactly one call comes through. The second half shows that the
// block caused the refusal and that the button is usable again for the next case.
TEST_F(ButtonTest, ClickDoesNothingUnlessTheButtonAcceptsInput) {
  struct Case {
    const char* name;
    void (*lock)(ButtonTest&);
    void (*unlock)(ButtonTest&);
  };
  // The lambdas capture nothing, which lets them convert to the plain function pointers in Case.
  // The canvas group case adds a component that unlocking only switches back to interactable, so
  // the group stays on the panel afterwards.
  const Case cases[] = {
      {"not interactable", [](ButtonTest& t) { t.button->interactable = false; },
       [](ButtonTest& t) { t.button->interactable = true; }},
      {"object inactive", [](ButtonTest& t) { t.buttonObject->SetActive(false); },
       [](ButtonTest& t) { t.buttonObject->SetActive(true); }},
      {"parent page hidden", [](ButtonTest& t) { t.panel->SetActive(false); },
       [](ButtonTest& t) { t.panel->SetActive(true); }},
      {"component disabled", [](ButtonTest& t) { t.button->SetEnabled(false); },
       [](ButtonTest& t) { t.button->SetEnabled(true); }},
      {"canvas group locked",
       [](ButtonTest& t) { t.panel->AddComponent<platform::CanvasGroup>()->interactable = false; },
       [](ButtonTest& t) { t.panel->GetComponent<platform::CanvasGroup>()->interactable = true; }},
  };
  button->onClick.Subscribe<&Recorder::A>(recorder);
  for (const Case& c : cases) {
    c.lock(*this);
    EXPECT_FALSE(button->Click()) << c.name;
    EXPECT_TRUE(recorder->calls.empty()) << c.name;
    c.unlock(*this);
    EXPECT_TRUE(button->Click()) << c.name;
    EXPECT_EQ(1u, recorder->calls.size()) << c.name;
    // The recorder is shared by all cases, and the next one expects an empty list while locked.
    recorder->calls.clear();
  }
}

// State and tint are read straight after the flag changes, with no frame between, so both must
// follow interactable at once.
TEST_F(ButtonTest, NotInteractableButtonIsDrawnInTheDisabledTint) {
  EXPECT_EQ(platform::SelectionState::Normal, button->State());
  button->interactable = false;
  EXPECT_EQ(platform::SelectionState::Disabled, button->State());
  EXPECT_EQ(button->colors.disabledColor, button->TintColor());
}

class SliderTest : public sparkbot::test::UiFixture {
 protected:
  SliderTest() {
    GameObject* o = MakeBox("Slider", MakeCanvas("Canvas"), {100, 100, 500, 40});
    slider = o->AddComponent<Slider>();
    slider->onValueChanged.Subscribe([this](float v) { heard.push_back(v); });
  }
  Slider* slider = nullptr;
  std::vector<float> heard;
};

TEST_F(SliderTest, SettingTheValueClampsRoundsAndNotifiesOnlyOnChange) {
  struct Case {
    float min, max;
    bool whole;
    float start, set, expected;
    bool notified;
  };
  const Case cases[] = {
      {-40, 0, false, -15, -80, -40, true},  // a stored silence (-80) shows at the lowest position
      {-40, 0, false, -15, -39.9f, -39.9f, true},
      {-40, 0, false, -15, 5, 0, true},
      {-40, 0, false, -40, -80, -40, false},  // clamped to where it already is: no news
      {0, 10, true, 0, 3.4f, 3, true},
      {0, 10, true, 0, 3.5f, 4, true},
      {0, 10, true, 3, 3.2f, 3, false},
      {1, 0, false, 0.5f, 2, 1, true},  // a range set backwards still clamps
  };
  for (const Case& c : cases) {
    // Rows share one slider, so each starts from the range the last one left. The range is first
    // set in order, then as written in the row. For the last row that means 0..1, then 1..1, then
    // the backwards 1..0, where setting 2 must still give 1.
    slider->SetMinValue(std::min(c.min, c.max));
    slider->SetMaxValue(std::max(c.min, c.max));
    slider->SetMinValue(c.min);
    slider->SetMaxValue(c.max);
    slider->SetWholeNumbers(c.whole);
    slider->SetValueWithoutNotify(c.start);
    // Changing the range can move the value and notify, as the next test shows, so whatever the
    // setup raised is dropped before the call under test.
    heard.clear();
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(c.expected, slider->Value()) << c.min << ".." << c.max << " set " << c.set;
    if (c.notified) {
      // Comparing the whole list checks that there was one notification and that it carried the
      // clamped, rounded value, not the requested one.
      EXPECT_EQ(std::vector<float>{c.expected}, heard) << "set " << c.set;
    } else {
      EXPECT_TRUE(heard.empty()) << "set " << c.set;
    }
  }
}

TEST_F(SliderTest, QuietSetsRangeChangesAndBadNumbers) {
  slider->SetMinValue(0);
  slider->SetMaxValue(10);
  // The quiet setter still clamps, 12 to 10; it only skips the listeners.
  slider->SetValueWithoutNotify(12);
  EXPECT_FLOAT_EQ(10, slider->Value());
  EXPECT_TRUE(heard.empty());

  slider->SetMaxValue(4);  // the value no longer fits: it moves, and listeners hear it
  EXPECT_FLOAT_EQ(4, slider->Value());
  EXPECT_EQ(std::vector<float>{4}, heard);

  // NaN compares false with everything, so clamping by comparison can't be relied on to catch it.
  // The set is refused, the old value stays, and the log names the slider by its path.
  slider->SetValue(std::nanf(""));
  EXPECT_FLOAT_EQ(4, slider->Value());
  EXPECT_TRUE(log->Contains("Canvas/Slider: refused a value that is not a number"));
}

// The value's share of the range becomes an anchor: 2.5 of 0..10 is 0.25. The fill stretches from
// 0 to that point, while the handle has both anchors on it.
TEST_F(SliderTest, FillAndHandleFollowTheValue) {
  GameObject* area = MakeBox("Area", slider->gameObject, {0, 0, 500, 40}, false);
  auto* fill = MakeBox("Fill", area, {0, 0, 0, 0})->GetComponent<platform::RectTransform>();
  auto* handle = MakeBox("Handle", area, {0, 0, 20, 40})->GetComponent<platform::RectTransform>();
  slider->fillRect = fill;
  slider->handleRect = handle;
  slider->SetMaxValue(10);
  slider->SetValue(2.5f);
  EXPECT_FLOAT_EQ(0.25f, fill->anchorMax.x);
  EXPECT_FLOAT_EQ(0.0f, fill->anchorMin.x);
  EXPECT_FLOAT_EQ(0.25f, handle->anchorMin.x);
  EXPECT_FLOAT_EQ(0.25f, handle->anchorMax.x);
  // Right to left mirrors the position, so the full value 10 lands at 1 - 1 = 0: the handle sits
  // at the left edge and the fill starts there.
  slider->direction = platform::SliderDirection::RightToLeft;
  slider->SetValue(10);
  EXPECT_FLOAT_EQ(0.0f, fill->anchorMin.x);
  EXPECT_FLOAT_EQ(0.0f, handle->anchorMin.x);
}

class DropdownTest : public sparkbot::test::UiFixture {
 protected:
  DropdownTest() {
    GameObject* o = MakeBox("Controls", MakeCanvas("Canvas"), {100, 1000, 400, 80});
    dropdown = o->AddComponent<Dropdown>();
    caption = MakeBox("Label", o, {0, 0, 400, 80}, false)->AddComponent<platform::Text>();
    dropdown->captionText = caption;
    dropdown->AddOptions({"Tilt", "Joystick", "D-pad"});
    // Subscribed after the options are added, so nothing raised while filling the list could end
    // up in heard.
    dropdown->onValueChanged.Subscribe([this](int v) { heard.push_back(v); });
  }
  Dropdown* dropdown = nullptr;
  platform::Text* caption = nullptr;
  std::vector<int> heard;
};

// The rows run in sequence, each starting from the value the last one left. 7 clamps to 2, which
// is already the value, so it is silent; -1 then clamps to 0, a real change. The caption must
// match the value in every row, notified or not.
TEST_F(DropdownTest, ValueIsClampedToTheOptionsAndNotifiesOnChange) {
  EXPECT_EQ("Tilt", caption->text);
  const struct {
    int set, expected;
    bool notified;
  } cases[] = {{2, 2, true}, {2, 2, false}, {7, 2, false}, {-1, 0, true}, {1, 1, true}};
  for (const auto& c : cases) {
    heard.clear();
    dropdown->SetValue(c.set);
    EXPECT_EQ(c.expected, dropdown->Value()) << "set " << c.set;
    EXPECT_EQ(c.notified ? std::vector<int>{c.expected} : std::vector<int>{}, heard) << "set " << c.set;
    EXPECT_EQ(dropdown->options[static_cast<std::size_t>(c.expected)].text, caption->text);
  }
  heard.clear();
  dropdown->SetValueWithoutNotify(0);
  EXPECT_EQ("Tilt", caption->text);
  EXPECT_TRUE(heard.empty());
}

// options can be edited directly, so the value may point past its end: here 2 with one option
// left. The caption then goes blank instead of reading out of range.
TEST_F(DropdownTest, OptionsEditedUnderTheValueNeverIndexOutOfRange) {
  dropdown->SetValue(2);
  dropdown->options.resize(1);  // edited directly, value left behind
  dropdown->RefreshShownValue();
  EXPECT_EQ("", caption->text);
  heard.clear();
  dropdown->ClearOptions();
  EXPECT_EQ(0, dropdown->Value());
  // Clearing the options takes the value from 2 to 0 without telling the listeners.
  EXPECT_TRUE(heard.empty());
  dropdown->SetValue(3);
  EXPECT_EQ(0, dropdown->Value());
  dropdown->PickOption(5);  // nothing to pick: only closes
  EXPECT_EQ(0, dropdown->Value());
}

// The second SetIsOn(true) changes nothing and is not heard, so the list holds one true, then the
// false from the tap. The checkmark is shown and hidden by enabling its image, not by activating
// its object.
TEST_F(ButtonTest, ToggleNotifiesOnChangeAndShowsItsCheckmark) {
  auto* toggle = MakeBox("Toggle", panel, {200, 0, 50, 50})->AddComponent<platform::Toggle>();
  auto* check = MakeBox("Check", toggle->gameObject, {0, 0, 50, 50})->GetComponent<platform::Image>();
  toggle->graphic = check;
  toggle->SetIsOnWithoutNotify(false);
  std::vector<bool> heard;
  toggle->onValueChanged.Subscribe([&](bool on) { heard.push_back(on); });
  toggle->SetIsOn(true);
  toggle->SetIsOn(true);
  EXPECT_TRUE(check->Enabled());
  Tap(toggle->gameObject);
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_FALSE(check->Enabled());
  EXPECT_EQ((std::vector<bool>{true, false}), heard);
}

class InputFieldTest : public sparkbot::test::UiFixture {
 protected:
  InputFieldTest() {
    GameObject* o = MakeBox("Name", MakeCanvas("Canvas"), {100, 100, 600, 80});
    field = o->AddComponent<InputField>();
    label = MakeBox("Text", o, {0, 0, 600, 80}, false)->AddComponent<platform::Text>();
    hint = MakeBox("Placeholder", o, {0, 0, 600, 80}, false)->AddComponent<platform::Text>();
    field->textComponent = label;
    field->placeholder = hint;
    field->onValueChanged.Subscribe([this](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.Subscribe([this](const std::string& t) { ends.push_back(t); });
  }
  InputField* field = nullptr;
  platform::Text* label = nullptr;
  platform::Text* hint = nullptr;
  std::vector<std::string> changes;
  std::vector<std::string> ends;
};

// Changes are raised once per TypeText or Backspace call, not per letter: "Bob" is one event. Text
// typed before the field has focus is ignored and raises none.
TEST_F(InputFieldTest, TypingAndBackspaceWhileFocusedRaiseChangesAndSubmitEndsTheEdit) {
  field->TypeText("ignored");  // not focused
  EXPECT_EQ("", field->Text());
  field->ActivateInputField();
  EXPECT_EQ(field, events->Selected());
  field->TypeText("Bob");
  field->TypeText(" Smith\n");  // a single line: the newline is dropped
  field->Backspace();
  EXPECT_EQ("Bob Smit", field->Text());
  EXPECT_EQ("Bob Smit", label->text);
  EXPECT_FALSE(hint->Enabled());
  EXPECT_EQ((std::vector<std::string>{"Bob", "Bob Smith", "Bob Smit"}), changes);
  EXPECT_TRUE(ends.empty());
  field->OnSubmit();
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(std::vector<std::string>{"Bob Smit"}, ends);
  field->DeactivateInputField();  // already ended: not raised again
  EXPECT_EQ(1u, ends.size());
}

// The field being typed into shows where the next letter goes: a caret after the text, blinking
// on the real clock (half a second on, half off), drawn only, never part of the text.
TEST_F(InputFieldTest, TheFocusedFieldDrawsABlinkingCaret) {
  // Sets the real clock by hand and builds the list without running a frame, so the caret is
  // judged at exactly that time. Only text drawn for the label is kept, which leaves out the
  // placeholder.
  auto drawn = [this](double at) {
    engine.time.unscaledTime = at;
    platform::UiDrawList list;
    list.Build(engine);
    std::vector<std::string> texts;
    // Copied into strings of their own, because the list is local and is gone once the lambda
    // returns.
    for (const auto& c : list.commands) {
      if (c.kind == platform::UiDrawKind::Text && c.source == label) texts.emplace_back(c.text);
    }
    return texts;
  };
  field->SetText("Bob");
  EXPECT_EQ(drawn(0.2), std::vector<std::string>{"Bob"}) << "not being typed into";
  field->ActivateInputField();
  field->TypeText("by");
  // The caret shows in the first half of a clock second: 10.2 and 11.1 fall there, 10.7 does not.
  EXPECT_EQ(drawn(10.2), std::vector<std::string>{"Bobby|"});
  EXPECT_EQ(drawn(10.7), std::vector<std::string>{"Bobby"});
  EXPECT_EQ(field->Text(), "Bobby");
  field->SetText("");
  EXPECT_EQ(drawn(11.1), std::vector<std::string>{"|"}) << "an empty field shows the caret alone";
}

TEST_F(InputFieldTest, LimitAndBackspaceCountCharactersNotBytes) {
  field->characterLimit = 4;
  field->ActivateInputField();
  // Four characters fit, though they take five bytes, since the accented letter is two. A hex
  // escape swallows every hex digit after it, so the letter following one must not be 0-9 or a-f;
  // here "l" ends it.
  field->TypeText("h\xC3\xA9llo");  // "héllo"
  EXPECT_EQ("h\xC3\xA9ll", field->Text());
  field->TypeText("x");  // full
  EXPECT_EQ("h\xC3\xA9ll", field->Text());
  field->Backspace();
  field->Backspace();
  field->Backspace();
  EXPECT_EQ("h", field->Text());  // the two-byte letter went in one press, whole
  field->TypeText("\xE2\x82");    // a cut-off sequence
  field->TypeText("\xFFok");
  // Neither the incomplete sequence nor the stray 0xFF byte reaches the text, yet the valid "ok"
  // from the same call does.
  EXPECT_EQ("hok", field->Text());
  EXPECT_TRUE(log->Contains("InputField Canvas/Name: dropped 1 bytes that were not valid UTF-8"));
  field->SetText("abcdef");  // a script's text is cut to the limit too
  EXPECT_EQ("abcd", field->Text());
}

// Cancelling puts back the text held when the edit began and still raises onEndEdit, with the
// restored "bob". Hiding the field also ends the edit, but keeps what was typed, so the second end
// carries "bob!".
TEST_F(InputFieldTest, CancelRestoresTheTextAndLeavingTheFieldEndsTheEdit) {
  field->SetText("bob");
  field->ActivateInputField();
  field->TypeText("by");
  field->CancelEdit();
  EXPECT_EQ("bob", field->Text());
  EXPECT_EQ(std::vector<std::string>{"bob"}, ends);

  field->ActivateInputField();
  field->TypeText("!");
  field->gameObject->SetActive(false);  // its page closes mid-edit
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ((std::vector<std::string>{"bob", "bob!"}), ends);
}

}  // namespace
