// Single-line text input.
#include "platform/ui/InputField.h"

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Utf8.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace platform {

// Takes text from scripts and the keyboard, cleans it to one line of valid UTF-8 and keeps it as
// the field's value. SetText, SetTextWithoutNotify and TypeText clean their input here, then
// Changed refreshes the label before listeners hear of the new text. Editing runs between
// ActivateInputField, which remembers the text for CancelEdit, and DeactivateInputField, which
// raises onEndEdit. TypeText and Backspace do nothing outside that span.
std::size_t SanitiseSingleLine(std::string_view in, std::size_t limit, std::string& out) {
  out.clear();
  std::size_t invalid = 0;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < in.size();) {
    char32_t ignored = 0;
    const std::size_t n = DecodeUtf8(in, i, ignored);
    if (n == 0) {
      ++invalid;
      ++i;
      continue;
    }
    const auto b0 = static_cast<unsigned char>(in[i]);
    if (n == 1 && (b0 < 0x20 || b0 == 0x7F)) {  // newlines, tabs and other controls
      ++i;
      continue;
    }
    // Dropped bytes never use up the limit, since they are skipped above: with limit 3, "ab\ncd"
    // gives "abc". Invalid bytes after the cut are not counted.
    if (limit != 0 && chars >= limit) break;
    out.append(in.substr(i, n));
    ++chars;
    i += n;
  }
  return invalid;
}

std::size_t Utf8Length(std::string_view s) {
  std::size_t chars = 0;
  for (char c : s) {
    // Continuation bytes (10xxxxxx) are skipped, so a two-byte "é" counts once.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  }
  return chars;
}

void InputField::ReportInvalid(std::size_t invalidBytes) const {
  if (invalidBytes == 0) return;
  engine().log.Write("InputField " + gameObject->Path() + ": dropped " + std::to_string(invalidBytes) +
                     " bytes that were not valid UTF-8");
}

void InputField::SetText(std::string_view text) {
  std::string clean;
  ReportInvalid(
      SanitiseSingleLine(text, characterLimit > 0 ? static_cast<std::size_t>(characterLimit) : 0, clean));
  // Compared after cleaning: with limit 3, setting "abcdef" over "abc" notifies nobody.
  if (clean == text_) return;
  text_ = std::move(clean);
  Changed(true);
}

void InputField::SetTextWithoutNotify(std::string_view text) {
  std::string clean;
  ReportInvalid(
      SanitiseSingleLine(text, characterLimit > 0 ? static_cast<std::size_t>(characterLimit) : 0, clean));
  text_ = std::move(clean);
  Changed(false);
}

void InputField::Changed(bool notify) {
  UpdateLabel();
  if (notify) onValueChanged.Raise(text_);
}

void InputField::UpdateLabel() {
  if (platform::Text* t = textComponent.Get()) {
    t->text = text_;
    t->translate = false;  // what the player typed is shown as typed
  }
  if (platform::Text* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  textAtFocus_ = text_;
  if (EventSystem* es = engine().Service<EventSystem>()) es->SetSelected(this);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a listener that ends the edit again returns at the guard and
  // onEndEdit is raised once.
  focused_ = false;
  onEndEdit.Raise(text_);
}

void InputField::CancelEdit() {
  if (!focused_) return;
  if (text_ != textAtFocus_) {
    // Restored before the edit ends, so onEndEdit carries the old text; onValueChanged comes
    // first.
    text_ = textAtFocus_;
    Changed(true);
  }
  DeactivateInputField();
}

void InputField::TypeText(std::string_view utf8) {
  if (!focused_ || !IsInteractable()) return;
  const std::size_t have = Utf8Length(text_);
  std::size_t room = 0;  // 0: no limit
  if (characterLimit > 0) {
    // A full field must return here, because a room of 0 would mean no limit below. With limit 5
    // and 3 characters held, room is 2.
    if (have >= static_cast<std::size_t>(characterLimit)) return;
    room = static_cast<std::size_t>(characterLimit) - have;
  }
  std::string clean;
  ReportInvalid(SanitiseSingleLine(utf8, room, clean));
  if (clean.empty()) return;
  text_ += clean;
  Changed(true);
}

void InputField::Backspace() {
  if (!focused_ || !IsInteractable() || text_.empty()) return;
  // Remove the whole last character, never half of a multi-byte one.
  std::size_t cut = text_.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
  // For "aé" (3 bytes) cut steps from 2 back to 1, leaving "a".
  text_.erase(cut);
  Changed(true);
}

void InputField::OnPointerClick(const PointerEvent&) {
  ActivateInputField();
}

void InputField::OnSubmit() {
  if (focused_) {
    DeactivateInputField();
  } else {
    ActivateInputField();
  }
}

void InputField::OnDeselect() {
  DeactivateInputField();
}

void InputField::OnActivated() {
  UpdateLabel();
}

void InputField::OnDeactivated() {
  // Hiding the field during an edit ends it and keeps the text typed so far.
  Selectable::OnDeactivated();
  DeactivateInputField();
}

void InputField::Describe(nlohmann::json& out) const {
  Selectable::Describe(out);
  out["text"] = text_;
  out["focused"] = focused_;
  if (characterLimit > 0) out["characterLimit"] = characterLimit;
}

}  // namespace platform
