// The engine runtime: object world, hooks, the frame loop, scheduled calls, sequences, scenes.
#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <climits>
#include <cmath>

namespace platform {

namespace {
// Engines nest: the constructor saves the previous value here and the destructor puts it back, so
// engines that overlap have to be destroyed in the reverse order of their creation.
Engine* g_current = nullptr;

// Every hook pass runs in this order: engine components before scripts (so a body exists when a
// script's OnCreated sets its velocity), then execution order, then attach order.
bool HookBefore(const Component* a, const Component* b);
}  // namespace

// Defined here because it reads the private ordering fields.
struct HookOrder {
  // Serials are handed out once each, so two different attached components never tie. For example,
  // a script with order -5 still runs after an engine component with order 10, because the script
  // flag is compared first.
  static bool Before(const Component* a, const Component* b) {
    if (a->isScript_ != b->isScript_) return !a->isScript_;
    if (a->order_ != b->order_) return a->order_ < b->order_;
    return a->serial_ < b->serial_;
  }
};

namespace {
bool HookBefore(const Component* a, const Component* b) {
  return HookOrder::Before(a, b);
}
}  // namespace

// Keeps the one flag the frame and step passes read in step with the three it stands for.
struct TickState {
  // Has to be called after a change to started_, hookActive_ or removed_. The passes test only
  // ticking_, so a stale value would run hooks on a stopped script or skip a live one.
  static void Refresh(Component* c) {
    if (!c->isScript_) return;
    auto* s = static_cast<GameScript*>(c);
    s->ticking_ = s->started_ && c->hookActive_ && !c->removed_;
  }
};

// The two clocks part when timeScale is not 1: at timeScale 0 this one stands still while the real
// clock goes on. RunSequences compares deadlines against the same two fields.
double SequenceScaledClock() {
  return Engine::Current().time.time;
}
double SequenceRealClock() {
  return Engine::Current().time.unscaledTime;
}
std::uint64_t SequenceFrameNumber() {
  return Engine::Current().time.frameCount;
}

// Goes through the object's own engine rather than Engine::Current(), so the call lands in the
// engine that holds the script even when another one is current.
void GameScript::ScheduleRaw(void (GameScript::*method)(), float delay) {
  gameObject->engine().ScheduleCall(this, method, delay);
}
void GameScript::StartSequence(TimedSequence sequence) {
  gameObject->engine().StartSequence(this, std::move(sequence));
}
void GameScript::StopAllSequences() {
  gameObject->engine().StopSequences(this);
}

// --- construction ---

Engine::Engine()
    : prefs_(std::make_shared<MemoryPreferenceStore>()),
      screen_(std::make_shared<HeadlessScreen>()),
      application_(std::make_shared<HeadlessApplication>()) {
  previous_ = g_current;
  g_current = this;
  resources.SetRoot(SPARKBOT_ASSET_DIR);
  resources.SetLog(&log);
  // Room for 1024 waiting calls before the heap has to reallocate.
  schedule_.reserve(1024);
}

Engine::~Engine() {
  // Quiet teardown: components get OnRemoved (so systems can free what they made) but no
  // script hooks run.
  for (auto& o : objects_) {
    for (auto& c : o->components_) {
      // Set before OnRemoved here, unlike in DestroyTree, so code reached from the hook already
      // sees the component as removed, and Remove or ScheduleCall on it does nothing.
      c->removed_ = true;
      c->OnRemoved();
      c->life_.reset();
    }
    o->removed_ = true;
    o->life_.reset();
  }
  // Suspended sequences are destroyed while the objects still exist, because locals in their
  // frames may refer to the scripts that started them.
  for (auto& e : sequences_) {
    if (e.handle) e.handle.destroy();
  }
  sequences_.clear();
  byTag_.clear();
  objects_.clear();
  // Services go while the system list still exists: one may take itself off it as it goes.
  services_.clear();
  systems_.clear();
  // Comes after services and systems are let go, so their clean-up can still reach this engine
  // through Current().
  g_current = previous_;
}

// Precondition: an engine exists. Code that may run without one asks HasCurrent first.
Engine& Engine::Current() {
  assert(g_current != nullptr && "no engine is running");
  return *g_current;
}

bool Engine::HasCurrent() {
  return g_current != nullptr;
}

// The list holds plain pointers and owns nothing, so a system has to take itself off before it
// dies. The frame walks this list directly, so do not call this from a system's frame callbacks.
void Engine::RemoveSystem(EngineSystem* system) {
  std::erase(systems_, system);
}

// --- objects ---

GameObject* Engine::CreateObject(const std::string& name, GameObject* parent) {
  auto obj = std::unique_ptr<GameObject>(new GameObject(this, name, nextSerial_++));
  GameObject* raw = obj.get();
  objects_.push_back(std::move(obj));
  // The newest serial: the end of its tag's list is its place in scene order.
  byTag_[raw->tag.str()].push_back(raw);
  // A parent that is already removed is ignored, and the new object becomes a root.
  if (parent != nullptr && !parent->removed_) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
  }
  // Written directly instead of through ActivateTree: the object has no components yet, so there
  // are no hooks to run.
  raw->activeInHierarchy_ = raw->activeSelf_ && (raw->parent_ == nullptr || raw->parent_->activeInHierarchy_);
  return raw;
}

