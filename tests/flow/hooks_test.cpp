// The entry points that other parts of the engine call (right-click gosub,
// load gosub), the resets, and the stack layout that saved games keep:
// driven inside the test process on a loaded script.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>
#include <string>

#include "core/dispatch.h"
#include "core/engine.h"
#include "core/readers.h"
#include "core/run_loop.h"
#include "core/stop.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

// A script loaded and its define block run, stopped before the game.
class Loaded {
 public:
  explicit Loaded(std::string_view script, std::string_view input = {}) {
    dir_.script(script);
    core::Options o;
    o.game_dir = dir_.path();
    o.headless = true;
    platform::HeadlessOptions h;
    if (!input.empty()) {
      dir_.write("input.txt", input);
      h.input_file = dir_.file("input.txt");
    }
    std::string error;
    platform_ = platform::make_headless(h, error);
    engine_ = std::make_unique<Engine>(*platform_, o);
    Engine& e = *engine_;
    values::init(e);
    flow::init(e);
    graphics::init(e);
    text::init(e);
    interaction::init(e);
    sound::init(e);
    archive::init(e);
    persistence::init(e);
    lua::init(e);
    plugin::init(e);
    core::load_script(e);
    graphics::create_screen(e);
    e.persist.kidoku.assign(static_cast<std::size_t>(e.script.length / 8), 0);
    core::build_label_table(e);
    core::run_interpreter(e, 1);
    e.shell.define_phase = 0;
    core::jump_to_label(e, "start");
  }
  Engine& e() { return *engine_; }
  std::int32_t label(const char* name) {
    Engine& e = *engine_;
    return e.script.labels.entries[static_cast<std::size_t>(e.script.labels.find(name))].offset;
  }
  // Runs one command as if it stood at the cursor.
  void run(std::string_view command) { core::exec_word(*engine_, command); }

 private:
  testkit::TempDir dir_;
  std::unique_ptr<platform::Platform> platform_;
  std::unique_ptr<Engine> engine_;
};

constexpr const char* kScript =
    "*define\nrgosub *rc\nloadgosub *ld\ngame\n*start\nmov %1, 1\nend\n*rc\nreturn\n*ld\nreturn\n";

TEST(Hooks, RightClickGosubReturnsIntoTheInterruptedWait) {
  Loaded g(kScript);  // no input: the repeated wait uses it up (exit 3)
  Engine& e = g.e();
  std::int32_t at = e.script.cursor;
  flow::call_right_click_gosub(e, flow::WaitKind::Click);
  ASSERT_EQ(e.flow.stack.size(), 1u);
  EXPECT_EQ(e.flow.stack[0].return_offset, at);
  EXPECT_EQ(e.script.cursor, g.label("rc"));
  EXPECT_TRUE(e.input.wait_broken);
  EXPECT_EQ(e.input.rclick.mode, interaction::kRightClickGosub);
  try {
    g.run("return");
    FAIL() << "return did not wait again";
  } catch (const core::EngineStop& stop) {
    EXPECT_EQ(stop.exit_status, core::kExitInputUsedUp);
  }
  EXPECT_FALSE(e.input.wait_broken);
  EXPECT_EQ(e.script.cursor, at);
}

TEST(Hooks, RightClickGosubWaitsAgainAndGoesOn) {
  Loaded g(kScript, "wait 50\nclick 1 1\n");
  Engine& e = g.e();
  std::int32_t at = e.script.cursor;
  flow::call_right_click_gosub(e, flow::WaitKind::Page);
  try {
    g.run("return");
  } catch (const core::EngineStop& stop) {
    FAIL() << "the run stopped with status " << stop.exit_status;
  }
  EXPECT_EQ(e.script.cursor, at);
  EXPECT_TRUE(e.flow.stack.empty());
}

