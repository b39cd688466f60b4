// The engine's side of a call waiting for its answer (in WebKit, the script message reply and
// the JavaScript context it answers in) may only be touched on the UI thread, but the last
// reference to a call's reply can end on any thread: a worker that answers and then lets its
// copy go. A ReplyObject holds such engine references and releases them exactly once on the UI
// thread, whichever thread destroys it: off the UI thread it queues the release for the loop.
// Only when the loop is gone is the object let go unreleased (the engine ends with the process).
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

#include "support/result.h"

namespace tessarka::platform {

class ReplyObject {
  public:
    using Post = std::function<Status(std::function<void()>)>;

    // `release` lets the engine references go (UI thread); `post` queues a job for the UI loop.
    ReplyObject(std::function<void()> release, std::thread::id ui_thread, Post post);
    ~ReplyObject();
    ReplyObject(const ReplyObject&) = delete;
    ReplyObject& operator=(const ReplyObject&) = delete;

  private:
    std::function<void()> release_;
    std::thread::id ui_thread_;
    Post post_;
};

// Process-wide counts, for tests: how many reply objects are held and not yet released, and how
// many were ever released on a thread other than the UI thread (always 0).
std::int64_t live_reply_objects();
std::int64_t reply_objects_released_off_ui();

}  // namespace tessarka::platform
