// The games-service sign-in state, shared by the whole program. Only the sign-in changes it;
// the reports read it.
#pragma once

class PlayGamesManager {
 public:
  // True while the player is signed in; false at launch.
  static inline bool playServices = false;
};
