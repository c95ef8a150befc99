// The dispatcher: the built-in table, define-only words, the `_` prefix, user
// and Lua commands, the voice words, the unknown-command report, and a
// command given from outside.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "core/commands.h"
#include "core/dispatch.h"
#include "core/readers.h"
#include "inproc.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::run_script;

// Splits each group at blanks and merges the words into one set, so a name listed in two groups
// counts once and the size is the number of distinct names. C++ joins neighbouring literals that
// have no comma between them, which is why a continued piece ends in a blank: without it,
// "numalias " and "stralias" would become one word.
std::set<std::string> words(const std::vector<const char*>& groups) {
  std::set<std::string> out;
  for (const char* g : groups) {
    std::istringstream in(g);
    for (std::string w; in >> w;) out.insert(w);
  }
  return out;
}

// Every built-in name, grouped by the topic that owns it (the language's
// own command list; three names of it appear twice there).
const std::vector<const char*> kBuiltinGroups = {
      "chkdbg createdebugwindow debuglog errorsave",
      "dim globalon intlimit mov mov10 mov3 mov4 mov5 mov6 mov7 mov8 mov9 movl numalias "
      "stralias",
      "if notif",
      "add atoi cmp cos csvclose csveof csvopen csvread csvwrite date dec div filecreate "
      "fileexist fileremove getini getreg gettag getversion inc input inputnum inputstr "
      "itoa itoa2 labelexist len mesbox mid mod mul okcancelbox readfile rnd rnd2 shell sin "
      "split splitnum sub tan testfunc textfield time winexec yesnobox",
      "break defsub for getparam gosub goto jumpb jumpf loadgosub next noreturn "
      "pretextgosub return rgosub skip tablegoto texec texec2 textgosub",
      "createdummy ctrlalt definereset deletemenu dllfont end english englishdialog game "
      "jpegmode maxkaisoupage mode_ext mode_kanade mode_saya mode_wave_demo nodv reset "
      "useescspc usewheel versionstr",
      "caption getwindowsize insertmenu killmenu menu_automode menu_cd_off menu_cd_on "
      "menu_click_def menu_click_page menu_dwavvol menu_end menu_full menu_window "
      "minimizewindow resetmenu",
      "transmode",
      "bg bgalia cl getbgname humanorder humanpos humanz ld monocro nega print repaint "
      "setlayer underline windowback",
      "allsp2hide allsp2resume allsphide allspresume amsp amsp2 cell csp csp2 getspmode "
      "getspsize logsp logsp2 logsph logsph2 lsp lsp2 lsp2add lsp2sub lsph lsph2 lsph2add "
      "lsph2sub msp msp2 sp_rgb_gradation sphide spreload spresume spstr strsp strsph vsp "
      "vsp2",
      "effect effectblank effectcut effectskip geteffectspeed seteffectspeed windoweffect",
      "bgcopy bgcpy blt bmpcut bw2a bw2a2 bw2a3 chainbmp convgif deletescreenshot draw "
      "drawbg drawbg2 drawclear drawfill drawsp drawsp2 drawsp3 drawtext flushout "
      "getscreenshot grptest ofscopy ofscpy panoramatest quake quakex quakey savescreenshot "
      "savescreenshot2 yugami",
      "addkinsoku br clickskippage clickstr defaultspeed erasetextwindow getcursorpos "
      "getcursorpos2 getnextline indent kinsoku linepage linepage2 linkcolor locate "
      "noteraseman pagetag puttext setcolor setkinsoku settextspeed setwindow setwindow2 "
      "setwindow3 tal tateyoko textbtnstart textclear textcolor texthide textmode textoff "
      "texton textshow textspeed textspeeddefault windowchip zenkakko",
      "defaultfont font mojitype rubyoff rubyon rubyon2 setfont shadedistance spfont",
      "checkpage getlog getlogtext gettaglog gettext lookbackbutton lookbackcolor "
      "lookbackflush lookbackoff lookbackon lookbacksp lookbackvoice textcommit",
      "clickvoice",
      "bclear bcursor bdef bdown bexec bsp btime btn btn0down btnarea btncancel btndef "
      "btndown btnnowindowerase btntime btntime2 btntimer btnwait btnwait2 btrans "
      "cellcheckexbtn cellcheckspbtn delbtn erasetextbtn escoutcursor exbtn exbtn_d "
      "existspbtn getbtntimer getcursor getenter getfunction getinsert getmclick "
      "getmouseover getpage getpageup getskipoff gettab gettextbtnstr getzxc maskbtn spbtn "
      "spbtn2 spclclk tbtnwait textbtnoff textbtnwait textexbtn transbtn",
      "csel cselbtn cselgoto getcselnum getcselstr menuselectcolor menuselectvoice nextcsel "
      "select selectbtnwait selectcolor selectvoice selgosub selnum",
      "abssetcursor autoclick automode automode_time automode_time2 bar barclear checkkey "
      "click clickclear clickpos delay getjoypad getmousepos getret gettimer isdown isfull "
      "ispage isskip layermessage lr_trap lr_trap2 lr_trap_value lrclick mousecursor "
      "mousemode movemousecursor prnum prnumclear r_trap resettimer setcursor skipoff "
      "spwait timertrap trap trap2 wait waittimer",
      "menusetwindow rlookback rmenu rmode roff systemcall",
      "chvol defsevol defvoicevol dsound dwave dwaveload dwaveloop dwaveplay dwaveplayloop "
      "dwavestop getsevol getvoicevol sevol voicevol voltest wave waveloop wavestop",
      "avi aviwrite aviwriteclose aviwriteopen movie mpegplay mpegplay2 swf",
      "bgm bgmdownmode bgmfadein bgmfadeout bgmonce bgmsave bgmstop bgmvol cdfadeout "
      "defbgmvol defmp3vol delbgmvol getbgmvol getcdvol getmp3vol loopbgm loopbgmstop mp3 "
      "mp3fadein mp3fadeout mp3loop mp3save mp3stop mp3vol play playonce playstop "
      "resetcdrestorevol restorecdvol setcdrestorevol setcdvol stop",
      "addzpadir arc noloaderror soundpressplgin spi zp2 zp3 zpa zpadir",
      "autosaveoff loadgame savedir savefileexist savegame savegame2 saveoff saveon "
      "savepoint",
      "filelog kidokumode kidokuskip labellog",
      "getsavestr savename savenumber savetime savetime2",
      "luacall luastr luasub",
      "exec_dll font2bmp",
};

