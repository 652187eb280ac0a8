// The advertising service we ship: in-house adverts, played on the game's own screen. A load is
// answered after a short real-time delay; a showing runs 5 seconds of real time, may be skipped
// after 2 and finishes completed once watched to the end and closed. Reports go out at the
// input step of the frame after what caused them, on the main loop.
//
// Faults can be injected, from the configuration and from the debug console ("ads fault ..."),
// so that every path of a script that uses the service can be played by hand:
//   load    every load fails (no advert to fill the placement)
//   show    every show fails (the advert cannot be played)
//   silent  the service never answers a load or a show
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Engine.h"
#include "platform/services/AdService.h"

namespace platform {

enum class AdFault { None, LoadFails, ShowFails, NeverAnswers };

// "none", "load", "show", "silent".
const char* AdFaultName(AdFault fault);
std::optional<AdFault> ParseAdFault(const std::string& name);

struct AdSettings {
  std::string gameId;             // "adsGameId"
  double loadSeconds = 0.6;       // "ads.loadSeconds": how long a load takes, real time
  AdFault fault = AdFault::None;  // "ads.fault"
};

// Reads "adsGameId" and the optional "ads" object ({"loadSeconds": 0.6, "fault": "none"}) of the
// game's configuration. A missing or bad value is one log line and keeps its default.
AdSettings ReadAdSettings(const nlohmann::json& config, Log& log);
AdSettings ReadAdSettingsFile(const std::filesystem::path& file, Log& log);

// One showing as the screen draws it.
struct AdShowing {
  static constexpr double kLength = 5.0;          // real seconds to watch
  static constexpr double kSkippableAfter = 2.0;  // real seconds before the skip is offered

  std::string placementId;
  bool testMode = true;
  double elapsed = 0.0;  // real seconds since it began

  bool Skippable() const { return elapsed >= kSkippableAfter; }
  bool Finished() const { return elapsed >= kLength; }
  // Whole seconds left to watch (5 .. 0), and before the skip (2 .. 0).
  int SecondsLeft() const;
  int SecondsToSkip() const;
};

class LocalAdService;

// What the local service shows an advert on. The game supplies one; without it a showing plays
// unseen and ends through the console's "ads close".
class AdScreen {
 public:
  virtual ~AdScreen() = default;
  // Puts the advert on screen; false when it cannot (no canvas to draw on).
  virtual bool Open(LocalAdService& service, const AdShowing& showing) = 0;
  // Once a frame while the advert plays.
  virtual void Update(const AdShowing& showing) = 0;
  virtual void Close() = 0;
  // False once what Open made is gone (its scene was left): the showing then ends skipped.
  virtual bool IsOpen() const = 0;
};

class LocalAdService : public AdService, public EngineSystem {
 public:
  LocalAdService(Engine& engine, AdSettings settings);

  void Initialize(const std::string& gameId, bool testMode) override;
  void Load(const std::string& placementId, AdListenerRef<AdLoadListener> listener) override;
  void Show(const std::string& placementId, AdListenerRef<AdShowListener> listener) override;

  void SetScreen(std::shared_ptr<AdScreen> screen) { screen_ = std::move(screen); }
  void SetFault(AdFault fault) { settings_.fault = fault; }
  AdFault Fault() const { return settings_.fault; }

  // The player's side of a showing. Close ends it: skipped before the end, completed after.
  // Nothing happens when no advert is showing.
  void Close();
  void Click();

  bool Initialised() const { return initialised_; }
  bool TestMode() const { return testMode_; }
  bool IsShowing() const { return showing_.has_value(); }
  const AdShowing* Showing() const { return showing_ ? &*showing_ : nullptr; }
  bool IsLoaded(const std::string& placementId) const { return loaded_.count(placementId) != 0; }
  std::size_t PendingLoads() const { return loads_.size(); }
  // "initialised=1 testMode=1 fault=none loading=0 loaded=Android_Rewarded showing=-"
  std::string State() const;

  // Reports as if the service had sent them, to the latest listener of their kind; for the
  // debug console, so a report the service would not send by itself (a completion for another
  // placement) can be played. False when there is no such listener or the kind is unknown.
  // Kinds: loaded, loadfailed, started, clicked, showfailed, skipped, completed, unknown.
  bool Inject(const std::string& kind, const std::string& placementId);

  // Loads that are due, the showing's clock, then the reports waiting.
  void OnInput() override;

  // The "ads" debug-console command.
  void RegisterConsole(Console& console);

 private:
  struct PendingLoad {
    double due;
    std::string placementId;
    AdListenerRef<AdLoadListener> listener;
  };
  void Post(std::function<void()> report) { reports_.push_back(std::move(report)); }
  void PostShowFailure(const std::string& placementId, AdListenerRef<AdShowListener> listener,
                       AdShowError error, std::string message);
  void AnswerLoad(PendingLoad& load);
  void Finish(AdCompletionState state);

  Engine& engine_;
  AdSettings settings_;
  std::shared_ptr<AdScreen> screen_;
  bool initialised_ = false;
  bool testMode_ = false;
  std::vector<PendingLoad> loads_;
  std::set<std::string> loaded_;  // placements loaded and not yet shown
  std::optional<AdShowing> showing_;
  double showingSince_ = 0.0;
  AdListenerRef<AdShowListener> showListener_;
  AdListenerRef<AdLoadListener> lastLoadListener_;
  AdListenerRef<AdShowListener> lastShowListener_;
  std::vector<std::function<void()>> reports_;
  std::vector<std::function<void()>> delivering_;
};

// Makes the service with the settings of the game's configuration file and installs it on the
// engine as its AdService and as a system, with its console command.
std::shared_ptr<LocalAdService> InstallLocalAdService(Engine& engine, const AdSettings& settings);

}  // namespace platform
