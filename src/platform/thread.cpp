/*
 * Runs a job on a POSIX thread and hands its failure to whoever joins. The new thread and the
 * Thread object share one heap-allocated State, whose address stays the same when the Thread is
 * moved.
 */
#include "platform/thread.h"

#include <pthread.h>

#include <exception>

#include "support/fs.h"

namespace tessarka::platform {

struct Thread::State {
    pthread_t id{};
    bool joinable = false;
    std::string name;
    std::function<void()> job;
    bool failed = false;
    std::string error;
};

namespace {

void* trampoline(void* arg) {
    auto* state = static_cast<Thread::State*>(arg);
    // Linux allows 15 bytes plus the terminator and rejects longer names.
    if (!state->name.empty()) pthread_setname_np(pthread_self(), state->name.substr(0, 15).c_str());
    try {
        state->job();
    } catch (const std::exception& e) {
        state->failed = true;
        state->error = e.what();
    } catch (...) {
        state->failed = true;
        state->error = "unknown exception";
    }
    // Destroys what the job captured on this thread, before join() can return.
    state->job = nullptr;
    return nullptr;
}

}  // namespace

Thread::Thread(Thread&&) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        // The running thread still uses the old State, so it must finish before that State is
        // replaced.
        if (joinable()) (void)join();
        state_ = std::move(other.state_);
    }
    return *this;
}

Thread::~Thread() {
    if (joinable()) (void)join();
}

bool Thread::joinable() const {
    return state_ && state_->joinable;
}

Status Thread::join() {
    if (!joinable()) return Err("thread is not joinable");
    const int rc = pthread_join(state_->id, nullptr);
    // Cleared even when the join failed, so the destructor does not try again.
    state_->joinable = false;
    if (rc != 0) return Err(os_error_text(rc));
    // Needs no lock: a successful pthread_join makes the thread's writes visible here.
    if (state_->failed) return Err(state_->error);
    return Ok();
}

Result<Thread> start_thread(const ThreadOptions& options, std::function<void()> job) {
    auto state = std::make_unique<Thread::State>();
    state->name = options.name;
    state->job = std::move(job);
    pthread_attr_t attr;
    if (const int rc = pthread_attr_init(&attr); rc != 0) return Err(os_error_text(rc));
    int rc = 0;
    if (options.stack_size != 0) rc = pthread_attr_setstacksize(&attr, options.stack_size);
    // Skipped when the stack size was refused, so every error below means that no thread is using
    // the State about to be freed.
    if (rc == 0) rc = pthread_create(&state->id, &attr, trampoline, state.get());
    pthread_attr_destroy(&attr);
    if (rc != 0) return Err(os_error_text(rc));
    state->joinable = true;
    Thread thread;
    thread.state_ = std::move(state);
    return thread;
}

}  // namespace tessarka::platform
