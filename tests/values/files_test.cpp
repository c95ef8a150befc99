// The data commands on files: text files, CSV files, INI files and the
// registry file, and the confinement of everything they read and write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "archive/formats.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

namespace fs = std::filesystem;

using Files = std::vector<std::pair<std::string, std::string>>;  // name, raw bytes

// Builds a whole script around the lines under test. The define lines must come before game and
// the body after *start, and the final end lets a body that gives no report finish with status 0.
// An empty define leaves just a blank line.
std::string program(std::string_view body, std::string_view define = {}) {
  return "*define\n" + std::string(define) + "\ngame\n*start\n" + std::string(body) + "\nend\n";
}

// Sets up the game folder and runs it once. The folder belongs to the caller, so a test can call
// this again on the same one: the new script takes the place of the old, while files left by
// earlier runs stay and can affect the next.
testkit::RunResult run_in(const testkit::TempDir& game, std::string_view body, const Files& files = {},
                          std::string_view define = {}, const std::vector<std::string>& extra = {}) {
  // Files go in before the run, since the script may open them with its first command.
  for (const auto& [name, bytes] : files) game.write(name, bytes);
  game.script(program(body, define));
  return testkit::run_zephel(game, {}, extra);
}

// The exact bytes a report begins with. The blank line at the end makes a search for them match
// the whole message and not just its beginning.
std::string report(std::string_view title, std::string_view message) {
  return std::string(title) + "\n" + std::string(message) + "\n\n";
}

// XORs the bytes with one fixed key, so applying it twice gives the original back: 'x' is 0x78,
// becomes 0xFC, and 0xFC ^ 0x84 is 0x78 again. It works on its own copy, leaving the caller's
// string as it was.
std::string scrambled(std::string s) {
  for (char& c : s) c = static_cast<char>(static_cast<unsigned char>(c) ^ 0x84);
  return s;
}

// ---- reports

struct ReportCase {
  // May hold several lines; the earlier ones, such as a csvopen, bring the run to the state in
  // which the last one fails.
  const char* body;
  const char* title;
  const char* message;
};

// Starts a new folder for each row, because some rows open w.csv for writing and would otherwise
// leave it for the rows after them.
TEST(DataFiles, EachMisuseGivesItsReport) {
  const std::vector<ReportCase> cases = {
      {"readfile %1, \"a.txt\"", "構文エラー", "readfileの第一引数は文字変数です。"},
      {"readfile $1, \"big.txt\"", "エラー", "読み込もうとしているファイルが大きすぎます。"},
      {"fileexist $1, \"a.txt\"", "エラー", "fileexistの第一引数は数字変数です。"},
      {"csvopen \"a.csv\", \"r\"\ncsvopen \"a.csv\", \"r\"", "エラー", "CSVファイルを二つ同時に開こうとしました。"},
      {"csvopen \"missing.csv\", \"r\"", "エラー", "csvファイルが開けません。"},
      {"csvopen \"nodir\\x.csv\", \"w\"", "エラー", "csvファイルが開けません。"},
      {"csvopen \"..\\x.csv\", \"w\"", "エラー", "csvファイルが開けません。"},
      {"csvread $1", "エラー", "csvファイルを開いていません。"},
      // Mended: with no file open csveof gives csvread's report.
      {"csveof %1", "エラー", "csvファイルを開いていません。"},
      {"csvwrite \"a\"", "エラー", "csvファイルを開いていません。"},
      {"csvopen \"a.csv\", \"r\"\ncsvclose\ncsvread $1", "エラー", "csvファイルを開いていません。"},
      {"csvopen \"a.csv\", \"r\"\ncsveof $1", "構文エラー", "csveofの第一引数は数字変数です。"},
      {"csvopen \"a.csv\", \"r\"\ncsvread $1, 5", "エラー", "csvreadの指定が間違っています。"},
      {"csvopen \"a.csv\", \"r\"\ncsvread ?1[0]", "エラー", "csvreadの指定が間違っています。"},
      {"csvopen \"a.csv\", \"r\"\ncsvread $1, %4096", "エラー", "変数番号が範囲外をさしています。"},
      {"csvopen \"long.csv\", \"r\"\ncsvread $1", "エラー", "文字列が長すぎます。"},
      {"csvopen \"long.csv\", \"r\"\ncsvread %1", "エラー", "文字列が長すぎます。"},
      {"csvopen \"w.csv\", \"w\"\ncsvwrite (1)", "エラー", "csvwriteの指定が間違っています。"},
      {"csvopen \"w.csv\", \"w\"\ncsvwrite \"a\", nosuch", "エラー", "csvwriteの指定が間違っています。"},
      {"getini %1, \"a.ini\", \"s\", \"k\"", "構文エラー", "getiniの第一引数は文字変数です。"},
      // The variable number of getini and getreg is a whole expression.
      {"getini $4095+1, \"a.ini\", \"s\", \"k\"", "エラー", "文字列変数番号が範囲外です。"},
      {"getreg %1, \"Software\", \"v\"", "構文エラー", "getregの第一引数は文字変数です。"},
  };
  // The sizes are one byte past what the reading tests below accept: readfile takes 8191 bytes, so
  // big.txt has 8192, and a CSV field may have 8190, so the first field of long.csv has 8191. That
  // field is all digits, so the same file serves for the string and the number variable.
  const Files files = {{"a.txt", "x"},
                       {"a.csv", "1,2\r\n"},
                       {"big.txt", std::string(8192, 'b')},
                       {"long.csv", std::string(8191, '7') + ",1\r\n"}};
  for (const ReportCase& c : cases) {
    testkit::TempDir game;
    auto r = run_in(game, c.body, files);
    EXPECT_EQ(r.status, 2) << c.body;
    // The message must appear complete with its title; context printed after it is not compared.
    EXPECT_NE(r.err.find(report(c.title, c.message)), std::string::npos) << c.body << "\n--- got:\n" << r.err;
  }
}

