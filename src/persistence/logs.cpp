#include "core/engine.h"

namespace zephel::persistence {

namespace {

std::string file_key(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

}  // namespace

void log_label(Engine& e, std::string_view name) {
  auto [it, inserted] = e.persist.label_log.emplace(name);
  if (inserted) e.persist.label_log_order.push_back(*it);
}

bool label_logged(const Engine& e, std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return e.persist.label_log.count(lower) > 0;
}

void log_file(Engine& e, std::string_view name) { e.persist.file_log.insert(file_key(name)); }

bool file_logged(const Engine& e, std::string_view name) {
  return e.persist.file_log.count(file_key(name)) > 0;
}

bool mark_read(Engine& e, std::int32_t offset, bool& had_bit) {
  std::size_t byte = static_cast<std::size_t>(offset) / 8;
  had_bit = offset >= 0 && byte < e.persist.kidoku.size();
  if (!had_bit) return false;
  std::uint8_t mask = static_cast<std::uint8_t>(1u << (offset % 8));
  bool was_set = (e.persist.kidoku[byte] & mask) != 0;
  e.persist.kidoku[byte] |= mask;
  return was_set;
}

void save_persistent_state(Engine&) {}

// Reading gloval.sav comes with the save files; until then every start is
// one without a global save.
void load_global_variables(Engine& e) { values::clear_globals(e); }

}  // namespace zephel::persistence
