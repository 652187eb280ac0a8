// The local advertising service: loads, showings, injected faults and the reports.
#include "platform/services/LocalAdService.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

namespace platform {

// Simulates an advertising service inside the engine. Load queues a request with a due time,
// OnInput answers those that are due, and Show uses up a loaded placement to begin a showing, one
// at a time, which Close or the screen's closing ends. Answers are posted as small functions that
// hold the listener's handle, and OnInput delivers them in batches, so a listener is not called
// from inside Load or Show. The game config sets the delay and an optional fault, and a console
// command can change the fault, act as the player or send reports by hand.
const char* AdErrorName(AdLoadError error) {
  switch (error) {
    case AdLoadError::Unknown:
      return "Unknown";
    case AdLoadError::NotInitialised:
      return "NotInitialised";
    case AdLoadError::NoFill:
      return "NoFill";
    case AdLoadError::InvalidPlacement:
      return "InvalidPlacement";
    case AdLoadError::Timeout:
      return "Timeout";
    case AdLoadError::Internal:
      return "Internal";
  }
  return "Unknown";
}

const char* AdErrorName(AdShowError error) {
  switch (error) {
    case AdShowError::Unknown:
      return "Unknown";
    case AdShowError::NotInitialised:
      return "NotInitialised";
    case AdShowError::NotLoaded:
      return "NotLoaded";
    case AdShowError::AlreadyShowing:
      return "AlreadyShowing";
    case AdShowError::InvalidPlacement:
      return "InvalidPlacement";
    case AdShowError::PlaybackFailed:
      return "PlaybackFailed";
  }
  // Reached only by a value that is none of the enumerators, such as one cast from a number.
  return "Unknown";
}

const char* AdStateName(AdCompletionState state) {
  switch (state) {
    case AdCompletionState::Skipped:
      return "Skipped";
    case AdCompletionState::Completed:
      return "Completed";
    case AdCompletionState::Unknown:
      return "Unknown";
  }
  return "Unknown";
}

// These words are also input: ParseAdFault matches against them, so renaming one changes what the
// config and the console accept.
const char* AdFaultName(AdFault fault) {
  switch (fault) {
    case AdFault::None:
      return "none";
    case AdFault::LoadFails:
      return "load";
    case AdFault::ShowFails:
      return "show";
    case AdFault::NeverAnswers:
      return "silent";
  }
  return "none";
}

// Tries each fault's own name, so the spelling lives in one place. The match is exact: "load" is
// found, "Load" is not. A new fault must be added to this list or it cannot be parsed.
std::optional<AdFault> ParseAdFault(const std::string& name) {
  for (AdFault f : {AdFault::None, AdFault::LoadFails, AdFault::ShowFails, AdFault::NeverAnswers}) {
    if (name == AdFaultName(f)) return f;
  }
  return std::nullopt;
}

// Each setting is checked on its own: a bad value costs a log line and leaves that setting at its
// default, while the others are still read. Types are tested before each get, which would throw on
// a mismatch.
AdSettings ReadAdSettings(const nlohmann::json& config, Log& log) {
  AdSettings s;
  if (!config.is_object()) {
    log.Write("game config: not an object; the ad service has no game id");
    return s;
  }
  if (config.contains("adsGameId") && config["adsGameId"].is_string()) {
    s.gameId = config["adsGameId"].get<std::string>();
  } else {
    log.Write("game config: \"adsGameId\" is missing or not a text; the ad service has no game id");
  }
  // Leaving out "ads" is normal and is not logged.
  if (!config.contains("ads")) return s;
  const nlohmann::json& ads = config["ads"];
  if (!ads.is_object()) {
    log.Write("game config: \"ads\" is not an object; ad settings unchanged");
    return s;
  }
  if (ads.contains("loadSeconds")) {
    const nlohmann::json& v = ads["loadSeconds"];
    // Both ends are allowed. With 0 a load is due at once, but still waits for the next OnInput to
    // be answered.
    if (v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0.0 &&
        v.get<double>() <= 60.0) {
      s.loadSeconds = v.get<double>();
    } else {
      log.Write("game config: ads.loadSeconds must be a number of seconds from 0 to 60; kept " +
                std::to_string(s.loadSeconds));
    }
  }
  if (ads.contains("fault")) {
    const nlohmann::json& v = ads["fault"];
    // A value that is not a string takes the same path as an unknown word.
    std::optional<AdFault> f = v.is_string() ? ParseAdFault(v.get<std::string>()) : std::nullopt;
    if (f) {
      s.fault = *f;
    } else {
      log.Write("game config: ads.fault must be one of none, load, show, silent; kept none");
    }
  }
  return s;
}

AdSettings ReadAdSettingsFile(const std::filesystem::path& file, Log& log) {
  std::string text, why;
  if (!ReadTextFile(file, text, why)) {
    log.Write("game config: cannot read " + file.string() + ": it " + why +
              "; the ad service has no game id");
    return {};
  }
  // With exceptions off, malformed text gives a discarded value, which has to be caught here;
  // ReadAdSettings would only report it as not an object.
  nlohmann::json config = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (config.is_discarded()) {
    log.Write("game config: " + file.string() + " is not valid JSON; the ad service has no game id");
    return {};
  }
  return ReadAdSettings(config, log);
}

int AdShowing::SecondsLeft() const {
  // Rounds up, so 2.1 seconds left reads as 3. The small subtraction absorbs floating-point noise:
  // 2.0000000001 reads as 2, not 3. Past the end the result stays at 0.
  return static_cast<int>(std::ceil(std::max(0.0, kLength - elapsed) - 1e-9));
}

// Rounded as in SecondsLeft; 0 means the skip delay has passed.
int AdShowing::SecondsToSkip() const {
  return static_cast<int>(std::ceil(std::max(0.0, kSkippableAfter - elapsed) - 1e-9));
}

LocalAdService::LocalAdService(Engine& engine, AdSettings settings)
    : engine_(engine), settings_(std::move(settings)) {}

void LocalAdService::Initialize(const std::string& gameId, bool testMode) {
  // A service without a game id would never fill a placement; say so once, here.
  if (gameId.empty()) {
    engine_.log.Write("ad service: initialised without a game id; loads will fail");
    // An empty id also switches off a service that was initialised before.
    initialised_ = false;
    return;
  }
  // Repeated calls are allowed: they log nothing more but still update the test mode.
  if (!initialised_)
    engine_.log.Write(std::string("ad service: initialised") + (testMode ? " in test mode" : ""));
  initialised_ = true;
  testMode_ = testMode;
}

void LocalAdService::Load(const std::string& placementId, AdListenerRef<AdLoadListener> listener) {
  // Remembered before the silent fault returns, so Inject can still reach this listener by hand.
  lastLoadListener_ = listener;
  // The request is dropped, not held back: clearing the fault later does not bring it to life.
  if (settings_.fault == AdFault::NeverAnswers) return;
  // Nothing is judged yet; an uninitialised service or an empty id is reported only when the
  // answer falls due. A load made at 10.0 with a delay of 1.5 is due at 11.5.
  loads_.push_back({engine_.time.unscaledTime + settings_.loadSeconds, placementId, listener});
}

// Judges the request by the state at its due time, so an Initialize or a fault change made during
// the wait counts. The first matching failure wins. NeverAnswers is not tested here: set after
// Load, it does not stop a request already queued.
void LocalAdService::AnswerLoad(PendingLoad& load) {
  auto l = load.listener;
  const std::string id = load.placementId;
  if (!initialised_) {
    // The handle and id are captured by value because the request is gone when this runs. Get is
    // asked at delivery, so a listener removed in the meantime is skipped.
    Post([l, id] {
      if (auto* p = l.Get())
        p->OnAdFailedToLoad(id, AdLoadError::NotInitialised, "the ad service is not initialised");
    });
  } else if (id.empty()) {
    Post([l, id] {
      if (auto* p = l.Get()) p->OnAdFailedToLoad(id, AdLoadError::InvalidPlacement, "no placement was named");
    });
  } else if (settings_.fault == AdFault::LoadFails) {
    Post([l, id] {
      if (auto* p = l.Get()) p->OnAdFailedToLoad(id, AdLoadError::NoFill, "no advert to fill the placement");
    });
  } else {
    // Marked before the report goes out, so a listener may call Show from within OnAdLoaded.
    loaded_.insert(id);
    Post([l, id] {
      if (auto* p = l.Get()) p->OnAdLoaded(id);
    });
  }
}

void LocalAdService::PostShowFailure(const std::string& placementId, AdListenerRef<AdShowListener> listener,
                                     AdShowError error, std::string message) {
  Post([listener, placementId, error, message = std::move(message)] {
    if (auto* p = listener.Get()) p->OnAdShowFailure(placementId, error, message);
  });
}

// The order of the checks decides what a refusal costs: the first three leave a loaded advert in
// place, while a failure after the erase has used it up.
void LocalAdService::Show(const std::string& placementId, AdListenerRef<AdShowListener> listener) {
  lastShowListener_ = listener;
  if (settings_.fault == AdFault::NeverAnswers) return;
  if (!initialised_) {
    PostShowFailure(placementId, listener, AdShowError::NotInitialised, "the ad service is not initialised");
    return;
  }
  if (showing_) {
    PostShowFailure(placementId, listener, AdShowError::AlreadyShowing, "an advert is already showing");
    return;
  }
  if (loaded_.count(placementId) == 0) {
    PostShowFailure(placementId, listener, AdShowError::NotLoaded, "the placement has no advert loaded");
    return;
  }
  // A loaded advert is used up by the attempt, played or not: the next showing needs a new load.
  loaded_.erase(placementId);
  if (settings_.fault == AdFault::ShowFails) {
    PostShowFailure(placementId, listener, AdShowError::PlaybackFailed, "the advert could not be played");
    return;
  }
  AdShowing showing;
  showing.placementId = placementId;
  showing.testMode = testMode_;
  // The screen opens before any state is set, so a refusal leaves nothing showing. With no screen
  // installed the showing still begins, and then only Close ends it.
  if (screen_ && !screen_->Open(*this, showing)) {
    PostShowFailure(placementId, listener, AdShowError::PlaybackFailed,
                    "there is no screen to play the advert on");
    return;
  }
  showing_ = showing;
  // OnInput works out the elapsed time from this moment.
  showingSince_ = engine_.time.unscaledTime;
  showListener_ = listener;
  Post([listener, placementId] {
    if (auto* p = listener.Get()) p->OnAdShowStart(placementId);
  });
}

// Reports the click and leaves the showing open.
void LocalAdService::Click() {
  if (!showing_) return;
  auto l = showListener_;
  const std::string id = showing_->placementId;
  Post([l, id] {
    if (auto* p = l.Get()) p->OnAdShowClick(id);
  });
}

void LocalAdService::Close() {
  if (!showing_) return;
  // Finished judges by the time elapsed as of the last OnInput, since nothing updates it in
  // between.
  Finish(showing_->Finished() ? AdCompletionState::Completed : AdCompletionState::Skipped);
}

// Needs a showing, as it reads showing_ unchecked; both callers test for it. Listener and id are
// copied out before the reset destroys them.
void LocalAdService::Finish(AdCompletionState state) {
  auto l = showListener_;
  const std::string id = showing_->placementId;
  showing_.reset();
  showListener_ = {};
  // The state is already cleared, so a screen that calls back into Close from here finds nothing
  // showing and no second completion is reported.
  if (screen_) screen_->Close();
  Post([l, id, state] {
    if (auto* p = l.Get()) p->OnAdShowComplete(id, state);
  });
}

// Runs one frame in a fixed order: answer due loads, advance the showing, deliver reports. Loads
// come first so that their answers can go out in the same frame.
void LocalAdService::OnInput() {
  const double now = engine_.time.unscaledTime;
  for (std::size_t i = 0; i < loads_.size();) {
    if (loads_[i].due <= now) {
      PendingLoad load = std::move(loads_[i]);
      // The index stays put after an erase, because the next request has moved into this slot. The
      // request was moved out beforehand, as the erase destroys the element.
      loads_.erase(loads_.begin() + static_cast<std::ptrdiff_t>(i));
      AnswerLoad(load);
    } else {
      ++i;
    }
  }
  if (showing_) {
    // Taken from the start time each frame, not summed, so rounding errors do not build up.
    showing_->elapsed = now - showingSince_;
    // A screen that has closed by itself counts as skipped, whatever time has elapsed. Reaching
    // the full length does not end a showing here; that takes a Close.
    if (screen_ && !screen_->IsOpen()) {
      Finish(AdCompletionState::Skipped);
    } else if (screen_) {
      screen_->Update(*showing_);
    }
  }
  if (reports_.empty()) return;
  // Reports made while these are delivered (a listener that loads again) wait for the next frame.
  delivering_.swap(reports_);
  for (auto& report : delivering_) report();
  // Must be empty before the next swap, or these reports would return to the queue and run again.
  delivering_.clear();
}

// Sends a report to the last listener that called Load or Show, and returns false for an unknown
// kind or when there is no live listener. The placement id is not checked, and the show reports
// leave a running showing as it is.
bool LocalAdService::Inject(const std::string& kind, const std::string& id) {
  auto load = lastLoadListener_;
  auto show = lastShowListener_;
  if (kind == "loaded" || kind == "loadfailed") {
    if (!load) return false;
    if (kind == "loaded") {
      // Unlike the other kinds this changes real state: a later Show of the id finds an advert
      // loaded.
      loaded_.insert(id);
      Post([load, id] {
        if (auto* p = load.Get()) p->OnAdLoaded(id);
      });
    } else {
      Post([load, id] {
        if (auto* p = load.Get())
          p->OnAdFailedToLoad(id, AdLoadError::Internal, "a failure sent from the console");
      });
    }
    return true;
  }
  if (!show) return false;
  if (kind == "started") {
    Post([show, id] {
      if (auto* p = show.Get()) p->OnAdShowStart(id);
    });
  } else if (kind == "clicked") {
    Post([show, id] {
      if (auto* p = show.Get()) p->OnAdShowClick(id);
    });
  } else if (kind == "showfailed") {
    PostShowFailure(id, show, AdShowError::Unknown, "a failure sent from the console");
  } else if (kind == "skipped" || kind == "completed" || kind == "unknown") {
    const AdCompletionState state = kind == "skipped"     ? AdCompletionState::Skipped
                                    : kind == "completed" ? AdCompletionState::Completed
                                                          : AdCompletionState::Unknown;
    Post([show, id, state] {
      if (auto* p = show.Get()) p->OnAdShowComplete(id, state);
    });
  } else {
    return false;
  }
  return true;
}

// Gives one line such as "initialised=1 testMode=0 fault=none loading=0 loaded=a,b showing=-",
// where "-" stands for nothing.
std::string LocalAdService::State() const {
  std::string loaded;
  for (const auto& id : loaded_) loaded += (loaded.empty() ? "" : ",") + id;
  return std::string("initialised=") + (initialised_ ? "1" : "0") + " testMode=" + (testMode_ ? "1" : "0") +
         " fault=" + AdFaultName(settings_.fault) + " loading=" + std::to_string(loads_.size()) +
         " loaded=" + (loaded.empty() ? "-" : loaded) +
         " showing=" + (showing_ ? showing_->placementId : "-");
}

void LocalAdService::RegisterConsole(Console& console) {
  console.Register(
      "ads",
      "ads [fault none|load|show|silent | close | click | report KIND PLACEMENT]: the ad service's state, "
      "an injected fault, the player's close or click, or a report as the service would send it",
      [this](const std::vector<std::string>& a) -> Console::Result {
        if (a.empty()) return {true, State()};
        if (a[0] == "fault" && a.size() == 2) {
          std::optional<AdFault> f = ParseAdFault(a[1]);
          if (!f) return {false, "the fault is one of none, load, show, silent, not \"" + a[1] + "\""};
          SetFault(*f);
          return {true, State()};
        }
        if ((a[0] == "close" || a[0] == "click") && a.size() == 1) {
          // Close and Click quietly do nothing without a showing, so the console has to test for
          // it to give an error.
          if (!showing_) return {false, "no advert is showing"};
          if (a[0] == "close") {
            Close();
          } else {
            Click();
          }
          return {true, State()};
        }
        if (a[0] == "report" && a.size() == 3) {
          if (!Inject(a[1], a[2])) {
            return {false, "cannot send \"" + a[1] +
                               "\": the kinds are loaded, loadfailed, started, clicked, showfailed, skipped, "
                               "completed, unknown, and one needs a listener that loaded or showed before"};
          }
          return {true, State()};
        }
        return {false, "usage: ads [fault none|load|show|silent | close | click | report KIND PLACEMENT]"};
      });
}

// Registers one object under two types, the interface and the concrete class, so both lookups
// share the same state. AddSystem gets a bare pointer, so a shared pointer must keep the service
// alive while the engine runs it.
std::shared_ptr<LocalAdService> InstallLocalAdService(Engine& engine, const AdSettings& settings) {
  auto service = std::make_shared<LocalAdService>(engine, settings);
  engine.SetService<AdService>(service);
  engine.SetService<LocalAdService>(service);
  engine.AddSystem(service.get());
  service->RegisterConsole(engine.console);
  return service;
}

}  // namespace platform