// No commas separate the pieces, so this vector has a single element, which words() splits like
// any other group; the blank at its very end adds no word. A command whose phase changes to or
// from Define has to be moved in or out of this list, and the count in the DefineOnlyNames test
// changed with it.
const std::vector<const char*> kDefineOnly = {
      "addkinsoku arc automode autosaveoff bgalia btnnowindowerase chkdbg clickskippage "
      "clickstr clickvoice createdebugwindow createdummy ctrlalt defaultfont defaultspeed "
      "defbgmvol defmp3vol defsevol defsub defvoicevol delbgmvol deletemenu dim dllfont "
      "dsound effect effectblank effectcut english englishdialog errorsave filelog game "
      "getbgname globalon humanz insertmenu intlimit jpegmode kidokuskip killmenu labellog "
      "linepage linepage2 loadgosub lookbackbutton lookbackcolor lookbacksp lookbackvoice "
      "luacall luasub maxkaisoupage menuselectcolor menuselectvoice menusetwindow mode_ext "
      "mode_kanade mode_saya mode_wave_demo nodv noloaderror noteraseman numalias pagetag "
      "pretextgosub resetmenu rgosub rlookback rmenu roff savedir savename savenumber "
      "selectcolor selectvoice setkinsoku setlayer settextspeed soundpressplgin spi "
      "stralias textgosub transmode useescspc usewheel versionstr windowback windowchip "
      "zenkakko zp2 zp3 zpa zpadir "
};

// Compares the command table with the list above in both directions, so a name present on one side
// alone fails. A new built-in therefore needs its table entry, a word in kBuiltinGroups and a new
// count here.
TEST(CommandTable, HoldsExactlyTheLanguagesNames) {
  std::set<std::string> expected = words(kBuiltinGroups);
  // Checks the list itself before it serves as the reference. If a blank is lost between two
  // pieces, two names fuse into one and the count falls, for example from 470 to 469. ASSERT stops
  // the test there, because the comparisons below would be made against a wrong list.
  ASSERT_EQ(expected.size(), 470u);
  std::set<std::string> table;
  for (const CommandInfo& c : core::all_commands()) {
    // A set swallows duplicates, so the flag returned by insert is the one sign of a name entered
    // twice; the comparison of the two sets at the end could not show it.
    EXPECT_TRUE(table.insert(std::string(c.name)).second) << "twice in the table: " << c.name;
    // Compares addresses: the lookup has to return the very entry that all_commands() holds, not
    // an equal copy. This is also why the loop takes each entry by reference.
    EXPECT_EQ(core::find_command(c.name), &c) << c.name;
  }
  EXPECT_EQ(table, expected);
}

