// The in-memory preference store.
#include "platform/core/PreferenceStore.h"

#include <utility>

namespace platform {

// Holds preferences in a map of typed values. A read returns the default when the key is missing
// or holds another type; nothing is converted, so an int 3 read as a float gives the default.
// Changes ask Allowed first, and a refused one leaves both the values and the change counts as
// they were.
int MemoryPreferenceStore::ReadInt(const std::string& key, int defaultValue) const {
  CountRead();
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

float MemoryPreferenceStore::ReadFloat(const std::string& key, float defaultValue) const {
  CountRead();
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

std::string MemoryPreferenceStore::ReadString(const std::string& key, const std::string& defaultValue) const {
  CountRead();
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

// A non-empty failWrites refuses the change and becomes the reported problem; an allowed change
// clears the problem left by an earlier one.
bool MemoryPreferenceStore::Allowed() {
  problem_ = failWrites;
  return failWrites.empty();
}

bool MemoryPreferenceStore::Store(const std::string& key, Value value) {
  if (!Allowed()) return false;
  values_[key] = std::move(value);
  CountChange(key);
  return true;
}

bool MemoryPreferenceStore::DeleteKey(const std::string& key) {
  if (!Allowed()) return false;
  // Deleting a key that is not there still counts as a change and succeeds.
  values_.erase(key);
  CountChange(key);
  return true;
}

bool MemoryPreferenceStore::DeleteAll() {
  if (!Allowed()) return false;
  values_.clear();
  CountClear();
  return true;
}

}  // namespace platform
