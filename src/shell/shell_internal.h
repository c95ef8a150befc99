// What the shell's own files share. Private to the shell folder.
#pragma once

#include <string_view>

namespace zephel {
struct Engine;
}

namespace zephel::shell {

// `game`: the define block's end (the menu, the font, the game-seen flag).
void end_define_block(Engine& e);
// The window closes: the quit flag, the plug-ins' finalisation, the
// shutdown, and the end of the run with status 0.
[[noreturn]] void close_window(Engine& e);
// createdummy: writes the stand-in picture; reports a file it cannot write.
void create_dummy_picture(Engine& e, std::string_view name);

}  // namespace zephel::shell
