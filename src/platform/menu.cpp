/*
 * Turns shortcut text into modifier flags and a key. The key is split off at the end first, then
 * the modifiers are read from left to right.
 */
#include "platform/menu.h"

#include <fmt/format.h>

#include <cctype>

namespace tessarka::platform {
namespace {

std::string lower(std::string_view s) {
    std::string out;
    // The cast matters: tolower is undefined for a negative char.
    for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

Result<Accelerator> parse_accelerator(std::string_view text) {
    const auto bad = [&](const std::string& why) {
        return Err(fmt::format("invalid accelerator `{}`: {}", text, why));
    };
    Accelerator acc;
    std::string_view mods;
    std::string_view key;
    // "Ctrl+" does not qualify, as the character before its plus is "l"; it falls through to an
    // empty key and an error.
    if (text.ends_with("+") && (text.size() == 1 || text[text.size() - 2] == '+')) {
        key = "+";  // "Ctrl++": the plus key itself
        mods = text.substr(0, text.size() == 1 ? 0 : text.size() - 2);
    } else if (const auto last = text.rfind('+'); last == std::string_view::npos) {
        key = text;
    } else {
        key = text.substr(last + 1);
        mods = text.substr(0, last);
    }
    if (key.empty()) return bad("missing key");
    // Key names keep their spelling, so "F5" and "f5" compare as different accelerators, while "I"
    // and "i" are equal.
    acc.key = key.size() == 1 ? lower(key) : std::string(key);

    while (!mods.empty()) {
        const auto plus = mods.find('+');
        const std::string mod = lower(mods.substr(0, plus));
        // "Ctrl+Alt" leaves "Alt", then an empty view, which ends the loop. A repeated modifier
        // just sets its flag again.
        mods = plus == std::string_view::npos ? std::string_view{} : mods.substr(plus + 1);
        if (mod == "cmdorctrl" || mod == "commandorcontrol" || mod == "ctrl" || mod == "control") {
            acc.control = true;
        } else if (mod == "alt" || mod == "option") {
            acc.alt = true;
        } else if (mod == "shift") {
            acc.shift = true;
        } else if (mod == "super" || mod == "meta" || mod == "cmd" || mod == "command") {
            acc.super = true;
        } else {
            return bad(fmt::format("unknown modifier `{}`", mod));
        }
    }
    return acc;
}

}  // namespace tessarka::platform
