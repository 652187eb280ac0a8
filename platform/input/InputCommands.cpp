// The scenario driver's and the debug console's input commands (press, release, set, touch,
// tilt, connect, disconnect; see InputSystem.h): checking a command's words, and running it on
// the system's devices through their queues, as a real device would.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/input/InputPath.h"
#include "platform/input/InputSystem.h"

namespace platform {

namespace {

// The whole text must be used up, so "0.5x" fails. strtof also reads "nan" and "inf", and turns
// "1e50" into infinity; the finiteness test refuses all three. The output is written only on
// success.
bool ParseNumber(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// from_chars takes no leading space or plus sign and reports a number too large for int. With
// "12a" the output already holds 12 although the result is false, so it counts only after a true
// return.
bool ParseInt(const std::string& text, int& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last;
}

bool ParsePhase(const std::string& text, TouchPhase& out) {
  if (EqualsNoCase(text, "began"))
    out = TouchPhase::Began;
  else if (EqualsNoCase(text, "moved"))
    out = TouchPhase::Moved;
  else if (EqualsNoCase(text, "ended"))
    out = TouchPhase::Ended;
  else if (EqualsNoCase(text, "canceled"))
    out = TouchPhase::Canceled;
  else
    return false;
  return true;
}

bool ParseGamepadType(const std::string& text, GamepadType& out) {
  if (EqualsNoCase(text, "DualShock"))
    out = GamepadType::DualShock;
  else if (EqualsNoCase(text, "XInput"))
    out = GamepadType::XInput;
  else if (EqualsNoCase(text, "Other"))
    out = GamepadType::Other;
  else
    return false;
  return true;
}

std::string Count(std::size_t n, const char* what) {
  return std::to_string(n) + " " + what;
}

}  // namespace

// Returns an empty string for a well-formed command, else the message to show. It looks at the
// words alone and at no device, so whether a control exists or accepts the values is left to
// RunCommand.
std::string InputSystem::CheckCommand(std::string_view verb, const std::vector<std::string>& args) {
  const auto arity = [&](std::size_t min, std::size_t max, const char* usage) -> std::string {
    if (args.size() < min || args.size() > max) return std::string(verb) + " takes " + usage;
    return {};
  };
  const auto path = [&](const std::string& text) -> std::string {
    ControlPath parsed;
    std::string error;
    if (!ParseControlPath(text, parsed, error)) return error;
    // A path such as "<Keyboard>" parses, since schemes use it to name a device, but there is
    // nothing in it to press.
    if (parsed.parts.empty()) return "control path \"" + text + "\" names a device but no control";
    return {};
  };
  // Checks the words from the given index on, so that the path, or a touch's id and phase, is not
  // taken for a number.
  const auto numbers = [&](std::size_t from) -> std::string {
    for (std::size_t i = from; i < args.size(); ++i) {
      float v;
      if (!ParseNumber(args[i], v)) return "\"" + args[i] + "\" is not a number";
    }
    return {};
  };
  std::string e;
  if (verb == "press") {
    if (!(e = arity(1, 2, "a control path and an optional value")).empty()) return e;
    if (!(e = path(args[0])).empty()) return e;
    return numbers(1);
  }
  if (verb == "release") {
    if (!(e = arity(1, 1, "a control path")).empty()) return e;
    return path(args[0]);
  }
  if (verb == "set") {
    // Up to three values pass here; the count the control really takes is known only once it has
    // been found.
    if (!(e = arity(2, 4, "a control path and one to three values")).empty()) return e;
    if (!(e = path(args[0])).empty()) return e;
    return numbers(1);
  }
  if (verb == "touch") {
    // Three words would mean an x without a y, so the count is compared with 2 and 4 instead of
    // using a range.
    if (args.size() != 2 && args.size() != 4)
      return "touch takes an id, a phase (began, moved, ended, canceled) and optionally x y";
    int id;
    if (!ParseInt(args[0], id)) return "touch id \"" + args[0] + "\" is not a whole number";
    // Negative ids belong to the system: -1 is the mouse's pointer, the lowest lifts every finger.
    if (id < 0) return "touch id " + args[0] + " is below 0";
    TouchPhase phase;
    if (!ParsePhase(args[1], phase))
      return "touch phase \"" + args[1] + "\" is not began, moved, ended or canceled";
    return numbers(2);
  }
  if (verb == "tilt") {
    if (!(e = arity(1, 3, "x and optionally y z, in g")).empty()) return e;
    return numbers(0);
  }
  if (verb == "connect") {
    if (!(e = arity(1, 2, "a gamepad type (DualShock, XInput, Other) and an optional name")).empty())
      return e;
    GamepadType t;
    if (!ParseGamepadType(args[0], t))
      return "gamepad type \"" + args[0] + "\" is not DualShock, XInput or Other";
    return {};
  }
  if (verb == "disconnect") return arity(1, 1, "a device name or layout");
  return "unknown input command \"" + std::string(verb) + "\"";
}

// Expects words that CheckCommand has accepted, as the results of parsing the id and phase are
// ignored. Without coordinates a new touch starts at the centre, (540, 960) on a 1080 x 1920
// screen, while the other phases carry NaN in both coordinates instead of a made-up point.
InputSystem::TouchCommand InputSystem::ReadTouchCommand(const std::vector<std::string>& args,
                                                        Vec2 screenSize) {
  TouchCommand touch;
  ParseInt(args[0], touch.touchId);
  ParsePhase(args[1], touch.phase);
  float x = 0.0f, y = 0.0f;
  if (args.size() == 4 && ParseNumber(args[2], x) && ParseNumber(args[3], y)) {
    touch.position = {x, y};
  } else {
    touch.position =
        touch.phase == TouchPhase::Began ? screenSize * 0.5f : Vec2{std::nanf(""), std::nanf("")};
  }
  return touch;
}

// Checking first is what allows the code below to index the words and ignore parse results. As
// with CheckCommand, an empty string means success.
std::string InputSystem::RunCommand(std::string_view verb, const std::vector<std::string>& args) {
  if (std::string e = CheckCommand(verb, args); !e.empty()) return e;
  std::vector<float> values;
  // Numbers start after the id and phase for touch, at once for tilt, and after the path
  // otherwise. The name given to connect gets a 0 that is not used, because that command returns
  // before the values are read.
  for (std::size_t i = (verb == "touch" ? 2 : verb == "tilt" ? 0 : 1); i < args.size(); ++i) {
    float v = 0.0f;
    if (verb != "connect" && verb != "disconnect") ParseNumber(args[i], v);
    values.push_back(v);
  }

  if (verb == "connect") {
    GamepadType t;
    ParseGamepadType(args[0], t);
    AddGamepad(t, args.size() > 1 ? args[1] : std::string{});
    return {};
  }
  if (verb == "disconnect") {
    InputDevice* d = FindDevice(args[0]);
    if (d == nullptr) return "no connected device is called or laid out as \"" + args[0] + "\"";
    RemoveDevice(d);
    return {};
  }
  if (verb == "tilt") {
    auto* acc = First<Accelerometer>();
    if (acc == nullptr) return "no accelerometer is connected";
    // Starting from the current reading keeps the axes not given: "tilt 0.3" changes x and leaves
    // y and z.
    Vec3 v = acc->acceleration();
    v.x = values[0];
    if (values.size() > 1) v.y = values[1];
    if (values.size() > 2) v.z = values[2];
    acc->emulated = false;
    acc->SetAcceleration(v);
    return {};
  }
  if (verb == "touch") {
    auto* screen = First<Touchscreen>();
    if (screen == nullptr) return "no touchscreen is connected";
    const TouchCommand touch = ReadTouchCommand(args, screen->screenSize);
    screen->QueueTouch(touch.touchId, touch.phase, touch.position);
    return {};
  }

  // press / release / set on a control path.
  std::vector<InputControl*> found = FindControls(args[0]);
  if (found.empty()) return "no connected device has a control at \"" + args[0] + "\"";
  // When several controls match, as with two gamepads, only the first is driven.
  InputControl* control = found.front();
  InputDevice* device = control->device();

  if (auto* screen = dynamic_cast<Touchscreen*>(device); screen != nullptr && control == screen->press()) {
    // A touch anywhere: one finger at the centre; a release lifts every finger.
    if (verb == "release" || (!values.empty() && values[0] == 0.0f)) {
      screen->EndAllTouches();
    } else {
      int id = 1000;
      // The new id is one above the highest in use and at least 1000. With touches 1000 and 1001
      // down it is 1002, and with only touch 3 down it stays 1000, so a repeated press adds a
      // finger and does not reuse one.
      for (const TouchState& t : screen->Touches()) id = std::max(id, t.touchId + 1);
      screen->BeginTouch(id, screen->screenSize * 0.5f);
    }
    return {};
  }

  if (verb == "release") {
    if (control->IsLeaf()) {
      device->QueueValue(control, 0.0f);
    } else {
      // A control with children has no single value to reset, so each child is set to 0.
      for (InputControl* c : control->children()) device->QueueValue(c, 0.0f);
    }
    return {};
  }
  // Only press has a default. On a control with two children this single 1 fails the count check
  // below, so both values must be given there.
  if (verb == "press" && values.empty()) values.push_back(1.0f);
  const std::size_t want = control->IsLeaf() ? 1 : control->children().size();
  if (values.size() != want) {
    return "\"" + args[0] + "\" takes " + Count(want, want == 1 ? "value" : "values") + ", not " +
           std::to_string(values.size());
  }
  // Every value is checked before the first is queued, so a bad second value cannot leave the
  // control half changed. With a range of -1..1, "0.5 2" is refused and 0.5 is not applied.
  for (std::size_t i = 0; i < want; ++i) {
    InputControl* leaf = control->IsLeaf() ? control : control->children()[i];
    if (values[i] < leaf->minValue() || values[i] > leaf->maxValue()) {
      char range[64];
      std::snprintf(range, sizeof range, "%g..%g", static_cast<double>(leaf->minValue()),
                    static_cast<double>(leaf->maxValue()));
      return "value " + args[i + 1] + " is outside " + range + " for \"" + args[0] + "\"";
    }
  }
  // Values go to the children in the order the control lists them: the first value to the first
  // child.
  for (std::size_t i = 0; i < want; ++i) {
    device->QueueValue(control->IsLeaf() ? control : control->children()[i], values[i]);
  }
  return {};
}

}  // namespace platform
