// Reading an input-action asset from its JSON text.
//
//   { "name": "Controls",
//     "maps": [ { "name": "Treatfall", "id": "...",
//                 "actions": [ { "name": "Jump", "kind": "button", "control": "button",
//                                "initialStateCheck": false } ],
//                 "bindings": [ { "action": "Jump", "path": "<Keyboard>/space", "groups": "Keyboard" },
//                               { "action": "MoveHorizontal", "composite": "1DAxis", "name": "AD",
//                                 "parts": [ { "name": "negative", "path": "<Keyboard>/a", "groups":
//                                 "Keyboard" },
//                                            { "name": "positive", "path": "<Keyboard>/d", "groups":
//                                            "Keyboard" } ] } ] } ],
//     "controlSchemes": [ { "name": "Keyboard", "bindingGroup": "Keyboard",
//                           "devices": [ { "path": "<Keyboard>", "optional": false } ] } ] }
//
// Unknown keys are refused rather than skipped, so a misspelt "initalStateCheck" cannot quietly
// turn a feature off.
#include <initializer_list>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/input/InputAction.h"
#include "platform/input/InputPath.h"

namespace platform {

namespace {

using nlohmann::json;

// The checks below all report through here, so a refused asset surfaces as an InputAssetError with
// one prefix and the spot, as in: input asset: map "Treatfall" action 2: missing "name". The spot
// is left empty when the text did not parse at all, since there is no place to name. Because this
// never returns, callers carry on after a failed check without an else branch.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw InputAssetError("input asset: " + where + (where.empty() ? "" : ": ") + what);
}

// Run this on a value before reading its fields: it also establishes that the value is an object,
// which Text, Flag and List take for granted. The first key outside the allowed list ends the
// load.
void CheckKeys(const json& object, const std::string& where, std::initializer_list<const char*> allowed) {
  if (!object.is_object()) Fail(where, "must be an object");
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (const char* a : allowed) known = known || key == a;
    if (!known) Fail(where, "unknown key \"" + key + "\"");
  }
}

// A missing optional field and an empty one both come back as an empty string, so callers cannot
// tell them apart. A required field must be present and non-empty. A value of another type is
// refused even when the field is optional; nothing is converted.
std::string Text(const json& object, const char* key, const std::string& where, bool required) {
  auto it = object.find(key);
  if (it == object.end()) {
    if (required) Fail(where, std::string("missing \"") + key + "\"");
    return {};
  }
  if (!it->is_string()) Fail(where, std::string("\"") + key + "\" must be a string");
  std::string s = it->get<std::string>();
  if (required && s.empty()) Fail(where, std::string("\"") + key + "\" must not be empty");
  return s;
}

// Absent means false. Only a JSON boolean is accepted, so 1 or "true" is refused.
bool Flag(const json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) return false;
  if (!it->is_boolean()) Fail(where, std::string("\"") + key + "\" must be true or false");
  return it->get<bool>();
}

// Returns a reference into the parsed document, valid as long as the root lives. An absent list
// yields the shared empty array, which is static so that the reference outlives the call and
// callers can loop without a special case.
const json& List(const json& object, const char* key, const std::string& where) {
  static const json empty = json::array();
  auto it = object.find(key);
  if (it == object.end()) return empty;
  if (!it->is_array()) Fail(where, std::string("\"") + key + "\" must be a list");
  return *it;
}

// Only tests that the path parses. The parsed form is dropped and the binding keeps the text, but
// a bad path is reported here with its place in the asset.
void CheckPath(const std::string& path, const std::string& where) {
  ControlPath parsed;
  std::string error;
  if (!ParseControlPath(path, parsed, error)) Fail(where, error);
}

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

}  // namespace

