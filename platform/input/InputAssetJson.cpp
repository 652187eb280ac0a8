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
#include <set>

#include <nlohmann/json.hpp>

#include "platform/core/JsonAsset.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputPath.h"

namespace platform {

namespace {

using nlohmann::json;

// A control path field: required, and a path the input system can resolve.
std::string PathField(const JsonFields& o, const char* key) {
  // The parse is run for its verdict only: the parsed form is dropped and the text is returned as
  // written, so a bad path is reported at load time against its key.
  std::string path = o.ReqName(key);
  ControlPath parsed;
  std::string error;
  if (!ParseControlPath(path, parsed, error)) o.FailAt(key, error);
  return path;
}

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

}  // namespace

// Each map reads its actions before its bindings, because a binding is attached by looking its
// action up; the schemes follow once all maps are in. The asset stays local until the return, so
// an error at any depth destroys the partly built one. The try covers the whole body and turns
// reader errors into InputAssetError.
std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text) try {
  const json root = ParseJsonAsset(text);
  JsonFields top(root, "");
  top.OnlyKeys({"name", "maps", "controlSchemes"});

  // The constructor is private, so std::make_unique cannot call it; the maps and actions below are
  // built the same way for the same reason.
  auto asset = std::unique_ptr<InputActionAsset>(new InputActionAsset());
  asset->name_ = top.Str("name", "");

  std::set<std::string> mapNames;
  for (std::size_t mi = 0; mi < top.List("maps").size(); ++mi) {
    JsonFields m = top.Item("maps", mi);
    m.OnlyKeys({"name", "id", "actions", "bindings"});
    const std::string mapName = m.ReqName("name");
    if (!mapNames.insert(mapName).second) m.Fail("a second map named " + Quoted(mapName));
    auto map = std::unique_ptr<InputActionMap>(new InputActionMap(asset.get(), mapName, m.Str("id", "")));

    for (std::size_t ai = 0; ai < m.List("actions").size(); ++ai) {
      JsonFields a = m.Item("actions", ai);
      a.OnlyKeys({"name", "id", "kind", "control", "initialStateCheck"});
      const std::string name = a.ReqName("name");
      // FindAction ignores case and also matches ids, so "jump" after "Jump" is refused, and so is
      // a name equal to an earlier action's id.
      if (map->FindAction(name) != nullptr) a.Fail("a second action named " + Quoted(name));
      const std::string kind = a.ReqName("kind");
      InputActionType type;
      if (kind == "value") {
        type = InputActionType::Value;
      } else if (kind == "button") {
        type = InputActionType::Button;
      } else {
        // Only the two branches above set the type, so this call must not return.
        a.FailAt("kind", Quoted(kind) + " is neither \"value\" nor \"button\"");
      }
      // The action keeps a raw pointer to its map. It stays valid when the map is moved into the
      // asset later, since only the owning pointer moves and not the map itself.
      map->actions_.push_back(std::unique_ptr<InputAction>(new InputAction(
          map.get(), name, a.Str("id", ""), type, a.Str("control", ""), a.Bool("initialStateCheck", false))));
    }

    for (std::size_t bi = 0; bi < m.List("bindings").size(); ++bi) {
      JsonFields b = m.Item("bindings", bi);
      const std::string actionName = b.ReqName("action");
      InputAction* action = map->FindAction(actionName);
      if (action == nullptr) b.FailAt("action", "names no action of the map: " + Quoted(actionName));
      if (b.Has("composite")) {
        // The allowed keys depend on the shape, so they are checked only after it is known. A
        // composite has no "path" or "groups" here; those belong to its parts.
        b.OnlyKeys({"action", "composite", "name", "id", "parts"});
        InputBinding composite;
        composite.isComposite = true;
        composite.path = b.ReqName("composite");
        composite.name = b.Str("name", "");
        composite.id = b.Str("id", "");
        // The action's own spelling is stored, not the text of the binding, because the lookup
        // also accepts another letter case or an id.
        composite.action = action->name_;
        if (composite.path != "1DAxis") {
          b.FailAt("composite", Quoted(composite.path) + " is not known (only \"1DAxis\")");
        }
        const std::size_t parts = b.List("parts").size();
        if (parts == 0) b.Fail("a composite needs parts");
        // The index is taken before the push, so it is the slot the binding is about to fill. For
        // an action without bindings, a composite with two parts records 0, 1 and 2. An index
        // survives the vector's growth, where a pointer into it would not.
        map->order_.push_back({action, action->bindings_.size()});
        action->bindings_.push_back(composite);
        for (std::size_t pi = 0; pi < parts; ++pi) {
          JsonFields p = b.Item("parts", pi);
          p.OnlyKeys({"name", "id", "path", "groups"});
          InputBinding part;
          // The parts are stored directly after their composite, and nothing but this flag and
          // that position ties them to it, so the order must be kept.
          part.isPartOfComposite = true;
          part.name = p.ReqName("name");
          // The role must match exactly, case included. Roles are not counted: one side alone
          // loads, and so do two parts with the same role.
          if (part.name != "negative" && part.name != "positive") {
            p.FailAt("name", Quoted(part.name) + " is not a part of a 1DAxis (\"negative\" or \"positive\")");
          }
          part.path = PathField(p, "path");
          part.groups = p.Str("groups", "");
          part.id = p.Str("id", "");
          part.action = action->name_;
          map->order_.push_back({action, action->bindings_.size()});
          action->bindings_.push_back(part);
        }
      } else {
        b.OnlyKeys({"action", "path", "groups", "name", "id"});
        InputBinding binding;
        binding.path = PathField(b, "path");
        binding.groups = b.Str("groups", "");
        binding.name = b.Str("name", "");
        binding.id = b.Str("id", "");
        binding.action = action->name_;
        // Plain bindings and composites share one listing order for the map, even when bindings of
        // different actions alternate in the text.
        map->order_.push_back({action, action->bindings_.size()});
        action->bindings_.push_back(binding);
      }
    }
    asset->maps_.push_back(std::move(map));
  }

  for (std::size_t si = 0; si < top.List("controlSchemes").size(); ++si) {
    JsonFields s = top.Item("controlSchemes", si);
    s.OnlyKeys({"name", "bindingGroup", "devices"});
    InputControlScheme scheme;
    scheme.name = s.ReqName("name");
    // The scheme is not in the list yet, so the search sees only earlier ones; -1 means the name
    // is free.
    if (asset->FindControlSchemeIndex(scheme.name) >= 0)
      s.Fail("a second scheme named " + Quoted(scheme.name));
    scheme.bindingGroup = s.Str("bindingGroup", "");
    // A missing group and an explicitly empty one are treated alike: a scheme named "Keyboard"
    // then selects the group "Keyboard".
    if (scheme.bindingGroup.empty()) scheme.bindingGroup = scheme.name;
    for (std::size_t di = 0; di < s.List("devices").size(); ++di) {
      JsonFields d = s.Item("devices", di);
      d.OnlyKeys({"path", "optional"});
      InputDeviceRequirement r;
      r.controlPath = PathField(d, "path");
      // A device is required unless the text says otherwise.
      r.isOptional = d.Bool("optional", false);
      scheme.deviceRequirements.push_back(std::move(r));
    }
    asset->schemes_.push_back(std::move(scheme));
  }
  return asset;
} catch (const JsonAssetError& e) {
  throw InputAssetError(std::string("input asset: ") + e.what());
}

// The error text is cleared first, so after a success it is empty whatever the caller passed in.
// InputAssetError is caught ahead of its base class because its text already carries the "input
// asset: " prefix; the second handler adds it for anything else, such as a failed allocation.
std::unique_ptr<InputActionAsset> InputActionAsset::Parse(std::string_view text, std::string& error) {
  try {
    error.clear();
    return FromJson(text);
  } catch (const InputAssetError& e) {
    error = e.what();
  } catch (const std::exception& e) {
    error = std::string("input asset: ") + e.what();
  }
  return nullptr;
}

}  // namespace platform
