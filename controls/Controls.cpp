// The game's input-action wrapper over its own parse of the built-in "Controls" asset.
#include "controls/Controls.h"

#include "controls/ControlsAsset.h"
#include "platform/core/Object.h"
#include "platform/input/InputSystem.h"

using platform::CallbackContext;
using platform::Event;
using platform::InputAction;
using platform::InputAssetError;

namespace {

using SubscriptionId = Event<CallbackContext&>::SubscriptionId;

// The bindings of the running game's input system; the defaults without one.
const platform::Bindings& PlayersBindings() {
  platform::InputSystem* input = platform::InputSystem::Current();
  return input != nullptr ? input->CurrentBindings() : platform::Bindings::Defaults();
}

// Moves a map's callbacks from the registered object to `instance`, action by action in map
// order, each for started, performed and cancelled.
template <class I, std::size_t K>
void Rewire(const std::array<InputAction*, K>& actions,
            const std::array<void (I::*)(CallbackContext&), K>& handlers, I*& registered, I* instance,
            std::array<SubscriptionId, K * 3>& ids) {
  // The old object's subscriptions go first, so registering the same object twice does not make
  // its handlers run twice. Slot k * 3 + phase holds each id: the action at k = 1 owns ids 3, 4
  // and 5.
  if (registered != nullptr) {
    for (std::size_t k = 0; k < K; ++k) {
      if (actions[k] == nullptr) continue;
      actions[k]->started.Unsubscribe(ids[k * 3]);
      actions[k]->performed.Unsubscribe(ids[k * 3 + 1]);
      actions[k]->canceled.Unsubscribe(ids[k * 3 + 2]);
    }
    ids.fill(0);
  }
  // `registered` refers to the wrapper's own field, so it has to be set before the early return;
  // after a null `instance` the next call then finds nothing to unsubscribe.
  registered = instance;
  if (instance == nullptr) return;
  // A callback object that is also a component is dropped with it, so a removed script is
  // never called.
  const auto* owner = dynamic_cast<const platform::Component*>(instance);
  for (std::size_t k = 0; k < K; ++k) {
    // On a disposed wrapper every action is null, so the object is recorded but nothing is
    // subscribed.
    if (actions[k] == nullptr) continue;
    // The handler is copied into the lambda because the arrays passed in are temporaries of the
    // SetCallbacks call. `instance` is held as a raw pointer: an object that is not a component
    // must stay alive until it is replaced through SetCallbacks.
    auto handler = handlers[k];
    auto call = [instance, handler](CallbackContext& c) { (instance->*handler)(c); };
    ids[k * 3] = actions[k]->started.Subscribe(call, owner);
    ids[k * 3 + 1] = actions[k]->performed.Subscribe(call, owner);
    ids[k * 3 + 2] = actions[k]->canceled.Subscribe(call, owner);
  }
}

}  // namespace

// Plain text substitution: values go in without JSON escaping, so each must already be valid where
// its hole stands.
std::string ControlsAssetJson(const platform::Bindings& b) {
  using platform::BindingDevice;
  using platform::GameAction;
  // The braces are part of each hole, so "{left}" cannot match inside another name. The last value
  // is a whole array element with its own leading comma, so its hole must directly follow another
  // element; it is empty when pause is already on escape, which avoids binding that key twice.
  const struct {
    std::string_view hole;
    std::string value;
  } holes[] = {
      {"{left}", b.Of(BindingDevice::Keys, GameAction::MoveLeft)},
      {"{right}", b.Of(BindingDevice::Keys, GameAction::MoveRight)},
      {"{jump}", b.Of(BindingDevice::Keys, GameAction::Jump)},
      {"{wipe}", b.Of(BindingDevice::Keys, GameAction::Wipe)},
      {"{pause}", b.Of(BindingDevice::Keys, GameAction::Pause)},
      {"{padLeft}", b.Of(BindingDevice::Pad, GameAction::MoveLeft)},
      {"{padRight}", b.Of(BindingDevice::Pad, GameAction::MoveRight)},
      {"{padJump}", b.Of(BindingDevice::Pad, GameAction::Jump)},
      {"{padWipe}", b.Of(BindingDevice::Pad, GameAction::Wipe)},
      {"{padPause}", b.Of(BindingDevice::Pad, GameAction::Pause)},
      // Escape pauses (and goes back) whatever key pause is bound to.
      {"{escape}",
       b.Of(BindingDevice::Keys, GameAction::Pause) == "escape"
           ? std::string()
           : std::string(",\n        { \"action\": \"PauseGame\", \"path\": \"<Keyboard>/escape\", "
                         "\"groups\": \"Keyboard\" }")},
  };
  std::string out(kControlsAssetTemplate);
  for (const auto& h : holes) {
    // The search resumes behind the inserted text, so a value is never scanned for its own hole
    // and the loop ends. A 6-character hole at 100 replaced by 5 characters continues at 105.
    for (std::size_t at = out.find(h.hole); at != std::string::npos;
         at = out.find(h.hole, at + h.value.size()))
      out.replace(at, h.hole.size(), h.value);
  }
  return out;
}

