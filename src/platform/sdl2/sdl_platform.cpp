#include "platform/platform.h"

namespace zephel::platform {

std::unique_ptr<Platform> make_sdl(std::string& error) {
  error = "the window backend is not built yet; use --headless";
  return nullptr;
}

}  // namespace zephel::platform
