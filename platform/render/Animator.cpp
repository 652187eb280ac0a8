// Playing animation controllers.
#include "platform/render/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/JsonAsset.h"
#include "platform/core/TextFile.h"
#include "platform/render/SpriteRenderer.h"

namespace platform {

// Turns JSON text into checked controllers and plays them on a scene object. Loading reads the
// states first and then verifies the names they refer to. During play, each step makes sure a
// state of the current controller is active, tries its transitions, otherwise moves the clock on,
// and finally writes the frame for that time to the object. State changes go through Enter, which
// keeps the state, its clock and the saved base position and scale in step. The current state is a
// pointer into the controller's list, so that list must not be resized during play.
float AnimatorState::Length() const {
  std::size_t n = std::max({frames.size(), offsets.size(), scales.size()});
  if (n == 0) return 0.0f;
  return fps > 0.0f ? static_cast<float>(n) / fps : 0.0f;
}

int AnimatorState::FrameAt(float seconds) const {
  // The longest of the three lists sets the frame count; Apply wraps the shorter ones.
  int n = static_cast<int>(std::max({frames.size(), offsets.size(), scales.size()}));
  if (n == 0) return 0;
  if (!(fps > 0.0f) || !std::isfinite(seconds) || seconds <= 0.0f) return 0;
  // A hair of slack so that time 1.0 × length lands on the next frame despite float rounding.
  auto index = static_cast<long long>(std::floor(seconds * fps + 1e-4f));
  // With 4 frames at 10 fps, 0.55 s gives index 5: a looping state shows frame 1, a non-looping
  // one stays on frame 3.
  if (loop) return static_cast<int>(index % n);
  return static_cast<int>(std::min<long long>(index, n - 1));
}

AnimatorState* AnimatorController::Find(const std::string& stateName) {
  for (auto& s : states) {
    if (s.name == stateName) return &s;
  }
  return nullptr;
}

const AnimatorState* AnimatorController::Find(const std::string& stateName) const {
  // The cast only lets both overloads share one search, which changes nothing in the controller.
  return const_cast<AnimatorController*>(this)->Find(stateName);
}

namespace {

// List order is kept because TakeTransition treats it as priority.
std::vector<AnimatorTransition> ReadTransitions(const JsonFields& o, const char* key) {
  std::vector<AnimatorTransition> out;
  for (std::size_t i = 0; i < o.List(key).size(); ++i) {
    const JsonFields t = o.Item(key, i);
    out.push_back({t.ReqStr("trigger"), t.ReqStr("to")});
  }
  return out;
}

// A list of [x, y] pairs.
std::vector<Vec2> ReadPairs(const JsonFields& o, const char* key) {
  std::vector<Vec2> out;
  const nlohmann::json& list = o.List(key);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const nlohmann::json& p = list[i];
    // Checked before the conversions below, so that a malformed entry is reported with its own
    // path.
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
      FailJsonAt(JsonPath(o.Path(key), i), "must be an [x, y] pair of numbers");
    }
    out.push_back({p[0].get<float>(), p[1].get<float>()});
  }
  return out;
}

}  // namespace

std::shared_ptr<AnimatorController> ParseAnimatorController(const std::string& name, const std::string& text,
                                                            std::string& error) {
  return ReadJsonAsset(error, [&] {
    const nlohmann::json root = ParseJsonAsset(text);
    const JsonFields top(root, "");
    if (top.List("states").empty()) top.FailAt("states", "an animator controller needs at least one state");
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    for (std::size_t i = 0; i < top.List("states").size(); ++i) {
      const JsonFields s = top.Item("states", i);
      AnimatorState st;
      st.name = s.ReqStr("name");
      // Find returns the first match, so a second state of the same name could never be reached by
      // name.
      if (c->Find(st.name) != nullptr) s.FailAt("name", "state \"" + st.name + "\" is defined twice");
      st.frames = s.Strings("frames");
      st.fps = static_cast<float>(s.PositiveNum("fps", st.fps, std::numeric_limits<float>::max()));
      st.loop = s.Bool("loop", st.loop);
      st.next = s.Str("next", "");
      st.transitions = ReadTransitions(s, "transitions");
      st.offsets = ReadPairs(s, "offsets");
      st.scales = ReadPairs(s, "scales");
      c->states.push_back(std::move(st));
    }
    c->anyState = ReadTransitions(top, "anyState");
    c->defaultState = top.Str("default", "");
    // Every name a controller points at must exist, or a trigger would lead nowhere at run time.
    auto check = [&](const std::string& target, const std::string& path) {
      // An empty name passes: an empty default means the first state, and an empty next holds the
      // last frame.
      if (!target.empty() && c->Find(target) == nullptr) {
        FailJsonAt(path, "names the unknown state \"" + target + "\"");
      }
    };
    // These checks wait until every state has been read, so a state may refer to one listed after
    // it.
    check(c->defaultState, "default");
    for (std::size_t i = 0; i < c->anyState.size(); ++i)
      check(c->anyState[i].to, JsonPath("anyState", i) + ".to");
    for (std::size_t i = 0; i < c->states.size(); ++i) {
      const AnimatorState& st = c->states[i];
      const std::string path = JsonPath("states", i);
      check(st.next, path + ".next");
      for (std::size_t k = 0; k < st.transitions.size(); ++k) {
        check(st.transitions[k].to, JsonPath(path + ".transitions", k) + ".to");
      }
    }
    return c;
  });
}

