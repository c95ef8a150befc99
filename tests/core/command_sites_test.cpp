// The command positions found without running a script: a table of small
// scripts and the words the run loop would dispatch in each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/command_sites.h"
#include "core/commands.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using core::LineModes;

// Feeds small scripts to scan_command_sites and compares the words it reports, in order, with
// those the run loop would dispatch. words_of gathers the words through the callback, and the
// tables run it first with the default LineModes and then with modes that change where a text line
// ends. Further tests check how the modes are read from a script, the byte offsets of a site, very
// deep nesting, and word_meaning, which sorts a found word into a declared command, a builtin, a
// voice or an unknown word.
std::vector<std::string> words_of(const std::string& script, const LineModes& modes = {}) {
  std::vector<std::string> words;
  core::scan_command_sites(script, modes,
                           [&words](const core::CommandSite& s) { words.push_back(s.word); });
  return words;
}

using Words = std::vector<std::string>;

// One script and the words expected from it, in the order they stand. An empty list means that the
// script holds text alone, even where it contains the names of commands.
struct SiteCase {
  const char* what;
  std::string script;  // UTF-8, read as Shift-JIS
  Words words;
};

TEST(CommandSites, TheRunLoopsPositions) {
  // The expected words include the `if` or `notif` itself, since it is a command too. Where a
  // condition cannot be read, the rest of its line yields nothing, and the scan goes on with the
  // next line: "if %1 mov %1, 1" followed by "wait 1" gives if and wait, without mov.
  const SiteCase cases[] = {
      {"separated by ':'", "wait 100:wait 200\n", {"wait", "wait"}},
      {"a comment ends the line", "wait 100 ;note:quake 1\n", {"wait"}},
      {"after a label on its line", "*lbl:blt 1\n*lbl2 blt 1\n*lbl3\nblt\n", {"blt", "blt", "blt"}},
      {"blanks and '~' are skipped", "  ~  wait 1\n~wait 2\n\tWAIT 3\n", {"wait", "wait", "wait"}},
      {"a leading '_' is kept", "_goto *a\n", {"_goto"}},
      {"a literal may hold ':' and ';'", "mov $1, \"a:b;c\" : wait 1\n", {"mov", "wait"}},
      {"for and next", "for %1 = 1 to 3 step 1 : next\n", {"for", "next"}},
      // conditions
      {"after an if", "if %1 == 1 goto *a\n", {"if", "goto"}},
      {"after a notif", "notif %1 == 1 && %2 < 3 mov %1, 2 : wait 1\n", {"notif", "mov", "wait"}},
      {"a string comparison", "if $1 + \"x\" == \"a:b\" mov %1, 1\n", {"if", "mov"}},
      {"file and label tests", "if fchk \"a.bmp\" mov %1, 1\nif lchk *a print 1\n",
       {"if", "mov", "if", "print"}},
      {"terms of every kind", "if [%1+2]*3 >= ?1[%2][4] mod 2 - -hp print 1\n", {"if", "print"}},
      {"joined by ||", "if %1 = 1 || %2 <> 2 || %3 != 3 print 1\n", {"if", "print"}},
      {"each operator", "if 1<2 print 1\nif 1<=2 print 1\nif 1>2 print 1\nif 1>=2 print 1\n",
       {"if", "print", "if", "print", "if", "print", "if", "print"}},
      {"if after if", "if %1 == 1 if %2 == 2 mov %3, 1\n", {"if", "if", "mov"}},
      {"a lone '!' ends the condition: text follows", "if %1 ! %2 mov %1, 1\n", {"if"}},
      {"mixed joins are refused: the line ends", "if 1 == 1 && 2 == 2 || 3 == 3 mov %1, 1\n", {"if"}},
      {"a condition without an operator", "if %1 mov %1, 1\nwait 1\n", {"if", "wait"}},
      {"a condition cut by the line's end", "if \"abc\nwait 1\n", {"if", "wait"}},
      // text
      {"text after a command is text", "setwindow 1,2 あいう:wait 1\n", {"setwindow"}},
      {"text lines", "あいう wait 1\n1 wait\n!w100\n\"wait\"\n#wait\n[wait]\n>wait\n", {}},
      {"a wait mark does not end a text line", "あ@wait 1\\wait 2\n", {}},
  };
  for (const SiteCase& c : cases)
    EXPECT_EQ(words_of(testkit::sjis(c.script)), c.words) << c.what;
  // A lead byte takes the byte after it, the newline too: the next line is
  // text of the same line.
  EXPECT_EQ(words_of("\x82\nwait 1\nwait 2\n"), (Words{"wait"}));
}