// Gives the component its place in hook order, then decides when its hooks run: at the end of the
// build if one is open, now if the object is active, otherwise when ActivateTree later finds the
// object active.
void Engine::ComponentAttached(GameObject* object, Component* c) {
  c->serial_ = nextSerial_++;
  if (auto* s = dynamic_cast<GameScript*>(c)) {
    c->isScript_ = true;
    // Read once at attach. The script lists are sorted and merged by this stored value, so it must
    // not change afterwards.
    c->order_ = s->ExecutionOrder();
    newScripts_.push_back(s);
  }
  if (building_ > 0) {
    c->pendingBuild_ = true;
    builtComponents_.push_back(c);
    return;
  }
  if (object->activeInHierarchy_) RunActivation(c);
}

// Builds nest by count: with an Instantiate inside a scene builder, building_ goes 1, 2, 1, 0, and
// only the step to 0 releases the hooks.
void Engine::EndBuild() {
  if (--building_ > 0) return;
  std::vector<Component*> built;
  // Swapped out first, because a hook run below may start a build of its own, which fills
  // builtComponents_ again.
  built.swap(builtComponents_);
  std::vector<Component*> ready;
  for (Component* c : built) {
    // Cleared for the whole batch before the first hook runs, since RunActivation refuses a
    // component that is still pending and one hook may activate another component of the batch.
    c->pendingBuild_ = false;
    if (!c->removed_ && c->gameObject->activeInHierarchy_) ready.push_back(c);
  }
  RunActivations(ready);
}

void Engine::RunActivations(std::vector<Component*>& components) {
  std::stable_sort(components.begin(), components.end(), HookBefore);
  for (Component* c : components) {
    // Checked again for each one, because the hook of an earlier component may have removed this
    // one or switched its object off.
    if (!c->removed_ && c->gameObject->activeInHierarchy_) RunActivation(c);
  }
}

// OnCreated runs once in a component's life, even when the component is disabled; OnActivated runs
// on each change from inactive to active. The caller makes sure the object is active.
void Engine::RunActivation(Component* c) {
  if (c->removed_ || c->pendingBuild_) return;
  if (!c->created_) {
    c->created_ = true;
    c->OnCreated();
  }
  // OnCreated may have disabled the component, deactivated its object or already activated it
  // through a nested call, so the state is tested after it rather than before.
  if (!c->enabled_ || c->hookActive_ || c->removed_ || !c->gameObject->activeInHierarchy_) return;
  // Set before OnActivated, so a nested activation from inside the hook returns early instead of
  // running it twice.
  c->hookActive_ = true;
  TickState::Refresh(c);
  c->OnActivated();
  // OnActivated may have switched the script off again; then it is not queued for a first frame.
  if (c->isScript_ && c->hookActive_) QueueFirstFrame(static_cast<GameScript*>(c));
}

// The mirror of RunActivation, harmless to repeat because hookActive_ guards it. Sequences end
// here, but scheduled calls stay: RunScheduled drops those only when the component's life has
// ended.
void Engine::RunDeactivation(Component* c) {
  if (!c->hookActive_) return;
  c->hookActive_ = false;
  TickState::Refresh(c);
  c->OnDeactivated();
  if (c->isScript_) StopSequences(static_cast<GameScript*>(c));
}

