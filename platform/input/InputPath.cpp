// Parsing and matching of control paths.
#include "platform/input/InputPath.h"

#include <algorithm>
#include <cctype>

#include "platform/input/InputDevice.h"

namespace platform {

namespace {

bool IsNameChar(char c) {
  // The cast matters because isalnum is undefined for a negative char, which a non-ASCII byte can
  // be.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsName(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), IsNameChar);
}

// Goes depth first, appending a control before its children. The search goes on below a match, so
// a compound control and its child can both be appended.
void CollectUsage(InputControl* control, std::string_view usage, std::vector<InputControl*>& out) {
  if (control->HasUsage(usage)) out.push_back(control);
  for (InputControl* c : control->children()) CollectUsage(c, usage, out);
}

}  // namespace

// `out` is reset first and filled while reading, so after a failure it may hold the parts read so
// far. A bare "<Gamepad>" or "*" succeeds with no parts; a caller that needs a control has to
// check for that.
bool ParseControlPath(std::string_view text, ControlPath& out, std::string& error) {
  out = ControlPath{};
  const std::string quoted = "control path \"" + std::string(text) + "\"";
  if (text.empty()) {
    error = "empty control path";
    return false;
  }
  std::size_t pos = 0;
  if (text[0] == '*') {
    pos = 1;
  } else if (text[0] == '<') {
    std::size_t close = text.find('>');
    if (close == std::string_view::npos || !IsName(text.substr(1, close - 1))) {
      error = quoted + " needs a device layout name inside <>";
      return false;
    }
    // In "<Gamepad>/leftStick" the > is at index 8, so the layout is the 7 characters from index 1
    // and reading goes on at index 9, the slash.
    out.layout = std::string(text.substr(1, close - 1));
    pos = close + 1;
  } else {
    error = quoted + " must start with <Layout> or *";
    return false;
  }
  while (pos < text.size()) {
    if (text[pos] != '/') {
      error = quoted + " has \"" + std::string(text.substr(pos)) + "\" where a / was expected";
      return false;
    }
    ++pos;
    // A trailing or doubled slash gives an empty part here, which ends in the bad name error
    // below.
    std::size_t end = text.find('/', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(pos, end - pos);
    ControlPath::Part p;
    if (part == "*") {
      p.kind = ControlPath::Part::Kind::Any;
    } else if (part.size() > 2 && part.front() == '{' && part.back() == '}' &&
               IsName(part.substr(1, part.size() - 2))) {
      p.kind = ControlPath::Part::Kind::Usage;
      p.text = std::string(part.substr(1, part.size() - 2));
    } else if (IsName(part)) {
      p.text = std::string(part);
    } else {
      error = quoted + " has a bad control name \"" + std::string(part) + "\"";
      return false;
    }
    out.parts.push_back(std::move(p));
    pos = end;
  }
  return true;
}

bool PathSelectsDevice(const ControlPath& path, const InputDevice& device) {
  return path.layout.empty() || device.IsLayout(path.layout);
}

// For "<Gamepad>/leftStick/x" the first pass leaves leftStick in `current`, and the second looks
// through its children and leaves x.
void MatchControlPath(const ControlPath& path, const InputDevice& device, std::vector<InputControl*>& out) {
  if (!PathSelectsDevice(path, device) || path.parts.empty()) return;
  // Level by level: `current` holds the controls whose children the next part looks at.
  std::vector<InputControl*> current;
  bool atDevice = true;
  for (const ControlPath::Part& part : path.parts) {
    std::vector<InputControl*> next;
    const auto visit = [&](const std::vector<InputControl*>& candidates) {
      for (InputControl* c : candidates) {
        switch (part.kind) {
          case ControlPath::Part::Kind::Name:
            if (c->Matches(part.text)) next.push_back(c);
            break;
          case ControlPath::Part::Kind::Any:
            next.push_back(c);
            break;
          case ControlPath::Part::Kind::Usage:
            CollectUsage(c, part.text, next);
            break;
        }
      }
    };
    if (atDevice) {
      visit(device.controls());
      atDevice = false;
    } else {
      for (InputControl* parent : current) visit(parent->children());
    }
    current = std::move(next);
    if (current.empty()) return;
  }
  // The same control can be reached twice, for example by two usage parts when a control and its
  // child both carry the first usage. Checking against `out` also drops what the caller had
  // already collected.
  for (InputControl* c : current) {
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
}

}  // namespace platform
