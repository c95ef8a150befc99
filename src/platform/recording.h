// --record FILE: the player's input written as a headless input file, so
// that `--headless --input FILE` plays the session again. The recorder sits
// in front of either backend and passes every call through; it sees each
// event the engine takes, and each random seed.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace zephel::platform {

// `inner` wrapped so that its events, seeds and starting date go to `path`.
// The file is written (atomically) when the returned platform is destroyed.
std::unique_ptr<Platform> make_recording(std::unique_ptr<Platform> inner, const std::string& path);

// The input-file line of one event, or "" for one the format does not carry
// (window repaints, a signal, a key without a name).
std::string input_line_of(const Event& e);

}  // namespace zephel::platform
