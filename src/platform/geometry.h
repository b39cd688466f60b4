// Sizes, positions and colours exchanged with windows and web views.
//
// Two kinds of pixels travel through the layer: physical (device) pixels, which the window
// system reports, and logical pixels (physical divided by the scale factor), in which web-view
// bounds are set. They are distinct types so that one is never passed where the other belongs.
#pragma once

#include <cstdint>

namespace tessarka::platform {

struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalPosition {
    double x = 0;
    double y = 0;
    bool operator==(const PhysicalPosition&) const = default;
};

struct LogicalSize {
    double width = 0;
    double height = 0;
    bool operator==(const LogicalSize&) const = default;
};

struct LogicalPosition {
    double x = 0;
    double y = 0;
    bool operator==(const LogicalPosition&) const = default;
};

struct LogicalRect {
    LogicalPosition position;
    LogicalSize size;
    bool operator==(const LogicalRect&) const = default;
};

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

}  // namespace tessarka::platform
