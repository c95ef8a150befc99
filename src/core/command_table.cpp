#include <array>
#include <cstdint>

#include "core/commands.h"

namespace zephel::core {

namespace {

constexpr CommandInfo kCommands[] = {
#define BUILT(name, phase) {#name, Phase::phase, Status::Built, &cmd_##name, {}},
#define PARTIAL(name, phase, missing) {#name, Phase::phase, Status::Partial, &cmd_##name, missing},
#define TODO(name, phase) {#name, Phase::phase, Status::NotBuilt, nullptr, {}},
#include "core/all_commands.def"
#undef BUILT
#undef PARTIAL
#undef TODO
};

constexpr std::size_t kSlots = 2048;  // power of two, four times the commands

std::uint32_t hash_word(std::string_view w) {
  std::uint32_t h = 2166136261u;
  for (char c : w) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// Open addressing over the command table, built once. Slot value is the
// command's index + 1 (0 = empty).
struct Index {
  std::array<std::uint16_t, kSlots> slots{};
  Index() {
    static_assert(std::size(kCommands) * 2 < kSlots);
    for (std::size_t i = 0; i < std::size(kCommands); ++i) {
      std::size_t s = hash_word(kCommands[i].name) & (kSlots - 1);
      // The first row of a name wins, as the fixed lookup order would.
      bool duplicate = false;
      while (slots[s] != 0) {
        if (kCommands[slots[s] - 1].name == kCommands[i].name) { duplicate = true; break; }
        s = (s + 1) & (kSlots - 1);
      }
      if (!duplicate) slots[s] = static_cast<std::uint16_t>(i + 1);
    }
  }
};

const Index& index() {
  static const Index kIndex;
  return kIndex;
}

}  // namespace

std::span<const CommandInfo> all_commands() { return kCommands; }

const CommandInfo* find_command(std::string_view word) {
  const Index& idx = index();
  std::size_t s = hash_word(word) & (kSlots - 1);
  while (idx.slots[s] != 0) {
    const CommandInfo& c = kCommands[idx.slots[s] - 1];
    if (c.name == word) return &c;
    s = (s + 1) & (kSlots - 1);
  }
  return nullptr;
}

}  // namespace zephel::core