TEST(Hooks, LoadGosubPushesTheLoadedPosition) {
  Loaded g(kScript);
  Engine& e = g.e();
  e.script.cursor = g.label("start");
  flow::call_load_gosub(e);
  ASSERT_EQ(e.flow.stack.size(), 1u);
  EXPECT_EQ(e.flow.stack[0].return_offset, g.label("start"));
  EXPECT_EQ(e.script.cursor, g.label("ld"));
}

TEST(Hooks, HooksReportAFullStack) {
  Loaded g(kScript);
  Engine& e = g.e();
  e.flow.stack.assign(1000, flow::Frame{0});
  EXPECT_THROW(flow::call_right_click_gosub(e, flow::WaitKind::Click), core::EngineStop);
  EXPECT_THROW(flow::call_load_gosub(e), core::EngineStop);
  EXPECT_EQ(e.flow.stack.size(), 1000u);
}

// Saved games keep the stack as 32-bit entries: a loop is four of them.
TEST(Hooks, ForFrameIsFourEntries) {
  Loaded g("*define\ngame\n*start\ngosub *s\nend\n*s\nfor %3 = 2 to 9 step 2\nnext\n");
  Engine& e = g.e();
  e.flow.stack.push_back({7});  // a return offset below the frame
  e.script.cursor = g.label("s");
  core::dispatch_command(e, core::read_token(e), 0);  // the for line
  ASSERT_EQ(e.flow.stack.size(), 5u);
  EXPECT_EQ(e.flow.stack[1].return_offset, 3);
  EXPECT_EQ(e.flow.stack[2].return_offset, 9);
  EXPECT_EQ(e.flow.stack[3].return_offset, 2);
  EXPECT_EQ(e.flow.stack[4].return_offset, -e.script.cursor);
  EXPECT_EQ(e.vars.num[3], 2);
}

TEST(Hooks, ResetKeepsGlobalsAndDeclarations) {
  Loaded g("*define\nglobalon\nnumalias a, 1\ndim ?1[3]\nintlimit 2, 0, 5\ngame\n*start\nend\n");
  Engine& e = g.e();
  EXPECT_TRUE(e.vars.global_save);
  e.vars.num[199] = 1;
  e.vars.num[200] = 2;
  e.vars.str[199] = "a";
  e.vars.str[200] = "b";
  e.flow.stack.push_back({5});
  values::reset(e);
  flow::reset(e);
  EXPECT_EQ(e.vars.num[199], 0);
  EXPECT_EQ(e.vars.num[200], 2);
  EXPECT_EQ(e.vars.str[199], "");
  EXPECT_EQ(e.vars.str[200], "b");
  EXPECT_TRUE(e.flow.stack.empty());
  EXPECT_NE(values::find_num_alias(e, "a"), nullptr);
  EXPECT_EQ(e.vars.arrays.size(), 1u);
  EXPECT_EQ(e.vars.limited.size(), 1u);
  values::init(e);  // what a definereset does before the define block again
  EXPECT_EQ(values::find_num_alias(e, "a"), nullptr);
  EXPECT_TRUE(e.vars.arrays.empty());
}

}  // namespace
}  // namespace zephel

namespace zephel {
namespace {

// Command words are remembered per script offset; other bytes at the same
// offset (the execution area is reused) are read again.
TEST(Hooks, CommandWordsAreReadAgainWhenTheBytesChange) {
  Loaded g("*define\ngame\n*start\nend\n");
  Engine& e = g.e();
  g.run("mov %1, 5");
  g.run("add %1, 2");
  g.run("mov3 %2, 1, 2, 3");
  g.run("MOV %5, 9");
  EXPECT_EQ(e.vars.num[1], 7);
  EXPECT_EQ(e.vars.num[4], 3);
  EXPECT_EQ(e.vars.num[5], 9);
}

// The textgosub entry's marker: the routine is running until the return
// that pops that entry.
TEST(Hooks, TextgosubRunsUntilItsEntryIsPopped) {
  Loaded g("*define\ntextgosub *tg\ngame\n*start\nend\n*tg\nreturn\n");
  Engine& e = g.e();
  flow::push_return(e, g.label("start"));
  flow::call_textgosub(e, flow::WaitKind::Page);
  EXPECT_TRUE(e.flow.textgosub_running);
  EXPECT_TRUE(e.flow.textgosub_pending);
  EXPECT_EQ(e.flow.textgosub_marker, 1);
  EXPECT_EQ(e.script.cursor, g.label("tg"));
  g.run("return");
  EXPECT_FALSE(e.flow.textgosub_running);
  EXPECT_EQ(e.flow.stack.size(), 1u);
  g.run("texec2");
  EXPECT_TRUE(e.flow.deferred_clear);
  EXPECT_FALSE(e.flow.textgosub_pending);
}

}  // namespace
}  // namespace zephel

