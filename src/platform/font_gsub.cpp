// The vertical forms of a face, read from its GSUB table: the single
// substitutions of the 'vert' feature (or 'vrt2' when a face has only that).
// Every read is bounds-checked; a damaged table just yields fewer forms.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/font_faces.h"

namespace zephel::platform::fonts {

namespace {

// A view of the big-endian table that does not own its bytes. A read past the end gives 0, which
// the callers take as an empty count or an unknown format, so damage ends a walk instead of
// overrunning the buffer.
struct Table {
  const std::uint8_t* p;
  std::size_t size;
  std::uint32_t u16(std::size_t at) const {
    return at + 2 <= size ? static_cast<std::uint32_t>(p[at] << 8 | p[at + 1]) : 0;
  }
  std::uint32_t u32(std::size_t at) const { return u16(at) << 16 | u16(at + 2); }
};

// Glyphs of a coverage table in coverage order.
std::vector<std::uint32_t> coverage(const Table& t, std::size_t at) {
  // The position in this list matters: it is the index into the substitute array of a format 2
  // substitution.
  std::vector<std::uint32_t> glyphs;
  std::uint32_t format = t.u16(at), count = t.u16(at + 2);
  if (format == 1) {
    for (std::uint32_t i = 0; i < count && at + 4 + 2 * i + 2 <= t.size; ++i)
      glyphs.push_back(t.u16(at + 4 + 2 * i));
  } else if (format == 2) {
    for (std::uint32_t i = 0; i < count; ++i) {
      std::size_t r = at + 4 + 6 * static_cast<std::size_t>(i);
      if (r + 6 > t.size) break;
      // A range of glyphs 10 to 12 with index 0 adds three entries, so the next range must state
      // index 3.
      std::uint32_t first = t.u16(r), last = t.u16(r + 2), index = t.u16(r + 4);
      // Ranges must run in order; no face has more than 65536 glyphs.
      if (last < first || index != glyphs.size() || glyphs.size() + (last - first) >= 65536) break;
      for (std::uint32_t g = first; g <= last; ++g) glyphs.push_back(g);
    }
  }
  return glyphs;
}

// Offsets count from the start of this subtable. emplace keeps the first form found for a glyph,
// so earlier lookups and subtables win.
void single_substitution(const Table& t, std::size_t at,
                         std::unordered_map<std::uint32_t, std::uint32_t>& out) {
  std::uint32_t format = t.u16(at);
  std::vector<std::uint32_t> cov = coverage(t, at + t.u16(at + 2));
  if (format == 1) {
    auto delta = static_cast<std::int16_t>(t.u16(at + 4));
    // The signed delta wraps modulo 65536: glyph 5 with delta -10 becomes 65531.
    for (std::uint32_t g : cov) out.emplace(g, (g + static_cast<std::uint32_t>(delta)) & 0xFFFF);
  } else if (format == 2) {
    std::uint32_t count = t.u16(at + 4);
    for (std::size_t i = 0; i < cov.size() && i < count; ++i) {
      std::size_t s = at + 6 + 2 * i;
      if (s + 2 > t.size) break;
      out.emplace(cov[i], t.u16(s));
    }
  }
}

void lookup(const Table& t, std::size_t at, std::unordered_map<std::uint32_t, std::uint32_t>& out) {
  std::uint32_t type = t.u16(at), subtables = t.u16(at + 4);
  for (std::uint32_t i = 0; i < subtables && at + 6 + 2 * static_cast<std::size_t>(i) + 2 <= t.size; ++i) {
    std::size_t sub = at + t.u16(at + 6 + 2 * i);
    std::uint32_t sub_type = type;
    if (type == 7 && t.u16(sub) == 1) {  // extension: a 32-bit offset to the real subtable
      sub_type = t.u16(sub + 2);
      // The offset counts from the extension subtable itself, so the real type has to be read
      // before sub moves.
      sub += t.u32(sub + 4);
    }
    if (sub_type == 1 && sub < t.size) single_substitution(t, sub, out);
  }
}

// Collects lookup indices from every record with this tag, whatever script or language refers to
// it. The same index can appear more than once.
std::vector<std::uint32_t> feature_lookups(const Table& t, std::uint32_t tag) {
  std::vector<std::uint32_t> indices;
  std::size_t features = t.u16(6);
  std::uint32_t count = t.u16(features);
  for (std::uint32_t i = 0; i < count; ++i) {
    // A record is six bytes: a four-byte tag and a two-byte offset from the start of the feature
    // list.
    std::size_t rec = features + 2 + 6 * static_cast<std::size_t>(i);
    if (rec + 6 > t.size) break;
    if (t.u32(rec) != tag) continue;
    std::size_t feature = features + t.u16(rec + 4);
    std::uint32_t n = t.u16(feature + 2);
    for (std::uint32_t k = 0; k < n && feature + 4 + 2 * k + 2 <= t.size; ++k)
      indices.push_back(t.u16(feature + 4 + 2 * k));
  }
  return indices;
}

// Packs four letters in the order u32 reads them, so "vert" is 0x76657274.
constexpr std::uint32_t tag(const char (&s)[5]) {
  return static_cast<std::uint32_t>(s[0]) << 24 | static_cast<std::uint32_t>(s[1]) << 16 |
         static_cast<std::uint32_t>(s[2]) << 8 | static_cast<std::uint32_t>(s[3]);
}

}  // namespace

void read_vertical_forms(const std::uint8_t* gsub, std::size_t size,
                         std::unordered_map<std::uint32_t, std::uint32_t>& out) {
  Table t{gsub, size};
  // Ten bytes cover the version and the list offsets read at 6 and 8.
  if (size < 10 || t.u16(0) != 1) return;
  std::vector<std::uint32_t> indices = feature_lookups(t, tag("vert"));
  // The second tag is tried only when the first yields no lookup, so the two sets are not mixed.
  if (indices.empty()) indices = feature_lookups(t, tag("vrt2"));
  std::size_t lookups = t.u16(8);
  std::uint32_t count = t.u16(lookups);
  std::vector<bool> done(count, false);  // each lookup once, however often features name it
  for (std::uint32_t index : indices) {
    // An index beyond the lookup list is skipped, which also keeps done within bounds.
    if (index >= count || done[index]) continue;
    done[index] = true;
    lookup(t, lookups + t.u16(lookups + 2 + 2 * index), out);
  }
}

}  // namespace zephel::platform::fonts
