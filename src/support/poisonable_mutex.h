// PoisonableMutex<T>: a value behind a mutex that remembers a holder's failure.
//
// When an exception unwinds through a scope that holds the lock, the guard marks the mutex
// poisoned on its way out: the value may have been left half-changed. From then on every
// `lock()` answers the error text "state poisoned" (the lock is released again at once), so no
// caller works on such a value; callers that only skip their work test `ok()` and go on.
//
//     PoisonableMutex<TabsState> tabs;
//     auto guard = tabs.lock();
//     if (!guard.ok()) return Err(guard.error());   // "state poisoned"
//     (*guard)->active_tab = 3;
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

#include "support/result.h"

namespace tessarka {

inline constexpr const char* kStatePoisoned = "state poisoned";

template <typename T>
class PoisonableMutex {
  public:
    class Guard {
      public:
        Guard(Guard&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)),
              lock_(std::move(other.lock_)),
              exceptions_at_lock_(other.exceptions_at_lock_) {}
        Guard& operator=(Guard&&) = delete;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() {
            if (owner_ != nullptr && std::uncaught_exceptions() > exceptions_at_lock_) {
                owner_->poisoned_.store(true, std::memory_order_release);
            }
        }

        T& operator*() const noexcept { return owner_->value_; }
        T* operator->() const noexcept { return &owner_->value_; }

      private:
        friend class PoisonableMutex;
        Guard(PoisonableMutex* owner, std::unique_lock<std::mutex> lock)
            : owner_(owner), lock_(std::move(lock)), exceptions_at_lock_(std::uncaught_exceptions()) {}

        PoisonableMutex* owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_at_lock_;
    };

    PoisonableMutex() = default;
    template <typename... Args>
    explicit PoisonableMutex(std::in_place_t, Args&&... args) : value_(std::forward<Args>(args)...) {}
    PoisonableMutex(const PoisonableMutex&) = delete;
    PoisonableMutex& operator=(const PoisonableMutex&) = delete;

    // Waits for the lock; "state poisoned" when an earlier holder failed while holding it.
    Result<Guard> lock() {
        std::unique_lock<std::mutex> l(mutex_);
        if (is_poisoned()) return Err(kStatePoisoned);
        return Guard(this, std::move(l));
    }

    bool is_poisoned() const noexcept { return poisoned_.load(std::memory_order_acquire); }

  private:
    std::mutex mutex_;
    std::atomic<bool> poisoned_{false};
    T value_{};
};

}  // namespace tessarka
