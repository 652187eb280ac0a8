// The engine runtime the scripts run on: the object world, the frame loop, time, scheduled
// calls, sequences, scenes, lookups, and the services (store, resources, log, random, screen,
// application, console).
//
// One frame, in this order:
//   1. time: real delta (capped at maximumDeltaTime), scaled delta = real × timeScale, clocks advance
//   2. input: systems' OnInput (device events → action phases and UI clicks; handlers run now)
//   3. pending OnFirstFrame hooks (scripts activated meanwhile run theirs in the same pass)
//   4. fixed steps, while the fixed clock lags the scaled clock by a whole fixedDeltaTime (> 0):
//      OnPhysicsStep for all, then systems' OnFixedStep (the physics step and its trigger calls)
//   5. OnFrame for all active scripts
//   6. scheduled calls, then sequences
//   7. systems' OnRender
//   8. end of frame: removals, then a pending scene load
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Console.h"
#include "platform/core/Event.h"
#include "platform/core/GameScript.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Profile.h"
#include "platform/core/Random.h"
#include "platform/core/ResourceStore.h"
#include "platform/core/Screen.h"
#include "platform/core/Sequence.h"
#include "platform/core/Template.h"

namespace platform {

struct Time {
  float timeScale = 1.0f;          // 1 normal, 0 frozen
  float fixedDeltaTime = 0.02f;    // the physics step length, in scaled seconds
  float deltaTime = 0.0f;          // scaled duration of the last frame
  float unscaledDeltaTime = 0.0f;  // real duration of the last frame
  float maximumDeltaTime = 1.0f / 3.0f;
  double time = 0.0;          // scaled clock
  double unscaledTime = 0.0;  // real clock
  double fixedTime = 0.0;     // scaled time of the last fixed step
  std::uint64_t frameCount = 0;
};

// A part of the engine that takes part in the frame: input, physics, rendering, audio.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void OnInput() {}
  virtual void OnFixedStep(float /*dt*/) {}
  virtual void OnRender() {}
  virtual void OnEndOfFrame() {}
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine the scripts run on. Set by the constructor; tests make one per case.
  static Engine& Current();
  static bool HasCurrent();

  // --- services ---
  Time time;
  Log log;
  Random random;
  Console console;
  ResourceStore resources;

  PreferenceStore& prefs() { return *prefs_; }
  void SetPreferenceStore(std::shared_ptr<PreferenceStore> store) { prefs_ = std::move(store); }
  Screen& screen() { return *screen_; }
  void SetScreen(std::shared_ptr<Screen> s) { screen_ = std::move(s); }
  Application& application() { return *application_; }
  void SetApplication(std::shared_ptr<Application> a) { application_ = std::move(a); }

  // Modules that are not part of the core (physics, input, render, audio, services) register
  // themselves here by type; scripts ask with Service<T>(), which is null when absent.
  template <class T>
  void SetService(std::shared_ptr<T> service) {
    services_[std::type_index(typeid(T))] = std::static_pointer_cast<void>(std::move(service));
  }
  template <class T>
  T* Service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  void AddSystem(EngineSystem* system) { systems_.push_back(system); }
  void RemoveSystem(EngineSystem* system);

  // --- the frame ---
  void Frame(double realDelta);
  // When set, each frame measures its steps into lastProfile (costs a few clock reads), and
  // hands it to profileRecorder when there is one. A shell that presents frames completes the
  // profile after its swap and records it itself.
  bool profiling = false;
  FrameProfile lastProfile;
  ProfileRecorder* profileRecorder = nullptr;
  void Frames(int count, double realDelta) {
    for (int i = 0; i < count; ++i) Frame(realDelta);
  }
  // Frames of 1/fps until at least `seconds` of real time have passed. A span of more than
  // kMaxAdvanceFrames frames (or not a number) is logged and plays nothing.
  void Advance(double seconds, int fps = 120);
  static constexpr long long kMaxAdvanceFrames = 1LL << 40;

  // --- objects ---
  // A new active root object (or child of `parent`). Hooks of scripts added to it run as they
  // are added, unless a template or scene is being built.
  GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
  // Builds a copy of a template at a position and z rotation, under an optional parent (local
  // position then), and runs its hooks at once.
  GameObject* Instantiate(const Template& tmpl, Vec2 position = {}, float rotation = 0.0f,
                          GameObject* parent = nullptr);
  GameObject* InstantiateLocal(const Template& tmpl, GameObject* parent);
  // Removes an object and its children at the end of this frame, or after a delay in scaled
  // seconds. Removing twice is harmless.
  void Remove(GameObject* object, float delay = 0.0f);
  void Remove(Component* component);
  // Keeps a root object (and its children) across scene loads.
  void KeepAcrossLoads(GameObject* object);

  // Lookups; only objects active in the hierarchy are found, as scripts expect.
  GameObject* FindWithTag(const std::string& tag) const;
  std::vector<GameObject*> FindAllWithTag(const std::string& tag) const;
  GameObject* Find(const std::string& name) const;
  // "Canvas/PausePanel/Resume": root name, then child names; inactive objects included.
  GameObject* FindByPath(const std::string& path) const;
  template <class T>
  T* FindObjectOfType() const {
    for (const auto& o : objects_) {
      if (!o->activeInHierarchy_ || o->pendingRemoval_) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (const auto& o : objects_) {
      if (!o->activeInHierarchy_ || o->pendingRemoval_) continue;
      for (T* t : o->GetComponents<T>()) out.push_back(t);
    }
    return out;
  }
  std::vector<GameObject*> Roots() const;
  const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }

