// The lookups over real archive files in a game folder: the order of the
// archives, the index and the scan, prefixes, ZP2, the stream reader and
// extraction into the private temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "archive/lookup.h"
#include "core/bytes.h"
#include "game_fixture.h"

namespace zephel {
namespace {

using archive_test::Game;
using archive_test::item;

// Builds small ZPA, ZP2 and plain archives in memory, writes them into the game folder of a Game
// fixture and checks what the archive functions find there. A test writes its files first, then
// takes the engine, sets fields of e.archive and, where the index or ZP2 files matter, calls
// build_archive_index or reset before it asks for names. write_zpa packs the entries, and read_all
// turns the outcome of a lookup into a string that can be compared. Later tests cover extraction
// to temporary files, the bounds of a stream and the settings of the define block.
void write_zpa(Game& g, const std::string& name, const std::vector<archive::PackItem>& items, int prefix = 0) {
  g.dir.write(name, archive::build_zpa(items, prefix));
}

// An absent name and a stream that fails to read give two different marker strings, so a failed
// comparison shows which step went wrong and no empty result is dereferenced.
std::string read_all(Engine& e, const std::string& name) {
  auto s = archive::open_resource(e, name);
  if (!s) return "<none>";
  auto bytes = s->read_all();
  return bytes ? *bytes : "<unreadable>";
}

TEST(ZpaLookup, ArchivesAreSearchedInOrderUntilOneIsMissing) {
  // Each pass makes a new Game, first without and then with the index, under the same
  // expectations: both ways of looking up must agree on the order and on where the search stops.
  // The streamed flag tells which pass failed.
  for (bool indexed : {false, true}) {
    Game g;
    write_zpa(g, "arc.zpa", {item("both.txt", "from arc"), item("first.txt", "1")});
    write_zpa(g, "arc1.zpa", {item("both.txt", "from arc1"), item("second.txt", "2")});
    write_zpa(g, "arc3.zpa", {item("fourth.txt", "4")});  // arc2.zpa is missing
    Engine& e = g.e();
    e.archive.archive_mode = true;
    if (indexed) archive::build_archive_index(e);
    EXPECT_EQ(read_all(e, "both.txt"), "from arc") << indexed;
    EXPECT_EQ(read_all(e, "second.txt"), "2") << indexed;
    // arc3.zpa exists and holds this name, but the numbering breaks at 2, so the search ends
    // before reaching it.
    EXPECT_FALSE(archive::find_archive_entry(e, "fourth.txt")) << indexed;
    auto hit = archive::find_archive_entry(e, "second.txt");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->archive_path, "arc1.zpa");
  }
}

TEST(ZpaLookup, TheIndexIgnoresCaseAndSlashesButTheScanComparesAsStored) {
  Game g;
  write_zpa(g, "arc.zpa", {item("Image\\BG.bmp", "bg"), item("image\\low.bmp", "low")});
  Engine& e = g.e();
  e.archive.archive_mode = true;
  EXPECT_FALSE(archive::find_archive_entry(e, "Image/BG.bmp"));  // the scan: stored upper case never matches
  // The request is lowered and its slash becomes a backslash before the comparison, so
  // IMAGE/LOW.BMP meets the stored image\low.bmp.
  EXPECT_TRUE(archive::find_archive_entry(e, "IMAGE/LOW.BMP"));
  archive::build_archive_index(e);
  // The same request that the scan missed above now succeeds, because the index folds the stored
  // names as well as the requested one.
  EXPECT_EQ(read_all(e, "Image/BG.bmp"), "bg");
  EXPECT_EQ(read_all(e, "image\\bg.BMP"), "bg");
}

// Archives packed on Linux hold UTF-8 names; scripts ask in CP932 (and the
// reverse). A real name of a later archive is not shadowed by a converted one.
TEST(ZpaLookup, Cp932AndUtf8NamesFindEachOtherInTheIndexAndTheScan) {
  for (bool indexed : {false, true}) {
    Game g;
    const std::string cp932_face = testkit::sjis("顔\\ア.bmp");  // the trail byte 0x41 is lowered
    write_zpa(g, "arc.zpa", {item("背景\\room.bmp", "utf8"), item(cp932_face, "cp932")});
    // Both spellings of the zimmer name are in this archive with different contents. The CP932
    // request at the end of the loop must get "real", the entry stored under exactly those bytes,
    // and not the one that matches after conversion.
    write_zpa(g, "arc1.zpa", {item(testkit::sjis("背景\\zimmer.bmp"), "real"), item("背景\\zimmer.bmp", "alias")});
    Engine& e = g.e();
    e.archive.archive_mode = true;
    if (indexed) archive::build_archive_index(e);
    EXPECT_EQ(read_all(e, testkit::sjis("背景/room.bmp")), "utf8") << indexed;
    EXPECT_EQ(read_all(e, "背景\\room.bmp"), "utf8") << indexed;
    // The scan compares stored names as they are, and this one is not lower
    // case: it finds neither form, as it finds no upper-case name.
    EXPECT_EQ(read_all(e, "顔\\ア.bmp"), indexed ? "cp932" : "<none>") << indexed;
    EXPECT_EQ(read_all(e, cp932_face), indexed ? "cp932" : "<none>") << indexed;
    EXPECT_EQ(read_all(e, testkit::sjis("背景\\zimmer.bmp")), "real") << indexed;
  }
  Game g;
  g.dir.write("00.zp2", archive::build_zp2({item("背景\\room.bmp", "utf8"), item(testkit::sjis("ア.bmp"), "cp932")}));
  Engine& e = g.e();
  // reset picks up 00.zp2 here; archive_mode stays untouched, as these lookups do not need it. The
  // two requests that follow each use the other encoding than the stored name, and a different
  // case too.
  archive::reset(e);
  EXPECT_EQ(read_all(e, testkit::sjis("背景\\ROOM.bmp")), "utf8");
  EXPECT_EQ(read_all(e, "ア.BMP"), "cp932");
}

TEST(ZpaLookup, OffModeAndUnsafeNamesFindNothing) {
  Game g;
  write_zpa(g, "arc.zpa", {item("..\\x.txt", "x"), item("c:\\y.txt", "y")});
  g.dir.write("loose.txt", "loose");
  Engine& e = g.e();
  // archive_mode has not been set yet. find_archive_entry answers for archives and finds nothing,
  // while open_resource also reads a loose file from the game folder.
  EXPECT_FALSE(archive::find_archive_entry(e, "loose.txt"));
  EXPECT_EQ(read_all(e, "loose.txt"), "loose");
  e.archive.archive_mode = true;
  archive::build_archive_index(e);
  // The first three names match entries that arc.zpa really holds, once slashes are folded, so
  // their refusal comes from the form of the name and not from absence. The last one hides its
  // parent steps in the middle of the path.
  for (const char* name : {"..\\x.txt", "../x.txt", "c:\\y.txt", "/etc/passwd", "a/../../b"})
    EXPECT_FALSE(archive::open_resource(e, name)) << name;
}

TEST(ZpaLookup, ArchiveDirectoriesAndTheSecondDirectory) {
  Game g;
  write_zpa(g, "data/arc.zpa", {item("a.txt", "data a")});
  write_zpa(g, "extra/arc.zpa", {item("b.txt", "extra b")});
  write_zpa(g, "extra/arc1.zpa", {item("c.txt", "extra c")});
  Engine& e = g.e();
  e.archive.archive_mode = true;
  e.archive.archive_dir = "data";
  e.archive.second_dir = "extra";
  archive::build_archive_index(e);  // data\arc.zpa, then extra\arc.zpa as number 10
  // The reported path joins directory and file with a backslash, although the files were written
  // under names with a forward slash.
  EXPECT_EQ(archive::find_archive_entry(e, "a.txt")->archive_path, "data\\arc.zpa");
  EXPECT_EQ(archive::find_archive_entry(e, "b.txt")->archive_path, "extra\\arc.zpa");
  // Not in the index: the second directory alone is scanned, arc1.zpa too.
  EXPECT_EQ(read_all(e, "c.txt"), "extra c");
}

TEST(ZpaLookup, ThePrefixIsSkippedWhereverAnEntryIsRead) {
  Game g;
  // The last argument puts a one-byte prefix before the entries' data, and p.txt is stored with
  // kind 2, the packed form, so the prefix is tested with both plain and packed data.
  write_zpa(g, "arc.zpa", {item("a.txt", "hello"), item("p.txt", std::string(300, 'p'), 2)}, 1);
  Engine& e = g.e();
  e.archive.archive_mode = true;
  // This must equal the prefix the archive was built with; otherwise reading would start at the
  // wrong byte.
  e.archive.prefix_length = 1;
  std::string path;
  std::int32_t offset = 0, size = 0;
  ASSERT_TRUE(archive::zpa_get_file(e, "a.txt", path, offset, size));
  // zpa_get_file hands out the offset of the prefix itself, so the caller has to add
  // prefix_length. The size beside it is that of the data alone, 5 for "hello".
  EXPECT_EQ(g.dir.read("arc.zpa").substr(static_cast<std::size_t>(offset) + 1, 5), "hello");  // one byte further
  EXPECT_EQ(size, 5);
  EXPECT_EQ(read_all(e, "a.txt"), "hello");
  EXPECT_EQ(read_all(e, "p.txt"), std::string(300, 'p'));  // LZSS unpacked
  // read_resource is a second way to the same bytes, and it too must skip the prefix and unpack.
  EXPECT_EQ(archive::read_resource(e, "p.txt").value_or(""), std::string(300, 'p'));
}

TEST(ZpaLookup, EntriesOutsideTheFileOrOfUnknownKindCannotBeOpened) {
  Game g;
  std::string bytes = archive::build_zpa({item("a.txt", "hello"), {"odd.txt", "x", 9, 1}});
  bytes.resize(bytes.size() - 3);  // a.txt's data now runs past the end
  g.dir.write("arc.zpa", bytes);
  Engine& e = g.e();
  e.archive.archive_mode = true;
  // Finding an entry needs its table row alone, which is still intact. The range is compared with
  // the file's length when the entry is opened, so the next call fails.
  EXPECT_TRUE(archive::find_archive_entry(e, "a.txt"));
  EXPECT_FALSE(archive::open_resource(e, "a.txt"));
  EXPECT_FALSE(archive::open_resource(e, "odd.txt"));
}

// Counts, offsets and sizes are checked against the file before anything is
// reserved for them: tables that claim gigabytes cost nothing.
TEST(ZpaLookup, SizeFieldsThatClaimGigabytesAreCheckedAgainstTheFile) {
  auto put_u32 = [](std::string& b, std::size_t at, std::uint32_t v) {
    // Writes the value high byte first: 0xFFFFFFF0 becomes FF FF FF F0, the byte order of the ZPA
    // table.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  Game g;
  std::string zpa = archive::build_zpa({item("a.txt", "hello"), item("b.txt", "world")});
  zpa[0] = zpa[1] = static_cast<char>(0xFF);  // 65535 entries
  // The position follows from the layout: a 6-byte header, then the name a.txt with its closing
  // zero, 6 bytes, then one byte before the offset, which gives 13.
  put_u32(zpa, 6 + 6 + 1, 0xFFFFFFF0u);       // a.txt's offset
  // The second row starts at 6 + 6 + 13 = 25, since a row is its name and 13 bytes more. Its own
  // name ends at 31, and the stored size follows one byte and the 4-byte offset, at 36. The
  // unpacked size comes 4 bytes later, at 40.
  put_u32(zpa, 6 + 2 * 6 + 13 + 5, 0xFFFFFFF0u);  // b.txt's stored size
  put_u32(zpa, 6 + 2 * 6 + 13 + 9, 0xFFFFFFF0u);  // and its unpacked size
  g.dir.write("arc.zpa", zpa);
  std::string zp2 = archive::build_zp2({item("c.txt", "!")});
  // The first byte becomes 0xF0 and the other three 0xFF, which is 0xFFFFFFF0 when read low byte
  // first.
  for (int i = 0; i < 4; ++i) zp2[4 + 7 + i] = static_cast<char>(0xF0 | (i ? 0xFF : 0));  // c.txt's size
  g.dir.write("00.zp2", zp2);
  Engine& e = g.e();
  e.archive.archive_mode = true;
  archive::reset(e);
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    EXPECT_FALSE(archive::open_resource(e, name)) << name;
    EXPECT_FALSE(archive::read_resource(e, name)) << name;
  }
  EXPECT_TRUE(archive::find_archive_entry(e, "b.txt"));  // the entries before the cut stay
}

TEST(Zp2Lookup, LaterArchivesWinAndGapsAreAllowed) {
  Game g;
  g.dir.write("00.zp2", archive::build_zp2({item("same.txt", "from 00"), item("only00.txt", "zero")}));
  // The name differs in case from the one in 00.zp2 and still replaces it. Numbers 01 and 02 do
  // not exist; unlike with ZPA archives, the gap does not end the search.
  g.dir.write("03.zp2", archive::build_zp2({item("Same.TXT", "from 03")}));
  Engine& e = g.e();
  archive::reset(e);  // game start: 00.zp2 switches ZP2 mode on
  ASSERT_TRUE(e.archive.zp2_mode);
  EXPECT_EQ(read_all(e, "same.txt"), "from 03");
  EXPECT_EQ(read_all(e, "ONLY00.txt"), "zero");
  auto hit = archive::find_zp2_entry(e, "same.txt");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->archive_path, "03.zp2");
}

