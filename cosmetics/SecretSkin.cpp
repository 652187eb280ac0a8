// The hidden code field for skins.
#include "cosmetics/SecretSkin.h"

#include "platform/ui/InputField.h"

void SecretSkin::SecretCode() {
  inputField = GetComponent<platform::InputField>();
}