void Engine::EnableChanged(Component* c) {
  // With the object inactive there is nothing to run now: the enabled flag is read when
  // ActivateTree or EndBuild gets to the component.
  if (!c->gameObject->activeInHierarchy_ || c->pendingBuild_) return;
  if (c->enabled_) {
    RunActivation(c);
  } else {
    RunDeactivation(c);
  }
}

// Only collects and runs no hooks, so the whole subtree has its new state before the first hook
// can look at it. A child that is itself switched off stays inactive under an active parent, and
// its components are not listed.
void Engine::RefreshHierarchyState(GameObject* o, bool parentActive, std::vector<Component*>& activated,
                                   std::vector<Component*>& deactivated) {
  bool now = parentActive && o->activeSelf_;
  if (now != o->activeInHierarchy_) {
    o->activeInHierarchy_ = now;
    for (auto& c : o->components_) (now ? activated : deactivated).push_back(c.get());
  }
  for (GameObject* child : o->children_) RefreshHierarchyState(child, now, activated, deactivated);
}

void Engine::ActivateTree(GameObject* object) {
  std::vector<Component*> activated;
  std::vector<Component*> deactivated;
  bool parentActive = object->parent_ == nullptr || object->parent_->activeInHierarchy_;
  RefreshHierarchyState(object, parentActive, activated, deactivated);
  // Deactivations run in tree order, parents first; only activations are sorted by HookBefore.
  for (Component* c : deactivated) {
    if (!c->removed_) RunDeactivation(c);
  }
  if (building_ > 0) {
    // Components attached during this build wait for its end; older ones run now.
    std::erase_if(activated, [](Component* c) { return c->pendingBuild_; });
  }
  RunActivations(activated);
}

void Engine::QueueFirstFrame(GameScript* s) {
  // A script gets OnFirstFrame once, so reactivating one that has started queues nothing, and
  // toggling one that waits does not queue it twice.
  if (s->started_ || s->queuedForFirstFrame_) return;
  s->queuedForFirstFrame_ = true;
  firstFrame_.push_back(s);
}

GameObject* Engine::Instantiate(const Template& tmpl, Vec2 position, float rotation, GameObject* parent) {
  if (!tmpl) return nullptr;
  BeginBuild();
  GameObject* root = tmpl.Build(*this);
  if (root != nullptr) {
    if (parent != nullptr) root->SetParent(parent, false);
    // Placed after parenting and before EndBuild, so OnCreated and OnActivated already see the
    // final parent, position and rotation.
    root->transform.SetPosition(position);
    root->transform.SetRotation(rotation);
  }
  EndBuild();
  return root;
}

// Unlike Instantiate, sets no position or rotation of its own; parenting still happens before the
// hooks run.
GameObject* Engine::InstantiateLocal(const Template& tmpl, GameObject* parent) {
  if (!tmpl) return nullptr;
  BeginBuild();
  GameObject* root = tmpl.Build(*this);
  if (root != nullptr && parent != nullptr) root->SetParent(parent, false);
  EndBuild();
  return root;
}

void Engine::Remove(GameObject* object, float delay) {
  if (object == nullptr || object->removed_) return;
  if (delay > 0.0f) {
    // Held through a Ref, because the object may be gone by the time the delay ends. It is marked
    // as pending only once due, so an immediate Remove in between still works.
    timedRemovals_.push_back({time.time + delay, Ref<GameObject>(object)});
    return;
  }
  if (object->pendingRemoval_) return;
  // The flag keeps the object from being queued twice. It stays alive and keeps its hooks until
  // ApplyRemovals.
  object->pendingRemoval_ = true;
  removals_.push_back(object);
}

void Engine::Remove(Component* component) {
  if (component == nullptr || component->removed_) return;
  // Components are kept unique by searching the queue.
  if (std::find(componentRemovals_.begin(), componentRemovals_.end(), component) ==
      componentRemovals_.end()) {
    componentRemovals_.push_back(component);
  }
}

