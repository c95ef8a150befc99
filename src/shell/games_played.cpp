// The games the player started, kept for the launcher in the state
// directory: one line a game, most recent first, fields separated by tabs
// and escaped (\t, \n, \\), so any folder name or caption survives.
#include <algorithm>
#include <cstdio>

#include "core/engine.h"
#include "platform/user_config.h"

namespace zephel::shell {

namespace {

// Keeps the list as a text file that is read whole, changed in memory and written back whole. A
// game is identified by its folder, and its rank is its position in the list, not its time stamp.
// Starting a game moves it to the front; what falls beyond the limit is dropped. The header line
// begins with # so that reading skips it.
constexpr const char* kHeader = "# zephel games played: last played, folder, caption\n";
constexpr std::size_t kMaxGames = 200;

// A raw tab would split a field and a raw line break would end the entry. The backslash is doubled
// so that unescape can tell a real one from an escape.
std::string escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out.push_back(c);
  }
  return out;
}

// Reads pairs from left to right, so an escaped backslash followed by t gives a backslash and a t,
// not a tab. A lone backslash at the end is kept.
std::string unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out.push_back(s[i]);
      continue;
    }
    char c = s[++i];
    out.push_back(c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c);
  }
  return out;
}

// Splits at the first two tabs; the caption takes all the rest. Entries without an absolute folder
// are refused, and g may then be partly filled.
bool parse_line(std::string_view line, PlayedGame& g) {
  std::size_t a = line.find('\t');
  if (a == std::string_view::npos) return false;
  std::size_t b = line.find('\t', a + 1);
  if (b == std::string_view::npos) return false;
  g.last_played = unescape(line.substr(0, a));
  g.dir = unescape(line.substr(a + 1, b - a - 1));
  g.caption = unescape(line.substr(b + 1));
  return !g.dir.empty() && g.dir[0] == '/';
}

std::string now_text(Engine& e) {
  platform::LocalTime t = e.platform.local_time();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return buf;
}

}  // namespace

bool folder_has_game(const std::string& dir) {
  if (!platform::is_directory(dir)) return false;
  platform::FileResolver files(dir);
  // The script files start-up reads, and the Lua library a script-less
  // game runs on.
  for (const char* name : {"0.txt", "00.txt", "tarvek.dat", "tarvek.zat", "zplua.dll", "dll\\zplua.dll"})
    if (files.exists(name)) return true;
  return false;
}

// An empty result means there is no state directory; note_game_started then records nothing.
std::string played_games_file(bool headless) {
  std::optional<std::string> dir = platform::user_state_dir(headless);
  return dir ? *dir + "/games" : std::string();
}

// A file that cannot be read gives an empty list, and malformed lines are skipped.
std::vector<PlayedGame> read_played_games(const std::string& file) {
  std::vector<PlayedGame> games;
  std::optional<std::string> text = platform::read_file(file);
  if (!text) return games;
  std::size_t at = 0;
  while (at < text->size() && games.size() < kMaxGames) {
    std::size_t nl = text->find('\n', at);
    if (nl == std::string::npos) nl = text->size();
    std::string_view line(text->data() + at, nl - at);
    at = nl + 1;
    PlayedGame g;
    if (line.empty() || line[0] == '#' || !parse_line(line, g)) continue;
    // put_first removes an earlier entry of the same folder. With A, B read and C next, it gives
    // C, A, B, and the rotation makes that A, B, C.
    put_first(games, std::move(g));
    std::rotate(games.begin(), games.begin() + 1, games.end());  // keep the file's order
  }
  return games;
}

bool write_played_games(const std::string& file, const std::vector<PlayedGame>& games) {
  std::string text = kHeader;
  for (const PlayedGame& g : games)
    text += escape(g.last_played) + '\t' + escape(g.dir) + '\t' + escape(g.caption) + '\n';
  return platform::make_directories(platform::parent_of(file)) && platform::write_file_atomic(file, text);
}

// The game is taken by value, so it stays valid while entries are erased, even if it was copied
// from this list.
void put_first(std::vector<PlayedGame>& games, PlayedGame game) {
  std::erase_if(games, [&](const PlayedGame& g) { return g.dir == game.dir; });
  games.insert(games.begin(), std::move(game));
  if (games.size() > kMaxGames) games.resize(kMaxGames);
}

void note_game_started(Engine& e) {
  std::string file = played_games_file(e.platform.headless());
  if (file.empty()) return;
  std::vector<PlayedGame> games = read_played_games(file);
  // The path must be absolute, or parse_line would drop the entry at the next reading.
  PlayedGame g{platform::absolute_path(e.options.game_dir), e.platform.to_utf8(e.shell.caption), now_text(e)};
  put_first(games, std::move(g));
  if (!write_played_games(file, games))
    std::fprintf(stderr, "zephel: cannot write the list of games played %s\n", file.c_str());
}

}  // namespace zephel::shell
