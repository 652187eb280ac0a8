// Assets shipped under assets/: typed loaders per file extension, LoadAll over a folder in
// file-name order, Load of one asset by name, and assets registered in code by name (templates
// such as "Wipe", clips such as "ButtonClick").
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace platform {

class Log;

class ResourceStore {
 public:
  template <class T>
  using Loader = std::function<std::shared_ptr<T>(const std::filesystem::path& file, std::string& error)>;

  ResourceStore() = default;
  explicit ResourceStore(std::filesystem::path root, Log* log = nullptr)
      : root_(std::move(root)), log_(log) {}

  void SetRoot(std::filesystem::path root) {
    root_ = std::move(root);
    indexed_ = false;
  }
  const std::filesystem::path& Root() const { return root_; }
  void SetLog(Log* log) { log_ = log; }

  // Files with this extension (".json") under a folder load as T through the loader.
  template <class T>
  void RegisterLoader(const std::string& extension, Loader<T> loader) {
    auto erased = [loader = std::move(loader)](const std::filesystem::path& f, std::string& err) {
      return std::static_pointer_cast<void>(loader(f, err));
    };
    loaders_[std::type_index(typeid(T))].push_back({extension, std::move(erased)});
  }

  // Registers an asset made in code under a name.
  template <class T>
  void Register(const std::string& name, std::shared_ptr<T> asset) {
    named_[name] = Entry{std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(asset))};
  }

  // Every asset of type T in assets/<folder>, in file-name order. Files that fail to load are
  // skipped with a log line. Loaded files are cached.
  template <class T>
  std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
    std::vector<std::shared_ptr<T>> out;
    for (auto& p : LoadAllErased(folder, std::type_index(typeid(T))))
      out.push_back(std::static_pointer_cast<T>(p));
    return out;
  }

  // An asset by name: one registered in code, else the first file of that stem anywhere under
  // assets/ that T's loader accepts. Null when there is none or it is of another type.
  template <class T>
  std::shared_ptr<T> Load(const std::string& name) {
    return std::static_pointer_cast<T>(LoadErased(name, std::type_index(typeid(T))));
  }

  // The asset under a name when it is registered or was loaded already; never loads one.
  template <class T>
  std::shared_ptr<T> Loaded(const std::string& name) {
    return std::static_pointer_cast<T>(LoadedErased(name, std::type_index(typeid(T))));
  }
  // The files under assets/ whose stem is `name`, in path order (for a load made elsewhere).
  const std::vector<std::filesystem::path>& FilesNamed(const std::string& name);

  // Whether anything, of any type, is registered under the name.
  bool HasNamed(const std::string& name) const { return named_.count(name) != 0; }

 private:
  struct Entry {
    std::type_index type = std::type_index(typeid(void));
    std::shared_ptr<void> asset;
  };
  struct ErasedLoader {
    std::string extension;
    std::function<std::shared_ptr<void>(const std::filesystem::path&, std::string&)> load;
  };

  std::vector<std::shared_ptr<void>> LoadAllErased(const std::string& folder, std::type_index type);
  std::shared_ptr<void> LoadErased(const std::string& name, std::type_index type);
  std::shared_ptr<void> LoadedErased(const std::string& name, std::type_index type);
  std::shared_ptr<void> LoadFile(const std::filesystem::path& file, std::type_index type);
  void Report(const std::string& line);
  void BuildIndex();

  std::filesystem::path root_;
  Log* log_ = nullptr;
  std::map<std::type_index, std::vector<ErasedLoader>> loaders_;
  std::map<std::string, Entry> named_;
  std::map<std::pair<std::string, std::type_index>, std::shared_ptr<void>> cache_;
  // File stems under the root and their paths, built at the first load by name.
  std::map<std::string, std::vector<std::filesystem::path>> index_;
  bool indexed_ = false;
};

}  // namespace platform
