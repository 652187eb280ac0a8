// Reading the headless driver's tree dumps: objects as {"name", "active", "components": [{"type",
// ...}], "children": [...]}.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sparkbot::test {

// The component of `type` on a dumped object, or null.
inline const nlohmann::json* Component(const nlohmann::json& node, const std::string& type) {
  if (!node.contains("components")) return nullptr;
  for (const auto& c : node["components"]) {
    if (c.value("type", "") == type) return &c;
  }
  return nullptr;
}

// The direct child of a dumped object named `name`, or null.
inline const nlohmann::json* Child(const nlohmann::json& node, const std::string& name) {
  if (!node.contains("children")) return nullptr;
  for (const auto& c : node["children"]) {
    if (c.value("name", "") == name) return &c;
  }
  return nullptr;
}

// Every object of a dump (an object or a list of them), depth first.
inline void Collect(const nlohmann::json& node, std::vector<const nlohmann::json*>& out) {
  if (node.is_array()) {
    for (const auto& n : node) Collect(n, out);
    return;
  }
  if (!node.is_object()) return;
  out.push_back(&node);
  if (node.contains("children")) Collect(node["children"], out);
}

// The first object of a dump named `name`, depth first, or null.
inline const nlohmann::json* Find(const nlohmann::json& tree, const std::string& name) {
  std::vector<const nlohmann::json*> nodes;
  Collect(tree, nodes);
  for (const nlohmann::json* n : nodes) {
    if (n->value("name", "") == name) return n;
  }
  return nullptr;
}

// The text a dumped object's Text component shows, or "<no text>".
inline std::string TextOf(const nlohmann::json& node) {
  const nlohmann::json* text = Component(node, "Text");
  return text != nullptr ? text->value("text", "") : "<no text>";
}

// The text of the first object named `name` in a dump, or "<none>" when there is no such object.
inline std::string TextOf(const nlohmann::json& tree, const std::string& name) {
  const nlohmann::json* node = Find(tree, name);
  return node != nullptr ? TextOf(*node) : "<none>";
}

}  // namespace sparkbot::test
