// Rendered clips on disk: a fixed header, the samples, and a checksum of both.
#include "platform/audio/ClipCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/CacheFile.h"

namespace platform {

namespace {

// 2: the checksum takes eight bytes a step (a scene's music is megabytes; a byte at a time, its
// check cost more than reading it). An entry of the first format reads as absent and is rendered
// and written again.
constexpr char kMagic[8] = {'S', 'B', 'C', 'L', 'I', 'P', '2', '\0'};
// Any change to the synthesiser can change what a recipe sounds like, so every build keys its
// own entries: the date and time this file was compiled, which a rebuild of the audio library
// renews.
constexpr char kBuild[] = __DATE__ " " __TIME__;
constexpr const char* kSuffix = ".clip";
constexpr std::uint64_t kMaxSamples = 48000ull * 2 * 600;  // ten minutes of stereo: more is damage

std::uint64_t Fnv(const void* data, std::size_t size, std::uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

struct Header {
  char magic[8];
  std::uint64_t key;
  std::uint32_t channels;
  std::uint32_t sampleRate;
  std::uint32_t loopable;
  std::uint32_t reserved;
  std::uint64_t samples;
};

}  // namespace

std::uint64_t ClipCache::KeyOf(std::string_view recipe) {
  return Fnv(recipe.data(), recipe.size(), Fnv(kBuild, sizeof kBuild));
}

std::filesystem::path ClipCache::FileOf(std::uint64_t key) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.clip", static_cast<unsigned long long>(key));
  return dir_ / name;
}

// `key` 0: any key (the one in the header is given back).
bool ClipCache::Read(const std::filesystem::path& file, std::uint64_t key, Entry& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  Header h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h) || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 ||
      (key != 0 && h.key != key) || (h.channels != 1 && h.channels != 2) || h.sampleRate < 1000 ||
      h.sampleRate > 192000 || h.samples > kMaxSamples || h.samples % h.channels != 0) {
    return false;
  }
  std::vector<float> samples(static_cast<std::size_t>(h.samples));
  std::uint64_t sum = 0;
  if (!in.read(reinterpret_cast<char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * sizeof(float))) ||
      !in.read(reinterpret_cast<char*>(&sum), sizeof sum)) {
    return false;
  }
  if (sum != cachefile::Checksum(samples.data(), samples.size() * sizeof(float), Fnv(&h, sizeof h)))
    return false;
  out = {h.key, static_cast<int>(h.channels), static_cast<int>(h.sampleRate), h.loopable != 0,
         std::move(samples)};
  return true;
}

void ClipCache::Used(std::uint64_t key) const {
  if (!firstFrame_.Done()) firstFrame_.Used(FileOf(key).filename().string());
}

std::shared_ptr<AudioClip> ClipCache::Find(std::uint64_t key, const std::string& name) const {
  if (!Enabled()) return nullptr;
  Entry e;
  auto ahead = std::find_if(ahead_.begin(), ahead_.end(), [&](const Entry& a) { return a.key == key; });
  if (ahead != ahead_.end()) {
    e = std::move(*ahead);
    ahead_.erase(ahead);
  } else if (!Read(FileOf(key), key, e)) {
    return nullptr;
  }
  Used(key);
  return std::make_shared<AudioClip>(name, e.channels, e.sampleRate, std::move(e.samples), e.loopable);
}

void ClipCache::ReadAhead() {
  if (!Enabled()) return;
  for (const std::string& line : cachefile::ReadFirstFrameList(dir_, kSuffix)) {
    if (ahead_.size() >= 64) break;
    unsigned long long key = 0;
    // Only this folder's own entry names: sixteen hex digits and ".clip".
    if (line.size() != 21 || std::sscanf(line.c_str(), "%16llx.clip", &key) != 1 || key == 0 ||
        line != FileOf(key).filename().string()) {
      continue;
    }
    Entry e;
    if (Read(FileOf(key), key, e)) ahead_.push_back(std::move(e));
  }
}

void ClipCache::FirstFrameDone() {
  if (!Enabled() || firstFrame_.Done()) return;
  std::vector<Entry>().swap(ahead_);
  firstFrame_.Keep(dir_, kSuffix);
}

void ClipCache::Keep(std::uint64_t key, const AudioClip& clip) const {
  if (!Enabled() || clip.samples.size() > kMaxSamples) return;
  Used(key);
  Write(key, clip);
}

void ClipCache::Write(std::uint64_t key, const AudioClip& clip) const {
  if (!Enabled() || clip.samples.size() > kMaxSamples) return;
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.key = key;
  h.channels = static_cast<std::uint32_t>(clip.channels);
  h.sampleRate = static_cast<std::uint32_t>(clip.sampleRate);
  h.loopable = clip.loopable ? 1 : 0;
  h.samples = clip.samples.size();
  const std::uint64_t sum =
      cachefile::Checksum(clip.samples.data(), clip.samples.size() * sizeof(float), Fnv(&h, sizeof h));
  // Written beside and renamed into place, so a reader never sees half an entry.
  const std::filesystem::path file = FileOf(key);
  cachefile::WriteEntry(file, &h, sizeof h, clip.samples.data(), clip.samples.size() * sizeof(float), &sum,
                        sizeof sum);
}

}  // namespace platform
