// Tells the player, over whatever screen is up, that progress cannot be saved and why: once for
// each stretch of failed writes (a write that goes through again ends the stretch), and once for
// a message handed to it at start-up (saved data that was moved aside or cannot be written).
//
// The notice is a canvas of its own, "SaveProblemNotice" with "Panel/Text" under it, made the
// first time there is something to tell and kept across scene loads; it hides itself after a few
// seconds of real time, so a frozen or paused game does not keep it up.
#pragma once

#include <string>

#include "platform/core/Engine.h"

namespace saved {

class SaveProblemNotice : public platform::EngineSystem {
 public:
  static constexpr const char* kRoot = "SaveProblemNotice";
  static constexpr double kShownSeconds = 6.0;

  explicit SaveProblemNotice(platform::Engine& engine) : engine_(engine) {}

  // Makes the watcher and adds it to the engine's frame (once per engine).
  static SaveProblemNotice* Install(platform::Engine& engine);

  // Shows `text` now, whatever the store says.
  void Tell(const std::string& text);

  // Watches the store's write problem at the end of every frame.
  void OnEndOfFrame() override;

 private:
  platform::GameObject* Build();

  platform::Engine& engine_;
  bool told_ = false;  // the current stretch of failed writes has been shown
  double hideAt_ = -1.0;
};

}  // namespace saved
