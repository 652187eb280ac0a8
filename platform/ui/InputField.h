// A single-line text input. While focused it takes typed characters and backspace; every
// change raises onValueChanged, and ending the edit (submit, focus moving away, cancel)
// raises onEndEdit with the final text. Text is UTF-8 and the character limit counts
// characters, not bytes.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace platform {

class Text;

class InputField : public Selectable {
 public:
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  // Shows the field's text; the placeholder shows while it is empty.
  Ref<platform::Text> textComponent;
  Ref<platform::Text> placeholder;
  int characterLimit = 0;  // 0: no limit

  const std::string& Text() const { return text_; }
  // Cut to the character limit and to one line; notifies when the text changes.
  void SetText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);

  bool IsFocused() const { return focused_; }
  // Starts editing (and selects the field, so typed text reaches it).
  void ActivateInputField();
  // Ends editing and raises onEndEdit.
  void DeactivateInputField();
  // Ends editing with the text as it was when editing began.
  void CancelEdit();

  // Keyboard input while focused. Control characters and invalid UTF-8 are dropped.
  void TypeText(std::string_view utf8);
  void Backspace();

  void OnPointerClick(const PointerEvent& e) override;
  void OnSubmit() override;
  void OnDeselect() override;
  void OnActivated() override;
  void OnDeactivated() override;

  const char* TypeName() const override { return "InputField"; }
  void Describe(nlohmann::json& out) const override;

 private:
  void Changed(bool notify);
  void ReportInvalid(std::size_t invalidBytes) const;
  void UpdateLabel();

  std::string text_;
  std::string textAtFocus_;
  bool focused_ = false;
};

// Keeps the characters of a UTF-8 text that a single-line field may hold (no control
// characters), up to `limit` characters (0: all). Returns the number of invalid UTF-8 bytes
// that were dropped.
std::size_t SanitiseSingleLine(std::string_view in, std::size_t limit, std::string& out);
// Number of characters (code points) in valid UTF-8.
std::size_t Utf8Length(std::string_view s);

}  // namespace platform
