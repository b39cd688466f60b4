/*
 * Lets a page call be answered at most once: copies of a Reply share one State, whose atomic flag
 * decides whether resolve, reject or the State's destructor reaches the sink.
 */
#include "platform/bridge.h"

#include <fmt/format.h>

#include <atomic>

#include "platform/origin.h"

namespace tessarka::platform {

struct Reply::State {
    std::string command;
    Sink sink;
    std::atomic<bool> done{false};

    ~State() {
        if (done.exchange(true) || !sink) return;
        // An exception leaving a destructor would end the process, so a throwing sink is swallowed
        // here.
        try {
            sink(Answer{false, fmt::format("Command {} was dropped without an answer", command)});
        } catch (...) {
        }
    }
};

Reply::Reply(std::string command, Sink sink) : state_(std::make_shared<State>()) {
    state_->command = std::move(command);
    state_->sink = std::move(sink);
}

bool Reply::resolve(std::string json) const {
    // When threads race, exchange shows false to just one of them; the others return without
    // touching the sink.
    if (!state_ || state_->done.exchange(true)) return false;
    if (state_->sink) state_->sink(Answer{true, std::move(json)});
    return true;
}

bool Reply::reject(std::string error_text) const {
    if (!state_ || state_->done.exchange(true)) return false;
    if (state_->sink) state_->sink(Answer{false, std::move(error_text)});
    return true;
}

bool Reply::answered() const {
    return state_ && state_->done.load();
}

PageContext CommandCall::page_context() const {
    return PageContext{origin == kOwnOrigin, page_url.empty() ? origin : page_url};
}

}  // namespace tessarka::platform
