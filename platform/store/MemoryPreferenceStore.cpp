// The in-memory preference store.
#include "platform/store/PreferenceStore.h"

namespace platform {

int MemoryPreferenceStore::ReadInt(const std::string& key, int defaultValue) const {
  // find adds nothing for an absent key, so a read never changes what HasKey and Snapshot report.
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

float MemoryPreferenceStore::ReadFloat(const std::string& key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // get_if wants the exact type: after WriteInt of 3 it gives null, and the default comes back,
  // not 3.0.
  const float* v = std::get_if<float>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

std::string MemoryPreferenceStore::ReadString(const std::string& key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const std::string* v = std::get_if<std::string>(&it->second);
  // Returns a copy, so a later write or delete leaves the caller's string alone.
  return v != nullptr ? *v : defaultValue;
}

}  // namespace platform
