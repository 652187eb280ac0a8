// Scene registration. Each scene's builder lives in its own file.
#include "scenes/Scenes.h"

#if __has_include("scenes/Endless.h")
#include "scenes/Endless.h"
#define SPARKBOT_HAVE_ENDLESS 1
#endif

namespace sparkbot {

#ifndef SPARKBOT_HAVE_ENDLESS
namespace {
void BuildEmptyEndless(platform::Engine& engine) { engine.CreateObject("Arena"); }
}  // namespace
#endif

void BuildPlatformer(platform::Engine& engine) { engine.CreateObject("Platforms"); }

void RegisterScenes(platform::Engine& engine) {
  engine.RegisterScene("MainMenuScreen", BuildMainMenuScreen);
#ifdef SPARKBOT_HAVE_ENDLESS
  engine.RegisterScene("Endless", [](platform::Engine& e) { BuildEndless(e); });
#else
  engine.RegisterScene("Endless", BuildEmptyEndless);
#endif
  engine.RegisterScene("Platformer", BuildPlatformer);
}

}  // namespace sparkbot