// Compares the entries whose phase is Define with kDefineOnly as sets, so the order on either side
// does not matter. The lookups at the end fix what find_command gives for a name it does not hold:
// a null pointer, and no case folding of its own, so a caller must lower-case the word first.
TEST(CommandTable, DefineOnlyNames) {
  std::set<std::string> expected = words(kDefineOnly);
  ASSERT_EQ(expected.size(), 93u);
  std::set<std::string> table;
  for (const CommandInfo& c : core::all_commands())
    if (c.phase == Phase::Define) table.insert(std::string(c.name));
  EXPECT_EQ(table, expected);
  EXPECT_EQ(core::find_command("nosuchword"), nullptr);
  EXPECT_EQ(core::find_command("Wait"), nullptr);  // the table holds lower case only
}

// The built-in end stops the run with status 0 and an unknown word gives status 2, so the status
// alone tells whether a spelling reached the built-in. The forms cover mixed and upper case, the
// prefix, and blanks on both sides.
TEST(Dispatch, WordsAreLowerCasedAndUnderscoreMeansBuiltIn) {
  for (const char* line : {"End", "END", "_end", "  end  "}) {
    auto r = run_script(std::string("*define\ngame\n*start\n") + line + "\n");
    EXPECT_EQ(r.status, 0) << line << r.err;
  }
}

// One script that must fail on its fourth line, and the word its report must name: lower-cased,
// without the prefix and without arguments.
struct UnknownCase {
  const char* script;
  const char* word;
};

TEST(Dispatch, UnknownWordsAreReported) {
  const UnknownCase cases[] = {
      {"*define\ngame\n*start\nxyz\n", "xyz"},
      {"*define\ngame\n*start\n_xyz 1\n", "xyz"},
      {"*define\ngame\n*start\nXyZ\n", "xyz"},
      // Define-only words are no commands at all in the game.
      {"*define\ngame\n*start\nnumalias a,1\n", "numalias"},
      {"*define\ngame\n*start\nerrorsave\n", "errorsave"},
      {"*define\ngame\n*start\nchkdbg %1\n", "chkdbg"},
  };
  // These scripts pass the define block and fail on the first command of the game, so a
  // define-only word is met in the phase where it is not accepted.
  for (const UnknownCase& c : cases) {
    auto r = run_script(c.script);
    EXPECT_EQ(r.status, 2) << c.script;
    // The quotes around the word are part of the searched text, so the report must hold exactly
    // the reduced form. For the line _xyz 1 it must say "xyz"; a report that kept the underscore
    // or the argument would not match.
    EXPECT_NE(r.err.find(std::string("構文エラー\n不正な命令\"") + c.word + "\"です。"), std::string::npos)
        << c.script << r.err;
  }
}

// The counterpart of the last cases above: chkdbg and errorsave are unknown words after *start but
// must run between *define and game.
TEST(Dispatch, DefineOnlyWordsWorkInTheDefineBlock) {
  testkit::TempDir game;
  game.script("*define\nchkdbg %300\nerrorsave\ngame\n*start\nend\n");
  // Has to exist before the run starts, because chkdbg is executed in the define block. The test
  // expects 1 in %300 with this file present, although it has no content.
  game.write("27182818", "");
  auto r = testkit::run_zephel(game);
  EXPECT_EQ(r.status, 0) << r.err;
  // The value is set in the define block and read after the run, so it must survive the reset that
  // comes before *start; a variable that the reset clears could not be used here.
  EXPECT_EQ(r.num(300), 1);
}