Controls::Controls() {
  // -1 means not looked up yet; Scheme fills in the index on first use.
  m_KeyboardSchemeIndex = -1;
  m_PS4ControllerSchemeIndex = -1;
  m_XboxControllerSchemeIndex = -1;
  m_PhoneSchemeIndex = -1;
  // The player's keys and pad buttons as they are now; a wrapper made later takes later ones.
  asset_ = InputActionAsset::FromJson(ControlsAssetJson(PlayersBindings()));

  // With `true` a missing map or action throws, so the map pointer can be used on the next lines
  // unchecked. These pointers are borrowed from asset_, which is why Dispose clears them.
  m_Treatfall = asset_->FindActionMap("Treatfall", true);
  m_Treatfall_MoveHorizontal = m_Treatfall->FindAction("MoveHorizontal", true);
  m_Treatfall_Jump = m_Treatfall->FindAction("Jump", true);
  m_Treatfall_PauseGame = m_Treatfall->FindAction("PauseGame", true);
  m_Treatfall_UseWipe = m_Treatfall->FindAction("UseWipe", true);
  m_Treatfall_F11 = m_Treatfall->FindAction("F11", true);

  // Jump, PauseGame and MoveHorizontal exist in both maps, so each is looked up through its own
  // map.
  m_Platformer = asset_->FindActionMap("Platformer", true);
  m_Platformer_PauseGame = m_Platformer->FindAction("PauseGame", true);
  m_Platformer_Jump = m_Platformer->FindAction("Jump", true);
  m_Platformer_MoveHorizontal = m_Platformer->FindAction("MoveHorizontal", true);
}

// Through Dispose, so a wrapper destroyed from one of its own handlers is as safe as a disposed one.
Controls::~Controls() {
  Dispose();
}

void Controls::Dispose() {
  // An empty asset_ is the mark of a disposed wrapper, and the other methods test for it or for
  // the pointers cleared below.
  if (!asset_) return;
  // Runs on both paths below, so an asset that is kept alive for a while has been shut down too.
  asset_->Shutdown();
  m_Treatfall = nullptr;
  m_TreatfallActionsCallbackInterface = nullptr;
  m_Treatfall_MoveHorizontal = m_Treatfall_Jump = m_Treatfall_PauseGame = m_Treatfall_UseWipe =
      m_Treatfall_F11 = nullptr;
  m_Platformer = nullptr;
  // The registered objects and their ids are cleared together, so a later SetCallbacks does not
  // try to unsubscribe ids that belonged to the old asset.
  m_PlatformerActionsCallbackInterface = nullptr;
  m_Platformer_PauseGame = m_Platformer_Jump = m_Platformer_MoveHorizontal = nullptr;
  treatfallCallbackIds_.fill(0);
  platformerCallbackIds_.fill(0);
  // Disposed from one of its own handlers, the asset must outlive the raise in progress.
  platform::InputSystem* system = platform::InputSystem::Current();
  if (system != nullptr && system->IsUpdating()) {
    system->Retire(std::move(asset_));
  }
  // Destroys the asset at once when no update is running; if Retire has taken it, nothing is left
  // to destroy here.
  asset_.reset();
}

std::optional<Controls::InputBinding> Controls::bindingMask() const {
  // A disposed wrapper answers as if no mask were set; asset() is what tells the two apart.
  return asset_ ? asset_->bindingMask() : std::nullopt;
}

void Controls::SetBindingMask(std::optional<InputBinding> mask) {
  // After Dispose the mask is dropped, not remembered.
  if (asset_) asset_->SetBindingMask(std::move(mask));
}

std::optional<std::vector<Controls::InputDevice*>> Controls::devices() const {
  return asset_ ? asset_->devices() : std::nullopt;
}

void Controls::SetDevices(std::optional<std::vector<InputDevice*>> devices) {
  if (asset_) asset_->SetDevices(std::move(devices));
}

const std::vector<Controls::InputControlScheme>& Controls::controlSchemes() const {
  // The method returns a reference, so the disposed case needs an empty list that outlives the
  // call. Callers should not keep the reference past Dispose.
  static const std::vector<InputControlScheme> none;
  return asset_ ? asset_->controlSchemes() : none;
}

bool Controls::Contains(const InputAction* action) const {
  return asset_ && asset_->Contains(action);
}

std::vector<InputAction*> Controls::GetEnumerator() const {
  // The list belongs to the caller, but the actions in it belong to the asset and must not be used
  // after it is gone.
  return asset_ ? asset_->actions() : std::vector<InputAction*>{};
}

std::vector<Controls::InputBinding> Controls::bindings() const {
  return asset_ ? asset_->bindings() : std::vector<InputBinding>{};
}

