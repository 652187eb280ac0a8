// The typed handles the endless scene's builders hand each other, in the order they are built:
// the arena makes the robot's body, the canvas builder the canvas and the in-run interface, the
// player's part the controls and the backdrop, the menus the pause menu and its button.
#pragma once

#include "platform/core/Object.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Selectable.h"
#include "player/PauseMenu.h"
#include "run/GameManager.h"

namespace sparkbot {

// The robot tagged "Player": its body, collider and picture; the player's part dresses it.
struct Robot {
  platform::GameObject* body;
};

// "Canvas" and the in-run interface "Canvas/RunInterface", which the pause hides and the death
// screen removes from view.
struct RunCanvas {
  platform::GameObject* canvas;
  platform::GameObject* hud;
};

// What the player's part built that later parts use.
struct RunPlayer {
  platform::GameObject* controls;      // "Canvas/RunInterface/Controls": the on-screen controls
  platform::Button* jump;              // ".../Controls/RightButtons/JumpButton"
  platform::Button* wipe;              // ".../Controls/RightButtons/WipeButton"
  platform::SpriteRenderer* backdrop;  // "Backdrop": the arena's shape, for the camera's fit
  platform::GameObject* music;         // "BackgroundMusic": the scene's music source
};

struct RunMenus {
  PauseMenu* pauseMenu;
  platform::Button* pauseButton;  // "Canvas/RunInterface/PauseButton"
};

}  // namespace sparkbot
