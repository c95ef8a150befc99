// The AVI capture file: RIFF AVI 1.0 with one uncompressed video stream of
// the display surface's frames ("00db" chunks, an idx1 index). Written to a
// temporary name and renamed only when closed, so an older file of that
// name stays whole until the new one is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pending_file.h"

namespace zephel::sound {

// RIFF sizes are 32-bit and many readers take them as signed: past this the
// file could not be read back.
constexpr std::uint64_t kAviSizeLimit = 0x7FFFFFFF;

struct AviFormat {
  int width = 0, height = 0;  // the display surface's
  int rate = 0;               // frames per second
  int frames = 0;             // frames the script announced
};

// Bytes of one frame: 24-bit rows padded to 4 bytes.
std::uint64_t avi_frame_size(int width, int height);

// The header bytes (RIFF, hdrl, the movi list's head) for a file whose
// movi data holds `movi_bytes` after its list type and whose stream has
// `length` frames.
std::string avi_headers(const AviFormat& format, std::uint32_t length, std::uint64_t movi_bytes,
                        std::uint64_t index_bytes);
constexpr std::size_t kAviHeaderBytes = 242;

class AviWriter {
 public:
  // Creates the temporary file beside `path`; false when the stream cannot
  // be made (no file, a size or rate that cannot be recorded).
  bool open(const std::string& path, const AviFormat& format, std::uint64_t limit = kAviSizeLimit);
  bool is_open() const { return file_.is_open(); }
  // Writes `pixels` (one frame, as the display surface holds it) as key
  // frame n. Positions skipped since the last frame are empty frames (the
  // previous picture stays). False, with nothing written, for a position
  // before the next one, a frame of the wrong size, or one that would take
  // the file past its size limit.
  bool write(std::int64_t n, std::string_view pixels);
  // Finishes the headers and the index and puts the file in place.
  bool close();
  std::uint64_t frame_size() const { return frame_size_; }

 private:
  // Index entries; a run of empty frames is one entry, so a long gap costs
  // no memory (each of its chunks is 8 bytes on from the last).
  struct Entry {
    std::uint32_t offset, size, flags;
    std::uint64_t count = 1;
  };
  bool append_index();
  platform::PendingFile file_;
  AviFormat format_;
  std::uint64_t frame_size_ = 0, limit_ = kAviSizeLimit;
  std::int64_t next_ = 0;  // the next frame position
  std::vector<Entry> index_;
  std::uint64_t entries_ = 0;  // frames in the index, empty ones included
  bool broken_ = false;        // a write failed half-way: the file cannot be finished
};

}  // namespace zephel::sound
