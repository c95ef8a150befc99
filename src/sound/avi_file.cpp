#include "sound/avi_file.h"

#include <algorithm>

namespace zephel::sound {

namespace {

constexpr std::uint32_t kHasIndex = 0x10;  // avih: an idx1 follows
constexpr std::uint32_t kKeyFrame = 0x10;  // idx1 entry flag
constexpr std::uint64_t kChunkHead = 8, kIndexEntry = 16;
constexpr std::size_t kMoviListAt = 230;  // where "LIST....movi" starts

void u32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void u16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void tag(std::string& s, const char (&t)[5]) { s.append(t, 4); }

std::uint32_t clamp32(std::uint64_t v) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 0xFFFFFFFFu)); }

}  // namespace

std::uint64_t avi_frame_size(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  return ((static_cast<std::uint64_t>(width) * 24 + 31) & ~std::uint64_t{31}) / 8 * static_cast<std::uint64_t>(height);
}

std::string avi_headers(const AviFormat& format, std::uint32_t length, std::uint64_t movi_bytes,
                        std::uint64_t index_bytes) {
  const std::uint64_t frame = avi_frame_size(format.width, format.height);
  const auto w = static_cast<std::uint32_t>(format.width), h = static_cast<std::uint32_t>(format.height);
  std::string s;
  s.reserve(kAviHeaderBytes);
  tag(s, "RIFF");
  u32(s, clamp32(kAviHeaderBytes - 8 + movi_bytes + kChunkHead + index_bytes));
  tag(s, "AVI ");
  tag(s, "LIST");
  u32(s, kMoviListAt - 20);
  tag(s, "hdrl");
  tag(s, "avih");
  u32(s, 56);
  u32(s, static_cast<std::uint32_t>(1000000 / format.rate));  // microseconds per frame
  u32(s, clamp32(frame * static_cast<std::uint64_t>(format.rate)));  // max bytes per second
  u32(s, 0);  // padding granularity
  u32(s, kHasIndex);
  u32(s, length);  // total frames
  u32(s, 0);       // initial frames
  u32(s, 1);       // streams
  u32(s, clamp32(frame));  // suggested buffer size
  u32(s, w);
  u32(s, h);
  for (int i = 0; i < 4; ++i) u32(s, 0);
  tag(s, "LIST");
  u32(s, kMoviListAt - 96);
  tag(s, "strl");
  tag(s, "strh");
  u32(s, 56);
  tag(s, "vids");
  tag(s, "DIB ");
  u32(s, 0);  // flags
  u16(s, 0);  // priority
  u16(s, 0);  // language
  u32(s, 0);  // initial frames
  u32(s, 1);  // scale
  u32(s, static_cast<std::uint32_t>(format.rate));
  u32(s, 0);  // start
  u32(s, length);
  u32(s, 0);            // suggested buffer size
  u32(s, 0xFFFFFFFFu);  // quality: default
  u32(s, 0);            // sample size: frames vary
  u16(s, 0);
  u16(s, 0);
  u16(s, static_cast<std::uint16_t>(w));
  u16(s, static_cast<std::uint16_t>(h));
  tag(s, "strf");
  u32(s, 40);  // the display surface's bitmap info header
  u32(s, 40);
  u32(s, w);
  u32(s, h);  // positive: rows bottom-up
  u16(s, 1);
  u16(s, 24);
  u32(s, 0);  // uncompressed
  u32(s, clamp32(frame));
  for (int i = 0; i < 4; ++i) u32(s, 0);
  tag(s, "strn");
  u32(s, 9);
  s.append("Video #1\0\0", 10);  // padded to an even size
  tag(s, "LIST");
  u32(s, clamp32(4 + movi_bytes));
  tag(s, "movi");
  return s;
}

bool AviWriter::open(const std::string& path, const AviFormat& format, std::uint64_t limit) {
  file_.discard();
  index_.clear();
  entries_ = 0;
  next_ = 0;
  broken_ = false;
  format_ = format;
  format_.frames = std::max(format.frames, 0);
  limit_ = limit;
  frame_size_ = avi_frame_size(format.width, format.height);
  // The frame rectangle holds 16-bit sizes; a rate of 0 has no frame time.
  if (format.rate <= 0 || frame_size_ == 0 || format.width > 0xFFFF || format.height > 0xFFFF) return false;
  if (kAviHeaderBytes + kChunkHead > limit_) return false;
  if (!file_.open(path)) return false;
  if (!file_.append(avi_headers(format_, 0, 0, 0))) {
    file_.discard();
    return false;
  }
  return true;
}

bool AviWriter::write(std::int64_t n, std::string_view pixels) {
  if (!file_.is_open() || broken_ || n < next_ || pixels.size() != frame_size_) return false;
  const auto gap = static_cast<std::uint64_t>(n - next_);
  // What the file will hold once closed, with this frame and its index.
  if (gap > limit_) return false;
  const std::uint64_t after = file_.size() + gap * kChunkHead + kChunkHead + frame_size_ + kChunkHead +
                              (entries_ + gap + 1) * kIndexEntry;
  if (after > limit_) return false;
  const std::uint64_t movi_start = kAviHeaderBytes - 4;  // idx1 offsets count from "movi"
  const std::uint64_t gap_at = file_.size();
  // Empty chunks, written in pieces so that a long gap needs no big buffer.
  static constexpr char kEmpty[] = "00db\0\0\0\0";
  std::string piece;
  for (std::uint64_t left = gap; left > 0;) {
    const std::uint64_t k = std::min<std::uint64_t>(left, 8192);
    piece.clear();
    for (std::uint64_t i = 0; i < k; ++i) piece.append(kEmpty, 8);
    if (!file_.append(piece)) return broken_ = true, false;
    left -= k;
  }
  std::string head("00db");
  u32(head, static_cast<std::uint32_t>(frame_size_));
  const std::uint64_t at = file_.size();
  if (!file_.append(head) || !file_.append(pixels)) return broken_ = true, false;
  if (gap > 0) index_.push_back({static_cast<std::uint32_t>(gap_at - movi_start), 0, 0, gap});
  index_.push_back({static_cast<std::uint32_t>(at - movi_start), static_cast<std::uint32_t>(frame_size_), kKeyFrame});
  entries_ += gap + 1;
  next_ = n + 1;
  return true;
}

bool AviWriter::append_index() {
  std::string idx("idx1");
  u32(idx, static_cast<std::uint32_t>(entries_ * kIndexEntry));
  for (const Entry& en : index_) {
    for (std::uint64_t i = 0; i < en.count; ++i) {
      idx.append("00db");
      u32(idx, en.flags);
      u32(idx, static_cast<std::uint32_t>(en.offset + i * kChunkHead));
      u32(idx, en.size);
      if (idx.size() >= 64 * 1024) {
        if (!file_.append(idx)) return false;
        idx.clear();
      }
    }
  }
  return file_.append(idx);
}

bool AviWriter::close() {
  if (!file_.is_open()) return false;
  const std::uint64_t movi_bytes = file_.size() - kAviHeaderBytes;
  const auto length = static_cast<std::uint32_t>(std::max<std::int64_t>(next_, format_.frames));
  std::string head = avi_headers(format_, length, movi_bytes, entries_ * kIndexEntry);
  // A write that failed half-way left chunks the index cannot describe.
  bool ok = !broken_ && append_index() && file_.write_at(0, head);
  index_.clear();
  entries_ = 0;
  if (!ok) {
    file_.discard();
    return false;
  }
  return file_.commit();
}

}  // namespace zephel::sound
