// The resource store over assets/.
#include "platform/core/ResourceStore.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "platform/core/Log.h"

namespace platform {

namespace fs = std::filesystem;

void ResourceStore::Report(const std::string& line) {
  if (log_ != nullptr) log_->Write(line);
}

// The cache key pairs the path with the type, so one file loaded as two types has two entries.
// Only successes are stored: a file that failed is tried, and logged, again on the next request.
std::shared_ptr<void> ResourceStore::LoadFile(const fs::path& file, std::type_index type) {
  auto key = std::make_pair(file.string(), type);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto lit = loaders_.find(type);
  if (lit == loaders_.end()) return nullptr;
  for (const auto& loader : lit->second) {
    if (file.extension() != loader.extension) continue;
    std::string error;
    std::shared_ptr<void> asset;
    // A damaged asset is one log line and no asset, whatever the loader met on the way.
    try {
      asset = loader.load(file, error);
    } catch (const std::exception& e) {
      error = e.what();
      asset = nullptr;
    }
    // The first loader whose extension matches decides; after its failure no later loader is
    // tried.
    if (!asset) {
      Report("could not load asset " + file.filename().string() + ": " +
             (error.empty() ? "unreadable" : error));
      return nullptr;
    }
    cache_[key] = asset;
    return asset;
  }
  return nullptr;
}

// Looks only at the folder's own files, not its subfolders. A missing folder gives an empty list,
// and files that do not load are left out.
std::vector<std::shared_ptr<void>> ResourceStore::LoadAllErased(const std::string& folder,
                                                                std::type_index type) {
  std::vector<std::shared_ptr<void>> out;
  std::error_code ec;
  fs::path dir = root_ / folder;
  if (!fs::is_directory(dir, ec)) return out;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.is_regular_file(ec)) files.push_back(entry.path());
  }
  // Directory iteration has no set order, so sorting by file name makes the result repeatable.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().string() < b.filename().string();
  });
  for (const auto& f : files) {
    if (auto asset = LoadFile(f, type)) out.push_back(std::move(asset));
  }
  return out;
}

void ResourceStore::BuildIndex() {
  // One walk of the tree, so a load by name does not scan the folders again.
  index_.clear();
  // Set before the root is checked, so a missing root leaves an empty index instead of a new check
  // on every load.
  indexed_ = true;
  std::error_code ec;
  if (!fs::is_directory(root_, ec)) return;
  // The error_code forms keep a failed step from throwing; the walk ends there and keeps what it
  // had found.
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Keyed without folder or extension: ui/icon.png and sfx/icon.wav both land under "icon".
    if (it->is_regular_file(ec)) index_[it->path().stem().string()].push_back(it->path());
  }
  for (auto& [stem, paths] : index_) std::sort(paths.begin(), paths.end());
}

// An entry in named_ hides files of the same name, even when its type differs and the answer is
// null.
std::shared_ptr<void> ResourceStore::LoadErased(const std::string& name, std::type_index type) {
  if (auto it = named_.find(name); it != named_.end()) {
    return it->second.type == type ? it->second.asset : nullptr;
  }
  auto lit = loaders_.find(type);
  if (lit == loaders_.end()) return nullptr;
  if (!indexed_) BuildIndex();
  auto found = index_.find(name);
  if (found == index_.end()) return nullptr;
  const std::vector<fs::path>& matches = found->second;
  // Files that no loader of this type takes, or that fail to load, give null, and the next path in
  // sorted order is tried.
  for (const auto& f : matches) {
    if (auto asset = LoadFile(f, type)) return asset;
  }
  return nullptr;
}

// Never loads an asset, though the first call may walk the tree to build the index.
std::shared_ptr<void> ResourceStore::LoadedErased(const std::string& name, std::type_index type) {
  if (auto it = named_.find(name); it != named_.end()) {
    return it->second.type == type ? it->second.asset : nullptr;
  }
  for (const auto& f : FilesNamed(name)) {
    if (auto it = cache_.find(std::make_pair(f.string(), type)); it != cache_.end()) return it->second;
  }
  return nullptr;
}

// The reference points into index_, so it must not be kept across a BuildIndex.
const std::vector<fs::path>& ResourceStore::FilesNamed(const std::string& name) {
  static const std::vector<fs::path> none;
  if (!indexed_) BuildIndex();
  auto found = index_.find(name);
  return found == index_.end() ? none : found->second;
}

}  // namespace platform
