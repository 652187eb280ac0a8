// Back to the main menu.
#include "menus/QUIT.h"

#include "platform/core/Engine.h"

void QUIT::Quit() {
  engine().LoadScene("MainMenuScreen");
}
