// The debug log and its sinks.
#include "platform/core/Log.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform {

// Passes log lines to the sinks. Log takes its mutex, masks the line once and hands the same view
// to each sink in turn; the file sink counts its bytes to know when to rotate, and the memory sink
// numbers its lines. The sinks take no lock themselves and rely on Log's. A masked view may point
// into scratch_, so it holds only until the next masking, and a sink must copy what it keeps.
void StderrLogSink::Write(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

FileLogSink::FileLogSink(const std::string& path, std::uint64_t rotateAtBytes)
    : path_(path), rotateAt_(rotateAtBytes) {
  file_ = std::fopen(path.c_str(), "a");
  if (file_ != nullptr) {
    long at = std::ftell(file_);
    // ftell gives -1 on failure, which as an unsigned size would look enormous and force a
    // rotation, so it counts as 0.
    size_ = at > 0 ? static_cast<std::uint64_t>(at) : 0;
    if (rotateAt_ > 0 && size_ >= rotateAt_) Rotate();
  }
}

// Needs an open file, which both callers have checked. Closing comes before the rename because
// some systems refuse to rename an open file. If reopening fails, file_ is null and later writes
// are dropped.
void FileLogSink::Rotate() {
  std::fclose(file_);  // flushes
  std::error_code ec;
  std::filesystem::rename(path_, path_ + ".1", ec);
  // If the rename failed the file is emptied instead: the log never grows past its bound.
  file_ = std::fopen(path_.c_str(), ec ? "w" : "a");
  size_ = 0;
}

FileLogSink::~FileLogSink() {
  if (file_ != nullptr) std::fclose(file_);
}

void FileLogSink::Write(std::string_view line) {
  if (file_ == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  size_ += line.size() + 1;
  // Checked after the write, so a line is never split: with a limit of 100 and 95 bytes written, a
  // 9-character line brings the file to 105 and then rotates it.
  if (rotateAt_ > 0 && size_ >= rotateAt_) Rotate();
}

void FileLogSink::Flush() {
  if (file_ != nullptr) std::fflush(file_);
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
  // Numbering continues across a clear, so marks taken earlier stay meaningful.
  first_ += lines_.size();
  lines_.clear();
}

void Log::AddSecret(std::string secret) {
  std::lock_guard lock(mutex_);
  // An empty secret would match at every position, and Masked would insert stars without end.
  if (!secret.empty()) secrets_.push_back(std::move(secret));
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(mutex_);
  if (dynamic_cast<StderrLogSink*>(sink.get()) != nullptr) stderrSink_ = true;
  sinks_.push_back(std::move(sink));
}

std::string_view Log::Masked(std::string_view line) {
  if (secrets_.empty()) return line;
  scratch_.assign(line);
  for (const auto& s : secrets_) {
    // The search resumes after the three stars, so a secret that itself consists of stars cannot
    // match its own mask forever.
    for (std::size_t pos = scratch_.find(s); pos != std::string::npos; pos = scratch_.find(s, pos + 3)) {
      scratch_.replace(pos, s.size(), "***");
    }
  }
  return scratch_;
}

void Log::Write(std::string_view line) {
  std::lock_guard lock(mutex_);
  if (sinks_.empty()) return;
  std::string_view out = Masked(line);
  for (auto& sink : sinks_) sink->Write(out);
}

void Log::Flush() {
  std::lock_guard lock(mutex_);
  for (auto& sink : sinks_) sink->Flush();
}

// Does the work of Write and Flush inline because the mutex is not recursive and calling them here
// would deadlock. There is no early return without sinks, as the line must still reach stderr.
void Log::Warn(std::string_view line) {
  std::lock_guard lock(mutex_);
  std::string_view out = Masked(line);
  for (auto& sink : sinks_) {
    sink->Write(out);
    sink->Flush();
  }
  if (!stderrSink_) {
    std::fputs("sparkbot: ", stderr);
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fputc('\n', stderr);
  }
}

}  // namespace platform
