// The debug log and its sinks.
#include "platform/core/Log.h"

#include <algorithm>

namespace platform {

void StderrLogSink::Write(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

FileLogSink::FileLogSink(const std::string& path) {
  file_ = std::fopen(path.c_str(), "a");
}

FileLogSink::~FileLogSink() {
  if (file_ != nullptr) std::fclose(file_);
}

void FileLogSink::Write(std::string_view line) {
  if (file_ == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

void MemoryLogSink::Write(std::string_view line) {
  lines_.emplace_back(line);
  while (lines_.size() > capacity_) {
    lines_.pop_front();
    ++first_;
  }
}

std::vector<std::string> MemoryLogSink::LinesSince(std::uint64_t mark) const {
  std::vector<std::string> out;
  std::uint64_t start = std::max(mark, first_);
  for (std::uint64_t i = start; i < Count(); ++i) out.push_back(lines_[i - first_]);
  return out;
}

bool MemoryLogSink::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

void MemoryLogSink::Clear() {
  first_ += lines_.size();
  lines_.clear();
}

void Log::AddSecret(std::string secret) {
  if (!secret.empty()) secrets_.push_back(std::move(secret));
}

void Log::Write(std::string_view line) {
  if (sinks_.empty()) return;
  std::string_view out = line;
  if (!secrets_.empty()) {
    scratch_.assign(line);
    for (const auto& s : secrets_) {
      for (std::size_t pos = scratch_.find(s); pos != std::string::npos; pos = scratch_.find(s, pos + 3)) {
        scratch_.replace(pos, s.size(), "***");
      }
    }
    out = scratch_;
  }
  for (auto& sink : sinks_) sink->Write(out);
}

}  // namespace platform