// ---- text files

struct TextCase {
  const char* body;
  // The first character also tells the kind of variable, which decides the default used when the
  // run lists no value for it.
  const char* expect_var;   // "$1" or "%1"
  // Numbers are given as decimal text, since they are compared in the form the run reports them.
  std::string expect;
};

// Covers reading, testing, creating and removing. A file that is absent, or a name that is a
// folder, is not a report here: readfile leaves its variable alone, fileexist stores 0 and
// fileremove does nothing.
TEST(DataFiles, TextFileCommands) {
  // The length 5 given for nul.txt is needed: without it the string would stop at the NUL and the
  // file would hold only "ab". Deep.TXT has mixed case so that lookups in another case are tried,
  // and dir/keep is there only to make dir a folder.
  const Files files = {{"a.txt", "hello world"},
                       {"nul.txt", std::string("ab\0cd", 5)},
                       {"edge.txt", std::string(8191, 'e')},
                       {"sub/Deep.TXT", "deep"},
                       {"dir/keep", ""}};
  // Values set beforehand tell "left alone" from "stored". With $1 holding "kept", a readfile that
  // cleared it would show, and with %1 at 5, the expected 0 can only come from fileexist. The
  // new.csv row shows that a file being written already counts as existing before csvclose.
  const std::vector<TextCase> cases = {
      {"readfile $1, \"a.txt\"", "$1", "hello world"},
      {"readfile $1, \"A.TXT\"", "$1", "hello world"},
      {"readfile $1, \"sub\\deep.txt\"", "$1", "deep"},
      {"readfile $1, \"nul.txt\"", "$1", "ab"},  // a NUL ends the text
      {"mov $1, \"kept\"\nreadfile $1, \"missing.txt\"", "$1", "kept"},
      {"mov $1, \"kept\"\nreadfile $1, \"dir\"", "$1", "kept"},
      {"readfile $1, \"edge.txt\"", "$1", std::string(8191, 'e')},
      {"fileexist %1, \"A.txt\"", "%1", "1"},
      {"fileexist %1, \"sub/deep.txt\"", "%1", "1"},
      {"mov %1, 5\nfileexist %1, \"missing.txt\"", "%1", "0"},
      {"mov %1, 5\nfileexist %1, \"dir\"", "%1", "0"},
      {"filecreate \"new.txt\"\nfileexist %1, \"NEW.TXT\"", "%1", "1"},
      {"csvopen \"new.csv\", \"w\"\nfileexist %1, \"new.csv\"", "%1", "1"},
      {"mov $1, \"x\"\nfilecreate \"a.txt\"\nreadfile $1, \"a.txt\"", "$1", ""},  // truncated
      {"fileremove \"a.txt\"\nfileexist %1, \"a.txt\"", "%1", "0"},
      {"fileremove \"missing.txt\"\nmov %1, 7", "%1", "7"},
  };
  // The folder is new for each row, because some rows truncate or remove a.txt, which others read.
  for (const TextCase& c : cases) {
    testkit::TempDir game;
    auto r = run_in(game, c.body, files);
    ASSERT_EQ(r.status, 0) << c.body << "\n" << r.err;
    // A variable the run does not list counts as holding its default, 0 for a number and the empty
    // string for text.
    const std::string got = r.vars.count(c.expect_var) ? r.vars.at(c.expect_var) : (c.expect_var[0] == '%' ? "0" : "");
    EXPECT_EQ(got, c.expect) << c.body;
  }
}

