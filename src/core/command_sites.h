// Where the run loop would dispatch a command word, found without running
// anything: the static readers below step over arguments, conditions and
// text by the rules the engine's own readers follow, and yield each command
// position in script order. `script_position` (core/error.h) turns an
// offset into file and line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace zephel {
struct CommandInfo;
}

namespace zephel::core {

// How the define block has set up the reading of lines; each switch is one
// command of the script (named beside it).
struct LineModes {
  bool tag_lines = false;           // pretextgosub: `[...]` at a step start is a tag
  bool bracket_tags = false;        // zenkakko (with tag lines): `【...】` too
  bool english_lines = false;       // english: `>` (and `[` when not a tag) is an English line
  bool text_ends_at_waits = false;  // textgosub, pagetag: `@` and `\` end a text segment
  bool text_spans_lines = false;    // pagetag: a newline inside text does not end it
};

struct CommandSite {
  std::int32_t offset = 0;  // the word's first byte in the script buffer
  std::int32_t args = 0;    // where its arguments begin (past the word and its blanks)
  std::string word;         // lower-cased, as the dispatcher receives it (a leading '_' kept)
};

// Calls `visit` for each command position of `script` (the script text, up
// to its NUL), in script order. Every position where the run loop would
// take a word is visited: at line starts, after `:`, after a label on its
// line, after the condition of `if` and `notif`, after a tag. The arguments
// of any other command are taken to run to `:`, `;`, the line's end or the
// text after them (a string literal may hold `:` and `;`), which is where
// the engine's commands stop reading.
void scan_command_sites(std::string_view script, const LineModes& modes,
                        const std::function<void(const CommandSite&)>& visit);

// The same, also calling `visit_text` with the first byte of each text line
// (or text segment) the run loop would show.
void scan_command_sites(std::string_view script, const LineModes& modes,
                        const std::function<void(const CommandSite&)>& visit,
                        const std::function<void(std::int32_t)>& visit_text);

// Whether a command's arguments read as `shape` says, by the same static
// readers. Shape letters: i integer, s string, l label, c colour (`#rrggbb`
// or a string), a integer or string (by its first byte), v variable to
// write (%n, $n, ?n[...]), w a word, W a text window's background and
// rectangle (`#colour,l,t,r,b` or `"picture",l,t`); `,` a comma; `[...]` an optional part,
// present when a comma follows; `[...]*` repeated while a comma follows.
struct ShapeRead {
  bool ok = false;
  bool missing_comma = false;  // reading stopped where a comma belongs
  bool too_many = false;       // a comma follows the last argument read
  int arguments = 0;           // arguments begun (the one that failed included)
  std::int32_t stop = 0;       // where reading stopped
};
// `on_label` gets each label argument read (its first byte and its end).
ShapeRead read_shape(std::string_view script, std::int32_t args, std::string_view shape,
                     const std::function<void(std::int32_t, std::int32_t)>& on_label);

// The modes that the script's own commands switch on, wherever they stand.
LineModes line_modes_of(std::string_view script);

// The word that the token reader would read at `offset` (blanks first).
std::string word_at(std::string_view script, std::int32_t offset);

// What the dispatcher makes of a command word.
enum class WordKind {
  Builtin,      // a built-in command (`builtin` says which)
  UserCommand,  // declared by defsub or luasub
  Voice,        // v..., dv..., mv...: a voice played by its name
  Unknown,      // the engine stops with its unknown-command report
};

struct WordMeaning {
  WordKind kind = WordKind::Unknown;
  const CommandInfo* builtin = nullptr;
  std::string_view name;  // the word without a leading '_'
};

// `declared`: the words of the script's defsub and luasub commands.
WordMeaning word_meaning(std::string_view word, const std::unordered_set<std::string>& declared);

}  // namespace zephel::core