void Engine::KeepAcrossLoads(GameObject* object) {
  if (object == nullptr || object->removed_) return;
  // PerformSceneLoad looks at the flag on roots only, so a child has to become a root for the flag
  // to count. Its own children stay with it.
  if (object->parent_ != nullptr) object->SetParent(nullptr);
  object->survivesLoad_ = true;
}

// Returns a reference into byTag_. Creating, retagging or erasing objects changes these lists, so
// callers finish with it before doing so.
const std::vector<GameObject*>& Engine::ObjectsTagged(const std::string& tag) const {
  static const std::vector<GameObject*> none;
  auto it = byTag_.find(tag);
  return it == byTag_.end() ? none : it->second;
}

void Engine::Retag(GameObject* object, const std::string& before) {
  if (auto it = byTag_.find(before); it != byTag_.end()) std::erase(it->second, object);
  std::vector<GameObject*>& list = byTag_[object->tag.str()];
  // Binary search by serial keeps the list in scene order: an object with serial 5 entering a list
  // of 3 and 9 goes between them.
  const auto place =
      std::upper_bound(list.begin(), list.end(), object,
                       [](const GameObject* a, const GameObject* b) { return a->serial_ < b->serial_; });
  list.insert(place, object);
}

GameObject* Engine::FindWithTag(const std::string& tag) const {
  for (GameObject* o : ObjectsTagged(tag)) {
    // An object whose removal is only queued still counts as found until the end of the frame.
    if (o->activeInHierarchy_ && !o->removed_) return o;
  }
  return nullptr;
}

std::vector<GameObject*> Engine::FindAllWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (GameObject* o : ObjectsTagged(tag)) {
    if (o->activeInHierarchy_ && !o->removed_) out.push_back(o);
  }
  return out;
}

// Walks the objects in creation order and returns the first match, at a cost that grows with the
// number of objects; the tag lookups use an index instead.
GameObject* Engine::Find(const std::string& name) const {
  for (const auto& o : objects_) {
    if (o->activeInHierarchy_ && !o->removed_ && o->name == name) return o.get();
  }
  return nullptr;
}

GameObject* Engine::FindByPath(const std::string& path) const {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    // Empty parts are dropped, so "/Canvas//Resume" is read as "Canvas/Resume", and a path of
    // slashes alone finds nothing.
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  if (parts.empty()) return nullptr;
  GameObject* current = nullptr;
  for (const auto& o : objects_) {
    // Only the first root with the name is tried; if its children do not match, a second root of
    // the same name is not searched.
    if (o->parent_ == nullptr && !o->removed_ && o->name == parts[0]) {
      current = o.get();
      break;
    }
  }
  for (std::size_t i = 1; current != nullptr && i < parts.size(); ++i) current = current->FindChild(parts[i]);
  return current;
}

std::vector<GameObject*> Engine::Roots() const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_) {
    if (o->parent_ == nullptr && !o->removed_) out.push_back(o.get());
  }
  return out;
}

// --- scheduled calls and sequences ---

namespace {
// The standard heap functions keep the greatest element in front, so "greater" here means due
// later, which puts the earliest call first. Of two calls both due at 2.0, the one with the lower
// seq comes out first. It is a template because Engine::Scheduled is private.
struct ScheduleLater {
  template <class S>
  bool operator()(const S& a, const S& b) const {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
  }
};
}  // namespace

void Engine::ScheduleCall(GameScript* script, void (GameScript::*method)(), float delay) {
  if (script == nullptr || script->removed_ || method == nullptr) return;
  if (!(delay > 0.0f)) delay = 0.0f;  // also turns NaN into "as soon as possible"
  // The life watch is stored beside the plain pointer, so RunScheduled can tell that the script is
  // gone without touching it.
  schedule_.push_back({time.time + delay, nextScheduleSeq_++, script, script->Life(), method});
  std::push_heap(schedule_.begin(), schedule_.end(), ScheduleLater{});
}

void Engine::RunScheduled() {
  // Calls scheduled while this pass runs wait for a later frame, so a chain makes at most one
  // step per frame.
  const std::uint64_t limit = nextScheduleSeq_;
  while (!schedule_.empty()) {
    const Scheduled& top = schedule_.front();
    // Stopping at the first new call skips no older one that is due. A new call is due no earlier
    // than the current time, and ties go to the lower seq, so due calls from before the pass sort
    // ahead of it.
    if (top.due > time.time || top.seq >= limit) break;
    std::pop_heap(schedule_.begin(), schedule_.end(), ScheduleLater{});
    // Taken off the heap before it runs, because the method may schedule more calls and so move
    // the storage.
    Scheduled call = std::move(schedule_.back());
    schedule_.pop_back();
    if (call.life.expired()) continue;
    (call.script->*call.method)();
  }
}

