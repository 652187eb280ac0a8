// Animation controllers: named states, each a sequence of sprite frames at a frame rate, and
// transitions between states fired by named triggers. The Animator component plays a controller
// on its object and sets the SpriteRenderer there to the current frame every frame.
//
// As in the common engines of this kind, a trigger stays set until a transition uses it (or
// ResetTrigger clears it), and a disabled animator leaves its renderer alone.
#pragma once

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameScript.h"
#include "platform/core/Types.h"
#include "platform/render/Sprite.h"

namespace platform {

struct AnimatorTransition {
  std::string trigger;
  std::string to;
};

struct AnimatorState {
  std::string name;
  std::vector<std::string> frames;  // sprite names; none leaves the renderer as it is
  float fps = 12.0f;
  bool loop = true;
  // Entered when a state that does not loop has shown its last frame; empty holds that frame.
  std::string next;
  std::vector<AnimatorTransition> transitions;
  // Optional: an offset of the object's local position per frame (a camera shake), relative to
  // where the object stood when the state began; the position comes back when the state ends.
  std::vector<Vec2> offsets;
  // Optional: a factor of the object's local scale per frame (a pulse), relative to its scale
  // when the state began; the scale comes back when the state ends.
  std::vector<Vec2> scales;

  // The frames' sprites, filled from the resource store on first use (or set in code).
  std::vector<std::shared_ptr<Sprite>> sprites;
  bool spritesResolved = false;

  // Length of one pass through the frames, in seconds.
  float Length() const;
  // The frame shown at a time into the state.
  int FrameAt(float seconds) const;
};

struct AnimatorController {
  std::string name;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyState;  // checked before the current state's own

  AnimatorState* Find(const std::string& stateName);
  const AnimatorState* Find(const std::string& stateName) const;
};

// {"default":"idle","states":[{"name":"idle","frames":["a","b"],"fps":8,"loop":true,
//   "next":"","transitions":[{"trigger":"jump","to":"jump"}],"offsets":[[0,0.1]],"scales":[[1.2,1.2]]}],
//  "anyState":[{"trigger":"hit","to":"hurt"}]}
std::shared_ptr<AnimatorController> ParseAnimatorController(const std::string& name,
                                                            const std::string& jsonText, std::string& error);
std::shared_ptr<AnimatorController> LoadAnimatorControllerFile(const std::filesystem::path& file,
                                                               std::string& error);

class Animator : public GameScript {
 public:
  std::shared_ptr<AnimatorController> controller;
  float speed = 1.0f;
  bool useUnscaledTime = false;  // UI that animates while the game is paused

  // Sets a trigger; the next update takes the first transition that waits for it.
  void SetTrigger(const std::string& trigger);
  void ResetTrigger(const std::string& trigger);
  bool IsTriggerSet(const std::string& trigger) const;

  // Jumps to a state at a normalised time (1 = one full pass). Only layer 0 exists; -1 means
  // the default layer. An unknown state or layer is logged and changes nothing.
  // A NaN normalised time starts the state from its beginning.
  void Play(const std::string& stateName, int layer = 0,
            float normalizedTime = std::numeric_limits<float>::quiet_NaN());

  bool HasState(const std::string& stateName) const;
  // Empty before a controller has been played.
  const std::string& CurrentStateName() const;
  float NormalizedTime() const;
  int CurrentFrame() const;

  // One step of the animation: transitions, time, the renderer's sprite. The engine calls it
  // every frame through OnFrame; tests may call it directly.
  void Advance(float deltaTime);

  void OnCreated() override;
  void OnFrame() override;
  // After every game script, so triggers set in a frame show in that frame.
  int ExecutionOrder() const override { return 30000; }
  const char* TypeName() const override { return "Animator"; }
  void Describe(nlohmann::json& out) const override;

 private:
  void Enter(AnimatorState* state, float seconds);
  bool TakeTransition(const std::vector<AnimatorTransition>& transitions);
  void Apply();
  void EnsureState();

  AnimatorController* playing_ = nullptr;  // the controller `state_` belongs to
  AnimatorState* state_ = nullptr;
  float time_ = 0.0f;
  std::vector<std::string> triggers_;
  bool hasBase_ = false;
  Vec2 base_{};
  bool hasBaseScale_ = false;
  Vec2 baseScale_{};
};

}  // namespace platform