void Controls::Enable() {
  if (asset_) asset_->Enable();
}

void Controls::Disable() {
  if (asset_) asset_->Disable();
}

InputAction* Controls::FindAction(std::string_view actionNameOrId, bool throwIfNotFound) const {
  if (!asset_) {
    // A disposed asset counts as not found, so `throwIfNotFound` decides here as well between an
    // exception and null.
    if (throwIfNotFound) throw InputAssetError("the Controls asset has been disposed");
    return nullptr;
  }
  return asset_->FindAction(actionNameOrId, throwIfNotFound);
}

int Controls::FindBinding(const InputBinding& mask, InputAction*& action) const {
  if (!asset_) {
    // Cleared so that the caller is not left with an action from an earlier search.
    action = nullptr;
    return -1;
  }
  return asset_->FindBinding(mask, action);
}

const Controls::InputControlScheme& Controls::Scheme(int& cachedIndex, std::string_view name) {
  // Checked before the cache, because Dispose leaves the cached indices as they are.
  if (!asset_) throw InputAssetError("the Controls asset has been disposed");
  // `cachedIndex` is the caller's member, so the result stays for later calls. The name is not
  // compared again: if the schemes were reordered, the old position would still be used.
  if (cachedIndex == -1) cachedIndex = asset_->FindControlSchemeIndex(name);
  const auto& schemes = asset_->controlSchemes();
  // Covers both a failed lookup and a cached index beyond the current list; with 4 schemes, 0 to 3
  // pass.
  if (cachedIndex < 0 || static_cast<std::size_t>(cachedIndex) >= schemes.size()) {
    throw InputAssetError("the Controls asset has no control scheme \"" + std::string(name) + "\"");
  }
  return schemes[static_cast<std::size_t>(cachedIndex)];
}

const Controls::InputControlScheme& Controls::KeyboardScheme() {
  // The name is used only while the index is still -1, and in the error text.
  return Scheme(m_KeyboardSchemeIndex, "Keyboard");
}
const Controls::InputControlScheme& Controls::PS4ControllerScheme() {
  return Scheme(m_PS4ControllerSchemeIndex, "PS4 Controller");
}
const Controls::InputControlScheme& Controls::XboxControllerScheme() {
  return Scheme(m_XboxControllerSchemeIndex, "Xbox Controller");
}
const Controls::InputControlScheme& Controls::PhoneScheme() {
  return Scheme(m_PhoneSchemeIndex, "Phone");
}

// --- map views ---

void Controls::TreatfallActions::Enable() {
  // Get() reads the wrapper's pointer anew on each call, so a view kept across Dispose does
  // nothing, but it must not outlive the wrapper itself.
  if (Get() != nullptr) Get()->Enable();
}
void Controls::TreatfallActions::Disable() {
  if (Get() != nullptr) Get()->Disable();
}
bool Controls::TreatfallActions::enabled() const {
  return Get() != nullptr && Get()->enabled();
}

void Controls::TreatfallActions::SetCallbacks(ITreatfallActions* instance) {
  Controls& w = *m_Wrapper;
  // Actions and handlers are paired by position, so both lists must keep the same order. Five
  // actions need 15 ids, the size of treatfallCallbackIds_: MoveHorizontal has 0 to 2, F11 has 12
  // to 14.
  Rewire<ITreatfallActions, 5>(
      {w.m_Treatfall_MoveHorizontal, w.m_Treatfall_Jump, w.m_Treatfall_PauseGame, w.m_Treatfall_UseWipe,
       w.m_Treatfall_F11},
      {&ITreatfallActions::OnMoveHorizontal, &ITreatfallActions::OnJump, &ITreatfallActions::OnPauseGame,
       &ITreatfallActions::OnUseWipe, &ITreatfallActions::OnF11},
      w.m_TreatfallActionsCallbackInterface, instance, w.treatfallCallbackIds_);
}

void Controls::PlatformerActions::Enable() {
  if (Get() != nullptr) Get()->Enable();
}
void Controls::PlatformerActions::Disable() {
  if (Get() != nullptr) Get()->Disable();
}
bool Controls::PlatformerActions::enabled() const {
  return Get() != nullptr && Get()->enabled();
}

void Controls::PlatformerActions::SetCallbacks(IPlatformerActions* instance) {
  Controls& w = *m_Wrapper;
  // The order differs from the other map: PauseGame has ids 0 to 2, Jump 3 to 5, MoveHorizontal 6
  // to 8. A new action needs an entry in both lists, a larger count here and three more ids in the
  // array.
  Rewire<IPlatformerActions, 3>(
      {w.m_Platformer_PauseGame, w.m_Platformer_Jump, w.m_Platformer_MoveHorizontal},
      {&IPlatformerActions::OnPauseGame, &IPlatformerActions::OnJump, &IPlatformerActions::OnMoveHorizontal},
      w.m_PlatformerActionsCallbackInterface, instance, w.platformerCallbackIds_);
}
