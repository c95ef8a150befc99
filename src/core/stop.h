#pragma once

namespace zephel::core {

// The engine's one internal exception: it unwinds from a script error, `end`
// or the end of a headless run to the engine's entry point, which returns
// `exit_status`. Nothing else in the engine throws.
struct EngineStop {
  int exit_status = 0;
};

// Exit statuses of a run.
constexpr int kExitOk = 0;
constexpr int kExitBadOptions = 1;
constexpr int kExitScriptError = 2;
constexpr int kExitInputUsedUp = 3;
constexpr int kExitTimeLimit = 4;

}  // namespace zephel::core
