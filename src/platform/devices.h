// Devices the engine lists for the player.
#pragma once

#include <string>
#include <vector>

namespace zephel::platform {

// The optical drives of the machine (device paths such as "/dev/sr0"), in
// name order; empty when there are none.
std::vector<std::string> optical_drives();

}  // namespace zephel::platform
