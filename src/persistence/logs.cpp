// The name logs in memory and the read-text bits.
#include "core/engine.h"
#include "persistence/state_files.h"

namespace zephel::persistence {

namespace {

inline unsigned char normalised(char c) { return normalised_byte(c); }

std::string normalise(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(normalised(c));
  return out;
}

// A full log and a name already present are both passed over silently. "bg/a.bmp" and "BG\A.BMP"
// are one entry. The list and the index get the same normalised text and must grow together.
void add_name(NameLog& log, std::string_view name) {
  if (log.names.size() >= kMaxLogNames || log.index.find(name) != log.index.end()) return;
  log.names.push_back(normalise(name));
  log.index.insert(log.names.back());
}

}  // namespace

// Hashes the normalised bytes, so names that NormalisedEqual calls equal land in the same bucket.
// A change to the rule has to reach both.
std::size_t NormalisedHash::operator()(std::string_view s) const {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (char c : s) h = (h ^ normalised(c)) * 1099511628211ull;
  return static_cast<std::size_t>(h);
}

void log_label(Engine& e, std::string_view name) { add_name(e.persist.label_log, name); }

bool label_logged(const Engine& e, std::string_view name) {
  const NameLog& log = e.persist.label_log;
  return log.index.find(name) != log.index.end();
}

void log_file(Engine& e, std::string_view name) {
  if (e.persist.file_log.on) add_name(e.persist.file_log, name);
}

bool file_logged(const Engine& e, std::string_view name) {
  const NameLog& log = e.persist.file_log;
  return log.index.find(name) != log.index.end();
}

// Names read back from a log file join the table as the loader met them.
void add_logged_names(NameLog& log, const std::vector<std::string>& names) {
  for (const std::string& name : names) add_name(log, name);
}

void set_save_dir(Engine& e, std::string_view dir) {
  PersistenceState& p = e.persist;
  p.save_dir.assign(dir);
  if (!p.save_dir.empty() && p.save_dir.back() == '\\') p.save_dir.pop_back();
  // The on flags stay, so a log that was being kept goes on filling from empty.
  for (NameLog* log : {&p.file_log, &p.label_log}) {
    log->names.clear();
    log->index.clear();
  }
}

// Returns the bit as it was before this call: false on the first visit, true on the next. Offset
// 21 is byte 2, mask 1 << 5 = 32. A negative offset or one past the bitmap clears had_bit and
// marks nothing.
bool mark_read(Engine& e, std::int32_t offset, bool& had_bit) {
  std::size_t byte = static_cast<std::size_t>(offset) / 8;
  had_bit = offset >= 0 && byte < e.persist.kidoku.size();
  if (!had_bit) return false;
  std::uint8_t mask = static_cast<std::uint8_t>(1u << (offset % 8));
  bool was_set = (e.persist.kidoku[byte] & mask) != 0;
  e.persist.kidoku[byte] |= mask;
  return was_set;
}

}  // namespace zephel::persistence
