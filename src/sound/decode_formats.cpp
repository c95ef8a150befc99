// Ogg Vorbis, MP3 and FLAC decoders over bytes in memory.
#include <FLAC/stream_decoder.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "sound/decode.h"

namespace zephel::sound {

namespace {

// A read position over the bytes, shared by the three libraries' callbacks.
struct MemoryReader {
  // Shared ownership keeps the compressed data alive for as long as the decoder that embeds this
  // reader.
  Bytes bytes;
  // Stays within 0 and bytes->size(). read() subtracts it from the size without a check, so a
  // larger value would wrap round to a huge count.
  std::size_t pos = 0;

  // Copies what is left when fewer than n bytes remain, and returns 0 at the end: with 10 bytes
  // and pos 8, a request for 4 gives 2, and the next gives 0.
  std::size_t read(void* out, std::size_t n) {
    n = std::min(n, bytes->size() - pos);
    std::memcpy(out, bytes->data() + pos, n);
    pos += n;
    return n;
  }
  // whence as in fseek; false when the target lies outside the bytes.
  bool seek(std::int64_t offset, int whence) {
    std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<std::int64_t>(pos)
                                                                     : static_cast<std::int64_t>(bytes->size());
    std::int64_t to = base + offset;
    // The position just past the last byte is allowed, because libraries seek to the end to learn
    // the length. A refused seek leaves pos as it was.
    if (to < 0 || to > static_cast<std::int64_t>(bytes->size())) return false;
    pos = static_cast<std::size_t>(to);
    return true;
  }
};

// ---- Ogg Vorbis

class OggDecoder final : public SourceDecoder {
 public:
  explicit OggDecoder(Bytes b) { in_.bytes = std::move(b); }
  // open_ is set once vorbisfile has accepted the stream, so a failed open is not cleared a second
  // time here.
  ~OggDecoder() override { if (open_) ov_clear(&vf_); }

  bool open() {
    // The close callback stays null: the bytes belong to in_, and ov_clear has nothing to close.
    ov_callbacks cb{};
    // Follows fread: the result counts items, not bytes, hence the division and the early return
    // for a size of zero.
    cb.read_func = [](void* p, size_t size, size_t n, void* src) -> size_t {
      if (size == 0) return 0;
      return static_cast<MemoryReader*>(src)->read(p, size * n) / size;
    };
    cb.seek_func = [](void* src, ogg_int64_t off, int whence) -> int {
      return static_cast<MemoryReader*>(src)->seek(off, whence) ? 0 : -1;
    };
    cb.tell_func = [](void* src) -> long { return static_cast<long>(static_cast<MemoryReader*>(src)->pos); };
    // vorbisfile keeps the address of in_ for its later callbacks, so this object must stay where
    // it is once opened.
    if (ov_open_callbacks(&in_, &vf_, nullptr, 0, cb) != 0) return false;
    open_ = true;
    vorbis_info* info = ov_info(&vf_, -1);
    if (!info || info->channels <= 0 || info->rate <= 0) return false;
    channels_ = info->channels;
    rate_ = static_cast<int>(info->rate);
    return true;
  }

  int rate() const override { return rate_; }
  int channels() const override { return channels_; }

  int read(std::int16_t* out, int frames) override {
    // Counted in bytes, as ov_read does: 1024 stereo frames are 4096 bytes. One call may give far
    // less than asked, so the loop gathers until the request is full.
    int bytes = frames * channels_ * 2, got = 0;
    while (got < bytes) {
      int section = 0;
      long n = ov_read(&vf_, reinterpret_cast<char*>(out) + got, bytes - got, 0, 2, 1, &section);
      if (n == OV_HOLE) continue;  // a gap in the stream: go on after it
      // Zero is the end and other negative values are errors; either way the frames gathered so
      // far are still returned.
      if (n <= 0) break;
      n = std::min<long>(n, bytes - got);  // never past the room it was given
      // A chained file may change its format; only the first one is read.
      vorbis_info* info = ov_info(&vf_, section);
      // Leaves before got grows, so samples of the other format, though already written to out,
      // are not counted as frames.
      if (info && (info->channels != channels_ || info->rate != rate_)) break;
      got += static_cast<int>(n);
    }
    return got / (channels_ * 2);
  }

  bool seek(std::int64_t frame) override { return ov_pcm_seek(&vf_, frame) == 0; }

 private:
  MemoryReader in_;
  OggVorbis_File vf_{};
  bool open_ = false;
  int channels_ = 0, rate_ = 0;
};

// ---- MP3

class Mp3Decoder final : public SourceDecoder {
 public:
  explicit Mp3Decoder(Bytes b) { in_.bytes = std::move(b); }
  // Also cleans up after an open() that failed halfway, since mh_ is set before most of its
  // checks.
  ~Mp3Decoder() override {
    if (mh_) {
      mpg123_close(mh_);
      mpg123_delete(mh_);
    }
  }

