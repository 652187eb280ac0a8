// The platforms' pace.
#include "platformer/PlatformSpawner.h"

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"

// Counts frame time up to the interval, then places one randomly chosen template at this object's
// position.
void PlatformSpawner::OnFrame() {
  Timer += engine().time.deltaTime;
  if (Timer < TimeBetweenSpawns) return;
  // The excess is dropped, not carried over: reaching 3.02 of 3.0 seconds still starts a full 3.0
  // wait.
  Timer = 0.0f;
  if (platforms.empty()) return;
  const int index = engine().random.Range(0, static_cast<int>(platforms.size()));
  engine().Instantiate(platforms[static_cast<std::size_t>(index)], transform().Position(), 0.0f);
}

void PlatformSpawner::Describe(nlohmann::json& out) const {
  out["Timer"] = Timer;
  out["TimeBetweenSpawns"] = TimeBetweenSpawns;
}