// ---- CSV files

// What a write gives on disk, then what reading it back gives, plain and
// scrambled with the key of tarvek.dat.
TEST(DataFiles, CsvRoundTripPlainAndScrambled) {
  // The same script runs both ways, so the two files may differ only by the key.
  for (const bool scramble : {false, true}) {
    testkit::TempDir game;
    // The added c turns the scrambling on; reading must use it as well, or the commas and line
    // ends would not be recognised.
    const std::string w = scramble ? "wc" : "w", r = scramble ? "rc" : "r";
    // The second csvwrite mixes a joined string, an expression, a string alias and a number alias.
    // -6+1 is stored as -5 and count * 2 as 21*2 = 42, so values reach the file already evaluated.
    auto run = run_in(game,
                      "mov $1, \"あい\"\n"
                      "csvopen \"t.csv\", \"" + w + "\"\n"
                      "csvwrite \"x\", 5\n"
                      "csvwrite $1 + \"う\", -6+1, name, count * 2\n"
                      "csvclose\n"
                      "csvopen \"t.csv\", \"" + r + "\"\n"
                      "csvread $2, %2\n"
                      "csveof %5\n"
                      "csvread $3, %3, $4, %4\n"
                      "csveof %6\n"
                      "csvclose",
                      {}, "numalias count, 21\nstralias name, \"nm\"");
    ASSERT_EQ(run.status, 0) << run.err;
    // A line end stands between records and not after the last one, so the file ends right after
    // 42. Strings are written in the game's encoding, hence the conversion of the Japanese text.
    const std::string plain = "x,5\r\n" + testkit::sjis("あいう") + ",-5,nm,42";
    // Commas and line ends are scrambled along with the fields, so the whole file is compared.
    EXPECT_EQ(game.read("t.csv"), scramble ? scrambled(plain) : plain);
    EXPECT_EQ(run.str(2), "x");
    EXPECT_EQ(run.num(2), 5);
    EXPECT_EQ(run.str(3), "あいう");
    EXPECT_EQ(run.num(3), -5);
    EXPECT_EQ(run.str(4), "nm");
    EXPECT_EQ(run.num(4), 42);
    // The second record was still unread at this point.
    EXPECT_EQ(run.num(5), 0);
    EXPECT_EQ(run.num(6), 1);  // the last field ended at the end of the file
  }
}

// One CSV file, the commands that read it and the values they must leave behind.
struct CsvReadCase {
  const char* what;
  // Raw bytes as they lie on disk, so double-byte text has to be converted first.
  std::string file;
  const char* body;  // after csvopen "t.csv", "r"
  // Variable names with their values as text; variables not listed here are not checked.
  std::vector<std::pair<const char*, std::string>> expect;
};