  // --- scenes ---
  using SceneBuilder = std::function<void(Engine&)>;
  // Registers a scene; build indices follow the order of registration.
  void RegisterScene(const std::string& name, SceneBuilder builder);
  // Loads at the end of this frame. Unknown names and indices are logged and ignored.
  void LoadScene(const std::string& name);
  void LoadScene(int buildIndex);
  void ReloadScene() { LoadScene(activeScene_); }
  // Loads now; for start-up and tests, never from a hook.
  bool LoadSceneNow(const std::string& name);
  const std::string& ActiveSceneName() const;
  int ActiveSceneIndex() const { return activeScene_; }
  int SceneIndex(const std::string& name) const;
  int SceneCount() const { return static_cast<int>(scenes_.size()); }
  std::uint64_t SceneLoads() const { return sceneLoads_; }

  // Holds hooks back while an object tree is built; the outermost end runs OnCreated and
  // OnActivated of everything built, in execution order.
  void BeginBuild() { ++building_; }
  void EndBuild();

  // --- internals the script base uses ---
  void ScheduleCall(GameScript* script, void (GameScript::*method)(), float delay);
  void StartSequence(GameScript* script, TimedSequence sequence);
  void StopSequences(GameScript* script);
  std::size_t PendingScheduledCalls() const { return schedule_.size(); }
  std::size_t ScriptCount() const { return scripts_.size() + newScripts_.size(); }
  std::size_t SequenceCount() const { return sequences_.size(); }

 private:
  friend class GameObject;
  friend class Component;

  struct Scheduled {
    double due;
    std::uint64_t seq;
    GameScript* script;
    LifeWatch life;
    void (GameScript::*method)();
  };
  struct SequenceEntry {
    GameScript* script;
    TimedSequence::Handle handle;
    bool running = false;
    bool cancelled = false;
  };
  struct TimedRemoval {
    double due;
    Ref<GameObject> object;
  };
  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };

  // Hook plumbing
  void ComponentAttached(GameObject* object, Component* component);
  // Recomputes "active in the hierarchy" below an object whose own flag or parent changed, and
  // runs the activation or deactivation hooks of what changed.
  void ActivateTree(GameObject* object);
  void RefreshHierarchyState(GameObject* object, bool parentActive, std::vector<Component*>& activated,
                             std::vector<Component*>& deactivated);
  void RunActivations(std::vector<Component*>& components);
  void RunActivation(Component* c);
  void RunDeactivation(Component* c);
  void EnableChanged(Component* c);
  void QueueFirstFrame(GameScript* s);
  void MergeNewScripts();

  // Frame steps
  void RunFirstFrames();
  void RunFixedSteps();
  void RunFrameHooks();
  void ProfiledFrame();
  void RunScheduled();
  void RunSequences();
  bool ResumeSequence(std::size_t index);
  void EndOfFrame();
  void ApplyRemovals();
  void DestroyTree(GameObject* object);
  void ForgetComponent(Component* c);
  void CompactAfterRemovals();
  void CompactSequences();
  void PerformSceneLoad(int index);

  std::shared_ptr<PreferenceStore> prefs_;
  std::shared_ptr<Screen> screen_;
  std::shared_ptr<Application> application_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
  std::vector<EngineSystem*> systems_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  // Objects by tag, each list in scene order (the order of serials), for lookups that every
  // falling object makes each frame. Kept up to date as objects are created, retagged and
  // erased; the active and removed states are read at the lookup, so activations cost nothing.
  const std::vector<GameObject*>& ObjectsTagged(const std::string& tag) const;
  friend class Tag;
  void Retag(GameObject* object, const std::string& before);
  std::unordered_map<std::string, std::vector<GameObject*>> byTag_;
  std::uint64_t nextSerial_ = 1;
  std::vector<GameScript*> scripts_;     // sorted by (order, serial)
  std::vector<GameScript*> newScripts_;  // added since the last merge
  std::vector<GameScript*> firstFrame_;  // waiting for OnFirstFrame
  std::vector<GameScript*> firstFrameBatch_;
  bool scriptsDirty_ = false;

  int building_ = 0;
  std::vector<Component*> builtComponents_;

  std::vector<Scheduled> schedule_;  // a heap on (due, seq)
  std::uint64_t nextScheduleSeq_ = 0;
  std::vector<SequenceEntry> sequences_;
  std::vector<TimedRemoval> timedRemovals_;
  std::vector<GameObject*> removals_;
  std::vector<Component*> componentRemovals_;
  int sequencePass_ = 0;
  bool sequencesDirty_ = false;

  std::vector<SceneEntry> scenes_;
  int activeScene_ = -1;
  int pendingScene_ = -1;
  std::uint64_t sceneLoads_ = 0;

  Engine* previous_ = nullptr;
};

// The engine of the running game, for scripts: engine().prefs(), engine().time.timeScale ...
inline Engine& engine() {
  return Engine::Current();
}

}  // namespace platform
