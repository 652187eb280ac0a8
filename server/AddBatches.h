// Adds that arrive while others are being committed wait, and go into the next transaction
// together: one commit (one sync to disk, one round trip to the database) then acknowledges them
// all. No add returns before its batch is committed or has failed.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace scores {

struct PendingAdd {
  const std::string& name;
  long long score;
  bool ok = false;
  std::string error;  // set by the commit when it fails
};

class AddBatches {
 public:
  // At most `committers` batches are committed at once.
  explicit AddBatches(int committers = 1) : committers_(committers < 1 ? 1 : committers) {}

  // Queues the add and returns once its batch is done; `commit` is called on some caller's
  // thread with a whole batch, oldest first, and sets each add's `ok` and `error`.
  template <typename Commit>
  bool Add(const std::string& name, long long score, std::string& error, Commit&& commit) {
    Waiting mine{{name, score}};
    std::unique_lock lock(mutex_);
    queue_.push_back(&mine);
    while (!mine.done) {
      if (mine.taken || committing_ >= committers_) {
        // Each add waits on its own signal, so a finished batch wakes only its own adds and
        // the one add that leads the next batch.
        mine.wake.wait(lock);
        continue;
      }
      ++committing_;
      std::vector<Waiting*> taken;
      taken.swap(queue_);
      std::vector<PendingAdd*> batch;
      batch.reserve(taken.size());
      for (Waiting* w : taken) {
        w->taken = true;
        batch.push_back(&w->add);
      }
      lock.unlock();
      commit(batch);
      lock.lock();
      --committing_;
      for (Waiting* w : taken) {
        w->done = true;
        if (w != &mine) w->wake.notify_one();
      }
      if (!queue_.empty()) queue_.front()->wake.notify_one();
    }
    if (!mine.add.ok) error = mine.add.error;
    return mine.add.ok;
  }

  // Adds waiting for a batch, not yet in one.
  std::size_t Queued() {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }

 private:
  struct Waiting {
    PendingAdd add;
    bool taken = false;  // in a batch being committed
    bool done = false;
    std::condition_variable wake;
  };
  std::mutex mutex_;
  std::vector<Waiting*> queue_;  // not yet in a batch, oldest first
  const int committers_;
  int committing_ = 0;
};

}  // namespace scores
