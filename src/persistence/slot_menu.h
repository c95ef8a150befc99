// Private to src/persistence: the slot menu and its entries.
#pragma once

#include <string>
#include <vector>

namespace zephel {
struct Engine;
}

namespace zephel::persistence {

struct SlotEntry {
  std::string text;   // prefix, number, time or dashes (CP932)
  std::string label;  // the text up to the number, for the questions
  bool exists = false;
};

// The entries of n slots as the files are now.
std::vector<SlotEntry> slot_entries(Engine& e, int n);
// SlotMenu: the chosen slot index (0..n-1) and its label, or -1.
int slot_menu(Engine& e, bool save, std::string& label);

}  // namespace zephel::persistence