// Shows how a file is split into fields, how a field becomes a number or a string, and what csveof
// says along the way.
TEST(DataFiles, CsvReading) {
  // Reading past the last record is no error: the variable becomes empty and csveof gives 1. For
  // numbers, " 1 2\t3 " loses its blanks and reads as 123, "x9" has no leading digits and gives 0,
  // and "-7z" stops at the z and gives -7. The last row closes t.csv before opening w.csv, because
  // two open files give a report.
  const std::vector<CsvReadCase> cases = {
      {"two lines read record by record", "a,1\r\nb,2\r\n",
       "csvread $1, %1\ncsvread $2, %2\ncsveof %3\ncsvread $3\ncsveof %4",
       {{"$1", "a"}, {"%1", "1"}, {"$2", "b"}, {"%2", "2"}, {"%3", "0"}, {"$3", ""}, {"%4", "1"}}},
      {"a variable takes one field, across lines", "a,b,c\nd\n", "csvread $1, $2\ncsvread $3, $4",
       {{"$1", "a"}, {"$2", "b"}, {"$3", "c"}, {"$4", "d"}}},
      {"no quoting", "\"a,b\"\n", "csvread $1, $2", {{"$1", "\"a"}, {"$2", "b\""}}},
      {"numbers drop blanks and carriage returns", " 1 2\t3 ,x9,-7z\r\n", "csvread %1, %2, %3",
       {{"%1", "123"}, {"%2", "0"}, {"%3", "-7"}}},
      // Mended: numbers past the 32-bit range saturate instead of wrapping.
      {"numbers saturate", "99999999999,-99999999999,2147483647,-2147483648\n", "csvread %1, %2, %3, %4",
       {{"%1", "2147483647"}, {"%2", "-2147483648"}, {"%3", "2147483647"}, {"%4", "-2147483648"}}},
      {"text keeps blanks, drops carriage returns", " a b \r\n", "csvread $1", {{"$1", " a b "}}},
      {"the second byte of a double-byte character is not a delimiter", testkit::sjis("表,示") + "\n",
       "csvread $1, $2", {{"$1", "表"}, {"$2", "示"}}},
      {"the longest field a variable holds", std::string(8190, 'x') + "\n", "csvread $1",
       {{"$1", std::string(8190, 'x')}}},
      {"a line feed alone ends a record", "1\n2", "csvread %1\ncsvread %2\ncsveof %3", {{"%1", "1"}, {"%2", "2"}, {"%3", "1"}}},
      {"a file opened for writing reads as empty", "", "csvclose\ncsvopen \"w.csv\", \"w\"\ncsvread $1, %1\ncsveof %2",
       {{"%2", "1"}}},
  };
  for (const CsvReadCase& c : cases) {
    testkit::TempDir game;
    auto r = run_in(game, std::string("csvopen \"t.csv\", \"r\"\n") + c.body, {{"t.csv", c.file}});
    ASSERT_EQ(r.status, 0) << c.what << "\n" << r.err;
    for (const auto& [var, value] : c.expect) {
      // As in the text file test, an unlisted variable counts as 0 or empty.
      const std::string got = r.vars.count(var) ? r.vars.at(var) : (var[0] == '%' ? "0" : "");
      EXPECT_EQ(got, value) << c.what << ": " << var;
    }
  }
}

// The mode flags stay from one csvopen to the next; an unknown mode string
// leaves them.
TEST(DataFiles, CsvModeFlagsCarryOver) {
  // The first csvopen sets reading and scrambling, and the second passes a string that sets
  // neither. Getting "secret" back therefore needs both flags to have survived the csvclose
  // between them.
  testkit::TempDir game;
  auto r = run_in(game, "csvopen \"s.csv\", \"rc\"\ncsvclose\ncsvopen \"s.csv\", \"?\"\ncsvread $1\ncsvclose",
                  {{"s.csv", scrambled("secret")}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.str(1), "secret");
}

// Records of a file still open are written when the run ends, resets,
// reloads its script or stops on a report: nothing is lost.
TEST(DataFiles, CsvOpenAtTheEndIsStillWritten) {
  // None of the bodies closes o.csv itself. The reset row relies on %300 outliving the reset, and
  // the definereset row on finding o.csv already written; without these guards the scripts would
  // start over endlessly. Both then open other.csv, which would give the report about two open
  // files if o.csv were still held open.
  struct Case {
    const char* what;
    const char* body;
    int status;
  } cases[] = {
      {"end", "csvopen \"o.csv\", \"w\"\ncsvwrite \"kept\"", 0},
      {"a report", "csvopen \"o.csv\", \"w\"\ncsvwrite \"kept\"\ncsvwrite (1)", 2},
      {"reset",
       "if %300 = 1 goto *after\nmov %300, 1\ncsvopen \"o.csv\", \"w\"\ncsvwrite \"kept\"\nreset\n*after\n"
       "csvopen \"other.csv\", \"w\"\ncsvclose",
       0},
      {"definereset",
       "fileexist %1, \"o.csv\"\nif %1 = 1 goto *after\ncsvopen \"o.csv\", \"w\"\ncsvwrite \"kept\"\ndefinereset\n"
       "*after\ncsvopen \"other.csv\", \"w\"\ncsvclose",
       0},
  };
  for (const Case& c : cases) {
    testkit::TempDir game;
    auto r = run_in(game, c.body);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    // The content is checked after the run has ended, whatever its status was.
    EXPECT_EQ(game.read("o.csv"), "kept") << c.what;
  }
}

// A file that exists stays whole until the new one is complete, and a name
// longer than any fixed buffer works.
TEST(DataFiles, CsvWriteReplacesWholeAndTakesLongNames) {
  testkit::TempDir game;
  // Three folder names of 200 characters with two slashes make 602, and "/t.csv" brings the name
  // to 608. The single parts stay below the 255 bytes that common file systems allow for one name.
  const std::string dir = std::string(200, 'd') + "/" + std::string(200, 'e') + "/" + std::string(200, 'f');
  const std::string name = dir + "/t.csv";
  // Written only to create the folders, since csvopen does not make a missing folder in the game
  // folder and gives a report.
  game.write(dir + "/old.txt", "");
  game.write("o.csv", "old contents");
  // The readfile comes between csvwrite and csvclose on purpose: it must still see the old
  // contents, because the new file takes the old one's place only on closing.
  auto r = run_in(game,
                  "csvopen \"o.csv\", \"w\"\ncsvwrite \"new\"\nreadfile $1, \"o.csv\"\ncsvclose\n"
                  "csvopen \"" + name + "\", \"w\"\ncsvwrite 1, 2\ncsvclose\n"
                  "csvopen \"" + name + "\", \"r\"\ncsvread %1, %2\ncsvclose");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.str(1), "old contents");
  EXPECT_EQ(game.read("o.csv"), "new");
  EXPECT_EQ(r.num(1), 1);
  EXPECT_EQ(r.num(2), 2);
}