namespace zephel {
namespace {

// texec after a click wait that ended its script line moves the text to a
// new line; after one in the middle of a line it leaves the text alone.
TEST(Hooks, TexecStartsANewLineOnlyAfterAWaitAtTheLineEnd) {
  for (bool end_of_line : {true, false}) {
    Loaded g("*define\ntextgosub *tg\ngame\n*start\nend\n*tg\nreturn\n");
    Engine& e = g.e();
    e.text.column = 3;
    e.text.row = 1;
    e.flow.textgosub_pending = true;
    e.flow.textgosub_wait = flow::WaitKind::Click;
    e.flow.textgosub_end_of_line = end_of_line;
    g.run("texec");
    EXPECT_FALSE(e.flow.textgosub_pending);
    EXPECT_EQ(e.text.column, end_of_line ? 0 : 3) << end_of_line;
    EXPECT_EQ(e.text.row, end_of_line ? 2 : 1) << end_of_line;
  }
}

}  // namespace
}  // namespace zephel

namespace zephel {
namespace {

bool read_bit(const Engine& e, std::int32_t p) {
  return (e.persist.kidoku[static_cast<std::size_t>(p) / 8] >> (p % 8)) & 1;
}

// Runs of separators are taken in one go when nothing else can happen, and
// still leave the read-text bit of every offset where a step began.
TEST(Hooks, SeparatorRunsMarkEveryStepStart) {
  Loaded g("*define\ngame\n*start\nmov %1,1 : \t mov %2,2\nend\n");
  Engine& e = g.e();
  try {
    core::run_interpreter(e, 0);
  } catch (const core::EngineStop&) {  // `end`
  }
  std::int32_t line = g.label("start");
  std::string text(e.script.ptr(line), 22);
  ASSERT_EQ(text, "mov %1,1 : \t mov %2,2\n");
  for (int i = 0; i < 22; ++i) {
    bool step_start = i == 0 || (i >= 9 && i <= 13) || i == 21;  // the number took the blank at 8
    EXPECT_EQ(read_bit(e, line + i), step_start) << i;
  }
  EXPECT_EQ(e.vars.num[2], 2);
}

}  // namespace
}  // namespace zephel

namespace zephel {
namespace {

// A damaged stack (a saved game, an unbalanced noreturn) is refused before
// anything is read through it.
TEST(Hooks, DamagedStackEntriesAreRefused) {
  const std::vector<std::vector<std::int32_t>> stacks = {
      {5, 100, 1, std::numeric_limits<std::int32_t>::min()},  // body offset
      {5000, 100, 1, -10},                                     // loop variable
  };
  for (const auto& entries : stacks) {
    Loaded g("*define\ngame\n*start\nend\n");
    Engine& e = g.e();
    for (std::int32_t v : entries) e.flow.stack.push_back({v});
    EXPECT_THROW(g.run("next"), core::EngineStop);
  }
  Loaded g("*define\ngame\n*start\nend\n");
  g.e().flow.stack.push_back({1 << 30});
  EXPECT_THROW(g.run("return"), core::EngineStop);
  g.e().flow.stack.push_back({1 << 30});
  EXPECT_THROW(g.run("getparam %1"), core::EngineStop);
}

}  // namespace
}  // namespace zephel
