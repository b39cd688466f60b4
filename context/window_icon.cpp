// The default window icon's pixels, taken into read-only data from icons/window-icon.rgba
// (made from icons/window-icon.png with `convert window-icon.png -depth 8 rgba:window-icon.rgba`).
#include "context/app_context.h"

#ifndef TESSARKA_WINDOW_ICON_RGBA
#error "TESSARKA_WINDOW_ICON_RGBA must name the icon's raw RGBA file"
#endif

asm(".pushsection .rodata.tessarka_window_icon,\"a\",@progbits\n"
    ".balign 16\n"
    ".globl tessarka_window_icon_rgba\n"
    ".hidden tessarka_window_icon_rgba\n"
    ".type tessarka_window_icon_rgba, @object\n"
    "tessarka_window_icon_rgba:\n"
    ".incbin \"" TESSARKA_WINDOW_ICON_RGBA
    "\"\n"
    ".size tessarka_window_icon_rgba, . - tessarka_window_icon_rgba\n"
    ".ifne (. - tessarka_window_icon_rgba) - 4096\n"
    ".error \"the window icon must be 32 x 32 RGBA, 4096 bytes\"\n"
    ".endif\n"
    ".popsection\n");

extern "C" __attribute__((visibility("hidden"))) const unsigned char tessarka_window_icon_rgba[4096];

namespace tessarka {

WindowIcon default_window_icon() noexcept {
    return {32, 32, std::span<const std::uint8_t>(tessarka_window_icon_rgba, 4096)};
}

}  // namespace tessarka
