// The debug log: plain text lines at one level, written to the sinks chosen at start.
// Registered secrets are masked before any sink sees a line. A warning is a log line the player
// should see even when the log goes elsewhere: it also reaches stderr, once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(std::string_view line) = 0;
  // Makes what was written durable; the engine calls it once a frame.
  virtual void Flush() {}
};

// Writes each line to stderr.
class StderrLogSink : public LogSink {
 public:
  void Write(std::string_view line) override;
};

// Appends each line to a file, flushed once a frame (and at every warning), so a crash loses at
// most the last frame's lines. With a size
// limit the file is rotated once it passes it: the old lines move to "<path>.1" (replacing an
// older one) and a new file begins, so a long session keeps at most about twice the limit.
class FileLogSink : public LogSink {
 public:
  explicit FileLogSink(const std::string& path, std::uint64_t rotateAtBytes = 0);
  ~FileLogSink() override;
  bool IsOpen() const { return file_ != nullptr; }
  void Write(std::string_view line) override;
  void Flush() override;

 private:
  void Rotate();

  std::string path_;
  std::uint64_t rotateAt_ = 0;
  std::uint64_t size_ = 0;
  std::FILE* file_ = nullptr;
};

// Keeps the most recent lines in memory, numbered from 0 since the sink was made, so a
// reader can ask for everything after a mark. Old lines fall off past the capacity.
class MemoryLogSink : public LogSink {
 public:
  explicit MemoryLogSink(std::size_t capacity = 200000) : capacity_(capacity) {}
  void Write(std::string_view line) override;
  // Number of lines ever written; a mark for LinesSince.
  std::uint64_t Count() const { return first_ + lines_.size(); }
  std::vector<std::string> LinesSince(std::uint64_t mark) const;
  std::vector<std::string> Lines() const { return LinesSince(0); }
  bool Contains(std::string_view text) const;
  void Clear();

 private:
  std::size_t capacity_;
  std::uint64_t first_ = 0;
  std::deque<std::string> lines_;
};

// Lines may come from any thread (a start installs the game while its window opens): each is
// written whole, one at a time.
class Log {
 public:
  void AddSink(std::shared_ptr<LogSink> sink);
  void ClearSinks() {
    std::lock_guard lock(mutex_);
    sinks_.clear();
    stderrSink_ = false;
  }
  // Any later line containing the secret has it replaced by "***" before it is written.
  void AddSecret(std::string secret);
  void Write(std::string_view line);
  // Writes the line to the sinks and, unless one of them is stderr already, to stderr as
  // "sparkbot: <line>" (masked the same way).
  void Warn(std::string_view line);
  void Flush();
  bool HasSinks() const {
    std::lock_guard lock(mutex_);
    return !sinks_.empty();
  }

 private:
  std::string_view Masked(std::string_view line);

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<LogSink>> sinks_;
  bool stderrSink_ = false;
  std::vector<std::string> secrets_;
  std::string scratch_;
};

}  // namespace platform