  bool open() {
    // The result is kept for the process: if the library fails to initialise once, later MP3 opens
    // fail too without another try.
    static const bool initialised = mpg123_init() == MPG123_OK;  // once per process
    if (!initialised) return false;
    mh_ = mpg123_new(nullptr, nullptr);
    if (!mh_) return false;
    mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clears mpg123's default list of output formats so that the loop below admits signed 16-bit
    // output alone, which read() relies on when it fills an int16_t buffer.
    mpg123_format_none(mh_);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
      mpg123_format(mh_, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    auto rd = [](void* h, void* p, size_t n) -> ssize_t {
      return static_cast<ssize_t>(static_cast<MemoryReader*>(h)->read(p, n));
    };
    // Follows lseek: returns the new absolute position, or -1 when the target is out of range.
    auto sk = [](void* h, off_t off, int whence) -> off_t {
      auto* r = static_cast<MemoryReader*>(h);
      return r->seek(off, whence) ? static_cast<off_t>(r->pos) : -1;
    };
    // The callbacks must be in place before mpg123_open_handle, which starts using them on in_.
    if (mpg123_replace_reader_handle(mh_, rd, sk, nullptr) != MPG123_OK) return false;
    if (mpg123_open_handle(mh_, &in_) != MPG123_OK) return false;
    long rate = 0;
    int channels = 0, encoding = 0;
    // Reads ahead to the first MPEG frame to learn the format, so data without one is rejected
    // here.
    if (mpg123_getformat(mh_, &rate, &channels, &encoding) != MPG123_OK) return false;
    mpg123_format_none(mh_);
    mpg123_format(mh_, rate, channels, MPG123_ENC_SIGNED_16);  // fixed from here on
    rate_ = static_cast<int>(rate);
    channels_ = channels;
    return rate_ > 0 && channels_ > 0;
  }

  int rate() const override { return rate_; }
  int channels() const override { return channels_; }

  int read(std::int16_t* out, int frames) override {
    std::size_t want = static_cast<std::size_t>(frames) * channels_ * 2, got = 0;
    while (got < want) {
      std::size_t n = 0;
      int r = mpg123_read(mh_, reinterpret_cast<unsigned char*>(out) + got, want - got, &n);
      // Counted before the result is examined, because the call that reports the end may still
      // have delivered bytes.
      got += std::min(n, want - got);  // never past the room it was given
      // A format notice can come with no bytes, so it must not be taken for the end by the n == 0
      // test below.
      if (r == MPG123_NEW_FORMAT) continue;
      if (r != MPG123_OK || n == 0) break;
    }
    return static_cast<int>(got / (static_cast<std::size_t>(channels_) * 2));
  }

  bool seek(std::int64_t frame) override {
    return mpg123_seek(mh_, static_cast<off_t>(frame), SEEK_SET) >= 0;
  }

 private:
  MemoryReader in_;
  mpg123_handle* mh_ = nullptr;
  int rate_ = 0, channels_ = 0;
};

// ---- FLAC

class FlacDecoder final : public SourceDecoder {
 public:
  explicit FlacDecoder(Bytes b) { in_.bytes = std::move(b); }
  ~FlacDecoder() override {
    if (dec_) FLAC__stream_decoder_delete(dec_);
  }

  bool open() {
    dec_ = FLAC__stream_decoder_new();
    if (!dec_) return false;
    auto st = FLAC__stream_decoder_init_stream(dec_, &read_cb, &seek_cb, &tell_cb, &length_cb, &eof_cb,
                                               &write_cb, &metadata_cb, &error_cb, this);
    if (st != FLAC__STREAM_DECODER_INIT_STATUS_OK) return false;
    // Runs metadata_cb, which fills rate_, channels_ and bits_; without a STREAMINFO block they
    // stay zero and the next check refuses the stream.
    if (!FLAC__stream_decoder_process_until_end_of_metadata(dec_)) return false;
    // The limits on bits_ keep the shift in write_cb between -12 and 16.
    return rate_ > 0 && channels_ > 0 && bits_ >= 4 && bits_ <= 32;
  }

  int rate() const override { return rate_; }
  int channels() const override { return channels_; }

  // libFLAC hands over whole blocks through write_cb, so this serves frames from pending_ and
  // decodes another block when it runs out. A block of 4096 frames lasts four reads of 1024.
  int read(std::int16_t* out, int frames) override {
    int done = 0;
    while (done < frames) {
      if (taken_ == pending_.size() / static_cast<std::size_t>(channels_)) {
        pending_.clear();
        taken_ = 0;
        if (failed_ || FLAC__stream_decoder_get_state(dec_) == FLAC__STREAM_DECODER_END_OF_STREAM) break;
        if (!FLAC__stream_decoder_process_single(dec_)) break;
        // A step may have yielded metadata or nothing, so the buffer and the decoder's state are
        // tested again before copying.
        continue;
      }
      std::size_t n = std::min<std::size_t>(pending_.size() / channels_ - taken_, frames - done);
      std::memcpy(out + static_cast<std::size_t>(done) * channels_,
                  pending_.data() + taken_ * channels_, n * channels_ * 2);
      taken_ += n;
      done += static_cast<int>(n);
    }
    return done;
  }

