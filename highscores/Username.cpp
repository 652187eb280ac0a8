// The name field.
#include "highscores/Username.h"

#include "highscores/Highscores.h"
#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "platform/core/Utf8.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "server/Protocol.h"

namespace {

// What is wrong with a name, as the end of a sentence about it.
std::string Fault(scores::NameFault fault) {
  switch (fault) {
    case scores::NameFault::kNone:
    case scores::NameFault::kEmpty:
      return {};
    case scores::NameFault::kTooLong:
      return "is too long for the table";
    case scores::NameFault::kBar:
      return "holds a \"|\", which the table can't take";
    case scores::NameFault::kSurroundingSpace:
      return "begins or ends with a space";
    case scores::NameFault::kNotUtf8:
    case scores::NameFault::kControl:
    case scores::NameFault::kLineSeparator:
      return "holds a character the table can't take";
  }
  return {};
}

}  // namespace

std::string Username::StoredForm(const std::string& typed) {
  return std::string(scores::TrimName(platform::ToLowerUtf8(typed)));
}

std::string Username::Refusal(const std::string& storedForm) {
  if (Highscores::IsNoName(storedForm)) return {};
  const std::string fault = Fault(scores::CheckName(storedForm));
  return fault.empty() ? fault : "That name " + fault;
}

void Username::OnCreated() {
  usernameText = GetComponent<platform::InputField>();
  if (platform::InputField* field = usernameText.Get()) {
    field->SetText(engine().prefs().ReadString(saved::kUsername, Highscores::kNoNamePrompt));
    // While the player types, the notice says at once whether the table would take the name.
    field->onValueChanged.Subscribe(
        [this](const std::string& text) { ShowNotice(Refusal(StoredForm(text))); }, this);
  }
}

void Username::OnActivated() {
  platform::PreferenceStore& prefs = engine().prefs();
  if (prefs.HasKey(saved::kRefusedScore)) {
    const int score = prefs.ReadInt(saved::kRefusedScore, 0);
    prefs.DeleteKey(saved::kRefusedScore);
    TellRefusedScore(score);
    return;
  }
  const std::string stored = prefs.ReadString(saved::kUsername, Highscores::kNoNamePrompt);
  const std::string fault = Highscores::IsNoName(stored) ? std::string() : Fault(scores::CheckName(stored));
  ShowNotice(fault.empty() ? fault : "Your saved name " + fault + " \u2014 please type a new one");
}

void Username::SwitchedUsername() {
  platform::InputField* field = usernameText.Get();
  if (field == nullptr) return;
  const std::string name = StoredForm(field->Text());
  const std::string refusal = Refusal(name);
  ShowNotice(refusal);
  if (refusal.empty()) engine().prefs().WriteString(saved::kUsername, name);
}

void Username::TellRefusedScore(int score) {
  engine().prefs().DeleteKey(saved::kRefusedScore);
  ShowNotice("The table refused your score of " + std::to_string(score));
}

void Username::ShowNotice(const std::string& text) {
  platform::Text* notice = noticeText.Get();
  if (notice == nullptr) return;
  notice->text = text;
  notice->gameObject->SetActive(!text.empty());
  if (platform::GameObject* l = label.Get()) l->SetActive(text.empty());
}
