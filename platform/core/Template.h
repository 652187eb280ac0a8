// Templates are recipes: a named function that builds an object tree. Creating from a template
// (Engine::Instantiate) places the root, then runs the new objects' OnCreated/OnActivated at once.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Engine;
class GameObject;

class Template {
 public:
  // Builds the tree and returns its root. The engine holds the hooks back until the recipe ends.
  using Recipe = std::function<GameObject*(Engine&)>;

  Template() = default;
  Template(std::string name, Recipe recipe)
      : data_(std::make_shared<const Data>(Data{std::move(name), std::move(recipe)})) {}

  explicit operator bool() const { return data_ != nullptr; }
  const std::string& Name() const {
    static const std::string none;
    return data_ ? data_->name : none;
  }
  GameObject* Build(Engine& engine) const { return data_ ? data_->recipe(engine) : nullptr; }
  bool operator==(const Template& o) const { return data_ == o.data_; }

 private:
  struct Data {
    std::string name;
    Recipe recipe;
  };
  std::shared_ptr<const Data> data_;
};

}  // namespace platform
