// The advertising client as the scripts see it: initialise once with the game's id, load a
// placement, show it. Every answer is a report delivered later on the main loop: exactly one
// report per load (loaded, or failed with an error kind and a message), and for a show the
// reports started, clicked, and either failed or finished with a completion state.
#pragma once

#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace platform {

enum class AdLoadError { Unknown, NotInitialised, NoFill, InvalidPlacement, Timeout, Internal };
enum class AdShowError {
  Unknown,
  NotInitialised,
  NotLoaded,
  AlreadyShowing,
  InvalidPlacement,
  PlaybackFailed
};
// The numbers are the service's own: a finished showing reports skipped 0, completed 1, unknown 2.
enum class AdCompletionState { Skipped = 0, Completed = 1, Unknown = 2 };

// The printable names of the error kinds and states ("NoFill", "NotLoaded", "Completed").
const char* AdErrorName(AdLoadError error);
const char* AdErrorName(AdShowError error);
const char* AdStateName(AdCompletionState state);

class AdLoadListener {
 public:
  virtual ~AdLoadListener() = default;
  virtual void OnAdLoaded(const std::string& placementId) = 0;
  virtual void OnAdFailedToLoad(const std::string& placementId, AdLoadError error,
                                const std::string& message) = 0;
};

class AdShowListener {
 public:
  virtual ~AdShowListener() = default;
  virtual void OnAdShowFailure(const std::string& placementId, AdShowError error,
                               const std::string& message) = 0;
  virtual void OnAdShowStart(const std::string& placementId) = 0;
  virtual void OnAdShowClick(const std::string& placementId) = 0;
  virtual void OnAdShowComplete(const std::string& placementId, AdCompletionState state) = 0;
};

// A listener held through the life of the component that is it: a report for a listener whose
// object has been removed (the scene was left while an advert loaded) is dropped, never
// delivered into freed memory.
template <class Listener>
class AdListenerRef {
 public:
  AdListenerRef() = default;
  template <class C>
  AdListenerRef(C* component)  // NOLINT: reads as the component it watches
      : listener_(component),
        life_(component != nullptr ? WatchLife(static_cast<const Component*>(component)) : LifeWatch{}) {}

  Listener* Get() const { return listener_ != nullptr && !life_.expired() ? listener_ : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  Listener* listener_ = nullptr;
  LifeWatch life_;
};

class AdService {
 public:
  virtual ~AdService() = default;

  // Nothing is awaited and nothing reports; a load before it fails with NotInitialised.
  virtual void Initialize(const std::string& gameId, bool testMode) = 0;
  virtual void Load(const std::string& placementId, AdListenerRef<AdLoadListener> listener) = 0;
  virtual void Show(const std::string& placementId, AdListenerRef<AdShowListener> listener) = 0;
};

}  // namespace platform
