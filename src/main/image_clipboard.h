// Body of the copy_image_to_clipboard command: encoded image bytes are decoded, converted to
// 8-bit RGBA and handed to the platform's clipboard writer.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/clipboard.h"
#include "support/result.h"

namespace tessarka {

// 4 bytes a pixel, rows top to bottom, no padding: the platform's clipboard image.
using RgbaImage = platform::RgbaImage;

// The largest decoded image accepted, in bytes of RGBA output.
inline constexpr std::uint64_t kImageMemoryLimit = 512ull * 1024 * 1024;

// The format named by the leading bytes ("PNG", "JPEG", ...), or empty when no signature matches.
std::string_view image_format_of(std::span<const std::uint8_t> bytes);

// Decodes an encoded image whose format is found from its leading bytes alone.
Result<RgbaImage> decode_image_rgba(std::span<const std::uint8_t> bytes);

// Puts an image on the system clipboard (the platform's writer).
using ClipboardImageWriter =
    std::function<Status(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba)>;

Status copy_image_to_clipboard(std::span<const std::uint8_t> bytes, const ClipboardImageWriter& write);

}  // namespace tessarka