TEST(CommandSites, LineModesOfTheDefineBlock) {
  LineModes waits;
  waits.text_ends_at_waits = true;
  // The modes build on each other by copying: pages adds the text that runs over line ends to
  // waits, and brackets adds the full-width form to tags. A change to waits or tags therefore
  // reaches the copy made from it.
  LineModes pages = waits;
  pages.text_spans_lines = true;
  LineModes english;
  english.english_lines = true;
  LineModes tags;
  tags.tag_lines = true;
  LineModes brackets = tags;
  brackets.bracket_tags = true;
  // Some scripts appear under a mode and again as a counterexample. The full-width brackets are a
  // tag with bracket_tags set; with tag_lines alone the same line is plain text and gives no word.
  const struct {
    const char* what;
    LineModes modes;
    std::string script;
    Words words;
  } cases[] = {
      {"textgosub: a wait mark ends the segment", waits, "あ@wait 1\\wait 2\nい\nwait 3\n",
       {"wait", "wait", "wait"}},
      {"textgosub: not inside braces", waits, "{@}wait\n", {}},
      {"textgosub: a variable's digits are read", waits, "あ$1@wait 1\nい%12\\wait 2\n", {"wait", "wait"}},
      {"pagetag: text goes on past the line's end", pages, "あ\nwait 1\n@wait 2\n", {"wait"}},
      {"english: to the wait mark", english, ">Hello@wait 1\n[Hi\\wait 2\n>Bye\nwait 3\n",
       {"wait", "wait", "wait"}},
      {"tags: the line goes on after the tag", tags, "[name]あいう\n[a]wait 1\n[[b]]wait 2\n",
       {"wait", "wait"}},
      {"full-width brackets", brackets, "【name】wait 1\n", {"wait"}},
      {"full-width brackets only with zenkakko", tags, "【name】wait 1\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(words_of(testkit::sjis(c.script), c.modes), c.words) << c.what;

  // The modes come from the script's own commands, wherever they stand.
  LineModes m = core::line_modes_of("*start\nend\n*define\npretextgosub *t:zenkakko\nenglish\npagetag\n");
  // The script contains no textgosub of its own, yet text_ends_at_waits must be set by its other
  // commands. zenkakko stands after a ':', so commands further along a line are seen as well.
  EXPECT_TRUE(m.tag_lines && m.bracket_tags && m.english_lines && m.text_ends_at_waits &&
              m.text_spans_lines);
  // The leading '_' does not hide the command from line_modes_of. The modes that other commands
  // set must stay off.
  m = core::line_modes_of("*define\n_textgosub *t\n");
  EXPECT_TRUE(m.text_ends_at_waits);
  EXPECT_FALSE(m.text_spans_lines || m.tag_lines || m.english_lines);
}

TEST(CommandSites, OffsetsOfTheWordAndItsArguments) {
  std::vector<core::CommandSite> sites;
  core::scan_command_sites("*a\n  Wait  100:_end\n", {},
                           [&sites](const core::CommandSite& s) { sites.push_back(s); });
  // Has to stop the test on failure, because the lines below index both sites.
  ASSERT_EQ(sites.size(), 2u);
  // "*a" and its newline take bytes 0 to 2 and two blanks follow, so Wait begins at 5 and ends at
  // 8. After two more blanks its arguments start at 11, the ':' is at 14 and _end at 15. Offsets
  // refer to the script as written, while the word is lowered.
  EXPECT_EQ(sites[0].offset, 5);
  EXPECT_EQ(sites[0].args, 11);
  EXPECT_EQ(sites[0].word, "wait");
  EXPECT_EQ(sites[1].offset, 15);
  EXPECT_EQ(sites[1].word, "_end");
  // Position 6 is just behind defsub: word_at skips the two blanks, reads up to the next blank and
  // lowers the result.
  EXPECT_EQ(core::word_at("defsub  MyCmd 1", 6), "mycmd");
}

TEST(CommandSites, FarTooDeepTermsEndTheLine) {
  // 30000 open brackets go far beyond the depth the scan accepts. It must give up on the condition
  // and drop the rest of the line, "wait 1" included, so the second word expected here is the one
  // on the next line.
  std::string deep(30000, '[');
  EXPECT_EQ(words_of("if " + deep + "1 == 1 wait 1\nwait 2\n"), (Words{"if", "wait"}));
  // Nesting without brackets: each '%' takes another term as its number, so this form has to obey
  // the limit as well.
  EXPECT_EQ(words_of("if $" + std::string(30000, '%') + "1 == \"\" wait 1\nwait 2\n"),
            (Words{"if", "wait"}));
  // Within the limit the condition is read to its end.
  EXPECT_EQ(words_of("if " + std::string(100, '[') + "1" + std::string(100, ']') + " == 1 wait 1\n"),
            (Words{"if", "wait"}));
}

TEST(CommandSites, WhatTheDispatcherMakesOfAWord) {
  // goto is declared although a builtin has the same name. The plain word then means the declared
  // command, and _goto reaches the builtin. mycmd has no builtin behind it, so _mycmd is unknown.
  const std::unordered_set<std::string> declared = {"mycmd", "goto"};
  const struct {
    const char* word;
    core::WordKind kind;
    const char* name;
  } cases[] = {
      {"mycmd", core::WordKind::UserCommand, "mycmd"},
      {"goto", core::WordKind::UserCommand, "goto"},
      {"_goto", core::WordKind::Builtin, "goto"},
      {"wait", core::WordKind::Builtin, "wait"},
      {"vhello", core::WordKind::Voice, "vhello"},
      {"dvhello", core::WordKind::Voice, "dvhello"},
      {"mvhello", core::WordKind::Voice, "mvhello"},
      {"_vhello", core::WordKind::Voice, "vhello"},
      {"xyzzy", core::WordKind::Unknown, "xyzzy"},
      {"_mycmd", core::WordKind::Unknown, "mycmd"},
  };
  for (const auto& c : cases) {
    core::WordMeaning m = core::word_meaning(c.word, declared);
    EXPECT_EQ(m.kind, c.kind) << c.word;
    // The name comes back without the leading '_', for voices and unknown words as well as for
    // builtins.
    EXPECT_EQ(m.name, c.name) << c.word;
    // The builtin pointer is set for the Builtin kind alone; callers must not follow it for a
    // voice, a declared command or an unknown word.
    EXPECT_EQ(m.builtin != nullptr, c.kind == core::WordKind::Builtin) << c.word;
  }
}

}  // namespace
}  // namespace zephel
