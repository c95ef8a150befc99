// The user's own configuration directory of the engine: files there belong
// to the player, never to a game.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zephel::platform {

// $XDG_CONFIG_HOME/zephel/NAME (an absolute XDG_CONFIG_HOME only, as the
// XDG rules ask), else $HOME/.config/zephel/NAME; nothing when neither
// variable gives a directory.
std::optional<std::string> user_config_file(std::string_view name);

// $XDG_STATE_HOME/zephel (absolute only), else $HOME/.local/state/zephel:
// what the engine keeps for the player across games (the games played).
// `explicit_only`: only when XDG_STATE_HOME names it.
std::optional<std::string> user_state_dir(bool explicit_only = false);

// The user's pictures folder: what `xdg-user-dir PICTURES` prints, else
// $HOME/Pictures when the tool is missing or says nothing useful.
std::optional<std::string> user_pictures_dir();

}  // namespace zephel::platform

namespace zephel::platform {

// $XDG_DATA_HOME/zephel/NAME (absolute only), else
// $HOME/.local/share/zephel/NAME; nothing when neither gives a directory.
std::optional<std::string> user_data_dir(std::string_view name);

}  // namespace zephel::platform
