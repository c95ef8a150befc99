/*
 * Lists the entries of /dev named "sr" plus digits, so sr0 counts but sr and srx do not.
 */
#include "platform/devices.h"

#include <algorithm>
#include <filesystem>

namespace zephel::platform {

std::vector<std::string> optical_drives() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
    std::string name = entry.path().filename().string();
    if (name.size() > 2 && name.compare(0, 2, "sr") == 0 &&
        std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      out.push_back(entry.path().string());
  }
  // Sorted as text: /dev/sr10 comes before /dev/sr2.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace zephel::platform