TEST(Zp2Lookup, ADamagedTableIsReported) {
  Game g;
  std::string bytes;
  // The header says 5, yet a single byte follows it, so the table is cut short.
  core::put_u32le(bytes, 5);
  bytes += 'X';
  g.dir.write("00.zp2", bytes);
  Engine& e = g.e();
  EXPECT_NE(g.report([&] { archive::reset(e); }).find("アーカイブ\"00.zp2\"が壊れています！"), std::string::npos);
}

TEST(Extraction, WritesAPrivateFileThatGoesWithTheEngine) {
  Game g;
  // The last argument of item is the entry's kind: the three entries cover 0, 2 and 1, and the
  // data of pic.bmp is too short to be a picture of its kind.
  write_zpa(g, "arc.zpa", {item("voice\\a.wav", "RIFFwave", 0), item("se\\a.wav", std::string(200, 's'), 2),
                           item("pic.bmp", "spb", 1)});
  // Declared outside the block so that the directory's path outlives the engine reference and can
  // be looked up after the engine is gone.
  std::string dir;
  {
    Engine& e = g.e();
    e.archive.archive_mode = true;
    auto first = archive::extract_to_temp_file(e, "voice/A.wav");
    auto second = archive::extract_to_temp_file(e, "se\\a.wav");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(std::filesystem::path(*first).filename(), "A.wav");  // the base name, case kept
    EXPECT_NE(*first, *second);                                     // a taken name is made unique
    dir = std::filesystem::path(*first).parent_path().string();
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    // The mask drops the file type bits; what remains must give the owner full access and nobody
    // else any.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(*platform::read_file(*first), "RIFFwave");
    EXPECT_EQ(*platform::read_file(*second), std::string(200, 's'));
    archive::remove_temp_file(e, *first);
    EXPECT_FALSE(std::filesystem::exists(*first));
    EXPECT_FALSE(archive::extract_to_temp_file(e, "missing.wav"));
    // A name that is absent gives an empty result, as above. An entry that is found but cannot be
    // unpacked is reported with its name.
    EXPECT_NE(g.report([&] { archive::extract_to_temp_file(e, "pic.bmp"); }).find("pic.bmpが開けませんでした。"),
              std::string::npos);
  }
  // Destroys the engine, which takes the temporary directory and the second file still in it
  // along.
  g.engine.reset();
  EXPECT_FALSE(std::filesystem::exists(dir));  // removed with the engine
}