// Takes over the coroutine handle and runs the sequence at once up to its first suspension, inside
// the caller's hook. From here on the engine is the one that destroys the handle.
void Engine::StartSequence(GameScript* script, TimedSequence sequence) {
  TimedSequence::Handle h = sequence.Release();
  if (!h) return;
  if (script == nullptr || !script->IsActiveAndEnabled()) {
    log.Write("a sequence was started on an inactive script; it does not run");
    h.destroy();
    return;
  }
  sequences_.push_back({script, h});
  ResumeSequence(sequences_.size() - 1);
  if (sequencePass_ == 0) CompactSequences();
}

bool Engine::ResumeSequence(std::size_t index) {
  sequences_[index].running = true;
  TimedSequence::Handle h = sequences_[index].handle;
  // Cleared before resuming, so a suspension that sets no condition of its own is ready at the
  // next pass rather than waiting on the old one.
  h.promise().wait = WaitKind::None;
  h.resume();
  SequenceEntry& e = sequences_[index];  // the list may have grown meanwhile
  e.running = false;
  // Returns false when the sequence ended or was stopped from inside itself. The entry stays in
  // the list with an empty handle until CompactSequences drops it.
  if (e.cancelled || h.done()) {
    h.destroy();
    e.handle = {};
    sequencesDirty_ = true;
    return false;
  }
  return true;
}

void Engine::StopSequences(GameScript* script) {
  for (auto& e : sequences_) {
    if (e.script != script || !e.handle) continue;
    // A script can stop its own sequence from within it, and a coroutine frame must not be
    // destroyed while it is executing.
    if (e.running) {
      e.cancelled = true;  // destroyed as soon as it suspends
    } else {
      e.handle.destroy();
      e.handle = {};
      sequencesDirty_ = true;
    }
  }
  if (sequencePass_ == 0 && sequencesDirty_) CompactSequences();
}

void Engine::CompactSequences() {
  std::erase_if(sequences_, [](const SequenceEntry& e) { return !e.handle; });
  sequencesDirty_ = false;
}

// Resumes the sequences whose wait is over, in the order they were started. While sequencePass_ is
// above zero, entries are emptied but not erased, so the index keeps its meaning.
void Engine::RunSequences() {
  ++sequencePass_;
  // Sequences started during the pass are added past n. They have already run their first part in
  // StartSequence and wait for a later frame.
  const std::size_t n = sequences_.size();
  for (std::size_t i = 0; i < n && i < sequences_.size(); ++i) {
    if (!sequences_[i].handle || sequences_[i].cancelled) continue;
    auto& p = sequences_[i].handle.promise();
    bool ready = false;
    switch (p.wait) {
      case WaitKind::None:
        ready = true;
        break;
      case WaitKind::Scaled:
        ready = time.time >= p.until;
        break;
      case WaitKind::Real:
        ready = time.unscaledTime >= p.until;
        break;
      case WaitKind::Frame:
        ready = time.frameCount >= p.frame;
        break;
      case WaitKind::Until:
        // A plain function with a target is preferred over the stored callable; with neither, the
        // wait counts as over.
        ready = p.pred != nullptr ? p.pred(p.predTarget) : (p.predFn ? p.predFn() : true);
        break;
    }
    if (ready) ResumeSequence(i);
  }
  --sequencePass_;
  if (sequencesDirty_) CompactSequences();
}

// --- the frame ---

void Engine::MergeNewScripts() {
  if (newScripts_.empty()) return;
  std::erase_if(newScripts_, [](GameScript* s) { return s->removed_; });
  std::stable_sort(newScripts_.begin(), newScripts_.end(), HookBefore);
  std::size_t mid = scripts_.size();
  scripts_.insert(scripts_.end(), newScripts_.begin(), newScripts_.end());
  newScripts_.clear();
  std::inplace_merge(scripts_.begin(), scripts_.begin() + static_cast<std::ptrdiff_t>(mid), scripts_.end(),
                     HookBefore);
}

