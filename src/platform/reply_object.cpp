/*
 * Lets engine references go on the UI thread: directly when the destructor runs there, otherwise
 * through a queued job. Two atomic counters record the outcome.
 */
#include "platform/reply_object.h"

#include <atomic>
#include <cstdio>

namespace tessarka::platform {
namespace {

std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_off_ui{0};

void release_on(std::thread::id ui_thread, const std::function<void()>& release) {
    if (std::this_thread::get_id() != ui_thread) g_off_ui.fetch_add(1);
    try {
        if (release) release();
    } catch (...) {
        std::fprintf(stderr, "[platform] releasing a reply object failed\n");
    }
    // Reached after an exception too, so a failed release no longer counts as live.
    g_live.fetch_sub(1);
}

}  // namespace

ReplyObject::ReplyObject(std::function<void()> release, std::thread::id ui_thread, Post post)
    : release_(std::move(release)), ui_thread_(ui_thread), post_(std::move(post)) {
    g_live.fetch_add(1);
}

ReplyObject::~ReplyObject() {
    if (std::this_thread::get_id() == ui_thread_) {
        release_on(ui_thread_, release_);
        return;
    }
    if (post_) {
        // The job takes the function and thread id with it, because this object is gone by the
        // time it runs. If queuing fails, the live count stays raised.
        const Status queued =
            post_([release = std::move(release_), ui = ui_thread_] { release_on(ui, release); });
        if (queued.ok()) return;
    }
    // The loop is gone: nothing may touch the engine from here, so the references stay held.
}

std::int64_t live_reply_objects() {
    return g_live.load();
}

std::int64_t reply_objects_released_off_ui() {
    return g_off_ui.load();
}

}  // namespace tessarka::platform
