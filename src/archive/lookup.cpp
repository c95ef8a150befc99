#include "archive/lookup.h"

#include "core/engine.h"
#include "platform/files.h"

namespace zephel::archive {

std::optional<std::string> read_resource(Engine& e, std::string_view name) {
  if (auto path = e.files.resolve(name)) return platform::read_file(*path);
  return std::nullopt;
}

}  // namespace zephel::archive
