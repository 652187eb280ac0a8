// The input-action asset "Controls" as built into the game: the "Treatfall" and "Platformer"
// maps with their actions and bindings, and the four control schemes. Each Controls wrapper
// parses it anew, with the player's keys and pad buttons put in its holes (ControlsAssetJson);
// the escape hole is Escape's own pause binding, there only while pause is bound to another key.
#pragma once

#include <string>
#include <string_view>

#include "platform/input/KeyBindings.h"

// A JSON text with holes in braces, such as {jump} and {padLeft}, which ControlsAssetJson fills
// from the player's bindings before the text is parsed. Most holes occur more than once, so each
// occurrence has to be filled. The {escape} hole follows the last binding of each map with no
// comma before it, so what goes in must be empty or bring its own leading comma, or the JSON
// breaks. Bindings refer to actions by name within their map, and their groups, parted by
// semicolons, must match a bindingGroup of the schemes. Only Treatfall has bindings for the Phone
// group.
inline constexpr std::string_view kControlsAssetTemplate = R"json({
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
          { "name": "negative", "path": "<Keyboard>/{left}", "groups": "Keyboard" },
          { "name": "positive", "path": "<Keyboard>/{right}", "groups": "Keyboard" }
        ] },
        { "action": "Jump", "path": "<Keyboard>/{jump}", "groups": "Keyboard" },
        { "action": "Jump", "path": "<DualShockGamepad>/{padJump}", "groups": "PS4 Controller" },
        { "action": "Jump", "path": "<XInputController>/{padJump}", "groups": "Xbox Controller" },
        { "action": "Jump", "path": "<Touchscreen>/press", "groups": "Phone" },
        { "action": "PauseGame", "path": "<Keyboard>/{pause}", "groups": "Keyboard" },
        { "action": "PauseGame", "path": "<DualShockGamepad>/{padPause}", "groups": "PS4 Controller" },
        { "action": "PauseGame", "path": "<XInputController>/{padPause}", "groups": "Xbox Controller" },
        { "action": "PauseGame", "path": "*/{Back}", "groups": "Phone" },
        { "action": "UseWipe", "path": "<Keyboard>/{wipe}", "groups": "Keyboard" },
        { "action": "UseWipe", "path": "<DualShockGamepad>/{padWipe}", "groups": "PS4 Controller" },
        { "action": "UseWipe", "path": "<XInputController>/{padWipe}", "groups": "Xbox Controller" },
        { "action": "F11", "path": "<Keyboard>/f11", "groups": "Keyboard" },
        { "action": "F11", "path": "<DualShockGamepad>/select", "groups": "PS4 Controller" },
        { "action": "F11", "path": "<XInputController>/select", "groups": "Xbox Controller" },
        { "action": "MoveHorizontal", "composite": "1DAxis", "name": "Pad", "parts": [
          { "name": "negative", "path": "<Gamepad>/{padLeft}", "groups": "PS4 Controller;Xbox Controller" },
          { "name": "positive", "path": "<Gamepad>/{padRight}", "groups": "PS4 Controller;Xbox Controller" }
        ] }{escape}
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
          { "name": "negative", "path": "<Keyboard>/{left}", "groups": "Keyboard" },
          { "name": "positive", "path": "<Keyboard>/{right}", "groups": "Keyboard" }
        ] },
        { "action": "Jump", "path": "<Keyboard>/{jump}", "groups": "Keyboard" },
        { "action": "Jump", "path": "<DualShockGamepad>/{padJump}", "groups": "PS4 Controller" },
        { "action": "Jump", "path": "<XInputController>/{padJump}", "groups": "Xbox Controller" },
        { "action": "PauseGame", "path": "<Keyboard>/{pause}", "groups": "Keyboard" },
        { "action": "PauseGame", "path": "<DualShockGamepad>/{padPause}", "groups": "PS4 Controller" },
        { "action": "PauseGame", "path": "<XInputController>/{padPause}", "groups": "Xbox Controller" },
        { "action": "MoveHorizontal", "composite": "1DAxis", "name": "Pad", "parts": [
          { "name": "negative", "path": "<Gamepad>/{padLeft}", "groups": "PS4 Controller;Xbox Controller" },
          { "name": "positive", "path": "<Gamepad>/{padRight}", "groups": "PS4 Controller;Xbox Controller" }
        ] }{escape}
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

// The asset's text with `bindings` put in.
std::string ControlsAssetJson(const platform::Bindings& bindings);