void Engine::RunFirstFrames() {
  // Repeats until nothing is queued, because an OnFirstFrame may activate further scripts, which
  // then still get theirs before this frame's OnFrame.
  while (!firstFrame_.empty()) {
    firstFrameBatch_.clear();
    firstFrameBatch_.swap(firstFrame_);
    std::stable_sort(firstFrameBatch_.begin(), firstFrameBatch_.end(), HookBefore);
    for (GameScript* s : firstFrameBatch_) {
      // Cleared even when the script is skipped, so one that is inactive now is queued again on
      // its next activation.
      s->queuedForFirstFrame_ = false;
      if (s->removed_ || s->started_ || !s->hookActive_) continue;
      // From here ticking_ can be true: no OnPhysicsStep or OnFrame reaches a script before its
      // OnFirstFrame begins.
      s->started_ = true;
      TickState::Refresh(s);
      s->OnFirstFrame();
    }
  }
  firstFrameBatch_.clear();
}

namespace {
using ProfileClock = std::chrono::steady_clock;
// Returns the seconds since mark and moves mark to now, so successive calls measure adjoining
// stretches.
double Since(ProfileClock::time_point& mark) {
  auto now = ProfileClock::now();
  double s = std::chrono::duration<double>(now - mark).count();
  mark = now;
  return s;
}
}  // namespace

void Engine::RunFixedSteps() {
  int guard = 0;
  // Whole steps only, and the remainder carries over. With a step of 0.02 and the fixed clock 0.05
  // behind, two steps run and about 0.01 is left for the next frame.
  while (time.fixedDeltaTime > 0.0f && time.fixedTime + time.fixedDeltaTime <= time.time) {
    if (++guard > 200) {
      // A tiny step length must not hang the frame: catch the fixed clock up.
      time.fixedTime = time.time;
      break;
    }
    float step = time.fixedDeltaTime;
    time.fixedTime += step;
    MergeNewScripts();
    ProfileClock::time_point mark;
    if (profiling) mark = ProfileClock::now();
    // The list cannot change during the pass: new scripts wait in newScripts_, removals for the
    // end of the frame.
    GameScript* const* list = scripts_.data();
    for (std::size_t i = 0, n = scripts_.size(); i < n; ++i) {
      // The flag is read just before each call, so a script switched off by an earlier one in the
      // same pass is skipped.
      if (list[i]->ticking_) list[i]->OnPhysicsStep();
    }
    if (profiling) lastProfile.fixedScripts += Since(mark);
    for (EngineSystem* sys : systems_) sys->OnFixedStep(step);
    if (profiling) lastProfile.physics += Since(mark);
  }
}

void Engine::Frame(double realDelta) {
  // Negated so that NaN becomes 0 as well as a negative delta.
  if (!(realDelta >= 0.0)) realDelta = 0.0;
  // A long stall is cut short: with the default cap, a 2 second delta moves both clocks by a third
  // of a second at most, before scaling. This bounds the fixed steps that follow.
  time.unscaledDeltaTime =
      static_cast<float>(std::min(realDelta, static_cast<double>(time.maximumDeltaTime)));
  time.deltaTime = time.unscaledDeltaTime * time.timeScale;
  time.time += time.deltaTime;
  time.unscaledTime += time.unscaledDeltaTime;
  ++time.frameCount;
  if (profiling) {
    ProfiledFrame();
    return;
  }

  for (EngineSystem* sys : systems_) sys->OnInput();
  RunFirstFrames();
  RunFixedSteps();
  RunFrameHooks();
  RunScheduled();
  RunSequences();
  for (EngineSystem* sys : systems_) sys->OnRender();
  EndOfFrame();
}

void Engine::RunFrameHooks() {
  MergeNewScripts();
  GameScript* const* list = scripts_.data();
  for (std::size_t i = 0, n = scripts_.size(); i < n; ++i) {
    if (list[i]->ticking_) list[i]->OnFrame();
  }
}

