// Images for the system clipboard (`App::set_clipboard_image`). Decoding encoded image files is the
// caller's business; the layer takes pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace tessarka::platform {

// 8-bit RGBA, rows top to bottom, no padding: rgba.size() == width * height * 4.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
    bool operator==(const RgbaImage&) const = default;
};

}  // namespace tessarka::platform
