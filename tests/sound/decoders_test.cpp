// The decoders on short sounds made at test time, and WAV files that are
// broken in the ways old game files are.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio.h"
#include "sound/decode.h"
#include "sound_rig.h"

namespace zephel {
namespace {

using sound::Bytes;

// Totals for one decoded sound: frames counts left and right pairs, and energy adds up the
// absolute values of both sides. Both stay 0 when the decoder gives neither samples nor a stream,
// so a refused sound fails the checks on length and loudness.
struct Pcm {
  std::size_t frames = 0;
  long long energy = 0;
};

// Decodes through the engine's one entry point and reads everything.
Pcm decode_all(const std::string& bytes, const std::string& name) {
  Bytes b = std::make_shared<const std::string>(bytes);
  sound::Decoded d = sound::decode(b, name, nullptr, false);
  Pcm out;
  std::vector<std::int16_t> buf(2 * 1024);
  // A decoded sound arrives either whole in pcm or as a stream to be pulled. Both branches count
  // the same way, so a test need not know which one a format takes.
  if (d.pcm) {
    out.frames = d.pcm->size() / 2;
    for (std::int16_t s : *d.pcm) out.energy += std::abs(s);
  } else if (d.stream) {
    // read counts in frames while the buffer counts in samples: 1024 frames fill its 2048 entries,
    // and n frames mean 2 * n samples to add. A result of 0 or less ends the loop.
    for (int n; (n = d.stream->read(buf.data(), 1024)) > 0;) {
      out.frames += static_cast<std::size_t>(n);
      for (int i = 0; i < 2 * n; ++i) out.energy += std::abs(buf[static_cast<std::size_t>(i)]);
    }
  }
  return out;
}

TEST(Decoders, EveryFormatGivesAboutItsLengthAtTheMixerRate) {
  struct Case {
    const char* what;
    const char* ext;
    const char* format;
  } cases[] = {
      {"pcm 16 stereo", "wav", "-r 44100 -c 2 -b 16 -e signed-integer"},
      {"pcm 8 mono 22050", "wav", "-r 22050 -c 1 -b 8 -e unsigned-integer"},
      {"pcm 24", "wav", "-r 48000 -c 2 -b 24 -e signed-integer"},
      {"float", "wav", "-r 44100 -c 2 -b 32 -e floating-point"},
      {"ima adpcm", "wav", "-r 22050 -c 1 -e ima-adpcm"},
      {"ms adpcm", "wav", "-r 22050 -c 2 -e ms-adpcm"},
      {"mu-law", "wav", "-r 8000 -c 1 -e u-law"},
      {"a-law", "wav", "-r 8000 -c 1 -e a-law"},
      {"ogg", "ogg", "-r 44100 -c 2"},
      {"ogg mono 22050", "ogg", "-r 22050 -c 1"},
      {"flac", "flac", "-r 44100 -c 2 -b 16"},
      {"flac 24 bit 48000", "flac", "-r 48000 -c 1 -b 24"},
  };
  for (const Case& c : cases) {
    std::string bytes = soundtest::sox(c.ext, c.format, "synth 0.5 sine 440");
    ASSERT_FALSE(bytes.empty()) << c.what << ": sox made nothing";
    Pcm p = decode_all(bytes, std::string("s.") + c.ext);
    // Half a second is 22050 frames at 44100 Hz whatever the file's own rate: the 8000 Hz cases
    // hold about 4000 frames, and 4000 * 44100 / 8000 = 22050. The 300 frames of slack are about 7
    // ms.
    EXPECT_NEAR(static_cast<double>(p.frames), 22050.0, 300.0) << c.what;
    EXPECT_GT(p.energy, 22050LL * 1000) << c.what;  // not silence
  }
}

TEST(Decoders, Mp3GivesItsLength) {
  std::string bytes = soundtest::mp3_of(soundtest::square(22050));
  if (bytes.empty()) GTEST_SKIP() << "no MP3 encoder in the codec library";
  Pcm p = decode_all(bytes, "m.mp3");
  // The slack is a little over two MPEG-1 Layer III frames of 1152 samples each.
  EXPECT_NEAR(static_cast<double>(p.frames), 22050.0, 2400.0);  // encoder padding
  EXPECT_GT(p.energy, 0);
}

TEST(Decoders, StreamsSeekForLoops) {
  std::string bytes = soundtest::sox("ogg", "-r 44100 -c 2", "synth 1 sine 440");
  Bytes b = std::make_shared<const std::string>(bytes);
  sound::Decoded d = sound::decode(b, "a.ogg", nullptr, false);
  ASSERT_TRUE(d.stream);
  std::vector<std::int16_t> first(2 * 64), again(2 * 64);
  ASSERT_TRUE(d.stream->seek(22050));
  ASSERT_EQ(d.stream->read(first.data(), 64), 64);
  // The read above moved the stream 64 frames on, so this seek has to go back. The 64 frames are
  // less than one period of the 440 Hz tone, so landing even a few frames off would give different
  // samples.
  ASSERT_TRUE(d.stream->seek(22050));
  ASSERT_EQ(d.stream->read(again.data(), 64), 64);
  EXPECT_EQ(first, again);
}

TEST(Decoders, ExactSamplesPassThroughAtTheMixerRate) {
  auto frames = soundtest::square(1000, 1234, 10);
  auto pcm = platform::decode_wav(soundtest::wav_of(frames));
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->samples, frames);
  // Mono becomes the same sample on both sides.
  std::vector<std::int16_t> mono = {1, -2, 3, -4};
  auto both = platform::decode_wav(soundtest::wav_of(mono, 22050, 1));
  ASSERT_TRUE(both);
  // decode_wav leaves the rate alone: four mono frames at 22050 Hz come back as four stereo
  // frames, still marked 22050.
  EXPECT_EQ(both->rate, 22050);
  EXPECT_EQ(both->samples, (std::vector<std::int16_t>{1, 1, -2, -2, 3, 3, -4, -4}));
}

TEST(Decoders, BrokenWavFiles) {
  std::string good = soundtest::wav_of(soundtest::square(441));
  // The cases are cut at fixed places in the header: the RIFF size at 4, the format chunk at 12
  // with its length at 16, and the data chunk at this offset, with its length 4 bytes on and its
  // samples 8 bytes on.
  std::size_t data = good.find("data");
  struct Case {
    const char* what;
    std::string bytes;
    bool opens;
  } cases[] = {
      {"no data chunk cannot be opened", good.substr(0, data) + "junk" + good.substr(data + 4), false},
      {"no format chunk", good.substr(0, 12) + good.substr(data), false},
      {"header only", good.substr(0, 20), false},
      {"empty", "", false},
      {"garbage", std::string(300, '\x7f'), false},
      {"format length past the end", good.substr(0, 16) + std::string("\xff\xff\xff\x7f", 4) + good.substr(20), false},
      {"data length past the end is cut to the bytes there",
       good.substr(0, data + 4) + std::string("\xff\xff\xff\x0f", 4) + good.substr(data + 8), true},
      {"wrong RIFF size", good.substr(0, 4) + std::string("\x04\x00\x00\x00", 4) + good.substr(8), true},
      {"bytes before the header", "JUNKJUNK" + good.substr(12), true},
  };
  for (const Case& c : cases) {
    auto pcm = platform::decode_wav(c.bytes);
    EXPECT_EQ(pcm.has_value(), c.opens) << c.what;
    // A file that opens must keep all 441 frames, 882 samples. With the overlong data length this
    // means the 1764 bytes really there are used and nothing is made up past them.
    if (pcm && c.opens) EXPECT_EQ(pcm->samples.size(), 2u * 441) << c.what;
  }
}

// IMA-ADPCM data shorter than one block, or blocks that disagree with the
// samples a block the format gives: what is there is decoded, never more than
// the blocks hold, or nothing.
TEST(Decoders, ShortOrMismatchedAdpcmBlocks) {
  auto bytes = [](std::size_t n) {
    std::string d(n, '\x37');
    for (std::size_t i = 2; i < n; i += 4) d[i] = 0;  // step index 0 in the block headers
    return d;
  };
  struct Case {
    const char* what;
    int channels, block_align, samples_per_block;
    std::string data;
  } cases[] = {
      {"five data bytes, two samples a block of 256", 1, 256, 2, bytes(5)},
      {"a cut block, three samples a block of 8", 1, 8, 3, bytes(7)},
      {"stereo, blocks and a cut one, two samples a block", 2, 256, 2, bytes(600)},
      {"five data bytes, the right count", 1, 256, 505, bytes(5)},
      {"one block, fewer samples than it holds", 1, 256, 17, bytes(256)},
      {"one block, more samples than it holds", 1, 256, 1017, bytes(256)},
      {"no count: worked out from the block", 1, 256, 0, bytes(300)},
      {"blocks of one byte", 1, 1, 3, bytes(5)},
  };
  for (const Case& c : cases) {
    auto pcm = platform::decode_wav(soundtest::ima_adpcm_wav(c.channels, c.block_align, c.samples_per_block, c.data));
    if (!pcm) continue;  // refused: as good as an unreadable sound
    // Rounded up, so a cut block counts as one: 600 bytes in blocks of 256 make 3.
    std::size_t blocks = (c.data.size() + c.block_align - 1) / c.block_align;
    // Without a count, each channel's 4-byte header gives one sample and every byte after it two:
    // a mono block of 256 gives (256 - 4) * 2 + 1 = 505.
    std::size_t per_block = c.samples_per_block ? c.samples_per_block
                                                : (c.block_align - 4 * c.channels) * 2 / c.channels + 1;
    // This is an upper limit only, in frames, hence the division by 2. Five bytes at two samples a
    // block may give at most 2 frames, and fewer also pass.
    EXPECT_LE(pcm->samples.size() / 2, blocks * per_block) << c.what;
  }
  // Five data bytes and 48 bytes around them: the helper does not fill the data up to a block, so
  // the short cases above really are short.
  EXPECT_EQ(soundtest::ima_adpcm_wav(1, 256, 2, bytes(5)).size(), 53u);
}

TEST(Decoders, FormatComesFromTheBytes) {
  struct Case {
    std::string bytes;
    const char* name;
    sound::Format format;
  } cases[] = {
      {soundtest::wav_of({0, 0}), "a.ogg", sound::Format::Wav},
      {"OggS....", "a.wav", sound::Format::Ogg},
      {"fLaC....", "a.mp3", sound::Format::Flac},
      {std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10) + "fLaC", "a", sound::Format::Flac},
      {std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10) + "\xff\xfb", "a", sound::Format::Mp3},
      {"MThd", "a.wav", sound::Format::Midi},
      {"\xff\xfb\x90\x00", "a.bin", sound::Format::Mp3},
      {"hello", "a.txt", sound::Format::Unknown},
  };
  // Several names contradict their bytes, so choosing by extension would fail. The two ID3 cases
  // share a ten-byte tag header of size 0 and differ only in what follows it, so the tag alone
  // cannot settle the format.
  for (const Case& c : cases) EXPECT_EQ(sound::sniff(c.bytes, c.name), c.format) << c.name;
}

}  // namespace
}  // namespace zephel
