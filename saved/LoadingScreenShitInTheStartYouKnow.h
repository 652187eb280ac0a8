// The main menu's loading overlay: shown at the first frame, hidden at the first catalogue
// announcement. When every catalogue of the scene has had its first frame and none announced
// (their asset folders are empty or missing), it hides anyway, so the menu never stays covered.
#pragma once

#include <string>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class LoadingScreenShitInTheStartYouKnow : public platform::GameScript {
 public:
  platform::Ref<platform::GameObject> loadingScreen;

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnCosmeticsLoaded(const std::string& type);
  const char* TypeName() const override { return "LoadingScreenShitInTheStartYouKnow"; }

 private:
  void Hide();
  bool listening_ = false;
};