// Takes its example from the table instead of naming a command, so the test does not have to
// change when that command gets built. Once no candidate is left it skips itself.
TEST(Dispatch, CommandsNotBuiltYetSayWhichAndWhere) {
  const CommandInfo* todo = nullptr;
  // Define-only entries are passed over because after *start they are reported as unknown words,
  // which would hide the message looked for here. The first match is enough.
  for (const CommandInfo& c : core::all_commands())
    if (c.status == Status::NotBuilt && c.phase == Phase::Any) { todo = &c; break; }
  if (!todo) GTEST_SKIP() << "every command is built";
  auto r = run_script("*define\ngame\n*start\n" + std::string(todo->name) + "\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("\"" + std::string(todo->name) + "\" is not built yet"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("0.txt line:4"), std::string::npos) << r.err;
}

// A WAV file of a tenth of a second of silence.
std::string tiny_wav() {
  // RIFF stores numbers with the low byte first, so the bytes are taken from the bottom up: 1636
  // is 0x664 and becomes 64 06 00 00. Building the string from a list of chars keeps the zero
  // bytes; building it from a char pointer would stop at the first one.
  auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  const std::string data(1600, '\0');
  // The RIFF size counts what follows it: 4 bytes for WAVE, 8 + 16 for the format chunk, 8 for the
  // data header, so 36 plus the samples, here 1636. The format is PCM, mono, 8000 samples a second
  // of 2 bytes each, so 16000 bytes a second, and 1600 bytes last a tenth of a second.
  return "RIFF" + u32(36 + static_cast<std::uint32_t>(data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
         u32(8000) + u32(16000) + u16(2) + u16(16) + "data" + u32(static_cast<std::uint32_t>(data.size())) + data;
}

// Each word is a prefix with the file name attached: vhello plays voice/hello.wav as a wave, dvbye
// plays voice/bye.wav on channel 0, and mvsong plays voice/song.mp3. The second script line also
// shows that a colon ends such a word.
TEST(Dispatch, VoiceWords) {
  testkit::TempDir game;
  game.script("*define\ngame\n*start\nvhello\ndvbye:mvsong\nend\n");
  game.write("voice/hello.wav", tiny_wav());
  game.write("voice/bye.wav", tiny_wav());
  game.write("voice/song.mp3", "");
  // The audio log is the evidence here, so the test needs no sound device. It is written into the
  // game directory and read back after the run.
  auto r = testkit::run_zephel(game, "", {"--audio-log", game.file("audio.log")});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string log = game.read("audio.log");
  // The log names files with backslashes although they were created with forward slashes, so the
  // expected text has to use backslashes too.
  EXPECT_NE(log.find("wave voice\\hello.wav"), std::string::npos) << log;
  EXPECT_NE(log.find("ch0 voice\\bye.wav"), std::string::npos) << log;
  EXPECT_NE(log.find("voice\\song.mp3"), std::string::npos) << log;
}

// Registers end as a user command although a built-in has the same name, and shows from the exit
// status which of the two ran.
TEST(Dispatch, UserCommandsJumpToTheirLabelAndUnderscoreSkipsThem) {
  inproc::Game g;
  g.dir.script("*define\ngame\n*start\nend 5,6\n*end\ndebuglog 9\nxyz\n");
  // The name is put in after the define block and the reset, just before the game starts, so no
  // defsub line is needed. The set holds the bare word; the label of the same name is where the
  // jump goes.
  auto r = g.run([](Engine& e) { e.flow.user_commands.insert("end"); });
  // Status 2 comes from the xyz under *end. Had the built-in run instead, the status would be 0.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("不正な命令\"xyz\"です。"), std::string::npos) << r.err;
  // The engine stays alive in the Game after the run, and the stop on xyz left the stack as it
  // was. One frame shows that the user command was entered like a subroutine call.
  ASSERT_EQ(g.engine().flow.stack.size(), 1u);
  const Engine& e = g.engine();
  // The saved offset points at the arguments, past the word and its blank, so the called code can
  // still fetch 5 and 6 from there.
  EXPECT_EQ(std::string(e.script.ptr(e.flow.stack[0].return_offset), 3), "5,6");
  EXPECT_EQ(e.debug.log_flag, 9);

  inproc::Game u;
  u.dir.script("*define\ngame\n*start\n_end\n*end\nxyz\n");
  // The same set-up with the prefix: a jump to *end would meet xyz and give 2, so status 0 means
  // the built-in ended the run.
  EXPECT_EQ(u.run([](Engine& e) { e.flow.user_commands.insert("end"); }).status, 0);
}

// The run loop goes straight to a built-in it has met at an offset before;
// a user command declared afterwards under that word must still win there.
TEST(Dispatch, AUserCommandDeclaredLaterHidesABuiltInMetBefore) {
  // The same add in *sub is run five times from one script offset. Three calls come before defsub
  // and add 1 to %300 each time. The two calls after *start must go to *add, which reads the
  // second argument into %11 and adds it to %301 with the prefixed built-in; without the prefix
  // *add would call itself.
  auto r = run_script(
      "*define\ngosub *sub\ngosub *sub\ngosub *sub\ndefsub add\ngame\n*start\ngosub *sub\n"
      "gosub *sub\nend\n*sub\nadd %300, 1\nreturn\n*add\ngetparam %10, %11\n_add %301, %11\nreturn\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // If the remembered built-in were still used after defsub, %300 would end at 5 and %301 would
  // get nothing.
  EXPECT_EQ(r.num(300), 3);  // global: the reset before *start keeps it
  EXPECT_EQ(r.num(301), 2);
}

TEST(Dispatch, UserCommandWithAFullStackIsReported) {
  inproc::Game g;
  g.dir.script("*define\ngame\n*start\nmine\n*mine\nend\n");
  auto r = g.run([](Engine& e) {
    e.flow.user_commands.insert("mine");
    // Fills the stack with 1000 empty frames in place of a thousand nested calls, so the one frame
    // that mine needs no longer fits. The end under *mine must not be reached; it would turn the
    // status into 0.
    e.flow.stack.resize(1000);
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("スタックエラー\ndefsub文のせいでスタックが溢れました。"), std::string::npos) << r.err;
}

TEST(Dispatch, AFailingLuaCommandEndsTheRunWithoutAReport) {
  inproc::Game g;
  g.dir.script("*define\ngame\n*start\nbound\nend\n");
  // Must be in the directory before run, because looking for the library is the first step there.
  g.dir.write("zplua.dll", "");
  // Binds the script word to a Lua function, but the game directory holds no Lua script that
  // defines it. The lookup of the word succeeds and the call is what fails.
  auto r = g.run([](Engine& e) { e.lua.commands["bound"] = "ZPCOM_bound"; });
  EXPECT_EQ(r.status, 2);
  // The missing unknown-command text shows that the word was taken as a bound command and not
  // rejected as a misspelt one.
  EXPECT_EQ(r.err.find("不正な命令"), std::string::npos) << r.err;
}

// Works on a game that is loaded but not running, so the cursor is placed by hand first. A
// successful call must leave no trace but the effect of its command; a failing one throws out of
// the callback and gives the load its status.
TEST(ExecWord, RunsOneCommandAndPutsTheCursorBack) {
  inproc::Game g;
  g.dir.script("*define\ngame\n*start\nend\n");
  auto r = g.load([](Engine& e) {
    core::jump_to_label(e, "start");
    std::int32_t at = e.script.cursor;
    core::exec_word(e, "debuglog 7");
    EXPECT_EQ(e.debug.log_flag, 7);
    // Whoever calls exec_word in the middle of a script goes on reading at the old place, so the
    // cursor and the flag must both be back to what they were.
    EXPECT_EQ(e.script.cursor, at);
    EXPECT_FALSE(e.script.exec_active);
    core::exec_word(e, "xyz 1,2");
  });
  EXPECT_EQ(r.status, 2);
  // The report quotes the whole text that was given, arguments included, where a script error
  // would show its file and line.
  EXPECT_NE(r.err.find("構文エラー\n不正な命令\"xyz\"です。\n\nZPExec呼び出し:xyz 1,2\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("line:"), std::string::npos) << r.err;
}

TEST(ExecWord, TextLongerThanTheAreaIsCut) {
  inproc::Game g;
  g.dir.script("*define\ngame\n*start\nend\n");
  auto r = g.load([](Engine& e) {
    // The command is unknown on purpose, since its report echoes the text and so reveals how much
    // of it was kept.
    core::exec_word(e, "xyz " + std::string(3000, 'a'));
  });
  EXPECT_EQ(r.status, 2);
  // The text given is 3004 bytes long. The four bytes of the word and its blank plus 1531 letters
  // make 1535 bytes kept; the next line checks that not one letter more got through.
  EXPECT_NE(r.err.find("ZPExec呼び出し:xyz " + std::string(1531, 'a') + "\n"), std::string::npos);
  EXPECT_EQ(r.err.find(std::string(1532, 'a')), std::string::npos);
}

}  // namespace
}  // namespace zephel
