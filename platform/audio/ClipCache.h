// Rendered clips kept on disk between launches, so a scene whose music takes tens of
// milliseconds to synthesise starts from a file read instead. A clip is keyed by a hash of its
// recipe's text and of this build of the synthesiser; a damaged, stale or unreadable entry is
// ignored (and rewritten after the clip is rendered again), never trusted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace platform {

class ClipCache {
 public:
  // No folder: nothing is kept (the default, and every test's).
  explicit ClipCache(std::filesystem::path dir = {}) : dir_(std::move(dir)) {}
  bool Enabled() const { return !dir_.empty(); }

  // The key of a recipe's text for this build of the synthesiser.
  static std::uint64_t KeyOf(std::string_view recipe);
  // The clip kept under `key`, named `name`; null when there is none or it is damaged.
  std::shared_ptr<AudioClip> Find(std::uint64_t key, const std::string& name) const;
  // Keeps `clip` under `key`; a failure only means the next start renders it again.
  void Keep(std::uint64_t key, const AudioClip& clip) const;

 private:
  std::filesystem::path FileOf(std::uint64_t key) const;
  std::filesystem::path dir_;
};

}  // namespace platform