TEST(Extraction, ZprunarcRegistrationsReadPlainArchivesAndOthersFindNothing) {
  Game g;
  g.dir.write("pack.dat", archive::build_plain({item("movie.mpg", "MPEG"), item("other.txt", "o")}));
  Engine& e = g.e();
  // A registration is an archive name and a plug-in path joined by '|'. The first has no bar and
  // the second names another plug-in, so neither may serve the request or stop the third from
  // doing so.
  e.archive.archive_plugins = {"nobar", "pack.dat|plugins\\other.dll", "pack.dat|plugins\\zprunarc.dll"};
  auto path = archive::extract_to_temp_file(e, "Movie.mpg");
  ASSERT_TRUE(path);
  // The file carries the name as stored in the archive, not the Movie.mpg that was asked for;
  // extraction from a ZPA keeps the requested case instead.
  EXPECT_EQ(std::filesystem::path(*path).filename(), "movie.mpg");
  EXPECT_EQ(*platform::read_file(*path), "MPEG");
  EXPECT_FALSE(archive::extract_to_temp_file(e, "absent.txt"));
}

TEST(Extraction, Zp2EntriesAreCopiedOut) {
  Game g;
  g.dir.write("00.zp2", archive::build_zp2({item("bgm\\Theme.ogg", "OggS")}));
  Engine& e = g.e();
  archive::reset(e);
  auto path = archive::extract_to_temp_file(e, "bgm/theme.ogg");
  ASSERT_TRUE(path);
  EXPECT_EQ(*platform::read_file(*path), "OggS");
}

