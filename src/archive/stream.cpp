// The one reader through which consumers take a resource's bytes, wherever
// it lies: the prefix of ZPA archives and LZSS unpacking are applied here.
#include <algorithm>
#include <cstring>

#include "archive/formats.h"
#include "archive/lookup.h"
#include "archive/lookup_internal.h"
#include "core/engine.h"
#include "platform/files.h"

namespace zephel::archive {

ResourceStream ResourceStream::from_bytes(std::string bytes) {
  ResourceStream s;
  // Taken before the move, which leaves the length of bytes unspecified.
  s.size_ = bytes.size();
  s.memory_ = std::move(bytes);
  return s;
}

// A window of a file, from offset for size bytes, or to the file's end when size is absent: offset
// 90 in a 100-byte file gives 10. An offset at the very end gives an empty stream.
std::optional<ResourceStream> ResourceStream::from_file(const std::string& real_path, std::uint64_t offset,
                                                        std::optional<std::uint64_t> size) {
  auto total = platform::file_size(real_path);
  if (!total || offset > *total) return std::nullopt;
  const std::uint64_t n = size.value_or(*total - offset);
  // Compared by subtraction, as offset + n could wrap around; the test above keeps the subtraction
  // from going below zero.
  if (n > *total - offset) return std::nullopt;
  ResourceStream s;
  s.file_.reset(platform::open_regular_file(real_path));
  if (!s.file_) return std::nullopt;
  s.base_ = offset;
  s.size_ = n;
  if (std::fseek(s.file_.get(), static_cast<long>(offset), SEEK_SET) != 0) return std::nullopt;
  return s;
}

// Clamps n to the window, which keeps a read out of the bytes that follow an entry in its archive.
// pos_ stays at or below size_, which the subtraction needs. For n above 0, a result of 0 means
// the end or a failed read.
std::size_t ResourceStream::read(void* dst, std::size_t n) {
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - pos_));
  if (n == 0) return 0;
  if (!file_) {
    std::memcpy(dst, memory_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  const std::size_t got = std::fread(dst, 1, n, file_.get());
  pos_ += got;
  return got;
}

// pos counts from the window's start, and size_ itself is allowed. pos_ changes only after fseek
// succeeds, so a failed seek leaves it as it was.
bool ResourceStream::seek(std::uint64_t pos) {
  if (pos > size_) return false;
  if (file_ && std::fseek(file_.get(), static_cast<long>(base_ + pos), SEEK_SET) != 0) return false;
  pos_ = pos;
  return true;
}

// Reads from the current position, not from the start; a short read gives nothing rather than a
// partial string.
std::optional<std::string> ResourceStream::read_all() {
  std::string out(static_cast<std::size_t>(size_ - pos_), '\0');
  if (read(out.data(), out.size()) != out.size()) return std::nullopt;
  return out;
}

namespace {

std::optional<ResourceStream> open_zp2(Engine& e, const Zp2Hit& hit) {
  auto real = e.files.resolve(hit.archive_path);
  if (!real) return std::nullopt;
  return ResourceStream::from_file(*real, hit.offset, hit.size);
}

// Compression 2 is unpacked whole into memory first, so positions in its stream count unpacked
// bytes; the other kinds are streamed straight from the archive file.
std::optional<ResourceStream> open_zpa(Engine& e, const ZpaHit& hit) {
  if (hit.bad) return std::nullopt;
  auto real = e.files.resolve(hit.archive_path);
  if (!real) return std::nullopt;
  const std::uint64_t at = hit.offset + static_cast<std::uint64_t>(e.archive.prefix_length);
  switch (hit.compression) {
    case 0: return ResourceStream::from_file(*real, at, hit.unpacked_size);
    case 2: {
      auto stored = read_region(*real, at, hit.stored_size);
      if (!stored) return std::nullopt;
      return ResourceStream::from_bytes(lzss_decode_sized(*stored, hit.unpacked_size));
    }
    default: return ResourceStream::from_file(*real, at, hit.stored_size);  // SPB bytes as stored
  }
}

std::optional<ResourceStream> open_loose(Engine& e, std::string_view name) {
  auto path = e.files.resolve(name);
  if (!path) return std::nullopt;
  return ResourceStream::from_file(*path, 0);
}

}  // namespace

std::optional<ResourceStream> open_resource(Engine& e, std::string_view name) {
  if (auto s = open_loose(e, name)) return s;
  if (auto hit = find_zp2_entry(e, name)) return open_zp2(e, *hit);
  if (auto hit = find_archive_entry(e, name)) return open_zpa(e, *hit);
  return std::nullopt;
}

// A loose file wins over an archive entry of the same name.
std::optional<std::string> read_resource(Engine& e, std::string_view name) {
  std::optional<ResourceStream> s = open_loose(e, name);
  if (!s)
    if (auto hit = find_archive_entry(e, name)) s = open_zpa(e, *hit);
  if (!s)
    if (auto hit = find_zp2_entry(e, name)) s = open_zp2(e, *hit);
  if (!s) return std::nullopt;
  return s->read_all();
}

}  // namespace zephel::archive