  bool seek(std::int64_t frame) override {
    // Must come before the seek: libFLAC passes the block holding the target to write_cb during
    // the call, and clearing afterwards would lose it.
    pending_.clear();
    taken_ = 0;
    failed_ = false;
    if (FLAC__stream_decoder_seek_absolute(dec_, static_cast<FLAC__uint64>(frame))) return true;
    // A failed seek leaves the decoder needing a flush before it reads again.
    FLAC__stream_decoder_flush(dec_);
    return false;
  }

 private:
  static FLAC__StreamDecoderReadStatus read_cb(const FLAC__StreamDecoder*, FLAC__byte b[], size_t* n, void* self) {
    // On entry *n is the room in b; on return it is the number of bytes supplied.
    auto* d = static_cast<FlacDecoder*>(self);
    *n = d->in_.read(b, *n);
    return *n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
  }
  static FLAC__StreamDecoderSeekStatus seek_cb(const FLAC__StreamDecoder*, FLAC__uint64 to, void* self) {
    return static_cast<FlacDecoder*>(self)->in_.seek(static_cast<std::int64_t>(to), SEEK_SET)
               ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
               : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
  }
  static FLAC__StreamDecoderTellStatus tell_cb(const FLAC__StreamDecoder*, FLAC__uint64* at, void* self) {
    *at = static_cast<FlacDecoder*>(self)->in_.pos;
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
  }
  static FLAC__StreamDecoderLengthStatus length_cb(const FLAC__StreamDecoder*, FLAC__uint64* len, void* self) {
    *len = static_cast<FlacDecoder*>(self)->in_.bytes->size();
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
  }
  static FLAC__bool eof_cb(const FLAC__StreamDecoder*, void* self) {
    auto* d = static_cast<FlacDecoder*>(self);
    return d->in_.pos >= d->in_.bytes->size();
  }
  static FLAC__StreamDecoderWriteStatus write_cb(const FLAC__StreamDecoder*, const FLAC__Frame* f,
                                                 const FLAC__int32* const buf[], void* self) {
    auto* d = static_cast<FlacDecoder*>(self);
    // The loops below index buf by channels_, so a frame with another channel count must be
    // refused before they run.
    if (static_cast<int>(f->header.channels) != d->channels_ || d->bits_ == 0) {
      d->failed_ = true;  // a stream that changes shape midway is not played on
      return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    std::size_t base = d->pending_.size();
    d->pending_.resize(base + static_cast<std::size_t>(f->header.blocksize) * d->channels_);
    // Brings samples to 16 bits: 24-bit gives shift 8, so 8388607 becomes 32767; 8-bit gives -8,
    // so -128 times 256 becomes -32768.
    int shift = d->bits_ - 16;
    for (unsigned i = 0; i < f->header.blocksize; ++i)
      for (int c = 0; c < d->channels_; ++c) {
        FLAC__int32 s = buf[c][i];
        s = shift >= 0 ? s >> shift : s * (1 << -shift);
        // buf holds one array per channel; pending_ interleaves them. The clamp matters for values
        // wider than bits_ declares.
        d->pending_[base + i * d->channels_ + c] = static_cast<std::int16_t>(std::clamp(s, -32768, 32767));
      }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  }
  static void metadata_cb(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* m, void* self) {
    if (m->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    auto* d = static_cast<FlacDecoder*>(self);
    d->rate_ = static_cast<int>(m->data.stream_info.sample_rate);
    d->channels_ = static_cast<int>(m->data.stream_info.channels);
    d->bits_ = static_cast<int>(m->data.stream_info.bits_per_sample);
  }
  // libFLAC requires this callback. Nothing is recorded, as read() goes by the decoder's state and
  // the frames that reach write_cb.
  static void error_cb(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

  MemoryReader in_;
  FLAC__StreamDecoder* dec_ = nullptr;
  int rate_ = 0, channels_ = 0, bits_ = 0;
  // Decoded frames waiting for read(), interleaved with channels_ samples each.
  std::vector<std::int16_t> pending_;
  std::size_t taken_ = 0;  // frames of pending_ already read
  // Set by write_cb to make read() stop once pending_ is used up; a seek clears it.
  bool failed_ = false;
};

// The decoder is built on the heap first because the libraries keep pointers into it; handing on
// the unique_ptr does not move it. If open() fails, its destructor releases whatever was acquired.
template <typename D>
std::unique_ptr<SourceDecoder> open_with(Bytes b) {
  auto d = std::make_unique<D>(std::move(b));
  if (!d->open()) return nullptr;
  return d;
}

}  // namespace

// Like the two below, gives null when the bytes cannot be opened, which decode() turns into a
// result without a stream.
std::unique_ptr<SourceDecoder> open_ogg(Bytes b) { return open_with<OggDecoder>(std::move(b)); }
std::unique_ptr<SourceDecoder> open_mp3(Bytes b) { return open_with<Mp3Decoder>(std::move(b)); }
std::unique_ptr<SourceDecoder> open_flac(Bytes b) { return open_with<FlacDecoder>(std::move(b)); }

}  // namespace zephel::sound
