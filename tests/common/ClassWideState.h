// What the game keeps class-wide (statics that outlive an engine) back to how a new launch finds
// it. Every fixture that builds a game calls it when it starts and when it ends, so no test sees
// what an earlier one left behind.
#pragma once

namespace sparkbot::test {

// The pause flag, the games-service switch, sign-in and ids, the launch's achievement counts, the
// advert service's game id, the session's play time, the first-run help's headless switch, and
// the class-wide events' subscribers. (The run's manager is found again by
// every new scene: its cached handle empties itself when the manager goes.)
void ResetClassWideState();

}  // namespace sparkbot::test
