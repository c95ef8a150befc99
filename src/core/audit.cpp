// --audit: what a game's script asks of the engine that the engine cannot
// do yet, read without running the game.
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/command_sites.h"
#include "core/commands.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/run_outputs.h"
#include "core/stop.h"

namespace zephel::core {

namespace {

struct WordUse {
  int count = 0;
  std::int32_t first = 0;  // offset of its first use
};

// "3.txt:12", the file named as the error report names it.
std::string place(const Engine& e, std::int32_t offset) {
  // A script may be named 3.txt or 03.txt; the zero is put in front only when the plain name does
  // not exist.
  ScriptPosition pos = script_position(e, offset);
  std::string name = std::to_string(pos.file) + ".txt";
  if (!e.files.exists(name)) name = "0" + name;
  return name + ":" + std::to_string(pos.line);
}

void print_not_built(const std::map<std::string, WordUse>& words) {
  int not_built = 0, partial = 0;
  for (const auto& [word, use] : words) {
    // audit_script puts only Builtin words in this map. The result is used without a null test, so
    // other words must stay out.
    const CommandInfo* c = find_command(word);
    bool is_partial = c->status == Status::Partial;
    (is_partial ? partial : not_built) += 1;
    std::printf("%-20s %6d  %s%s%.*s\n", word.c_str(), use.count,
                is_partial ? "partial" : "not built yet", is_partial ? ": " : "",
                static_cast<int>(c->missing.size()), c->missing.data());
  }
  std::printf("%d commands not built yet, %d partly built\n", not_built, partial);
}

void print_unknown(const Engine& e, const std::map<std::string, WordUse>& words) {
  if (!words.empty()) {
    std::printf("\nunknown words (no command, defsub or luasub: the game stops at them)\n");
    for (const auto& [word, use] : words)
      std::printf("%-20s %6d  first at %s\n", word.c_str(), use.count, place(e, use.first).c_str());
  }
  std::printf("%zu unknown command words\n", words.size());
}

}  // namespace

// Returns kExitScriptError when loading the script stops the engine; unknown or unbuilt words are
// only printed and still give kExitOk.
int audit_script(Engine& e) {
  try {
    load_script(e);
  } catch (const EngineStop&) {
    return kExitScriptError;
  }
  const std::string_view script(e.script.buffer.data(), static_cast<std::size_t>(e.script.length));
  std::vector<CommandSite> sites;
  scan_command_sites(script, line_modes_of(script),
                     [&sites](const CommandSite& site) { sites.push_back(site); });
  // The script's own commands, wherever they are declared.
  std::unordered_set<std::string> declared;
  // A pass of its own before the words are judged, so that a word used above its defsub line is
  // not counted as unknown.
  for (const CommandSite& site : sites)
    if (site.word == "defsub" || site.word == "luasub" || site.word == "_defsub" ||
        site.word == "_luasub")
      declared.insert(word_at(script, site.args));
  std::map<std::string, WordUse> not_built, unknown;
  for (const CommandSite& site : sites) {
    WordMeaning m = word_meaning(site.word, declared);
    std::map<std::string, WordUse>* list = nullptr;
    // Commands already built, and words that are neither Builtin nor Unknown, leave list null and
    // are not counted.
    if (m.kind == WordKind::Builtin && m.builtin->status != Status::Built) list = &not_built;
    if (m.kind == WordKind::Unknown) list = &unknown;
    if (!list) continue;
    // Keyed by the name word_meaning gives, not by the word as written. The map makes a zero count
    // at first sight, so first takes the offset of the first site the scan delivered.
    WordUse& use = (*list)[std::string(m.name)];
    if (use.count++ == 0) use.first = site.offset;
  }
  print_not_built(not_built);
  print_unknown(e, unknown);
  return kExitOk;
}

}  // namespace zephel::core
