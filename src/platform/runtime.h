// The async runtime: worker threads for tasks, and a separate pool for blocking work (file and
// network I/O) so that blocking jobs cannot starve the workers. Each application owns one
// (`App::runtime()`); destroying it waits for the jobs already started and drops the rest.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

namespace tessarka::platform {

// Handle of a spawned job. abort() keeps a job that has not started from running; a running job
// is not interrupted (it can poll aborted()).
class TaskHandle {
  public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<std::atomic<bool>> flag) : aborted_(std::move(flag)) {}
    void abort() const {
        if (aborted_) aborted_->store(true);
    }
    bool aborted() const { return aborted_ && aborted_->load(); }

  private:
    std::shared_ptr<std::atomic<bool>> aborted_;
};

class Runtime {
  public:
    // 0 workers = one per hardware thread (at least 2).
    explicit Runtime(std::size_t workers = 0, std::size_t blocking_threads = 4);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    TaskHandle spawn(std::function<void()> job);
    TaskHandle spawn_blocking(std::function<void()> job);

    // Waits until every job spawned so far has run (or was skipped after abort()).
    void wait_idle();
    // Stops accepting jobs, waits for the running ones, drops the queued ones. Idempotent.
    void shutdown();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessarka::platform
