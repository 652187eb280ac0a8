// The death screen's slow-down, highscore and restart.
#include "player/ScoreScript.h"

#include "platform/core/Engine.h"
#include "player/PauseMenu.h"
#include "run/GameManager.h"

void ScoreScript::OnActivated() {
  engine().time.timeScale = kDeathScreenTimeScale;
  if (PauseMenu* menu = pauseMenu.Get()) menu->ResumeWithoutSpeedChange();
  GameManager* manager = GameManager::Instance();
  // The run's own end-of-run ramp is running too; the two together fall twice as fast.
  if (manager != nullptr) manager->SlowDown();
  if (platform::GameObject* gui = gameGUI.Get()) gui->SetActive(false);
  if (manager != nullptr) manager->SetHighscore();
}

void ScoreScript::RestartScene() {
  engine().time.timeScale = 1.0f;
  engine().LoadScene(engine().ActiveSceneIndex());
}
