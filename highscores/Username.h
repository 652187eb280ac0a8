// The name field: shows the stored name when created and stores what the player typed,
// lower-cased and without spaces at its ends, when the edit ends. A name the table's rule
// refuses is not stored: the notice line over the field says why while the player types, and
// asks for a new name when the stored one (saved before the rule) is refused. The notice also
// tells, once, of a score the table refused.
#pragma once

#include <string>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class InputField;
class Text;
}  // namespace platform

class Username : public platform::GameScript {
 public:
  // Set by the scene: the notice line, and the label it stands in for while it has something to
  // say (hidden then).
  platform::Ref<platform::Text> noticeText;
  platform::Ref<platform::GameObject> label;

  void OnCreated() override;
  void OnActivated() override;
  void SwitchedUsername();

  // The typed text as it would be stored: lower-cased, spaces at its ends trimmed.
  static std::string StoredForm(const std::string& typed);
  // Why the table would refuse this stored form, for the player; empty when it would take it or
  // when it is no name at all (empty, or the prompt).
  static std::string Refusal(const std::string& storedForm);
  // Shows (or, with an empty text, clears) the notice.
  void ShowNotice(const std::string& text);
  // The table refused the player's score for good.
  void TellRefusedScore(int score);

  const char* TypeName() const override { return "Username"; }

 private:
  platform::Ref<platform::InputField> usernameText;
};