std::shared_ptr<AnimatorController> LoadAnimatorControllerFile(const std::filesystem::path& file,
                                                               std::string& error) {
  std::string text;
  if (!ReadTextFile(file, text, error)) return nullptr;
  // Only the last extension is dropped: "hero.anim.json" gives the name "hero.anim".
  return ParseAnimatorController(file.stem().string(), text, error);
}

void Animator::SetTrigger(const std::string& trigger) {
  // Keeps at most one copy of a trigger, so setting it twice before it is used fires one
  // transition, and erasing one entry clears it.
  if (!IsTriggerSet(trigger)) triggers_.push_back(trigger);
}

void Animator::ResetTrigger(const std::string& trigger) {
  std::erase(triggers_, trigger);
}

bool Animator::IsTriggerSet(const std::string& trigger) const {
  return std::find(triggers_.begin(), triggers_.end(), trigger) != triggers_.end();
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  if (layer != 0 && layer != -1) {
    engine().log.Write("Animator on " + gameObject->name + ": no layer " + std::to_string(layer));
    return;
  }
  AnimatorState* target = controller ? controller->Find(stateName) : nullptr;
  if (target == nullptr) {
    engine().log.Write("Animator on " + gameObject->name + ": no state \"" + stateName + "\"" +
                       (controller ? " in " + controller->name : std::string(" (no controller)")));
    return;
  }
  // A value of 0.25 in a state lasting 0.8 s starts at 0.2 s. Negative values become 0, and NaN or
  // infinity also start at 0.
  float t = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) * target->Length() : 0.0f;
  Enter(target, t);
  // Shows the new frame at once instead of waiting for the next Advance. Pending triggers are left
  // set.
  Apply();
}

bool Animator::HasState(const std::string& stateName) const {
  return controller && controller->Find(stateName) != nullptr;
}

const std::string& Animator::CurrentStateName() const {
  static const std::string none;
  // After a controller swap the old state no longer counts, so the name is empty until EnsureState
  // or Play enters a state of the new one.
  return (state_ != nullptr && playing_ == controller.get()) ? state_->name : none;
}

float Animator::NormalizedTime() const {
  if (state_ == nullptr) return 0.0f;
  float len = state_->Length();
  // Not wrapped for looping states: two and a half passes read as 2.5.
  return len > 0.0f ? time_ / len : 0.0f;
}

int Animator::CurrentFrame() const {
  return state_ != nullptr ? state_->FrameAt(time_) : 0;
}

// Restores the base before saving a new one. When two states in a row have offsets, the first base
// is kept: with base x 5 and a current offset of 1, the next state still works from 5, not 6, so
// offsets don't pile up. Scale follows the same rule independently.
void Animator::Enter(AnimatorState* state, float seconds) {
  if (hasBase_ && (state == nullptr || state->offsets.empty())) {
    transform().localPosition = base_;
    hasBase_ = false;
  }
  if (state != nullptr && !state->offsets.empty() && !hasBase_) {
    base_ = transform().localPosition;
    hasBase_ = true;
  }
  if (hasBaseScale_ && (state == nullptr || state->scales.empty())) {
    transform().localScale = baseScale_;
    hasBaseScale_ = false;
  }
  if (state != nullptr && !state->scales.empty() && !hasBaseScale_) {
    baseScale_ = transform().localScale;
    hasBaseScale_ = true;
  }
  // Recorded together with the state, because EnsureState compares it with the controller to
  // notice a swap.
  playing_ = controller.get();
  state_ = state;
  time_ = seconds;
}

