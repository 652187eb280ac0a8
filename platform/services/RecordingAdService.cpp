// The recording ad service.
#include "platform/services/RecordingAdService.h"

namespace platform {

// Requests are appended to one log, and the newest load and show listeners are kept in two
// separate slots; nothing is answered at the time of the call. A test then calls the scripted
// report methods, which look up the listener in the matching slot and call it before they return.
// The placement given to a report is not checked against the log, so a test can report on a
// placement nobody asked for.
void RecordingAdService::Initialize(const std::string& gameId, bool testMode) {
  calls.push_back({Call::Kind::Initialize, gameId, testMode});
}

void RecordingAdService::Load(const std::string& placementId, AdListenerRef<AdLoadListener> listener) {
  calls.push_back({Call::Kind::Load, placementId});
  // One slot serves every placement: after loads of "a" and then "b", a report about "a" goes to
  // the listener given with "b".
  loadListener = listener;
}

void RecordingAdService::Show(const std::string& placementId, AdListenerRef<AdShowListener> listener) {
  calls.push_back({Call::Kind::Show, placementId});
  showListener = listener;
}

void RecordingAdService::Loaded(const std::string& placementId) {
  if (auto* l = loadListener.Get()) l->OnAdLoaded(placementId);
}

void RecordingAdService::FailedToLoad(const std::string& placementId, AdLoadError error,
                                      const std::string& message) {
  if (auto* l = loadListener.Get()) l->OnAdFailedToLoad(placementId, error, message);
}

void RecordingAdService::ShowFailed(const std::string& placementId, AdShowError error,
                                    const std::string& message) {
  if (auto* l = showListener.Get()) l->OnAdShowFailure(placementId, error, message);
}

void RecordingAdService::Started(const std::string& placementId) {
  if (auto* l = showListener.Get()) l->OnAdShowStart(placementId);
}

void RecordingAdService::Clicked(const std::string& placementId) {
  if (auto* l = showListener.Get()) l->OnAdShowClick(placementId);
}

void RecordingAdService::Finished(const std::string& placementId, AdCompletionState state) {
  // The slot is not cleared, so a second report reaches the same listener.
  if (auto* l = showListener.Get()) l->OnAdShowComplete(placementId, state);
}

int RecordingAdService::Count(Call::Kind kind) const {
  int n = 0;
  for (const auto& c : calls) n += c.kind == kind ? 1 : 0;
  return n;
}

std::vector<std::string> RecordingAdService::Placements(Call::Kind kind) const {
  std::vector<std::string> out;
  for (const auto& c : calls) {
    if (c.kind == kind) out.push_back(c.id);
  }
  return out;
}

}  // namespace platform
