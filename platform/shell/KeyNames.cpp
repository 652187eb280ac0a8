/*
 * Translates SDL's key, controller button and controller type codes into the game's own control
 * names and pad layouts. The three functions are independent lookups that keep no state between
 * calls apart from the key table, and a code without a name gives null, which callers must test
 * before using the result as text.
 */
#include "platform/shell/KeyNames.h"

#include <map>

namespace platform {

// The table is built on the first call and only searched afterwards. The names are string
// literals, so the returned pointers stay valid for the whole run. Scancodes stand for a key's
// place on the keyboard, not the letter the player's layout prints on it.
const char* KeyName(SDL_Scancode sc) {
  static const std::map<SDL_Scancode, const char*> table = [] {
    std::map<SDL_Scancode, const char*> t;
    static const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    // Relies on SDL numbering the letter scancodes in a row from A: i = 2 is SDL_SCANCODE_C and
    // gets "c".
    for (int i = 0; i < 26; ++i) t[static_cast<SDL_Scancode>(SDL_SCANCODE_A + i)] = letters[i];
    static const char* digits[] = {"digit1", "digit2", "digit3", "digit4", "digit5",
                                   "digit6", "digit7", "digit8", "digit9", "digit0"};
    // SDL numbers the digit row as it lies on the keyboard, with 0 after 9, so i = 9 is
    // SDL_SCANCODE_0 and "digit0" must come last.
    for (int i = 0; i < 10; ++i) t[static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i)] = digits[i];
    static const char* fkeys[] = {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
    for (int i = 0; i < 12; ++i) t[static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i)] = fkeys[i];
    t[SDL_SCANCODE_SPACE] = "space";
    t[SDL_SCANCODE_RETURN] = "enter";
    // Both Enter keys share one name, so a binding to "enter" answers to either.
    t[SDL_SCANCODE_KP_ENTER] = "enter";
    t[SDL_SCANCODE_TAB] = "tab";
    t[SDL_SCANCODE_BACKSPACE] = "backspace";
    t[SDL_SCANCODE_ESCAPE] = "escape";
    t[SDL_SCANCODE_LSHIFT] = "leftShift";
    t[SDL_SCANCODE_RSHIFT] = "rightShift";
    t[SDL_SCANCODE_LCTRL] = "leftCtrl";
    t[SDL_SCANCODE_RCTRL] = "rightCtrl";
    t[SDL_SCANCODE_LALT] = "leftAlt";
    t[SDL_SCANCODE_RALT] = "rightAlt";
    t[SDL_SCANCODE_UP] = "upArrow";
    t[SDL_SCANCODE_DOWN] = "downArrow";
    t[SDL_SCANCODE_LEFT] = "leftArrow";
    t[SDL_SCANCODE_RIGHT] = "rightArrow";
    t[SDL_SCANCODE_DELETE] = "delete";
    t[SDL_SCANCODE_INSERT] = "insert";
    t[SDL_SCANCODE_HOME] = "home";
    t[SDL_SCANCODE_END] = "end";
    t[SDL_SCANCODE_PAGEUP] = "pageUp";
    t[SDL_SCANCODE_PAGEDOWN] = "pageDown";
    t[SDL_SCANCODE_MINUS] = "minus";
    t[SDL_SCANCODE_EQUALS] = "equals";
    t[SDL_SCANCODE_COMMA] = "comma";
    t[SDL_SCANCODE_PERIOD] = "period";
    t[SDL_SCANCODE_SLASH] = "slash";
    t[SDL_SCANCODE_BACKSLASH] = "backslash";
    t[SDL_SCANCODE_SEMICOLON] = "semicolon";
    t[SDL_SCANCODE_APOSTROPHE] = "quote";
    t[SDL_SCANCODE_GRAVE] = "backquote";
    t[SDL_SCANCODE_LEFTBRACKET] = "leftBracket";
    t[SDL_SCANCODE_RIGHTBRACKET] = "rightBracket";
    return t;
  }();
  auto it = table.find(sc);
  return it == table.end() ? nullptr : it->second;
}

// Face buttons are named by their place on the pad, not their printed letter, so a binding means
// the same place whatever the label.
const char* PadButtonName(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      return "buttonSouth";
    case SDL_CONTROLLER_BUTTON_B:
      return "buttonEast";
    case SDL_CONTROLLER_BUTTON_X:
      return "buttonWest";
    case SDL_CONTROLLER_BUTTON_Y:
      return "buttonNorth";
    case SDL_CONTROLLER_BUTTON_BACK:
      return "select";
    case SDL_CONTROLLER_BUTTON_START:
      return "start";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return "leftShoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return "rightShoulder";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return "leftStickPress";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return "rightStickPress";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return "dpad/up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return "dpad/down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return "dpad/left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return "dpad/right";
    default:
      return nullptr;
  }
}

// Controller types without a case of their own, unknown ones included, fall to Other.
GamepadType PadTypeOf(SDL_GameControllerType type) {
  switch (type) {
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4:
    case SDL_CONTROLLER_TYPE_PS5:
      return GamepadType::DualShock;
    case SDL_CONTROLLER_TYPE_XBOX360:
    case SDL_CONTROLLER_TYPE_XBOXONE:
      return GamepadType::XInput;
    default:
      return GamepadType::Other;
  }
}

}  // namespace platform
