// Events in both directions between native code and the pages.
//
// - `App::emit(name, payload)` (native, emit-to-all) reaches every native listener of the name and
//   every page listener of the name in documents of the own origin; documents of any other origin
//   never receive events (checked natively against the view's current address and again inside the
//   page by the delivery script).
// - A page's `event.emit(name, payload)` reaches the native listeners of the name, on the UI thread,
//   with the emitting web view's label in `Event::source_label`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tessarka::platform {

struct Event {
    std::string name;
    std::string payload;       // JSON text ("null" when the emitter gave none)
    std::string source_label;  // label of the emitting web view; empty for a native emit
};

using EventHandler = std::function<void(const Event&)>;
using ListenerId = std::uint64_t;

// Event names are non-empty and made of ASCII letters, digits and '-', '/', ':', '_'.
bool is_valid_event_name(std::string_view name);

}  // namespace tessarka::platform