TEST(ResourceStream, SeeksAndReadsInsideItsRegion) {
  Game g;
  // y.txt follows x.txt in the archive, so a read that ignored the end of the region would return
  // "tail" after the digits.
  write_zpa(g, "arc.zpa", {item("x.txt", "0123456789"), item("y.txt", "tail")});
  Engine& e = g.e();
  e.archive.archive_mode = true;
  auto s = archive::open_resource(e, "x.txt");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->size(), 10u);
  char buf[16] = {};
  ASSERT_TRUE(s->seek(7));
  EXPECT_EQ(s->read(buf, sizeof buf), 3u);  // never into the next entry
  EXPECT_EQ(std::string(buf, 3), "789");
  // 10 is the size and 11 lies beyond it, so the seek is refused. The position is then 10, where
  // the read from 7 had stopped after 3 bytes.
  EXPECT_FALSE(s->seek(11));
  EXPECT_EQ(s->tell(), 10u);
}

// ---------------------------------------------------------------- the commands

TEST(ArchiveCommands, SettingsOfTheDefineBlock) {
  struct Case {
    const char* define;
    int status;
    const char* message;
  } cases[] = {
      {"zpa\nzp2\nzp3\nnoloaderror\nspi \"SUS|A.DLL\"\narc \"x|y\"\nsoundpressplgin \"ogg|z\"\n", 0, ""},
      {"zpadir \"" "0123456789012345678901234567890123456789012345678901234567890123456789"
       "0123456789012345678901234567890123456789012345678901234567890123456789"
       "0123456789012345678901234567890123456789012345678901234567890123456789"
       "0123456789012345678901234567890123456789012345678901234567890123456789\"\n",
       2, "ディレクトリが長すぎます。"},
  };
  for (const Case& c : cases) {
    auto r = testkit::run_script(std::string("*define\n") + c.define + "game\n*start\nend\n");
    EXPECT_EQ(r.status, c.status) << c.define << r.err;
    // An empty message marks a case that must simply run through, so standard error is not
    // searched.
    if (*c.message) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
  }
  std::string many = "*define\n";
  // The extensions run from ext0 to ext50 and are all different, so the failure comes from their
  // number and not from a repeated one.
  for (int i = 0; i < 51; ++i) many += "soundpressplgin \"ext" + std::to_string(i) + "|x.dll\"\n";
  auto r = testkit::run_script(many + "game\n*start\nend\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Sound press plug-in設定が多すぎます。"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zephel
