// The one way outside bytes are parsed: archives, pictures and tables read
// through these readers, which never step past the data they were given. A
// read that would run past the end fails, returns false and leaves the
// output untouched; the reader stays failed from then on, so a parser can
// read a whole record and test once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace zephel::core {

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit ByteReader(std::string_view s)
      : data_(reinterpret_cast<const std::uint8_t*>(s.data())), size_(s.size()) {}

  std::size_t size() const { return size_; }
  std::size_t pos() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }
  bool at_end() const { return pos_ >= size_; }
  // False once any read ran past the end.
  bool ok() const { return ok_; }
  const std::uint8_t* data() const { return data_; }
  const std::uint8_t* here() const { return data_ + pos_; }

  bool seek(std::size_t pos) {
    if (!ok_ || pos > size_) return fail();
    pos_ = pos;
    return true;
  }
  bool skip(std::size_t n) {
    if (!ok_ || n > remaining()) return fail();
    pos_ += n;
    return true;
  }

  bool u8(std::uint8_t& out) {
    if (!ok_ || remaining() < 1) return fail();
    out = data_[pos_++];
    return true;
  }
  bool u16be(std::uint16_t& out) {
    if (!ok_ || remaining() < 2) return fail();
    out = static_cast<std::uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    return true;
  }
  bool u32be(std::uint32_t& out) {
    if (!ok_ || remaining() < 4) return fail();
    out = static_cast<std::uint32_t>(data_[pos_]) << 24 | static_cast<std::uint32_t>(data_[pos_ + 1]) << 16 |
          static_cast<std::uint32_t>(data_[pos_ + 2]) << 8 | data_[pos_ + 3];
    pos_ += 4;
    return true;
  }
  bool u16le(std::uint16_t& out) {
    if (!ok_ || remaining() < 2) return fail();
    out = static_cast<std::uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool u32le(std::uint32_t& out) {
    if (!ok_ || remaining() < 4) return fail();
    out = static_cast<std::uint32_t>(data_[pos_]) | static_cast<std::uint32_t>(data_[pos_ + 1]) << 8 |
          static_cast<std::uint32_t>(data_[pos_ + 2]) << 16 | static_cast<std::uint32_t>(data_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool i32le(std::int32_t& out) {
    std::uint32_t v;
    if (!u32le(v)) return false;
    out = static_cast<std::int32_t>(v);
    return true;
  }
  // n bytes as a view into the data.
  bool bytes(std::size_t n, std::string_view& out) {
    if (!ok_ || n > remaining()) return fail();
    out = std::string_view(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return true;
  }
  // Bytes up to a terminator (consumed, not stored). Fails when the data
  // ends first. `max` bounds what is stored; longer runs are still consumed
  // to keep the reader in step, and `too_long` tells the caller.
  bool until(std::uint8_t terminator, std::size_t max, std::string& out, bool& too_long) {
    if (!ok_) return false;
    const void* hit = std::memchr(data_ + pos_, terminator, remaining());
    if (!hit) return fail();
    std::size_t n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - (data_ + pos_));
    too_long = n > max;
    out.assign(reinterpret_cast<const char*>(data_ + pos_), too_long ? max : n);
    pos_ += n + 1;
    return true;
  }

 private:
  bool fail() {
    ok_ = false;
    return false;
  }

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// Bits most significant first over a byte range. A read that needs a byte
// past the end fails and the reader stays failed; the bits of a failed read
// are dropped. Refills a 64-bit buffer a byte at a time, so the hot loops of
// the decoders stay branch-light.
class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

  bool ok() const { return ok_; }
  // Bytes not yet pulled into the bit buffer.
  std::size_t bytes_left() const { return static_cast<std::size_t>(end_ - p_); }

  // Reads n bits (0..32) into out.
  bool bits(int n, std::uint32_t& out) {
    if (count_ < n && !refill(n)) return false;
    count_ -= n;
    out = n == 0 ? 0u : static_cast<std::uint32_t>((buffer_ >> count_) & ((std::uint64_t{1} << n) - 1));
    return true;
  }

 private:
  bool refill(int need) {
    if (!ok_) return false;
    while (count_ <= 56 && p_ < end_) {
      buffer_ = buffer_ << 8 | *p_++;
      count_ += 8;
    }
    if (count_ < need) {
      ok_ = false;
      return false;
    }
    return true;
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
  std::uint64_t buffer_ = 0;
  int count_ = 0;
  bool ok_ = true;
};

}  // namespace zephel::core

namespace zephel::core {

// Bits most significant first, for the encoders of the tools and tests.
class BitWriter {
 public:
  void put(std::uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      acc_ = static_cast<std::uint8_t>(acc_ << 1 | ((value >> i) & 1u));
      if (++count_ == 8) {
        out_.push_back(static_cast<char>(acc_));
        acc_ = 0;
        count_ = 0;
      }
    }
  }
  // Pads the last byte with zero bits.
  std::string finish() {
    if (count_ > 0) out_.push_back(static_cast<char>(acc_ << (8 - count_)));
    acc_ = 0;
    count_ = 0;
    return std::move(out_);
  }

 private:
  std::string out_;
  std::uint8_t acc_ = 0;
  int count_ = 0;
};

inline void put_u16be(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}
inline void put_u32be(std::string& out, std::uint32_t v) {
  put_u16be(out, v >> 16);
  put_u16be(out, v & 0xFFFF);
}
inline void put_u16le(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}
inline void put_u32le(std::string& out, std::uint32_t v) {
  put_u16le(out, v & 0xFFFF);
  put_u16le(out, v >> 16);
}

}  // namespace zephel::core