// ---- archives

TEST(DataFiles, ReadsFromArchives) {
  // The two formats are found differently: arc.zpa needs the zpa line in the define block, while
  // 00.zp2 is picked up with no declaration.
  struct Case {
    const char* what;
    const char* define;
    const char* archive;
  } cases[] = {{"zpa", "zpa", "arc.zpa"}, {"zp2", "", "00.zp2"}};
  for (const Case& c : cases) {
    testkit::TempDir game;
    const std::string text = "from the archive", csv = "q,3\r\n";
    std::vector<archive::PackItem> items;
    for (const auto& [name, data] : {std::pair<std::string, std::string>{"data\\info.txt", text}, {"t.csv", csv}}) {
      archive::PackItem it;
      it.name = name;
      // Taken from the plain data; after compression the stored data has another length.
      it.unpacked_size = static_cast<std::uint32_t>(data.size());
      // Compression 2 goes with the LZSS encoding on the next line, so the mark and the data must
      // change together. The zp2 items are stored as they are, with 0.
      it.compression = std::string(c.what) == "zpa" ? 2 : 0;
      it.data = it.compression == 2 ? archive::lzss_encode(data) : data;
      items.push_back(it);
    }
    game.write(c.archive, std::string(c.what) == "zpa" ? archive::build_zpa(items) : archive::build_zp2(items));
    // The archive holds data\info.txt, and the script asks for it in capitals and then with a
    // forward slash, so both spellings must lead to the same entry.
    auto r = run_in(game,
                    "readfile $1, \"DATA\\INFO.TXT\"\nfileexist %1, \"data/info.txt\"\n"
                    "csvopen \"t.csv\", \"r\"\ncsvread $2, %2\ncsvclose",
                    {}, c.define);
    ASSERT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(r.str(1), text) << c.what;
    EXPECT_EQ(r.num(1), 1) << c.what;
    EXPECT_EQ(r.str(2), "q") << c.what;
    EXPECT_EQ(r.num(2), 3) << c.what;
    // Read in memory: nothing was extracted beside the game.
    EXPECT_FALSE(game.exists("info.txt")) << c.what;
  }
}

// ---- confinement

