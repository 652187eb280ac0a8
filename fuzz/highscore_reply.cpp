// The online table's list reply ("name|score" lines), as the highscore table reads it.
#include "fuzz/FuzzTarget.h"
#include "highscores/Highscores.h"
#include "platform/core/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::Engine engine;
  auto* table = engine.CreateObject("Highscores")->AddComponent<Highscores>();
  table->FormatHighscores(sparkbot::fuzz::Text(data, size));
  return 0;
}
