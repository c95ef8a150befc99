// Process start, the define block, the run cycle, reset and shutdown; the
// window procedure over the engine's message queue; message boxes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zephel {
struct Engine;
}

namespace zephel::core {
struct Message;
}

namespace zephel::shell {

struct ShellState {
  int screen_width = 640, screen_height = 480;
  int define_phase = 0;       // 1 while the define block runs
  bool game_seen = false;     // `game` ended the define block
  bool stop_request = false;  // definereset: reload the script
  bool reset_request = false; // menu reset confirmed
  bool quit = false;          // the window is closing
  bool window_open = false;
  bool shut_down = false;     // shutdown already ran
  int exit_status = 0;
};

// Runs the whole engine over its game directory; returns the exit status.
int run_engine(Engine& e);

void set_screen_size(Engine& e, int width, int height);
// The reset of the run cycle: locals cleared, cursor on *start.
void reset(Engine& e);
// Writes the persistent state and closes devices; runs once.
void shutdown(Engine& e);
void release_instance_lock(Engine& e);

// A message box with an OK button, drawn by the engine in the window where
// one exists and always echoed to standard error; waits for the answer.
void message_box(Engine& e, std::string_view title, std::string_view text);

// The window procedure: turns one message into the flags and values that
// the waits poll. Runs no script commands.
void window_procedure(Engine& e, const core::Message& m);

}  // namespace zephel::shell
