#include "core/run_outputs.h"

#include <cstdio>
#include <map>

#include "core/commands.h"
#include "core/engine.h"
#include "core/sjis.h"
#include "core/stop.h"

namespace zephel::core {

bool dump_variables(Engine& e, const std::string& path) {
  std::string out;
  for (int i = 0; i < values::kVariableCount; ++i) {
    std::int32_t v = e.vars.num[static_cast<std::size_t>(i)];
    if (v != 0) out += "%" + std::to_string(i) + "=" + std::to_string(v) + "\n";
  }
  for (int i = 0; i < values::kVariableCount; ++i) {
    const std::string& s = e.vars.str[static_cast<std::size_t>(i)];
    if (!s.empty()) out += "$" + std::to_string(i) + "=" + e.platform.to_utf8(s) + "\n";
  }
  return platform::write_file_atomic(path, out);
}

bool write_screenshot(Engine& e, const std::string& path) {
  const graphics::DibSurface& d = e.graphics.display;
  if (d.bits.empty()) return false;
  return platform::write_png(path, d.view());
}

namespace {

// Steps over a string literal so that ':' and words inside it are not read.
std::size_t skip_literal(const std::string& s, std::size_t i) {
  ++i;
  while (i < s.size() && s[i] != '"' && s[i] != '\n') ++i;
  return i < s.size() && s[i] == '"' ? i + 1 : i;
}

bool word_byte(char c, bool first) {
  char l = ascii_lower(c);
  return (l >= 'a' && l <= 'z') || l == '_' || (!first && c >= '0' && c <= '9');
}

}  // namespace

int audit_script(Engine& e) {
  try {
    load_script(e);
  } catch (const EngineStop&) {
    return kExitScriptError;
  }
  const std::string script(e.script.buffer.data(), static_cast<std::size_t>(e.script.length));
  std::map<std::string, int> used;
  // A statement starts a line or follows ':'; text lines are skipped whole.
  std::size_t i = 0;
  while (i < script.size()) {
    while (i < script.size() && (script[i] == ' ' || script[i] == '\t' || script[i] == ':' ||
                                 script[i] == '~' || script[i] == '\n'))
      ++i;
    if (i >= script.size()) break;
    if (script[i] == '*') {  // a label; a command may follow on its line
      for (++i; i < script.size() && word_byte(script[i], false);) ++i;
      continue;
    }
    if (!word_byte(script[i], true)) {  // comment, text: to the line end
      while (i < script.size() && script[i] != '\n') ++i;
      continue;
    }
    std::string word;
    while (i < script.size() && word_byte(script[i], word.empty())) word.push_back(ascii_lower(script[i++]));
    if (!word.empty() && word[0] == '_') word.erase(0, 1);
    const CommandInfo* c = find_command(word);
    if (c && c->status != Status::Built) ++used[word];
    // The rest of the statement: to ':' outside a literal, or the line end.
    while (i < script.size() && script[i] != '\n' && script[i] != ':' && script[i] != ';') {
      if (script[i] == '"') {
        i = skip_literal(script, i);
      } else if (is_sjis_lead(static_cast<unsigned char>(script[i]))) {
        i += 2;
      } else {
        ++i;
      }
    }
    if (i < script.size() && script[i] == ';')
      while (i < script.size() && script[i] != '\n') ++i;
  }
  int not_built = 0, partial = 0;
  for (const auto& [word, count] : used) {
    const CommandInfo* c = find_command(word);
    bool is_partial = c->status == Status::Partial;
    (is_partial ? partial : not_built) += 1;
    std::printf("%-20s %6d  %s%s%.*s\n", word.c_str(), count,
                is_partial ? "partial" : "not built yet", is_partial ? ": " : "",
                static_cast<int>(c->missing.size()), c->missing.data());
  }
  std::printf("%d commands not built yet, %d partly built\n", not_built, partial);
  return kExitOk;
}

}  // namespace zephel::core
