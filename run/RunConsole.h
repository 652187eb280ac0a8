// Debug-console commands for a run: they act through the same operations play uses, so they
// reach states that would otherwise take minutes of play, and nothing a player could not reach.
//
//   addscore N      AddScore(N)                          -> "score=S"
//   damage [N]      N hits of 1 (default 1), at once      -> "health=H"
//   heal [N]        N heals of 1 (default 1)              -> "health=H"
//   runjumps N      N jumps made in this run              -> "jumps=J"
//   slowmo          a caught slow-motion object            -> "timeScale=X"
//   highscore       SetHighscore()                        -> "HighScore=F"
//   run             the run's state                        -> "score=S health=H timer=T gameSpeed=G
//   gameOver=B timeScale=X" coins N         "money" += N                           -> "money=M" deaths N
//   "deaths" := N                          -> "deaths=N" jumps N         "totalJumps" := N -> "totalJumps=N"
//   signedin 0|1    the games-service sign-in state        -> "playServices=B"
//   award           AwardAchievements()                    -> "queued=N"
// Run commands need a GameManager in the scene; they fail with "no run in this scene".
#pragma once

#include "platform/core/Console.h"

void RegisterRunCommands(platform::Console& console);
