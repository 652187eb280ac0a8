// The name field.
#include "highscores/Username.h"

#include "highscores/Highscores.h"
#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "platform/core/Utf8.h"
#include "platform/ui/InputField.h"

void Username::OnCreated() {
  usernameText = GetComponent<platform::InputField>();
  if (platform::InputField* field = usernameText.Get()) {
    field->SetText(engine().prefs().ReadString(saved::kUsername, Highscores::kNoNamePrompt));
  }
}

void Username::SwitchedUsername() {
  if (platform::InputField* field = usernameText.Get()) {
    engine().prefs().WriteString(saved::kUsername, platform::ToLowerUtf8(field->Text()));
  }
}
