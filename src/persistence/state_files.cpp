/*
 * Turns state that outlives a run into bytes and back, without opening a file. The global save and
 * envdata carry no field names or lengths, so encoder and decoder must visit the fields in the
 * same order, and a field added to one must be added at the same place in the other. No decoder
 * reports an error: missing numbers become 0, missing strings empty, and strings that are too long
 * are cut. The name log is text instead, a count followed by quoted names.
 */
#include "persistence/state_files.h"

#include <algorithm>

#include "core/bytes.h"

namespace zephel::persistence {

namespace {

constexpr int kVariables = 4096;

// With no NUL in `s`, find gives npos and substr takes the whole string. Bytes after an inner NUL
// are dropped, since the reader would take them for the next field.
void put_string(std::string& out, std::string_view s) {
  // A string is its bytes up to the first NUL, then one NUL.
  out.append(s.substr(0, s.find('\0')));
  out.push_back('\0');
}

// A string ends at its NUL or at the end of the file.
std::string read_string(core::ByteReader& r, std::size_t max) {
  std::string out;
  std::uint8_t b = 0;
  // Bytes past `max` are still consumed, so the next field starts in the right place: with max
  // 255, a string of 300 bytes uses up 301 and returns 255.
  while (r.u8(b) && b != 0)
    if (out.size() < max) out.push_back(static_cast<char>(b));
  return out;
}

std::uint32_t read_u32(core::ByteReader& r) {
  std::uint32_t v = 0;
  return r.u32le(v) ? v : 0;
}

}  // namespace

// ---------------------------------------------------------------- gloval.sav

std::optional<std::string> encode_global_save(std::span<const std::int32_t> nums,
                                              std::span<const std::string> strs, int first) {
  std::string out;
  // The shortest of the three bounds keeps both spans in range when a caller passes fewer than
  // 4096 variables.
  const int count = std::min<int>({kVariables, static_cast<int>(nums.size()), static_cast<int>(strs.size())});
  // Only a size hint, 16 bytes a variable. A `first` of 5000 makes the difference -904, which the
  // outer max turns into 0 before the cast to an unsigned size.
  out.reserve(static_cast<std::size_t>(std::max(count - std::max(first, 0), 0)) * 16);
  for (int k = std::max(first, 0); k < count; ++k) {
    core::put_u32le(out, static_cast<std::uint32_t>(nums[static_cast<std::size_t>(k)]));
    put_string(out, strs[static_cast<std::size_t>(k)]);
    // Tested after each variable, so the text never grows more than one variable past the limit. A
    // save of exactly kGlobalSaveLimit bytes is refused too.
    if (out.size() >= kGlobalSaveLimit) return std::nullopt;
  }
  return out;
}

void decode_global_save(std::string_view bytes, int first, std::span<std::int32_t> nums,
                        std::span<std::string> strs) {
  core::ByteReader r(bytes);
  const int count = std::min<int>({kVariables, static_cast<int>(nums.size()), static_cast<int>(strs.size())});
  // The loop does not stop at the end of the bytes: the remaining variables are overwritten with 0
  // and empty strings, not left at their old values. Those below `first` are not touched.
  for (int k = std::max(first, 0); k < count; ++k) {
    nums[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(read_u32(r));
    strs[static_cast<std::size_t>(k)] = read_string(r, bytes.size());
  }
}

// ---------------------------------------------------------------- envdata

std::string encode_envdata(const EnvData& d) {
  std::string out;
  core::put_u32le(out, d.fullscreen);
  core::put_u32le(out, d.sound_on);
  core::put_u32le(out, d.speed_choice);
  core::put_u32le(out, d.page_only);
  put_string(out, d.font_face);
  core::put_u32le(out, d.cd_on);
  put_string(out, d.cd_drive);
  core::put_u32le(out, d.voice_att);
  core::put_u32le(out, d.se_att);
  core::put_u32le(out, d.music_att);
  core::put_u32le(out, d.kidoku_mode);
  core::put_u32le(out, d.duck_music);
  put_string(out, d.save_dir);
  core::put_u32le(out, d.auto_wait == 0 ? kAutoWaitZero : d.auto_wait);
  return out;
}

EnvData decode_envdata(std::string_view bytes) {
  core::ByteReader r(bytes);
  EnvData d;
  // Each call takes the next number from the reader, so the calls below must stay in file order.
  auto att = [&r] { return std::min<std::uint32_t>(read_u32(r), 100); };
  d.fullscreen = read_u32(r);
  d.sound_on = read_u32(r);
  d.speed_choice = read_u32(r);
  d.page_only = read_u32(r);
  d.font_face = read_string(r, kMaxEnvString);
  d.cd_on = read_u32(r);
  d.cd_drive = read_string(r, kMaxEnvString);
  d.voice_att = att();
  d.se_att = att();
  d.music_att = att();
  d.kidoku_mode = read_u32(r);
  d.duck_music = read_u32(r);
  d.save_dir = read_string(r, kMaxEnvString);
  d.auto_wait = read_u32(r);
  return d;
}

// ---------------------------------------------------------------- kidoku.dat

void decode_read_text(std::string_view bytes, std::span<std::uint8_t> bits) {
  // Entries of `bits` past the copied part keep the values the caller gave them.
  std::size_t n = std::min(bytes.size(), bits.size());
  std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.data()), n, bits.begin());
}

// ---------------------------------------------------------------- name logs

std::string encode_name_log(std::span<const std::string> names) {
  std::string out = std::to_string(names.size()) + "\n";
  std::size_t total = out.size();
  for (const std::string& name : names) total += name.size() + 2;
  out.reserve(total);
  for (const std::string& name : names) {
    out.push_back('"');
    std::size_t at = out.size();
    out.append(name);
    // Starts at `at`, so the quotes and earlier names stay as they are. 'A' (0x41) becomes 'c'
    // (0x63), and the same XOR turns it back.
    for (std::size_t i = at; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ kNameLogKey);
    out.push_back('"');
  }
  return out;
}

std::vector<std::string> decode_name_log(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
  bool negative = i < bytes.size() && bytes[i] == '-';
  if (negative || (i < bytes.size() && bytes[i] == '+')) ++i;
  std::size_t count = 0;
  // Clamping at each digit keeps a long count from overflowing: 99999 goes 9, 99, 999, 9999, then
  // 10000.
  for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
    count = std::min(count * 10 + static_cast<std::size_t>(bytes[i] - '0'), kMaxLogNames);
  if (negative) count = 0;
  std::vector<std::string> names;
  while (names.size() < count) {
    // The names follow the count's line; blanks between them are passed.
    while (i < bytes.size() && (bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == ' ')) ++i;
    if (i >= bytes.size()) break;
    std::string& name = names.emplace_back();
    // The byte is passed even when it is no quote, so each round moves forward.
    if (bytes[i++] != '"') continue;  // no opening quote: the entry stays empty
    for (; i < bytes.size() && bytes[i] != '"'; ++i)
      if (name.size() < kMaxLogName) name.push_back(static_cast<char>(static_cast<std::uint8_t>(bytes[i]) ^ kNameLogKey));
    // Without a closing quote the name runs to the end of the bytes and `i` lands one past it,
    // which is why the tests use `<`.
    ++i;  // the closing quote
  }
  return names;
}

}  // namespace zephel::persistence
