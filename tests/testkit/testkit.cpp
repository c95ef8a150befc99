/*
 * Makes throwaway game folders and runs the real binary on them through the shell. A script passes
 * from run_script into a fresh TempDir, then through the short run_zephel to the one with limits,
 * which builds the command line. The binary's output lands in files of a second TempDir, and these
 * are read into the RunResult before that folder is removed on return. The result therefore holds
 * copies and outlives both folders.
 */
#include "testkit/testkit.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text_convert.h"

namespace zephel::testkit {

namespace fs = std::filesystem;

std::string sjis(std::string_view text) { return platform::utf8_to_cp932(text); }
std::string utf8(std::string_view text) { return platform::cp932_to_utf8(text); }

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "zephel-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the pattern is the folder's real name only after this
  // call. Without a folder no test can go on, hence the abort.
  if (!mkdtemp(pattern.data())) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failure here instead of throwing, which a destructor
  // must not do.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempDir::write(std::string_view name, std::string_view bytes) const {
  // The name must be relative: joining an absolute path would discard the folder in front of it.
  fs::path p = fs::path(path_) / std::string(name);
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempDir::script(std::string_view utf8_text, std::string_view name) const {
  write(name, sjis(utf8_text));
}

// A file that cannot be opened reads as an empty string; exists tells the two cases apart.
std::string TempDir::read(std::string_view name) const {
  std::ifstream in(fs::path(path_) / std::string(name), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::exists(std::string_view name) const {
  return fs::exists(fs::path(path_) / std::string(name));
}

std::int64_t RunResult::num(int n) const {
  auto it = vars.find("%" + std::to_string(n));
  return it == vars.end() ? 0 : std::stoll(it->second);
}

std::string RunResult::str(int n) const {
  auto it = vars.find("$" + std::to_string(n));
  return it == vars.end() ? std::string() : it->second;
}

namespace {

// Inside single quotes the shell takes all but the quote itself literally, so each one closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q.push_back(c);
  }
  return q + "'";
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A final newline adds no empty line, but blank lines in between are kept: "a\n\nb\n" gives three
// entries.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

RunResult run_zephel(const TempDir& game, std::string_view input,
                     const std::vector<std::string>& extra) {
  return run_zephel(game, RunLimits{}, input, extra);
}

RunResult run_zephel(const TempDir& game, const RunLimits& limits, std::string_view input,
                     const std::vector<std::string>& extra) {
  TempDir work;
  std::string in_file = work.file("input.txt"), text_file = work.file("text.txt"),
              vars_file = work.file("vars.txt"), out_file = work.file("stdout.txt"),
              err_file = work.file("stderr.txt");
  work.write("input.txt", input);
  std::string cmd;
  // Set in the shell, the limit passes on to what it starts; the && keeps the binary from running
  // without it.
  if (limits.memory_kb > 0) cmd += "ulimit -v " + std::to_string(limits.memory_kb) + " && ";
  // exec puts timeout in the shell's place, so its exit status is the one std::system sees. A
  // program that ignores the first signal is killed 5 s later.
  if (limits.seconds > 0) cmd += "exec timeout -k 5 " + std::to_string(limits.seconds) + " ";
  cmd += quote(ZEPHEL_BINARY) + " --headless --input " + quote(in_file) +
                    " --text-out " + quote(text_file) + " --dump-vars " + quote(vars_file);
  for (const std::string& a : extra) cmd += " " + quote(a);
  cmd += " " + quote(game.path()) + " >" + quote(out_file) + " 2>" + quote(err_file);
  int raw = std::system(cmd.c_str());
  RunResult r;
  // std::system returns a wait status, not an exit code, so it is unpacked first; -1 stands for an
  // end other than a normal exit.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(out_file);
  r.err = slurp(err_file);
  r.text = lines_of(slurp(text_file));
  for (const std::string& line : lines_of(slurp(vars_file))) {
    // Splits at the first equals sign, so a value may contain more: "$1=a=b" stores "a=b" under
    // "$1". Lines without one are skipped.
    auto eq = line.find('=');
    if (eq != std::string::npos) r.vars[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return r;
}

RunResult run_script(std::string_view utf8_script, std::string_view input,
                     const std::vector<std::string>& extra) {
  TempDir game;
  game.script(utf8_script);
  return run_zephel(game, input, extra);
}

std::string tool(std::string_view name) { return std::string(ZEPHEL_TOOLS_DIR) + "/" + std::string(name); }

}  // namespace zephel::testkit
