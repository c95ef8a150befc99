#pragma once

#include <string>

namespace zephel {
struct Engine;
}

namespace zephel::core {

// --dump-vars: each non-zero %n and non-empty $n, in number order (UTF-8).
bool dump_variables(Engine& e, const std::string& path);
// --screenshot: the display surface as PNG.
bool write_screenshot(Engine& e, const std::string& path);
// --audit: the commands a script uses that are not (fully) built.
int audit_script(Engine& e);

}  // namespace zephel::core