// Names that lead out of the game folder, by their form or through a link,
// are refused with a line on standard error: nothing outside is read,
// written or removed.
TEST(DataFiles, NamesLeavingTheGameFolderAreRefused) {
  // The second folder plays the world outside the game; its files must come through unread and
  // unchanged.
  testkit::TempDir game, outside;
  outside.write("secret.txt", "secret");
  outside.write("victim.txt", "victim");
  // The link gives a name with nothing suspicious in its form, so only following it shows that it
  // leaves the game folder.
  fs::create_directory_symlink(outside.path(), game.file("link"));
  // Climbs one level and goes down into the other folder by its name, which reaches it because
  // both temporary folders lie side by side.
  const std::string up = "..\\" + fs::path(outside.path()).filename().string() + "\\";
  const std::string up_slash = "../" + fs::path(outside.path()).filename().string() + "/";
  // An absolute path, a climb with either kind of slash, the link and a drive letter.
  const std::vector<std::string> prefixes = {outside.path() + "/", up, up_slash, "link\\", "C:\\"};
  // An archive entry whose name climbs out is never looked up either.
  archive::PackItem it;
  // The entry has exactly the name that the first climbing prefix produces, so if the archive were
  // searched for it, $1 would become "archived" and not stay "kept".
  it.name = up + "secret.txt";
  it.data = "archived";
  it.unpacked_size = 8;
  game.write("arc.zpa", archive::build_zpa({it}));
  for (const std::string& p : prefixes) {
    // For these commands a refused name acts like a missing file and the script goes on, so one
    // run can try five of them in a row.
    const std::string body = "mov $1, \"kept\"\nreadfile $1, \"" + p + "secret.txt\"\n"
                             "fileexist %1, \"" + p + "secret.txt\"\n"
                             "getini $2, \"" + p + "secret.txt\", \"a\", \"b\"\n"
                             "filecreate \"" + p + "made.txt\"\n"
                             "fileremove \"" + p + "victim.txt\"\n";
    auto r = run_in(game, body, {}, "zpa");
    ASSERT_EQ(r.status, 0) << p << "\n" << r.err;
    EXPECT_EQ(r.str(1), "kept") << p;
    EXPECT_EQ(r.num(1), 0) << p;
    // The line on standard error tells a refusal from a file that simply was not found.
    EXPECT_NE(r.err.find("refused"), std::string::npos) << p << "\n" << r.err;
    EXPECT_FALSE(outside.exists("made.txt")) << p;
    EXPECT_EQ(outside.read("victim.txt"), "victim") << p;
    // For csvopen a refusal does stop the script with a report. Reading asks for secret.txt, which
    // exists outside, so behind the prefixes that lead there the failure cannot come from a
    // missing file.
    for (const char* mode : {"w", "r"}) {
      auto c = run_in(game, "csvopen \"" + p + (mode[0] == 'w' ? "made.csv" : "secret.txt") + "\", \"" + mode + "\"\n"
                            "csvwrite \"x\"\ncsvclose");
      EXPECT_EQ(c.status, 2) << p << mode;
      EXPECT_NE(c.err.find(report("エラー", "csvファイルが開けません。")), std::string::npos) << p << mode << c.err;
      EXPECT_FALSE(outside.exists("made.csv")) << p;
    }
  }
  EXPECT_EQ(outside.read("secret.txt"), "secret");
}

