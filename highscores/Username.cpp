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

// Why the table would refuse a name, told where the player types it.
std::string Why(scores::NameFault fault) {
  switch (fault) {
    case scores::NameFault::kNone:
    // An empty name gets no message: it means that no name is chosen, which the player may leave
    // so.
    case scores::NameFault::kEmpty:
      return {};
    case scores::NameFault::kTooLong:
      return "That name is too long for the table";
    case scores::NameFault::kBar:
      return "A name can't hold \"|\"";
    case scores::NameFault::kSurroundingSpace:
      return "A name can't begin or end with a space";
    case scores::NameFault::kNotUtf8:
    case scores::NameFault::kControl:
    case scores::NameFault::kLineSeparator:
      return "A name can't hold that character";
  }
  return {};
}

}  // namespace

std::string Username::StoredForm(const std::string& typed) {
  return std::string(scores::TrimName(platform::ToLowerUtf8(typed)));
}

std::string Username::Refusal(const std::string& storedForm) {
  // The prompt is matched in any letter case, so its lower-cased stored form still counts as no
  // name and skips the table's check.
  return Highscores::IsNoName(storedForm) ? std::string() : Why(scores::CheckName(storedForm));
}

void Username::OnCreated() {
  usernameText = GetComponent<platform::InputField>();
  if (platform::InputField* field = usernameText.Get()) {
    // Filled in before the handler is subscribed, so the stored name can't trigger it; OnActivated
    // judges that name instead.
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
    // Removed before it is shown, so the next activation falls through to the name check below.
    // Until then the refused score takes precedence over a request for a new name.
    prefs.DeleteKey(saved::kRefusedScore);
    TellRefusedScore(score);
    return;
  }
  const std::string stored = prefs.ReadString(saved::kUsername, Highscores::kNoNamePrompt);
  const bool refused = !Highscores::IsNoName(stored) && scores::CheckName(stored) != scores::NameFault::kNone;
  // The empty text also clears a notice left from an earlier activation.
  ShowNotice(refused ? "Please type a new name for the table" : "");
}

void Username::SwitchedUsername() {
  platform::InputField* field = usernameText.Get();
  if (field == nullptr) return;
  const std::string name = StoredForm(field->Text());
  const std::string refusal = Refusal(name);
  ShowNotice(refusal);
  // An empty field or the prompt has no refusal either, so it is stored too and replaces the
  // earlier name. A refused name leaves the stored one unchanged.
  if (refusal.empty()) engine().prefs().WriteString(saved::kUsername, name);
}

void Username::TellRefusedScore(int score) {
  // A caller may pass a score directly, so the key is dropped here too and OnActivated won't tell
  // it again.
  engine().prefs().DeleteKey(saved::kRefusedScore);
  ShowNotice("The table refused your score of " + std::to_string(score));
}

void Username::ShowNotice(const std::string& text) {
  platform::Text* notice = noticeText.Get();
  if (notice == nullptr) return;
  notice->text = text;
  notice->gameObject->SetActive(!text.empty());
  // Label and notice are switched oppositely, so one gives way to the other.
  if (platform::GameObject* l = label.Get()) l->SetActive(text.empty());
}
