// A thread with an explicit stack size (the start-up builds the application context on one with
// 8 MiB). Starting it can fail, and the failure is reported instead of aborting the process.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "support/result.h"

namespace tessarka::platform {

struct ThreadOptions {
    std::string name;            // shown by debuggers; cut to 15 bytes
    std::size_t stack_size = 0;  // bytes; 0 = the system default
};

class Thread {
  public:
    Thread() = default;
    Thread(Thread&&) noexcept;
    Thread& operator=(Thread&&) noexcept;
    ~Thread();  // joins when still joinable

    bool joinable() const;
    // Waits for the job; answers an error when the job ended with an exception (its what() text,
    // "unknown exception" otherwise).
    Status join();

    struct State;

  private:
    friend Result<Thread> start_thread(const ThreadOptions&, std::function<void()>);
    std::unique_ptr<State> state_;
};

// Starts `job` on a new thread; answers the system's error text when it cannot be created.
Result<Thread> start_thread(const ThreadOptions& options, std::function<void()> job);

}  // namespace tessarka::platform
