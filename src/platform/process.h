// Programs the engine starts for a game (`shell`, `winexec`) and the two
// signals by which a started program tells a waiting game to go on or to end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zephel::platform {

// Starts the program argv[0] with the arguments argv[1...] (UTF-8), without
// a shell and without waiting for it. With `search_path` argv[0] is a name
// looked up in PATH, else a path. A non-empty `dir` becomes the program's
// working directory. Returns its process id, or -1 and `error`.
int start_program(const std::vector<std::string>& argv, bool search_path, const std::string& dir,
                  std::string& error);
// Runs the program argv[0] (looked up in PATH), without a shell, waits for
// it and gives what it printed on standard output (at most 64 KiB).
// True when it ran and exited with status 0.
bool run_program_output(const std::vector<std::string>& argv, std::string& out,
                        std::string& error);
// Collects a started program that has ended, so none is left as a zombie;
// true when it has ended (or is not ours to wait for).
bool collect_program(int pid);
// A regular file that this user may execute.
bool is_executable_file(const std::string& path);

enum class ProgramSignal { None, Resume, End };
// From the first call on, SIGUSR1 means "resume the game" and SIGUSR2 "end
// the game" (instead of ending the process); any that arrived are forgotten.
void watch_program_signals();
// The signal that arrived since the last watch or take, End before Resume.
ProgramSignal take_program_signal();
// Sleeps up to `ms` of real time; a signal cuts it short.
void sleep_until_signal(std::uint32_t ms);

}  // namespace zephel::platform
