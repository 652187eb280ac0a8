// The input-action asset "Controls" as built into the game: the "Treatfall" and "Platformer"
// maps with their actions and bindings, and the four control schemes. Each Controls wrapper
// parses it anew.
#pragma once

#include <string_view>

// Holds the input layout as JSON text that is compiled in and parsed at run time, so a slip in it
// shows up only when a Controls is built. Bindings name their action, and their groups, split by
// semicolons, match a scheme's bindingGroup: the left stick serves both "PS4 Controller" and "Xbox
// Controller". Map, action and scheme names are looked up as strings, so a rename here needs the
// same rename in Controls. Both maps have a Jump, a PauseGame and a MoveHorizontal, told apart by
// ids such as "treatfall-jump" and "platformer-jump". A comment written inside the literal would
// become part of the JSON.
inline constexpr std::string_view kControlsAssetJson = R"json({
  "name": "Controls",
  "maps": [
    {
      "name": "Treatfall",
      "id": "treatfall",
      "actions": [
        { "name": "MoveHorizontal", "id": "treatfall-move", "kind": "value", "control": "axis", "initialStateCheck": true },
        { "name": "Jump", "id": "treatfall-jump", "kind": "button", "control": "button", "initialStateCheck": false },
        { "name": "PauseGame", "id": "treatfall-pause", "kind": "button", "control": "button", "initialStateCheck": false },
        { "name": "UseWipe", "id": "treatfall-wipe", "kind": "button", "control": "button", "initialStateCheck": false },
        { "name": "F11", "id": "treatfall-f11", "kind": "button", "control": "button", "initialStateCheck": false }
      ],
      "bindings": [
        { "action": "MoveHorizontal", "path": "<Gamepad>/leftStick/x", "groups": "PS4 Controller;Xbox Controller" },
        { "action": "MoveHorizontal", "composite": "1DAxis", "name": "AD", "parts": [
          { "name": "negative", "path": "<Keyboard>/a", "groups": "Keyboard" },
          { "name": "positive", "path": "<Keyboard>/d", "groups": "Keyboard" }
        ] },
        { "action": "Jump", "path": "<Keyboard>/space", "groups": "Keyboard" },
        { "action": "Jump", "path": "<DualShockGamepad>/buttonSouth", "groups": "PS4 Controller" },
        { "action": "Jump", "path": "<XInputController>/buttonSouth", "groups": "Xbox Controller" },
        { "action": "Jump", "path": "<Touchscreen>/press", "groups": "Phone" },
        { "action": "PauseGame", "path": "<Keyboard>/escape", "groups": "Keyboard" },
        { "action": "PauseGame", "path": "<DualShockGamepad>/start", "groups": "PS4 Controller" },
        { "action": "PauseGame", "path": "<XInputController>/start", "groups": "Xbox Controller" },
        { "action": "PauseGame", "path": "*/{Back}", "groups": "Phone" },
        { "action": "UseWipe", "path": "<Keyboard>/leftShift", "groups": "Keyboard" },
        { "action": "UseWipe", "path": "<DualShockGamepad>/rightShoulder", "groups": "PS4 Controller" },
        { "action": "UseWipe", "path": "<XInputController>/rightShoulder", "groups": "Xbox Controller" },
        { "action": "F11", "path": "<Keyboard>/f11", "groups": "Keyboard" },
        { "action": "F11", "path": "<DualShockGamepad>/select", "groups": "PS4 Controller" },
        { "action": "F11", "path": "<XInputController>/select", "groups": "Xbox Controller" }
      ]
    },
    {
      "name": "Platformer",
      "id": "platformer",
      "actions": [
        { "name": "PauseGame", "id": "platformer-pause", "kind": "button", "control": "button", "initialStateCheck": false },
        { "name": "Jump", "id": "platformer-jump", "kind": "button", "control": "button", "initialStateCheck": false },
        { "name": "MoveHorizontal", "id": "platformer-move", "kind": "value", "control": "axis", "initialStateCheck": true }
      ],
      "bindings": [
        { "action": "MoveHorizontal", "path": "<Gamepad>/leftStick/x", "groups": "PS4 Controller;Xbox Controller" },
        { "action": "MoveHorizontal", "composite": "1DAxis", "name": "AD", "parts": [
          { "name": "negative", "path": "<Keyboard>/a", "groups": "Keyboard" },
          { "name": "positive", "path": "<Keyboard>/d", "groups": "Keyboard" }
        ] },
        { "action": "Jump", "path": "<Keyboard>/space", "groups": "Keyboard" },
        { "action": "Jump", "path": "<DualShockGamepad>/buttonSouth", "groups": "PS4 Controller" },
        { "action": "Jump", "path": "<XInputController>/buttonSouth", "groups": "Xbox Controller" },
        { "action": "PauseGame", "path": "<Keyboard>/escape", "groups": "Keyboard" },
        { "action": "PauseGame", "path": "<DualShockGamepad>/start", "groups": "PS4 Controller" },
        { "action": "PauseGame", "path": "<XInputController>/start", "groups": "Xbox Controller" }
      ]
    }
  ],
  "controlSchemes": [
    { "name": "Keyboard", "bindingGroup": "Keyboard", "devices": [ { "path": "<Keyboard>", "optional": false } ] },
    { "name": "PS4 Controller", "bindingGroup": "PS4 Controller", "devices": [ { "path": "<DualShockGamepad>", "optional": false } ] },
    { "name": "Xbox Controller", "bindingGroup": "Xbox Controller", "devices": [ { "path": "<XInputController>", "optional": false } ] },
    { "name": "Phone", "bindingGroup": "Phone", "devices": [] }
  ]
})json";
