// The persistent map from a string key to an int, a float or a string. Each key has one type:
// reading it as another type gives the caller's default, as an absent key does.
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
  virtual void WriteInt(const std::string& key, int value) = 0;
  virtual float ReadFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
  virtual void WriteFloat(const std::string& key, float value) = 0;
  virtual std::string ReadString(const std::string& key, const std::string& defaultValue = "") const = 0;
  virtual void WriteString(const std::string& key, const std::string& value) = 0;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual void DeleteAll() = 0;

  // Every key with its value, in key order (for the driver's dump and tests).
  using Value = std::variant<int, float, std::string>;
  virtual std::map<std::string, Value> Snapshot() const = 0;
};

// Keeps everything in memory; for unit tests.
class MemoryPreferenceStore : public PreferenceStore {
 public:
  int ReadInt(const std::string& key, int defaultValue = 0) const override;
  void WriteInt(const std::string& key, int value) override { values_[key] = value; }
  float ReadFloat(const std::string& key, float defaultValue = 0.0f) const override;
  void WriteFloat(const std::string& key, float value) override { values_[key] = value; }
  std::string ReadString(const std::string& key, const std::string& defaultValue = "") const override;
  void WriteString(const std::string& key, const std::string& value) override { values_[key] = value; }
  bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
  void DeleteKey(const std::string& key) override { values_.erase(key); }
  void DeleteAll() override { values_.clear(); }
  std::map<std::string, Value> Snapshot() const override { return values_; }

 private:
  std::map<std::string, Value> values_;
};

}  // namespace platform
