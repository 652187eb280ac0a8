#include "platform/desktop/DriverPreload.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/core/CacheFile.h"

namespace platform {

namespace {

constexpr std::size_t kMaxLibraries = 256;
constexpr std::size_t kMaxPath = 4096;

int AddLoaded(dl_phdr_info* info, std::size_t, void* out) {
  const char* name = info->dlpi_name;
  if (name != nullptr && name[0] == '/') static_cast<std::vector<std::string>*>(out)->emplace_back(name);
  return 0;
}

// Only root may change it: a regular file (or folder) owned by root that its group and others
// cannot write.
bool RootOnly(const std::filesystem::path& p, bool folder) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return false;
  const bool kind = folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
  return kind && st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A library the loader would take from the system: nobody but root could have put it there.
bool SystemLibrary(const std::string& path) {
  if (path.empty() || path.size() > kMaxPath || path[0] != '/') return false;
  const std::filesystem::path p(path);
  return RootOnly(p, false) && RootOnly(p.parent_path(), true);
}

}  // namespace

std::vector<std::string> LoadedLibraries() {
  std::vector<std::string> out;
  dl_iterate_phdr(&AddLoaded, &out);
  return out;
}

std::vector<std::string> ReadDriverList(const std::filesystem::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  std::string line;
  while (out.size() < kMaxLibraries && std::getline(in, line)) {
    if (SystemLibrary(line) && std::find(out.begin(), out.end(), line) == out.end()) out.push_back(line);
  }
  return out;
}

bool WriteDriverList(const std::filesystem::path& file, const std::vector<std::string>& libraries) {
  std::string text;
  for (const std::string& l : libraries) text += l + '\n';
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  return cachefile::WriteEntry(file, nullptr, 0, text.data(), text.size());
}

DriverListChange DecideDriverList(const std::vector<std::string>& listed,
                                  const std::vector<std::string>& loaded) {
  if (loaded.empty()) return DriverListChange::Keep;
  if (listed.empty()) return DriverListChange::Write;
  for (const std::string& l : loaded) {
    if (std::find(listed.begin(), listed.end(), l) == listed.end()) return DriverListChange::Drop;
  }
  return DriverListChange::Keep;
}

DriverPreload::~DriverPreload() {
  if (opening_.valid()) opening_.wait();
}

void DriverPreload::Start(const std::filesystem::path& file) {
  if (file.empty()) return;
  started_ = true;
  file_ = file;
  for (std::string& l : LoadedLibraries()) before_.insert(std::move(l));
  listed_ = ReadDriverList(file);
  if (listed_.empty()) return;
  opening_ = std::async(std::launch::async, [list = listed_] {
    // The last loaded first: each one's own needs are then mostly in already, so the loader's
    // lock, which the main thread may want meanwhile, is held for one library at a time. The
    // handles are kept: the context holds these libraries until the process ends anyway.
    for (auto it = list.rbegin(); it != list.rend(); ++it) dlopen(it->c_str(), RTLD_NOW | RTLD_LOCAL);
  });
}

void DriverPreload::Finish() {
  if (!started_) return;
  started_ = false;
  if (opening_.valid()) opening_.wait();
  std::vector<std::string> loaded;
  for (std::string& l : LoadedLibraries()) {
    if (before_.count(l) == 0 && SystemLibrary(l) && loaded.size() < kMaxLibraries)
      loaded.push_back(std::move(l));
  }
  switch (DecideDriverList(listed_, loaded)) {
    case DriverListChange::Write:
      WriteDriverList(file_, loaded);
      break;
    case DriverListChange::Drop: {
      std::error_code ec;
      std::filesystem::remove(file_, ec);
      break;
    }
    case DriverListChange::Keep:
      break;
  }
}

}  // namespace platform
