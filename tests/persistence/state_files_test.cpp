// The formats of gloval.sav, envdata and the name logs, against bytes laid
// out by hand from their tables, and their readers on damaged files.
#include <gtest/gtest.h>

#include <array>

#include "persistence/state_files.h"

namespace zephel::persistence {
namespace {

// Builds expected file contents by hand from le32, cstr and scrambled, compares them with what the
// encoders write and hands them to the decoders. In the global save and envdata a number is four
// bytes, low byte first, and a string runs to its NUL; a name log has a decimal count line, then
// quoted names under XOR. Because the expected bytes don't come from the encoders, a mistake
// shared by a writer and its reader still shows. The damage tests cut, lengthen or overstate a
// file and expect a shortened or clamped result, not an error.
std::string le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
std::string cstr(std::string_view s) { return std::string(s) + '\0'; }
// XOR with one key byte is its own inverse, so the same step would also turn scrambled bytes back
// into the name.
std::string scrambled(std::string_view s) {
  std::string out;
  for (char c : s) out.push_back(static_cast<char>(static_cast<unsigned char>(c) ^ kNameLogKey));
  return out;
}

// Starts with all numbers 0 and all strings empty, so a test sets just the entries it cares about.
struct Variables {
  std::array<std::int32_t, 4096> num{};
  std::array<std::string, 4096> str;
};

TEST(GlobalSave, PairsFromTheBoundaryUp) {
  Variables v;
  v.num[4094] = -2;
  v.str[4094] = "ab";
  v.num[4095] = 7;
  v.num[4093] = 99;  // below the boundary of 4094: not in the first file
  EXPECT_EQ(encode_global_save(v.num, v.str, 4094), le32(0xFFFFFFFE) + cstr("ab") + le32(7) + cstr(""));
  // A boundary equal to the table size leaves no pair to write: the result is an empty file, which
  // is a success and not the refusal tested below.
  EXPECT_EQ(encode_global_save(v.num, v.str, 4096), "");
  auto all = encode_global_save(v.num, v.str, 200);
  ASSERT_TRUE(all);
  // Indexes 200 to 4095 make 3896 pairs. Each takes 4 bytes for the number and 1 for the NUL, and
  // the single non-empty string "ab" adds the last 2.
  EXPECT_EQ(all->size(), 3896u * 5 + 2) << "3896 pairs";

  Variables back;
  back.num[199] = 5;
  decode_global_save(*all, 200, back.num, back.str);
  EXPECT_EQ(back.num[4094], -2);
  EXPECT_EQ(back.str[4094], "ab");
  EXPECT_EQ(back.num[4095], 7);
  EXPECT_EQ(back.num[4093], 99);
  EXPECT_EQ(back.num[199], 5) << "a local is not the file's";
}

TEST(GlobalSave, ReachingTheWorkAreaIsRefused) {
  Variables v;
  // The other strings are empty, so the pairs take 3896 * 5 bytes without this text, and the text
  // fills the file to exactly kGlobalSaveLimit. That size is already refused; one byte less is
  // accepted.
  v.str[200] = std::string(kGlobalSaveLimit - 3896 * 5, 'x');
  EXPECT_FALSE(encode_global_save(v.num, v.str, 200));
  v.str[200].pop_back();
  EXPECT_TRUE(encode_global_save(v.num, v.str, 200));
}

TEST(GlobalSave, ACutFileReadsZeroAndEmptyForWhatItLacks) {
  const std::string whole = le32(5) + cstr("five") + le32(6) + cstr("six");
  // The whole file has 17 bytes: number 0-3, "five" and its NUL 4-8, number 9-12, "six" and its
  // NUL 13-16. A number cut short counts as 0 (cuts 2 and 12), while a string cut short keeps the
  // characters it has (cuts 6 and 14).
  struct Case {
    std::size_t cut;
    std::int32_t n0, n1;
    const char *s0, *s1;
  } cases[] = {
      {0, 0, 0, "", ""},         {2, 0, 0, "", ""},     {4, 5, 0, "", ""},
      {6, 5, 0, "fi", ""},       {9, 5, 0, "five", ""}, {12, 5, 0, "five", ""},
      {14, 5, 6, "five", "s"},  {whole.size(), 5, 6, "five", "six"},
  };
  for (const Case& c : cases) {
    Variables v;
    // Old values are put in first, so the test fails if the decoder merely skips entries the file
    // lacks instead of clearing them.
    v.num[4094] = v.num[4095] = 9;
    v.str[4094] = v.str[4095] = "old";
    decode_global_save(std::string_view(whole).substr(0, c.cut), 4094, v.num, v.str);
    EXPECT_EQ(v.num[4094], c.n0) << c.cut;
    EXPECT_EQ(v.num[4095], c.n1) << c.cut;
    EXPECT_EQ(v.str[4094], c.s0) << c.cut;
    EXPECT_EQ(v.str[4095], c.s1) << c.cut;
  }
}

TEST(EnvData, FourteenFieldsInTheirOrder) {
  EnvData d;
  d.fullscreen = 1;
  d.sound_on = 1;
  d.speed_choice = 2;
  d.page_only = 0;
  d.font_face = "face";
  d.cd_on = 1;
  d.cd_drive = "D:";
  d.voice_att = 10;
  d.se_att = 20;
  d.music_att = 30;
  d.kidoku_mode = 1;
  d.duck_music = 0;
  d.save_dir = "sv";
  d.auto_wait = 1500;
  const std::string golden = le32(1) + le32(1) + le32(2) + le32(0) + cstr("face") + le32(1) + cstr("D:") +
                             le32(10) + le32(20) + le32(30) + le32(1) + le32(0) + cstr("sv") + le32(1500);
  EXPECT_EQ(encode_envdata(d), golden);
  EnvData back = decode_envdata(golden);
  // Encoding the decoded struct again compares all the written fields in one step.
  EXPECT_EQ(encode_envdata(back), golden);

  d.auto_wait = 0;  // written as 99999, read back as it is (the engine makes it 0)
  EXPECT_EQ(encode_envdata(d).substr(golden.size() - 4), le32(kAutoWaitZero));
}

TEST(EnvData, DamagedFieldsAreHeldInRange) {
  // Cut after the CD drive: the volumes and the rest read as 0.
  const std::string cut = le32(0) + le32(1) + le32(1) + le32(0) + cstr("f") + le32(1) + cstr("");
  EnvData d = decode_envdata(cut);
  EXPECT_EQ(d.font_face, "f");
  EXPECT_EQ(d.voice_att, 0u);
  EXPECT_EQ(d.auto_wait, 0u);
  EXPECT_EQ(d.save_dir, "");
  // Attenuations past 100 and endless strings.
  std::string wild = le32(0) + le32(0) + le32(7) + le32(0) + std::string(1000, 'a');
  EnvData w = decode_envdata(wild);
  EXPECT_EQ(w.font_face.size(), kMaxEnvString);
  // All three are past the limit: 101 is the first value too high, and 0xFFFFFFFF must count as a
  // huge unsigned number, since read as -1 it would slip under an upper bound.
  std::string loud = le32(0) + le32(0) + le32(0) + le32(0) + cstr("") + le32(0) + cstr("") + le32(500) +
                     le32(0xFFFFFFFF) + le32(101);
  EnvData l = decode_envdata(loud);
  EXPECT_EQ(l.voice_att, 100u);
  EXPECT_EQ(l.se_att, 100u);
  EXPECT_EQ(l.music_att, 100u);
}

TEST(NameLog, CountThenScrambledNamesWithNothingBetween) {
  std::vector<std::string> names = {"A", "B"};
  const std::string golden = "2\n\"" + scrambled("A") + "\"\"" + scrambled("B") + "\"";
  EXPECT_EQ(encode_name_log(names), golden);
  EXPECT_EQ(decode_name_log(golden), names);
  // No name byte scrambles to the closing quote: every byte but NUL round-trips.
  std::string every;
  for (int b = 1; b < 256; ++b) every.push_back(static_cast<char>(b));
  // The names after the long one show that the reader finds the right end of each entry and starts
  // the next one there.
  std::vector<std::string> one = {every, "\"", "Z"};
  EXPECT_EQ(decode_name_log(encode_name_log(one)), one);
}

// The count is an upper bound and not a promise: the reader stops at the end of the data, takes a
// negative count as none, and keeps a last name whose closing quote is missing.
TEST(NameLog, DamagedLogsReadWhatTheyHold) {
  struct Case {
    std::string bytes;
    std::vector<std::string> names;
  } cases[] = {
      {"", {}},
      {"-3\n\"" + scrambled("A") + "\"", {}},
      {"5\n\"" + scrambled("A") + "\"", {"A"}},  // a count past the names present
      {"999999999999\n\"" + scrambled("AB") + "\"\"" + scrambled("C"), {"AB", "C"}},
      {"2\nX\"" + scrambled("Q") + "\"", {"", "Q"}},  // no opening quote: an empty entry
      {"1\n\"" + scrambled(std::string(900, 'N')) + "\"", {std::string(kMaxLogName, 'N')}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_name_log(c.bytes), c.names) << c.bytes.substr(0, 20);
  // Count and contents agree here, so only the cap on the number of names can shorten the result.
  std::string many = "20000\n";
  for (int i = 0; i < 20000; ++i) many += "\"" + scrambled("N") + "\"";
  EXPECT_EQ(decode_name_log(many).size(), kMaxLogNames);
}

}  // namespace
}  // namespace zephel::persistence
