// The archive tables and the LZSS codec, on bytes built by hand.
#include <gtest/gtest.h>

#include <random>

#include "archive/formats.h"
#include "core/bytes.h"
#include "game_fixture.h"

namespace zephel {
namespace {

using archive::TableStatus;
using archive_test::item;

// ---------------------------------------------------------------- LZSS

std::string literal_then_ref(char c, int p, int length_code) {
  core::BitWriter w;
  w.put(1, 1);
  w.put(static_cast<std::uint8_t>(c), 8);
  w.put(0, 1);
  w.put(static_cast<std::uint32_t>(p), 8);
  w.put(static_cast<std::uint32_t>(length_code), 4);
  return w.finish();
}

std::string ref_only(int p, int length_code) {
  core::BitWriter w;
  w.put(0, 1);
  w.put(static_cast<std::uint32_t>(p), 8);
  w.put(static_cast<std::uint32_t>(length_code), 4);
  return w.finish();
}

TEST(Lzss, ReferencesCopyTwoToSeventeenBytesAndMayOverlapTheirOutput) {
  struct Case {
    std::string stream, expected;
  } cases[] = {
      {"", ""},                                               // stored size 0
      {literal_then_ref('A', 239, 15), std::string(18, 'A')}, // code 15: 17 bytes
      {literal_then_ref('A', 239, 0), std::string(3, 'A')},   // code 0: 2 bytes
      {ref_only(238, 0), "  "},                               // a fresh window holds spaces...
      {ref_only(245, 1), std::string(3, '\0')},               // ...and zeros from 239 on
      {ref_only(237, 2), std::string("  ") + ' ' + ' '},      // 237, 238 spaces, then what it wrote
  };
  for (const Case& c : cases) EXPECT_EQ(archive::lzss_decode_all(c.stream), c.expected);
}

TEST(Lzss, AReferenceReadsTheWindowAsTheOutputLeftIt) {
  // Three literals at 239..241, then a copy from 240: "bc", then wraps to
  // read bytes it wrote itself.
  core::BitWriter w;
  for (char c : std::string("abc")) w.put(1, 1), w.put(static_cast<std::uint8_t>(c), 8);
  w.put(0, 1), w.put(240, 8), w.put(3, 4);  // 5 bytes from 240: b c b c b
  EXPECT_EQ(archive::lzss_decode_all(w.finish()), "abcbcbcb");
}

TEST(Lzss, APartlyReadTokenAtTheEndIsDropped) {
  core::BitWriter w;
  w.put(1, 1), w.put('x', 8), w.put(1, 1), w.put(0x3, 2);  // a literal cut after 2 of its 8 bits
  EXPECT_EQ(archive::lzss_decode_all(w.finish()), "x");
}

TEST(Lzss, TheMemorySinkIsExactlyTheUnpackedSizeZeroFilled) {
  const std::string stream = literal_then_ref('A', 239, 15);  // 18 bytes
  EXPECT_EQ(archive::lzss_decode_sized(stream, 5), std::string(5, 'A'));
  core::BitWriter w;
  w.put(1, 1), w.put('A', 8), w.put(1, 1), w.put(0, 7);  // 2 bytes, one literal, the next one cut
  EXPECT_EQ(archive::lzss_decode_sized(w.finish(), 6), "A" + std::string(5, '\0'));
  std::uint8_t buf[4] = {9, 9, 9, 9};
  EXPECT_EQ(archive::lzss_decode(stream, buf, 3), 3u);
  EXPECT_EQ(buf[3], 9);  // never written past its capacity
}

// Regression: an unpacked size of 0xFFFFFFF0 reserved 4 GB (bad_alloc under a
// memory limit). The stream bounds the output: 13 bits yield 17 bytes at most.
TEST(Lzss, AClaimBeyondWhatTheStreamCanYieldIsDecodedToWhatItHolds) {
  EXPECT_EQ(archive::lzss_max_output(0), 0u);
  EXPECT_EQ(archive::lzss_max_output(2), 17u);    // one reference, 3 bits left
  EXPECT_EQ(archive::lzss_max_output(3), 18u);    // one reference and one literal
  EXPECT_EQ(archive::lzss_max_output(13), 136u);  // eight references
  core::BitWriter refs;
  for (int i = 0; i < 8; ++i) refs.put(0, 1), refs.put(0, 8), refs.put(15, 4);
  EXPECT_EQ(archive::lzss_decode_all(refs.finish()).size(), 136u);  // the bound is reached
  const std::string stream = literal_then_ref('A', 239, 15);  // 18 bytes from 3
  EXPECT_EQ(archive::lzss_decode_sized(stream, 0xFFFFFFF0u), std::string(18, 'A'));
  EXPECT_EQ(archive::lzss_decode_sized(stream, 20), std::string(18, 'A'));
  EXPECT_EQ(archive::lzss_decode_sized("", 0xFFFFFFFFu), "");
}

TEST(Lzss, EveryDecodeStartsWithAFreshWindow) {
  // The first entry leaves 'Z's at 239..255; the second still reads zeros.
  std::string first;
  {
    core::BitWriter w;
    for (int i = 0; i < 17; ++i) w.put(1, 1), w.put('Z', 8);
    first = w.finish();
  }
  ASSERT_EQ(archive::lzss_decode_all(first), std::string(17, 'Z'));
  EXPECT_EQ(archive::lzss_decode_all(ref_only(250, 0)), std::string(2, '\0'));
}

TEST(Lzss, EncoderOutputDecodesToItsInput) {
  std::mt19937 rng(7);
  std::string random(5000, '\0');
  for (char& c : random) c = static_cast<char>(rng() % 6);  // few symbols: many references
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i % 17) + " of the picture\n";
  for (const std::string& data : {random, text, std::string(1000, ' '), std::string(1, 'q'), std::string()}) {
    const std::string packed = archive::lzss_encode(data);
    EXPECT_EQ(archive::lzss_decode_all(packed), data);
    EXPECT_EQ(archive::lzss_decode_sized(packed, static_cast<std::uint32_t>(data.size())), data);
  }
  EXPECT_LT(archive::lzss_encode(text).size(), text.size() / 2);
}

// ---------------------------------------------------------------- ZPA and plain

TEST(ZpaTable, ReadsWhatBuildWritesBehindAnyPrefix) {
  const std::vector<archive::PackItem> items = {item("bg\\Room.bmp", std::string(100, 'r'), 2), item("se.wav", "wave")};
  for (int prefix = 0; prefix <= 3; ++prefix) {
    const std::string bytes = archive::build_zpa(items, prefix);
    const archive::ZpaTable t = archive::parse_zpa_table(std::string_view(bytes).substr(prefix));
    ASSERT_EQ(t.status, TableStatus::Ok);
    ASSERT_EQ(t.entries.size(), 2u);
    EXPECT_EQ(t.entries[0].name, "bg\\Room.bmp");  // stored as given
    EXPECT_EQ(t.entries[0].compression, 2);
    EXPECT_EQ(t.entries[0].unpacked_size, 100u);
    EXPECT_EQ(t.entries[1].offset, t.entries[0].stored_size);
    const std::size_t at = prefix + t.data_start + t.entries[1].offset;
    EXPECT_EQ(bytes.substr(at, 4), "wave");
  }
}

TEST(ZpaTable, AnEarlyEndKeepsTheEntriesBeforeIt) {
  const std::string bytes = archive::build_zpa({item("a", "1"), item("b", "2")});
  const std::size_t second_name = 6 + 2 + 13;  // header, "a\0", fields
  for (std::size_t cut : {std::size_t{0}, std::size_t{5}, second_name + 1, second_name + 5}) {
    const archive::ZpaTable t = archive::parse_zpa_table(std::string_view(bytes).substr(0, cut));
    EXPECT_EQ(t.status, TableStatus::Truncated) << cut;
    EXPECT_EQ(t.entries.size(), cut > second_name ? 1u : 0u) << cut;
  }
}

TEST(ZpaTable, UnknownCompressionAndLongNamesMakeAnEntryBad) {
  std::string long_name(300, 'n');
  const std::string bytes = archive::build_zpa({item("ok", "1"), {"odd", "2", 7, 1}, item(long_name, "3"), item("z", "4")});
  const archive::ZpaTable t = archive::parse_zpa_table(bytes);
  ASSERT_EQ(t.status, TableStatus::Ok);
  ASSERT_EQ(t.entries.size(), 4u);
  EXPECT_FALSE(t.entries[0].bad);
  EXPECT_TRUE(t.entries[1].bad);
  EXPECT_TRUE(t.entries[2].bad);
  EXPECT_EQ(t.entries[2].name.size(), archive::kMaxEntryName);
  EXPECT_EQ(t.entries[3].name, "z");  // the reader stays in step
}

TEST(PlainTable, HasNoCompressionOrUnpackedSize) {
  const std::string bytes = archive::build_plain({item("a.txt", "hello"), item("b.txt", "xy")});
  EXPECT_EQ(bytes.size(), 6u + (6 + 8) * 2 + 7);
  const archive::ZpaTable t = archive::parse_plain_table(bytes);
  ASSERT_EQ(t.entries.size(), 2u);
  EXPECT_EQ(t.entries[1].offset, 5u);
  EXPECT_EQ(t.entries[1].stored_size, 2u);
  EXPECT_EQ(bytes.substr(t.data_start + t.entries[1].offset), "xy");
}

// ---------------------------------------------------------------- ZP2

TEST(Zp2Table, NamesAreLowerCasedAndDataFollowsInTableOrder) {
  const std::string bytes = archive::build_zp2({item("BG\\Room.BMP", "12345"), item("b.wav", "xy")});
  const archive::Zp2Table t = archive::parse_zp2_table(bytes);
  ASSERT_EQ(t.status, TableStatus::Ok);
  ASSERT_EQ(t.entries.size(), 2u);
  EXPECT_EQ(t.entries[0].name, "bg\\room.bmp");
  EXPECT_EQ(t.entries[0].offset, t.data_start);
  EXPECT_EQ(t.entries[1].offset, t.data_start + 5);
  EXPECT_EQ(bytes.substr(t.entries[1].offset), "xy");
}

TEST(Zp2Table, EmptyDamagedAndCutTables) {
  std::string empty;
  core::put_u32le(empty, 5);
  empty += 'e';
  EXPECT_EQ(archive::parse_zp2_table(empty).status, TableStatus::Ok);
  EXPECT_TRUE(archive::parse_zp2_table(empty).entries.empty());

  std::string bad = empty;
  bad.back() = 'x';  // neither 'e' nor a quote
  EXPECT_EQ(archive::parse_zp2_table(bad).status, TableStatus::Damaged);

  const std::string full = archive::build_zp2({item("name", "data")});
  EXPECT_EQ(archive::parse_zp2_table(full.substr(0, 7)).status, TableStatus::Truncated);  // inside the name
  EXPECT_EQ(archive::parse_zp2_table(full.substr(0, 14)).status, TableStatus::Truncated);  // no closing 'e'
}

}  // namespace
}  // namespace zephel