// With --save-dir every write goes there and the game folder stays as it
// was; reads see the save directory first.
TEST(DataFiles, SaveDirTakesTheWrites) {
  // both.txt lies in both folders with different text, so what is read tells which folder was
  // used.
  testkit::TempDir game, save;
  save.write("both.txt", "from the save directory");
  // The order counts: both.txt is read, removed and read again, so the second read shows what lies
  // beneath the removed copy. game.txt exists only in the game folder, so its fileremove must
  // leave it there and fileexist still gives 1.
  auto r = run_in(game,
                  "filecreate \"made.txt\"\n"
                  "csvopen \"sub\\t.csv\", \"w\"\ncsvwrite \"x\", 1\ncsvclose\n"
                  "csvopen \"sub\\t.csv\", \"r\"\ncsvread $2, %2\ncsvclose\n"
                  "readfile $1, \"both.txt\"\n"
                  "fileremove \"both.txt\"\n"
                  "readfile $3, \"both.txt\"\n"
                  "fileremove \"game.txt\"\n"
                  "fileexist %1, \"game.txt\"",
                  {{"both.txt", "from the game"}, {"game.txt", "game"}, {"sub/x", ""}}, {},
                  {"--save-dir", save.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(save.exists("made.txt"));
  EXPECT_FALSE(game.exists("made.txt"));
  // The folder sub existed only in the game folder, yet the write succeeds in the save directory.
  EXPECT_EQ(save.read("sub/t.csv"), "x,1");
  EXPECT_FALSE(game.exists("sub/t.csv"));
  EXPECT_EQ(r.str(2), "x");
  EXPECT_EQ(r.str(1), "from the save directory");
  EXPECT_EQ(r.str(3), "from the game");  // the save directory's copy removed, the game's kept
  EXPECT_EQ(game.read("game.txt"), "game");
  EXPECT_EQ(r.num(1), 1);
}

// ---- INI files and the registry file

TEST(DataFiles, GetiniReadsProfileStrings) {
  // Each oddity has a query below: name appears twice in [Main] and the first one, Alice, wins;
  // blanks around a value are dropped unless quotes enclose them; section headers may be indented
  // and padded; and top, standing before the first section, belongs to none.
  const std::string ini = "; a comment\r\n"
                          "top=outside any section\r\n"
                          "[Main]\r\n"
                          "Name = Alice \r\n"
                          "quoted=\"  spaced  \"\r\n"
                          "empty=\r\n"
                          "name=second\r\n"
                          "  [ Other ]  \r\n"
                          "name=other\r\n"
                          "[" + testkit::sjis("設定") + "]\n" + testkit::sjis("名前") + "=" + testkit::sjis("値") + "\n";
  struct Case {
    // Section and key as script text, quotes included, pasted after the file name.
    const char* args;
    const char* expect;
  } cases[] = {
      {"\"main\", \"NAME\"", "Alice"},          {"\"MAIN\", \"quoted\"", "  spaced  "},
      {"\"Main\", \"empty\"", ""},              {"\"other\", \"name\"", "other"},
      {"\"Main\", \"missing\"", ""},            {"\"Missing\", \"name\"", ""},
      {"\"Main\", \"top\"", ""},                {"\"設定\", \"名前\"", "値"},
      {"\"Main\", \"\"", ""},
  };
  for (const Case& c : cases) {
    testkit::TempDir game;
    // $1 starts as "x", so an empty result shows that getini stored it. The file on disk is
    // conf.ini while the script asks for Conf.ini.
    auto r = run_in(game, std::string("mov $1, \"x\"\ngetini $1, \"Conf.ini\", ") + c.args, {{"conf.ini", ini}});
    ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
    EXPECT_EQ(r.str(1), c.expect) << c.args;
  }
  testkit::TempDir game;
  // A missing file empties the variable, unlike readfile, which would keep the "x".
  auto missing = run_in(game, "mov $1, \"x\"\ngetini $1, \"none.ini\", \"a\", \"b\"");
  EXPECT_EQ(missing.str(1), "");
}

// getreg reads the user's registry file and nothing else: from
// $XDG_CONFIG_HOME/zephel, else ~/.config/zephel.
TEST(DataFiles, GetregReadsTheUsersRegistryFile) {
  // The three folders hold different values for player, so the value read back names the file it
  // came from.
  testkit::TempDir config, home, game;
  // The @ entry holds the value that is read with an empty name.
  const std::string reg = "[Software\\Maker\\Game]\nInstallDir = C:\\Games\\x\nplayer=ゆき\n@=default\n";
  config.write("zephel/registry.ini", reg);
  home.write(".config/zephel/registry.ini", "[Software\\Maker\\Game]\nplayer=from home\n");
  game.write("registry.ini", "[Software\\Maker\\Game]\nplayer=from the game\n");
  const char* body =
      "getreg $1, \"software\\maker\\game\", \"installdir\"\n"
      "getreg $2, \"Software\\Maker\\Game\", \"player\"\n"
      "getreg $3, \"Software\\Maker\\Game\", \"\"\n"
      "mov $4, \"x\"\ngetreg $4, \"Software\\Other\", \"player\"";
  const char* old_home = std::getenv("HOME");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string saved_home = old_home ? old_home : "";
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  // The environment must be set before this call, as the run takes the location of the registry
  // file from it.
  auto r = run_in(game, body);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.str(1), "C:\\Games\\x");
  EXPECT_EQ(r.str(2), "ゆき");  // written in UTF-8, read as the game's CP932
  EXPECT_EQ(r.str(3), "default");
  // An unknown key empties the variable, which held "x" before.
  EXPECT_EQ(r.str(4), "");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask.
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  // The same body now finds the file under HOME; the registry.ini in the game folder is passed
  // over in both runs.
  auto fallback = run_in(game, body);
  EXPECT_EQ(fallback.str(2), "from home");
  ::unsetenv("XDG_CONFIG_HOME");
  // The environment is shared by the whole test process, so the saved HOME goes back for the tests
  // that follow.
  if (old_home) ::setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace zephel
