// The persistent map from a string key to an int, a float or a string. Each key has one type:
// reading it as another type gives the caller's default, as an absent key does.
//
// A write (and a delete) returns true once it is stored. It returns false when the store could not
// keep it, and then nothing changed: later reads give the value from before. WriteProblem() says
// why the last write failed, in words for the player, and is empty again once a write succeeds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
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
  bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
  bool DeleteKey(const std::string& key) override;
  bool DeleteAll() override;
  const std::string& WriteProblem() const override { return problem_; }
  std::map<std::string, Value> Snapshot() const override { return values_; }

  std::string failWrites;

 private:
  bool Store(const std::string& key, Value value);
  bool Allowed();

  std::map<std::string, Value> values_;
  std::string problem_;
};

}  // namespace platform
