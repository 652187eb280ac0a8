// The persistent map from a string key to an int, a float or a string. Each key has one type:
// reading it as another type gives the caller's default, as an absent key does.
//
// A write (and a delete) returns true once it is stored. It returns false when the store could not
// keep it, and then nothing changed: later reads give the value from before. WriteProblem() says
// why the last write failed, in words for the player, and is empty again once a write succeeds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  virtual int ReadInt(const std::string& key, int defaultValue = 0) const = 0;
  virtual bool WriteInt(const std::string& key, int value) = 0;
  virtual float ReadFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
  virtual bool WriteFloat(const std::string& key, float value) = 0;
  virtual std::string ReadString(const std::string& key, const std::string& defaultValue = "") const = 0;
  virtual bool WriteString(const std::string& key, const std::string& value) = 0;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual bool DeleteKey(const std::string& key) = 0;
  virtual bool DeleteAll() = 0;
  virtual const std::string& WriteProblem() const = 0;
  // The folder the values are kept in, for the player to see; empty when they live in memory.
  virtual std::string Location() const { return {}; }

  // Every key with its value, in key order (for the driver's dump and tests).
  using Value = std::variant<int, float, std::string>;
  virtual std::map<std::string, Value> Snapshot() const = 0;

  // Reads asked of the store since it was made: every ReadInt, ReadFloat, ReadString, HasKey and
  // Snapshot. A frame in which nothing was written should add none (see KeptSetting).
  std::uint64_t Reads() const { return reads_; }
  // Stored writes and deletes since the store was made. LastChangeOf(key) is the count at the
  // latest one that touched `key` (a write or delete of it, or a delete of everything), 0 when
  // none has: a value read when Changes() was N is still the stored one while that is <= N.
  std::uint64_t Changes() const { return changes_; }
  std::uint64_t LastChangeOf(const std::string& key) const {
    auto it = changedAt_.find(key);
    return std::max(clearedAt_, it != changedAt_.end() ? it->second : 0);
  }

 protected:
  void CountRead() const { ++reads_; }
  // After a write or delete of `key` was stored; after everything was deleted.
  void CountChange(const std::string& key) { changedAt_[key] = ++changes_; }
  void CountClear() { clearedAt_ = ++changes_; }

 private:
  mutable std::uint64_t reads_ = 0;
  std::uint64_t changes_ = 0;
  std::uint64_t clearedAt_ = 0;
  std::unordered_map<std::string, std::uint64_t> changedAt_;
};

// A setting a script reads while it runs (at every step of a ramp, every frame): read from the
// store once, and again only after a write or delete touched its key, so a frame that changes
// nothing of it reads nothing. The one rule for every such script: hold a KeptSetting, never call
// Read* from a frame.
template <class T>
class KeptSetting {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, std::string>);

 public:
  KeptSetting(std::string key, T fallback) : key_(std::move(key)), fallback_(std::move(fallback)) {}

  const T& Get(const PreferenceStore& store) {
    if (&store == store_ && store.Changes() == seen_) return value_;
    // Something was written since: read again only when it touched this key.
    if (&store != store_ || store.LastChangeOf(key_) > seen_) {
      if constexpr (std::is_same_v<T, int>) {
        value_ = store.ReadInt(key_, fallback_);
      } else if constexpr (std::is_same_v<T, float>) {
        value_ = store.ReadFloat(key_, fallback_);
      } else {
        value_ = store.ReadString(key_, fallback_);
      }
      store_ = &store;
    }
    seen_ = store.Changes();
    return value_;
  }

 private:
  std::string key_;
  T fallback_;
  T value_{};
  const PreferenceStore* store_ = nullptr;
  std::uint64_t seen_ = 0;
};

// Keeps everything in memory; for unit tests. Setting `failWrites` makes every write fail with
// that text as its problem, as a full disk would, until it is cleared.
class MemoryPreferenceStore : public PreferenceStore {
 public:
  int ReadInt(const std::string& key, int defaultValue = 0) const override;
  bool WriteInt(const std::string& key, int value) override { return Store(key, value); }
  float ReadFloat(const std::string& key, float defaultValue = 0.0f) const override;
  bool WriteFloat(const std::string& key, float value) override { return Store(key, value); }
  std::string ReadString(const std::string& key, const std::string& defaultValue = "") const override;
  bool WriteString(const std::string& key, const std::string& value) override { return Store(key, value); }
  bool HasKey(const std::string& key) const override {
    CountRead();
    return values_.count(key) != 0;
  }
  bool DeleteKey(const std::string& key) override;
  bool DeleteAll() override;
  const std::string& WriteProblem() const override { return problem_; }
  std::map<std::string, Value> Snapshot() const override {
    CountRead();
    return values_;
  }

  std::string failWrites;

 private:
  bool Store(const std::string& key, Value value);
  bool Allowed();

  std::map<std::string, Value> values_;
  std::string problem_;
};

}  // namespace platform
