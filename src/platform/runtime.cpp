/*
 * Runs jobs on two thread pools that share one pending count and one stop flag. Spawning counts a
 * job before it is queued, and a guard held by the queued handler lowers the count when the
 * handler is destroyed, whether or not the job ran.
 */
#include "platform/runtime.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/guarded.h"

namespace tessarka::platform {

struct Runtime::Impl {
    // Declared before the pools: the pools' destruction drops queued jobs, whose guards use these.
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t pending = 0;
    bool stopped = false;

    asio::thread_pool workers;
    asio::thread_pool blocking;

    Impl(std::size_t w, std::size_t b) : workers(w), blocking(b) {}

    // Counts a job as pending from its spawn until it ran or was dropped.
    struct Pending {
        Impl* impl;
        ~Pending() {
            std::lock_guard lock(impl->mutex);
            --impl->pending;
            impl->idle.notify_all();
        }
    };

    TaskHandle post(asio::thread_pool& pool, std::function<void()> job) {
        auto aborted = std::make_shared<std::atomic<bool>>(false);
        {
            std::lock_guard lock(mutex);
            if (stopped) {
                // After shutdown the job is discarded, and the caller can tell by aborted() being
                // true from the start.
                aborted->store(true);
                return TaskHandle(aborted);
            }
            ++pending;
        }
        auto guard = std::make_shared<Pending>(this);
        asio::post(pool, [aborted, guard, job = std::move(job)]() {
            // Checked once, just before the job starts; a later abort() only changes what the job
            // can poll.
            if (aborted->load()) return;
            run_guarded("[runtime] task", job);
        });
        return TaskHandle(aborted);
    }
};

Runtime::Runtime(std::size_t workers, std::size_t blocking_threads) {
    // hardware_concurrency() may answer 0 when unknown; that and 1 both give 2 workers, 8 gives 8.
    if (workers == 0) workers = std::max<std::size_t>(2, std::thread::hardware_concurrency());
    if (blocking_threads == 0) blocking_threads = 1;
    impl_ = std::make_unique<Impl>(workers, blocking_threads);
}

Runtime::~Runtime() {
    shutdown();
}

TaskHandle Runtime::spawn(std::function<void()> job) {
    return impl_->post(impl_->workers, std::move(job));
}

TaskHandle Runtime::spawn_blocking(std::function<void()> job) {
    return impl_->post(impl_->blocking, std::move(job));
}

void Runtime::wait_idle() {
    std::unique_lock lock(impl_->mutex);
    // The stop flag also ends the wait, since jobs left in a stopped pool may stay counted until
    // the pool is destroyed.
    impl_->idle.wait(lock, [&] { return impl_->pending == 0 || impl_->stopped; });
}

void Runtime::shutdown() {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->stopped) return;
        impl_->stopped = true;
        impl_->idle.notify_all();
    }
    // Both pools stop before either is joined, so neither starts queued work during the wait. The
    // mutex must be free by now: finishing jobs take it to lower the count.
    impl_->workers.stop();
    impl_->blocking.stop();
    impl_->workers.join();
    impl_->blocking.join();
}

}  // namespace tessarka::platform