// Takes the first listed transition whose trigger is set, whatever order the triggers were set in.
// Only that trigger is used up; others stay pending for later steps.
bool Animator::TakeTransition(const std::vector<AnimatorTransition>& transitions) {
  for (const auto& t : transitions) {
    auto it = std::find(triggers_.begin(), triggers_.end(), t.trigger);
    if (it == triggers_.end()) continue;
    AnimatorState* target = controller->Find(t.to);
    if (target == nullptr) continue;
    triggers_.erase(it);
    Enter(target, 0.0f);
    return true;
  }
  return false;
}

void Animator::EnsureState() {
  // A controller swapped in code restarts from its default state.
  if (playing_ == controller.get() && state_ != nullptr) return;
  state_ = nullptr;
  if (!controller || controller->states.empty()) return;
  // A default name that matches no state falls back to the first state, as an empty one does.
  AnimatorState* first =
      controller->defaultState.empty() ? nullptr : controller->Find(controller->defaultState);
  Enter(first != nullptr ? first : &controller->states.front(), 0.0f);
}

void Animator::Advance(float deltaTime) {
  EnsureState();
  if (state_ == nullptr) return;
  // Transitions from any state win over the state's own. At most one is taken per step, and then
  // no time is added, so the new state starts on its first frame.
  if (!TakeTransition(controller->anyState) && !TakeTransition(state_->transitions)) {
    if (std::isfinite(deltaTime) && deltaTime > 0.0f && std::isfinite(speed)) time_ += deltaTime * speed;
    // A negative speed plays backwards and stops at the start, even in a looping state.
    time_ = std::max(time_, 0.0f);
    float len = state_->Length();
    // Time past the end is dropped: a 0.5 s state reaching 0.53 s enters the next one at 0. A
    // state of zero length doesn't move on this way.
    if (!state_->loop && len > 0.0f && time_ >= len && !state_->next.empty()) {
      if (AnimatorState* next = controller->Find(state_->next)) Enter(next, 0.0f);
    } else if (state_->loop && len > 0.0f && time_ >= 1e6f * len) {
      time_ = std::fmod(time_, len);  // keeps float precision over a long run
    }
  }
  Apply();
}

void Animator::Apply() {
  if (state_ == nullptr) return;
  AnimatorState& st = *state_;
  int frame = st.FrameAt(time_);
  if (!st.offsets.empty() && hasBase_) {
    // Computed from the saved base rather than the current position, so repeated calls don't
    // drift. Any other change to the local position is overwritten while this state plays. With 4
    // frames and 2 offsets, frame 3 uses offset 1.
    transform().localPosition = base_ + st.offsets[static_cast<std::size_t>(frame) % st.offsets.size()];
  }
  if (!st.scales.empty() && hasBaseScale_) {
    const Vec2 f = st.scales[static_cast<std::size_t>(frame) % st.scales.size()];
    // Multiplying keeps a mirrored object mirrored: a base of -1 with a factor of 1.2 gives -1.2.
    transform().localScale = {baseScale_.x * f.x, baseScale_.y * f.y};
  }
  if (st.frames.empty()) return;
  if (!st.spritesResolved) {
    // Set before loading, so an unknown sprite is looked up and logged once per state rather than
    // every frame.
    st.spritesResolved = true;
    // A sprite list already matching the frame count, such as one set in code, is kept.
    if (st.sprites.size() != st.frames.size()) {
      st.sprites.assign(st.frames.size(), nullptr);
      for (std::size_t i = 0; i < st.frames.size(); ++i) {
        st.sprites[i] = engine().resources.Load<Sprite>(st.frames[i]);
        if (!st.sprites[i]) {
          engine().log.Write("Animator: state \"" + st.name + "\" shows the unknown sprite \"" +
                             st.frames[i] + "\"");
        }
      }
    }
  }
  auto index = static_cast<std::size_t>(frame) % st.frames.size();
  // A frame without a sprite leaves the previous one on the renderer.
  if (!st.sprites[index]) return;
  if (auto* renderer = GetComponent<SpriteRenderer>()) renderer->sprite = st.sprites[index];
}

void Animator::OnCreated() {
  // Enters and shows the starting state without advancing time or using triggers.
  EnsureState();
  Apply();
}

void Animator::OnFrame() {
  const Time& t = engine().time;
  Advance(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

void Animator::Describe(nlohmann::json& out) const {
  out["state"] = CurrentStateName();
  if (!Enabled()) out["enabled"] = false;
}

}  // namespace platform
