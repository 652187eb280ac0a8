// The words for the controls on the player's device: the keys on a desktop, tilting and
// tapping on a phone.
#pragma once

#include "platform/core/Engine.h"

namespace sparkbot::ui {

struct DeviceWords {
  const char* steer;        // the first help page's first sentence
  const char* moveHint;     // the tutorial's hint over the two arrows
  const char* calibrate;    // the tilt calibration's instruction
  const char* endlessHint;  // the endless page's two lines
};

inline DeviceWords WordsFor(platform::Engine& engine) {
  if (engine.application().IsDesktop()) {
    return {"Steer the robot along the floor with the arrow keys or A and D; Space jumps.",
            "Arrow keys to move", "Keep off the keys while it counts",
            "Arrows or A/D tilt the robot\nSpace jumps; click the round buttons to jump and wipe"};
  }
  return {"Tilt to steer the robot along the floor.", "Tilt your phone to move",
          "Hold the device as you play", "Tilt to steer the robot\nTap the round buttons to jump and wipe"};
}

}  // namespace sparkbot::ui
