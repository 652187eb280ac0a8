// An ad service for tests: records every call and sends only the reports the test scripts, when
// the test says so, so a test decides which report arrives, when, and whether one arrives at all.
#pragma once

#include <string>
#include <vector>

#include "platform/services/AdService.h"

namespace platform {

class RecordingAdService : public AdService {
 public:
  struct Call {
    enum class Kind { Initialize, Load, Show } kind;
    std::string id;  // the game id, or the placement
    bool testMode = false;
  };

  void Initialize(const std::string& gameId, bool testMode) override;
  void Load(const std::string& placementId, AdListenerRef<AdLoadListener> listener) override;
  void Show(const std::string& placementId, AdListenerRef<AdShowListener> listener) override;

  // Scripted reports, sent at once to the latest listener of their kind (none: dropped).
  void Loaded(const std::string& placementId);
  void FailedToLoad(const std::string& placementId, AdLoadError error, const std::string& message);
  void ShowFailed(const std::string& placementId, AdShowError error, const std::string& message);
  void Started(const std::string& placementId);
  void Clicked(const std::string& placementId);
  void Finished(const std::string& placementId, AdCompletionState state);

  // How many calls of a kind were made, and the placements of the loads or shows in order.
  int Count(Call::Kind kind) const;
  std::vector<std::string> Placements(Call::Kind kind) const;

  std::vector<Call> calls;
  AdListenerRef<AdLoadListener> loadListener;
  AdListenerRef<AdShowListener> showListener;
};

}  // namespace platform
