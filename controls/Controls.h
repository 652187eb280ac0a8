// The game's input actions: a wrapper around its own parse of the "Controls" asset, with typed
// views of the "Treatfall" and "Platformer" maps, callback registration per map and the four
// control schemes. Every listening script makes its own, so each has an independent set of
// actions fed by the same devices.
//
//   _controls = std::make_unique<Controls>();
//   _controls->Treatfall().PauseGame()->performed.Subscribe<&PauseMenu::OnPauseKey>(this);
//   _controls->asset()->Enable();
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/input/InputAction.h"

class Controls {
 public:
  using InputAction = platform::InputAction;
  using InputActionMap = platform::InputActionMap;
  using InputActionAsset = platform::InputActionAsset;
  using InputBinding = platform::InputBinding;
  using InputControlScheme = platform::InputControlScheme;
  using InputDevice = platform::InputDevice;
  using CallbackContext = platform::CallbackContext;

  class ITreatfallActions {
   public:
    virtual ~ITreatfallActions() = default;
    virtual void OnMoveHorizontal(CallbackContext& context) = 0;
    virtual void OnJump(CallbackContext& context) = 0;
    virtual void OnPauseGame(CallbackContext& context) = 0;
    virtual void OnUseWipe(CallbackContext& context) = 0;
    virtual void OnF11(CallbackContext& context) = 0;
  };

  class IPlatformerActions {
   public:
    virtual ~IPlatformerActions() = default;
    virtual void OnPauseGame(CallbackContext& context) = 0;
    virtual void OnJump(CallbackContext& context) = 0;
    virtual void OnMoveHorizontal(CallbackContext& context) = 0;
  };

  // A view of the "Treatfall" map; made on each access, owns nothing.
  struct TreatfallActions {
    Controls* m_Wrapper;
    explicit TreatfallActions(Controls* wrapper) : m_Wrapper(wrapper) {}
    InputAction* MoveHorizontal() const { return m_Wrapper->m_Treatfall_MoveHorizontal; }
    InputAction* Jump() const { return m_Wrapper->m_Treatfall_Jump; }
    InputAction* PauseGame() const { return m_Wrapper->m_Treatfall_PauseGame; }
    InputAction* UseWipe() const { return m_Wrapper->m_Treatfall_UseWipe; }
    InputAction* F11() const { return m_Wrapper->m_Treatfall_F11; }
    InputActionMap* Get() const { return m_Wrapper->m_Treatfall; }
    void Enable();
    void Disable();
    bool enabled() const;
    operator InputActionMap*() const { return Get(); }
    // Replaces the registered callback object's handlers (started, performed and cancelled of
    // every action) with `instance`'s; null leaves the map without callbacks.
    void SetCallbacks(ITreatfallActions* instance);
  };

  struct PlatformerActions {
    Controls* m_Wrapper;
    explicit PlatformerActions(Controls* wrapper) : m_Wrapper(wrapper) {}
    InputAction* PauseGame() const { return m_Wrapper->m_Platformer_PauseGame; }
    InputAction* Jump() const { return m_Wrapper->m_Platformer_Jump; }
    InputAction* MoveHorizontal() const { return m_Wrapper->m_Platformer_MoveHorizontal; }
    InputActionMap* Get() const { return m_Wrapper->m_Platformer; }
    void Enable();
    void Disable();
    bool enabled() const;
    operator InputActionMap*() const { return Get(); }
    void SetCallbacks(IPlatformerActions* instance);
  };

  // Parses the built-in asset and looks up both maps and their actions; a missing one throws
  // platform::InputAssetError.
  Controls();
  ~Controls();
  Controls(const Controls&) = delete;
  Controls& operator=(const Controls&) = delete;

  // Null after Dispose().
  InputActionAsset* asset() const { return asset_.get(); }
  // Destroys the asset; the wrapper's actions read as null afterwards. Twice is harmless.
  void Dispose();

  std::optional<InputBinding> bindingMask() const;
  void SetBindingMask(std::optional<InputBinding> mask);
  std::optional<std::vector<InputDevice*>> devices() const;
  void SetDevices(std::optional<std::vector<InputDevice*>> devices);
  const std::vector<InputControlScheme>& controlSchemes() const;

  bool Contains(const InputAction* action) const;
  // Every action of the asset, "Treatfall"'s then "Platformer"'s.
  std::vector<InputAction*> GetEnumerator() const;
  std::vector<InputBinding> bindings() const;

  void Enable();
  void Disable();

  InputAction* FindAction(std::string_view actionNameOrId, bool throwIfNotFound = false) const;
  // The index, in its action's bindings, of the first binding matching the mask; -1 if none.
  int FindBinding(const InputBinding& bindingMask, InputAction*& action) const;

  TreatfallActions Treatfall() { return TreatfallActions(this); }
  PlatformerActions Platformer() { return PlatformerActions(this); }

  // Looked up by name on first use, then read at the cached index. Throws
  // platform::InputAssetError if the asset lacks the scheme or was disposed.
  const InputControlScheme& KeyboardScheme();
  const InputControlScheme& PS4ControllerScheme();
  const InputControlScheme& XboxControllerScheme();
  const InputControlScheme& PhoneScheme();

  InputActionMap* m_Treatfall = nullptr;
  ITreatfallActions* m_TreatfallActionsCallbackInterface = nullptr;
  InputAction* m_Treatfall_MoveHorizontal = nullptr;
  InputAction* m_Treatfall_Jump = nullptr;
  InputAction* m_Treatfall_PauseGame = nullptr;
  InputAction* m_Treatfall_UseWipe = nullptr;
  InputAction* m_Treatfall_F11 = nullptr;
  InputActionMap* m_Platformer = nullptr;
  IPlatformerActions* m_PlatformerActionsCallbackInterface = nullptr;
  InputAction* m_Platformer_PauseGame = nullptr;
  InputAction* m_Platformer_Jump = nullptr;
  InputAction* m_Platformer_MoveHorizontal = nullptr;
  int m_KeyboardSchemeIndex = -1;
  int m_PS4ControllerSchemeIndex = -1;
  int m_XboxControllerSchemeIndex = -1;
  int m_PhoneSchemeIndex = -1;

 private:
  using SubscriptionId = platform::Event<CallbackContext&>::SubscriptionId;
  const InputControlScheme& Scheme(int& cachedIndex, std::string_view name);

  std::unique_ptr<InputActionAsset> asset_;
  // Subscriptions made for the registered callback objects: action by action, then started,
  // performed, cancelled.
  std::array<SubscriptionId, 15> treatfallCallbackIds_{};
  std::array<SubscriptionId, 9> platformerCallbackIds_{};
};
