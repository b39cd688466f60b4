// The application menu. There is no visible menu bar: the backend turns every item's accelerator
// into a window accelerator, and an activation of a custom item arrives as its id through
// `AppOptions::on_menu`. Standard editing items keep their usual shortcuts and act on the focused
// web view; they deliver no id.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace tessarka::platform {

enum class MenuRole { Custom, Cut, Copy, Paste, SelectAll };

struct MenuItem {
    MenuRole role = MenuRole::Custom;
    std::string id;  // delivered on activation (custom items)
    std::string text;
    std::string accelerator;  // e.g. "CmdOrCtrl+Alt+I"; empty for none (standard items use their own)
};

struct Submenu {
    std::string title;
    std::vector<MenuItem> items;
};

struct Menu {
    std::vector<Submenu> submenus;
};

using MenuHandler = std::function<void(const std::string& id)>;

// A parsed accelerator. "CmdOrCtrl" and "Ctrl"/"Control" mean the Control key on this platform.
struct Accelerator {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool super = false;
    std::string key;  // one character in lower case ("i"), or a key name ("F5", "Delete")
    bool operator==(const Accelerator&) const = default;
};

// Parses "Mod+Mod+Key" (modifiers in any order, case-insensitive). Errors name the accelerator.
Result<Accelerator> parse_accelerator(std::string_view text);

}  // namespace tessarka::platform