// Runs the same steps as Frame in the same order with clock reads in between, so a step added or
// moved in one has to follow in the other.
void Engine::ProfiledFrame() {
  // Has to be reset each frame, since RunFixedSteps adds to its two entries once per step.
  lastProfile = {};
  const auto start = ProfileClock::now();
  auto mark = start;
  for (EngineSystem* sys : systems_) sys->OnInput();
  lastProfile.input = Since(mark);
  RunFirstFrames();
  lastProfile.firstFrame = Since(mark);
  RunFixedSteps();
  // RunFixedSteps keeps its own times, so the mark starts afresh here and its span is not charged
  // to the frame scripts.
  mark = ProfileClock::now();
  RunFrameHooks();
  lastProfile.frameScripts = Since(mark);
  RunScheduled();
  RunSequences();
  lastProfile.scheduled = Since(mark);
  for (EngineSystem* sys : systems_) sys->OnRender();
  lastProfile.render = Since(mark);
  EndOfFrame();
  lastProfile.endOfFrame = Since(mark);
  lastProfile.total = std::chrono::duration<double>(mark - start).count();
  if (profileRecorder != nullptr) profileRecorder->Add(lastProfile);
}

void Engine::Advance(double seconds, int fps) {
  if (fps <= 0) fps = 120;
  // The small subtraction absorbs rounding: half a second at 120 fps gives 60 frames, even if the
  // product comes out a hair above 60. A negative span gives no frames.
  const double count = std::ceil(seconds * fps - 1e-9);
  // A span that is not a number, or more frames than a long counts, cannot be played out.
  if (std::isnan(count) || count > static_cast<double>(kMaxAdvanceFrames)) {
    log.Write("Advance: " + std::to_string(seconds) +
              " seconds is more than the engine can play; nothing ran");
    return;
  }
  const auto frames = static_cast<long long>(count);
  for (long long i = 0; i < frames; ++i) Frame(1.0 / fps);
}

// --- end of frame: removals and scene loads ---

void Engine::EndOfFrame() {
  for (EngineSystem* sys : systems_) sys->OnEndOfFrame();
  if (!timedRemovals_.empty()) {
    for (std::size_t i = 0; i < timedRemovals_.size();) {
      if (timedRemovals_[i].due <= time.time) {
        if (GameObject* o = timedRemovals_[i].object.Get()) Remove(o);
        // The last entry fills the gap and i stays put, so the moved entry is tested next. The
        // order of the list does not matter.
        timedRemovals_[i] = timedRemovals_.back();
        timedRemovals_.pop_back();
      } else {
        ++i;
      }
    }
  }
  ApplyRemovals();
  if (pendingScene_ >= 0) {
    int index = pendingScene_;
    // Cleared before loading, so a LoadScene called by the new scene's builder or hooks is kept
    // for the end of the next frame.
    pendingScene_ = -1;
    PerformSceneLoad(index);
  }
  log.Flush();
}

// Ending the life makes scheduled calls drop out when they come up. Sequences are stopped here
// too, because RunDeactivation returns early for a component whose hooks were not active.
void Engine::ForgetComponent(Component* c) {
  c->removed_ = true;
  TickState::Refresh(c);
  c->life_.reset();
  if (c->isScript_) StopSequences(static_cast<GameScript*>(c));
}

void Engine::DestroyTree(GameObject* root) {
  std::vector<GameObject*> tree{root};
  // The list grows while it is walked, which gathers the tree level by level, parents ahead of
  // their children.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (GameObject* c : tree[i]->children_) tree.push_back(c);
  }
  // The whole tree is deactivated before the first OnRemoved, so an OnDeactivated hook can still
  // reach other parts of the tree. Nothing is freed here; CompactAfterRemovals does that.
  for (GameObject* o : tree) {
    if (o->removed_) continue;
    for (auto& c : o->components_) {
      if (!c->removed_) RunDeactivation(c.get());
    }
  }
  for (GameObject* o : tree) {
    if (o->removed_) continue;
    for (auto& c : o->components_) {
      if (c->removed_) continue;
      c->OnRemoved();
      ForgetComponent(c.get());
    }
    o->removed_ = true;
    o->activeInHierarchy_ = false;
    o->life_.reset();
  }
  // Only the root is unlinked, and only from a parent that lives on; links inside the tree go with
  // it.
  if (root->parent_ != nullptr && !root->parent_->removed_) std::erase(root->parent_->children_, root);
}

