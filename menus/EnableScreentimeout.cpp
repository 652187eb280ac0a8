// The sleep timeout back to the system's.
#include "menus/EnableScreentimeout.h"

#include "platform/core/Engine.h"
#include "platform/core/Screen.h"

void EnableScreentimeout::OnActivated() {
  engine().screen().SetSleepTimeout(platform::SleepTimeout::SystemSetting);
}
