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
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/CacheFile.h"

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
  // Keep in two halves, for a clip rendered on a worker thread: Used on the main thread (it
  // goes on this start's first-frame list), Write on any (it touches only the entry's file).
  void Used(std::uint64_t key) const;
  void Write(std::uint64_t key, const AudioClip& clip) const;
  const std::filesystem::path& Folder() const { return dir_; }

  // Reads the entries the last start's first frame used (its first-frame list), checked as Find
  // checks them; Find then gives them out without reading. A start does this while its window
  // opens.
  void ReadAhead();
  // The first frame is over: the entries found or kept so far become the first-frame list,
  // written when it differs from the one on disk; entries read ahead and not asked for are let go.
  void FirstFrameDone();

 private:
  struct Entry {
    std::uint64_t key = 0;
    int channels = 1, sampleRate = 0;
    bool loopable = false;
    std::vector<float> samples;
  };
  std::filesystem::path FileOf(std::uint64_t key) const;
  static bool Read(const std::filesystem::path& file, std::uint64_t key, Entry& out);

  std::filesystem::path dir_;
  mutable std::vector<Entry> ahead_;
  mutable cachefile::FirstFrameRecord firstFrame_;
};

}  // namespace platform
