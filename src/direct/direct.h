// The direct drawing bridge driven from Lua.
#pragma once

namespace zephel::direct {

struct DirectState {
  bool present = false;
};

}  // namespace zephel::direct