// The lists of plain pointers are swept first and objects_ last, because erasing from objects_
// frees the objects and their components, whose flags the sweeps read.
void Engine::CompactAfterRemovals() {
  std::erase_if(scripts_, [](GameScript* s) { return s->removed_; });
  std::erase_if(newScripts_, [](GameScript* s) { return s->removed_; });
  std::erase_if(firstFrame_, [](GameScript* s) { return s->removed_; });
  // Each tag list that holds a removed object is swept once.
  std::vector<std::vector<GameObject*>*> swept;
  for (const auto& o : objects_) {
    if (!o->removed_) continue;
    // Only looks up and does not insert, so the list addresses kept in swept stay valid.
    auto it = byTag_.find(o->tag.str());
    if (it == byTag_.end() || std::find(swept.begin(), swept.end(), &it->second) != swept.end()) continue;
    swept.push_back(&it->second);
    std::erase_if(it->second, [](const GameObject* t) { return t->removed_; });
  }
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->removed_; });
}

// Components go before objects. Each queue is swapped into a batch and the loop repeats, so
// removals queued by the hooks of a batch are handled by another round of the same loop.
void Engine::ApplyRemovals() {
  bool any = false;
  while (!componentRemovals_.empty()) {
    std::vector<Component*> batch;
    batch.swap(componentRemovals_);
    for (Component* c : batch) {
      if (c->removed_) continue;
      RunDeactivation(c);
      c->OnRemoved();
      ForgetComponent(c);
      any = true;
    }
  }
  while (!removals_.empty()) {
    std::vector<GameObject*> batch;
    batch.swap(removals_);
    for (GameObject* o : batch) {
      if (!o->removed_) DestroyTree(o);
      any = true;
    }
  }
  if (!any) return;
  CompactAfterRemovals();
  // Removed components of live objects go now that no list points at them.
  for (auto& o : objects_) {
    std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->removed_; });
  }
}

// --- scenes ---

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
  for (auto& s : scenes_) {
    if (s.name == name) {
      // Registering a known name replaces the builder and keeps the build index.
      s.builder = std::move(builder);
      return;
    }
  }
  scenes_.push_back({name, std::move(builder)});
}

int Engine::SceneIndex(const std::string& name) const {
  for (std::size_t i = 0; i < scenes_.size(); ++i) {
    if (scenes_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

const std::string& Engine::ActiveSceneName() const {
  static const std::string none;
  return activeScene_ >= 0 ? scenes_[static_cast<std::size_t>(activeScene_)].name : none;
}

void Engine::LoadScene(const std::string& name) {
  int index = SceneIndex(name);
  if (index < 0) {
    log.Write("no scene named \"" + name + "\"; staying in the current one");
    return;
  }
  // Only noted here, so the running frame finishes in the old scene. With several requests in one
  // frame the last one wins.
  pendingScene_ = index;
}

void Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= SceneCount()) {
    log.Write("no scene at build index " + std::to_string(buildIndex) + "; staying in the current one");
    return;
  }
  pendingScene_ = buildIndex;
}

// Loads without waiting for the end of the frame. The old objects are freed before it returns, so
// pointers to them must not be used afterwards.
bool Engine::LoadSceneNow(const std::string& name) {
  int index = SceneIndex(name);
  if (index < 0) {
    log.Write("no scene named \"" + name + "\"");
    return false;
  }
  PerformSceneLoad(index);
  return true;
}

void Engine::PerformSceneLoad(int index) {
  for (const auto& o : objects_) {
    // Remove without a delay only queues, so objects_ does not change under this loop. Children
    // need no call, since DestroyTree takes them with their root.
    if (o->parent_ == nullptr && !o->survivesLoad_ && !o->removed_) Remove(o.get());
  }
  ApplyRemovals();
  timedRemovals_.clear();
  // Set before the builder runs, so the builder and the hooks already see the new scene as the
  // active one.
  activeScene_ = index;
  ++sceneLoads_;
  // Hooks wait until the whole scene stands, so an OnCreated can look up objects that the builder
  // makes later.
  BeginBuild();
  scenes_[static_cast<std::size_t>(index)].builder(*this);
  EndBuild();
}

}  // namespace platform
