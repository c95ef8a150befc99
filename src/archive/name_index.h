// The ZPA index's name table: an open-addressing hash over names kept in
// one byte pool, looked up with the request's bytes as they come (lowered
// and with '/' as '\' on the fly), without building a key. The first entry
// of a name wins, as in the archives' order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zephel::archive {

class NameIndex {
 public:
  // Adds a name (already in its compared form) for `value`; false when the
  // name is there already (the earlier value stays).
  bool insert(std::string_view key, std::uint32_t value);
  // The value of a request, compared in its lowered, backslash form.
  const std::uint32_t* find(std::string_view request) const;
  std::size_t size() const { return values_.size(); }
  void clear();

 private:
  struct Slot {
    std::uint32_t entry = 0;  // index + 1; 0 = empty
    std::uint32_t hash = 0;
  };
  void grow();
  bool same(std::uint32_t entry, std::string_view request) const;

  std::vector<Slot> slots_;
  std::string pool_;
  std::vector<std::uint32_t> start_, length_, values_;
};

}  // namespace zephel::archive
