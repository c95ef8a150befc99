/*
 * Stores names in folded form in one byte pool and maps each to a 32-bit value through a hash
 * table probed linearly. insert folds a name and appends it to the pool, with its start, length
 * and value at one shared index; the slot keeps that index plus one and the full hash. find folds
 * the request byte by byte instead of copying it, so hash_of and same must go on folding alike.
 */
#include "archive/name_index.h"

namespace zephel::archive {

namespace {

inline unsigned char fold(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
  return c == '/' ? '\\' : c;
}

// FNV-1a over the folded bytes.
std::uint32_t hash_of(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ fold(static_cast<unsigned char>(c))) * 16777619u;
  return h;
}

}  // namespace

bool NameIndex::same(std::uint32_t entry, std::string_view request) const {
  if (length_[entry] != request.size()) return false;
  const char* p = pool_.data() + start_[entry];
  for (std::size_t i = 0; i < request.size(); ++i)
    if (static_cast<unsigned char>(p[i]) != fold(static_cast<unsigned char>(request[i]))) return false;
  return true;
}

// The pointer goes into values_, so a later insert or clear can invalidate it. The probe ends
// because insert leaves at least half of the slots empty.
const std::uint32_t* NameIndex::find(std::string_view request) const {
  if (slots_.empty()) return nullptr;
  const std::uint32_t h = hash_of(request);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.entry == 0) return nullptr;
    if (s.hash == h && same(s.entry - 1, request)) return &values_[s.entry - 1];
  }
}

void NameIndex::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  // The stored hashes are enough to place the slots again; names are unique, so none is compared.
  for (const Slot& s : old) {
    if (s.entry == 0) continue;
    std::size_t i = s.hash & mask;
    while (slots_[i].entry != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

bool NameIndex::insert(std::string_view key, std::uint32_t value) {
  if (find(key)) return false;
  // With 1024 slots 512 names fit; the 513th gives 1026 > 1024 and doubles the table.
  if ((values_.size() + 1) * 2 > slots_.size()) grow();  // at most half full
  const std::uint32_t h = hash_of(key);
  start_.push_back(static_cast<std::uint32_t>(pool_.size()));
  length_.push_back(static_cast<std::uint32_t>(key.size()));
  values_.push_back(value);
  for (char c : key) pool_.push_back(static_cast<char>(fold(static_cast<unsigned char>(c))));
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = h & mask;
  while (slots_[i].entry != 0) i = (i + 1) & mask;
  slots_[i] = Slot{static_cast<std::uint32_t>(values_.size()), h};
  return true;
}

void NameIndex::clear() {
  slots_.clear();
  pool_.clear();
  start_.clear();
  length_.clear();
  values_.clear();
}

}  // namespace zephel::archive