// Walks the document once, top down, and builds the asset as it goes. A failed check throws, and
// the unique_ptr then discards the half-built asset, so a caller gets a complete asset or none.
std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {
    // Also a number too big for a double, which is out of range rather than a parse error.
    Fail("", std::string("not valid JSON (") + e.what() + ")");
  }
  CheckKeys(root, "the asset", {"name", "maps", "controlSchemes"});

  // The constructors of assets, maps and actions are private, which make_unique cannot reach,
  // hence the plain new here and below.
  auto asset = std::unique_ptr<InputActionAsset>(new InputActionAsset());
  asset->name_ = Text(root, "name", "the asset", false);

  std::set<std::string> mapNames;
  for (const json& m : List(root, "maps", "the asset")) {
    // Until its name has been read, a map is identified by position, counted from 1; after that
    // the messages use the name.
    const std::string where = "map " + std::to_string(asset->maps_.size() + 1);
    CheckKeys(m, where, {"name", "id", "actions", "bindings"});
    const std::string mapName = Text(m, "name", where, true);
    if (!mapNames.insert(mapName).second) Fail(where, "a second map named " + Quoted(mapName));
    // The map keeps a raw pointer to its asset. The asset is on the heap, so the pointer still
    // holds after the unique_ptr is returned to the caller.
    auto map = std::unique_ptr<InputActionMap>(
        new InputActionMap(asset.get(), mapName, Text(m, "id", where, false)));
    const std::string mapWhere = "map " + Quoted(mapName);

    // Actions are read before bindings, whatever their order in the text, because each binding has
    // to find its action in the finished list.
    for (const json& a : List(m, "actions", mapWhere)) {
      const std::string aw = mapWhere + " action " + std::to_string(map->actions_.size() + 1);
      CheckKeys(a, aw, {"name", "id", "kind", "control", "initialStateCheck"});
      const std::string name = Text(a, "name", aw, true);
      // The lookup ignores case, so "jump" after "Jump" counts as a duplicate. Otherwise the
      // second action could not be reached by name.
      if (map->FindAction(name) != nullptr) Fail(aw, "a second action named " + Quoted(name));
      const std::string kind = Text(a, "kind", aw, true);
      // Left without a value on purpose: the third branch below ends in Fail, which does not
      // return, so the type is set whenever the action is built.
      InputActionType type;
      if (kind == "value") {
        type = InputActionType::Value;
      } else if (kind == "button") {
        type = InputActionType::Button;
      } else {
        Fail(aw, "kind " + Quoted(kind) + " is neither \"value\" nor \"button\"");
      }
      map->actions_.push_back(std::unique_ptr<InputAction>(
          new InputAction(map.get(), name, Text(a, "id", aw, false), type, Text(a, "control", aw, false),
                          Flag(a, "initialStateCheck", aw))));
    }

    int index = 0;
    for (const json& b : List(m, "bindings", mapWhere)) {
      const std::string bw = mapWhere + " binding " + std::to_string(++index);
      if (!b.is_object()) Fail(bw, "must be an object");
      // The action is resolved before the keys are checked, because the allowed keys depend on
      // whether this is a composite or a plain binding.
      const std::string actionName = Text(b, "action", bw, true);
      InputAction* action = map->FindAction(actionName);
      if (action == nullptr) Fail(bw, "names no action of the map: " + Quoted(actionName));
      if (b.contains("composite")) {
        // A composite takes neither a path nor groups of its own; those belong to its parts. Its
        // kind goes into the path field instead.
        CheckKeys(b, bw, {"action", "composite", "name", "id", "parts"});
        InputBinding composite;
        composite.isComposite = true;
        composite.path = Text(b, "composite", bw, true);
        composite.name = Text(b, "name", bw, false);
        composite.id = Text(b, "id", bw, false);
        // Stores the action's own spelling rather than the text's, which may differ in case.
        composite.action = action->name_;
        if (composite.path != "1DAxis")
          Fail(bw, "composite " + Quoted(composite.path) + " is not known (only \"1DAxis\")");
        const json& parts = List(b, "parts", bw);
        if (parts.empty()) Fail(bw, "a composite needs parts");
        // The index is taken before the push, so it is the slot the binding is about to fill. For
        // an action that already has one binding, a composite with two parts is recorded as 1, and
        // its parts as 2 and 3. Swapping the two lines would make each entry point one past its
        // binding.
        map->order_.push_back({action, action->bindings_.size()});
        action->bindings_.push_back(composite);
        // Parts go straight after their composite in the action's list. Nothing but this order and
        // the two flags ties a part to its composite, so keep them together.
        for (const json& p : parts) {
          const std::string pw = bw + " part";
          CheckKeys(p, pw, {"name", "id", "path", "groups"});
          InputBinding part;
          part.isPartOfComposite = true;
          part.name = Text(p, "name", pw, true);
          // A role may occur more than once, for example to let two keys both count as negative.
          if (part.name != "negative" && part.name != "positive") {
            Fail(pw, Quoted(part.name) + " is not a part of a 1DAxis (\"negative\" or \"positive\")");
          }
          part.path = Text(p, "path", pw, true);
          CheckPath(part.path, pw);
          part.groups = Text(p, "groups", pw, false);
          part.id = Text(p, "id", pw, false);
          part.action = action->name_;
          map->order_.push_back({action, action->bindings_.size()});
          action->bindings_.push_back(part);
        }
      } else {
        CheckKeys(b, bw, {"action", "path", "groups", "name", "id"});
        InputBinding binding;
        binding.path = Text(b, "path", bw, true);
        CheckPath(binding.path, bw);
        binding.groups = Text(b, "groups", bw, false);
        binding.name = Text(b, "name", bw, false);
        binding.id = Text(b, "id", bw, false);
        binding.action = action->name_;
        map->order_.push_back({action, action->bindings_.size()});
        action->bindings_.push_back(binding);
      }
    }
    // Moving the unique_ptr does not move the map itself, so the map pointers held by its actions
    // stay valid.
    asset->maps_.push_back(std::move(map));
  }

  for (const json& s : List(root, "controlSchemes", "the asset")) {
    const std::string where = "control scheme " + std::to_string(asset->schemes_.size() + 1);
    CheckKeys(s, where, {"name", "bindingGroup", "devices"});
    InputControlScheme scheme;
    scheme.name = Text(s, "name", where, true);
    // Searches the schemes accepted so far, which is why each one is appended only at the end of
    // its turn.
    if (asset->FindControlSchemeIndex(scheme.name) >= 0)
      Fail(where, "a second scheme named " + Quoted(scheme.name));
    scheme.bindingGroup = Text(s, "bindingGroup", where, false);
    // A scheme that gives no group uses its name, so a scheme "Keyboard" selects bindings whose
    // groups list "Keyboard".
    if (scheme.bindingGroup.empty()) scheme.bindingGroup = scheme.name;
    for (const json& d : List(s, "devices", where)) {
      const std::string dw = where + " device";
      CheckKeys(d, dw, {"path", "optional"});
      InputDeviceRequirement r;
      r.controlPath = Text(d, "path", dw, true);
      CheckPath(r.controlPath, dw);
      r.isOptional = Flag(d, "optional", dw);
      scheme.deviceRequirements.push_back(std::move(r));
    }
    asset->schemes_.push_back(std::move(scheme));
  }
  return asset;
}

// Wraps FromJson and turns exceptions into a message. The error text is cleared first, so after a
// success it does not still hold an earlier failure.
std::unique_ptr<InputActionAsset> InputActionAsset::Parse(std::string_view text, std::string& error) {
  try {
    error.clear();
    return FromJson(text);
  } catch (const InputAssetError& e) {
    // This handler has to come before the general one, which would also catch InputAssetError and
    // put the prefix on a second time.
    error = e.what();
  } catch (const std::exception& e) {
    error = std::string("input asset: ") + e.what();
  }
  return nullptr;
}

}  // namespace platform
