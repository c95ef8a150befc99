// The script buffer, its cursor, the file end table and the label table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/sites.h"

namespace zephel {
struct Engine;
struct CommandInfo;
}

namespace zephel::core {

constexpr int kMaxLabels = 10000;
constexpr int kScriptSpare = 2048;   // room after the script for the execution area
constexpr int kExecAreaGap = 512;    // execution area starts this far past the NUL
constexpr int kExecAreaSize = 1536;
constexpr std::int32_t kNoFileEnd = 16777215;

// Default one-byte keys of the scrambled script files. Scripts scrambled for
// existing games use 0x84 in tarvek.dat; tarvek.zat is this engine's own.
constexpr std::uint8_t kDefaultDatKey = 0x84;
constexpr std::uint8_t kDefaultZatKey = 0x5A;

struct Label {
  std::string name;      // lower case, without '*'
  std::int32_t offset;   // where execution continues after a jump
};

// Labels in script order, plus an index by name for O(1) jumps.
struct LabelTable {
  std::vector<Label> entries;
  std::unordered_map<std::string, std::int32_t> index;  // name -> entry

  void clear() { entries.clear(); index.clear(); }
  // Entry number of a lower-case name, or -1.
  int find(const std::string& lower_name) const {
    auto it = index.find(lower_name);
    return it == index.end() ? -1 : it->second;
  }
};

// How far the count of the script position (core/error.h) has got at an
// offset: enough to go on counting from there.
struct PositionCount {
  std::int32_t offset = 0;
  int file = 0;
  int newlines = 0, newlines_at_file_start = 0;
  std::int32_t newline[3] = {};  // the last three newlines, latest first
};

// Counts kept for one load of the script, so that a position is counted
// from a nearby point instead of from the start every time.
struct PositionIndex {
  std::uint32_t generation = ~0u;      // the load they belong to
  std::vector<PositionCount> every;    // at each multiple of kPositionStep
  PositionCount last;                  // where the last count stopped
};
constexpr std::int32_t kPositionStep = 1 << 16;

// What the command word at a script offset was read as, valid while the
// site epoch (core/sites.h) is the one it was read in.
struct CachedWord {
  std::uint32_t epoch = 0;
  std::int32_t offset = -1;
  std::int32_t end = 0;           // after the word and the blanks that follow
  std::uint8_t length = 0;        // bytes of the word
  char lower[23] = {};            // as read
  const CommandInfo* builtin = nullptr;
  // A built command of any phase that no user command hides: the run loop
  // may call it at once while no Lua command is bound. A new user command
  // forgets every entry (forget_sites).
  bool plain = false;
  // A plain command that leaves the run loop's checks as they were.
  bool keeps_calm = false;
  // A copy of the word after a run of separators, kept at the run's start
  // (`offset`), so that the run loop steps over the run and finds the word
  // with one lookup; `end` is the word's.
  bool over_separators = false;
};
constexpr std::size_t kWordCacheSlots = 1024;  // direct-mapped by offset

struct ScriptState {
  std::vector<char> buffer;       // script text, NUL, spare room
  std::int32_t length = 0;        // index of the NUL
  std::int32_t cursor = 0;
  std::int32_t exec_area = 0;     // start of the execution area
  std::int32_t file_end[100] = {};
  bool text_files = false;        // came from the numbered text files
  bool builtin_lua = false;       // the built-in Lua script is in use
  bool cd_fade_off = false;       // from config.txt
  LabelTable labels;
  std::vector<CachedWord> word_cache = std::vector<CachedWord>(kWordCacheSlots);
  SiteCache sites;                // what the readers learned (core/sites.h)
  bool line_tag_done = false;     // the current text line's tag was handled
  bool exec_active = false;       // a command given from outside is running
  std::string exec_text;          // ...and its text, for error reports
  std::int32_t exec_return = 0;   // cursor to restore after it
  int term_depth = 0;             // term readers now nested (core/nesting.h)
  std::uint32_t generation = 0;   // counts the loads of the script
  mutable PositionIndex positions;
  std::uint8_t dat_key = kDefaultDatKey;
  std::uint8_t zat_key = kDefaultZatKey;

  char at(std::int32_t p) const { return buffer[static_cast<std::size_t>(p)]; }
  char here() const { return buffer[static_cast<std::size_t>(cursor)]; }
  const char* ptr(std::int32_t p) const { return buffer.data() + p; }
};

// Reads config.txt of the game directory (the CD fade-off switch).
void read_config_file(Engine& e);
// Fills the script buffer from the text files or a scrambled file, then reads
// the header line. Reports through the error reporter when there is no script.
void load_script(Engine& e);
void read_header_line(Engine& e, std::string_view first_bytes);
void build_label_table(Engine& e);

// XOR scrambling of tarvek.dat / tarvek.zat (its own inverse).
void scramble(std::string& bytes, std::uint8_t key);

// Applies the C library's text-mode reading: CR LF becomes LF, 0x1A ends.
std::string text_mode(std::string_view raw);

}  // namespace zephel::core
