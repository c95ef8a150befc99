// The launcher: started with no game, the engine shows the games played
// before in a window of its own drawing. Arrow keys or a click pick one,
// Enter (or a click on the picked one) plays it, Delete forgets it, and a
// folder dropped onto the window is added.
#include <algorithm>
#include <cstdio>

#include "core/engine.h"
#include "core/stop.h"
#include "shell/ui.h"

namespace zephel::shell {

namespace {

namespace vk = platform::vk;

// A single loop in run_launcher draws, polls one event and hands it to handle, which changes the
// list or the selection and reports whether a game was picked. The list, the selection and the
// first visible row live in one struct. Handlers may push the selection out of range, because
// keep_selection_in_view pulls it back before the next draw indexes the list with it. A picked
// folder goes out through the caller's options with the result -1, while every other way out
// returns an exit code.
constexpr int kWidth = 640, kHeight = 480;
// Rows repeat every 44 pixels but are drawn 40 high, which leaves a gap of 4 that row_at must
// treat as no row.
constexpr int kHeaderH = 40, kRowH = 44, kListTop = 48, kRows = 8;
constexpr int kStatusY = kListTop + kRows * kRowH + 6, kFooterY = kHeight - 28;
constexpr std::uint32_t kIdleMs = 10;

struct Launcher {
  Engine& e;
  std::string file;
  std::vector<PlayedGame> games;
  int sel = 0, first = 0;
  std::string status;  // a line about the last action (UTF-8)
  graphics::DibSurface canvas;

  std::string cp932(std::string_view utf8) { return e.platform.from_utf8(utf8); }

  std::string title_of(const PlayedGame& g) {
    if (!g.caption.empty()) return g.caption;
    std::string name = platform::file_name_of(g.dir);
    return name.empty() ? g.dir : name;
  }

  // The inner max keeps the selection at 0 for an empty list. The view moves only as far as
  // needed: with first 0, selecting row 8 makes first 1, so rows 1 to 8 show.
  void keep_selection_in_view() {
    sel = std::clamp(sel, 0, std::max(0, static_cast<int>(games.size()) - 1));
    if (sel < first) first = sel;
    if (sel >= first + kRows) first = sel - kRows + 1;
  }

  void draw_row(int i, int y) {
    const PlayedGame& g = games[static_cast<std::size_t>(i)];
    bool lit = i == sel;
    platform::Rect r{8, y, kWidth - 16, kRowH - 4};
    ui::fill(canvas, r, lit ? ui::kHighlight : ui::kWhite);
    ui::frame(canvas, r, ui::kLightGrey);
    ui::Rgb ink = lit ? ui::kHighlightText : ui::kText;
    ui::Rgb dim = lit ? ui::kHighlightText : ui::kGrey;
    ui::text(e, canvas, r.x + 8, y + 5, cp932(title_of(g)), ink, r, 14);
    std::string when = g.last_played.empty() ? "not played yet" : "last played " + g.last_played;
    // The folder is looked up again at each draw, so a game that has gone is marked without
    // leaving the list.
    std::string where = folder_has_game(g.dir) ? g.dir : g.dir + "  (no game there now)";
    ui::text(e, canvas, r.x + 8, y + 23, cp932(when + "   " + where), dim, r, 12);
  }

  void draw() {
    ui::fill(canvas, {0, 0, kWidth, kHeight}, ui::kFace);
    ui::fill(canvas, {0, 0, kWidth, kHeaderH}, ui::kTitle);
    platform::Rect all{0, 0, kWidth, kHeight};
    ui::text(e, canvas, 12, 12, "Zephel: games played", ui::kTitleText, all, 16);
    if (games.empty())
      ui::text(e, canvas, 16, kListTop + 8, "No games yet. Drop a game folder onto this window.",
               ui::kText, all, 14);
    for (int i = first; i < first + kRows && i < static_cast<int>(games.size()); ++i)
      draw_row(i, kListTop + (i - first) * kRowH);
    ui::text(e, canvas, 12, kStatusY, cp932(status), ui::kDarkGrey, all, 12);
    ui::hline(canvas, 0, kWidth - 1, kFooterY - 6, ui::kLightGrey);
    ui::text(e, canvas, 12, kFooterY,
             "Up/Down or click: pick   Enter: play   Delete: forget   Escape: quit", ui::kDarkGrey,
             all, 12);
    e.platform.present(canvas.view(), all);
  }

  void say_selected() {
    if (!games.empty()) speak_entry(e, cp932(title_of(games[static_cast<std::size_t>(sel)])));
  }

  void set_status(std::string text) {
    status = std::move(text);
    std::fprintf(stderr, "zephel: %s\n", status.c_str());
    speak(e, cp932(status), true);
  }

  // Without a state file the list lives only as long as this run, and nothing is written.
  void save() {
    if (!file.empty() && !write_played_games(file, games))
      set_status("cannot write the list of games played " + file);
  }

  void forget() {
    if (games.empty()) return;
    // The title is copied before the erase, which destroys the entry it comes from. Erasing the
    // last of three games leaves the selection at 2, and keep_selection_in_view brings it down to
    // 1.
    std::string name = title_of(games[static_cast<std::size_t>(sel)]);
    games.erase(games.begin() + sel);
    keep_selection_in_view();
    save();
    set_status("forgot " + name);
    reset_spoken_entry(e.shell);
  }

  void drop(const std::string& path) {
    std::string dir = platform::absolute_path(path);
    // This test comes before the search for a game, so that dropping a file counts as dropping the
    // folder it is in.
    if (platform::is_regular_file(dir)) dir = platform::parent_of(dir);  // a script file of the game
    if (!folder_has_game(dir)) return set_status("no game in " + dir);
    put_first(games, PlayedGame{dir, {}, {}});
    // The new game is at the front, so the selection and the view both go back to the top to show
    // it.
    sel = first = 0;
    save();
    set_status("added " + dir);
  }

  // True when the picked game can be played.
  bool play() {
    if (games.empty()) return false;
    const PlayedGame& g = games[static_cast<std::size_t>(sel)];
    if (folder_has_game(g.dir)) return true;
    set_status("no game in " + g.dir);
    return false;
  }

  // The bounds mirror the rectangle of draw_row, x from 8 to 631. For y = 100 the offset 52 gives
  // row first + 1, and for y = 90 the offset 42 falls in the gap and gives -1. The test against
  // kRows keeps clicks on the status line from reaching games further down the list.
  int row_at(int x, int y) const {
    if (x < 8 || x >= kWidth - 8 || y < kListTop) return -1;
    int i = first + (y - kListTop) / kRowH;
    bool in_row = (y - kListTop) % kRowH < kRowH - 4 && (y - kListTop) / kRowH < kRows;
    return in_row && i < static_cast<int>(games.size()) ? i : -1;
  }

  // One event; true when a game was picked to play. `done` and `status_out`
  // end the launcher without one.
  bool handle(const platform::Event& ev, bool& done) {
    using Kind = platform::Event::Kind;
    switch (ev.kind) {
      case Kind::KeyDown:
        // The keys need no upper bound here: Down on the last game, or End on an empty list, is
        // corrected at the end of the method.
        if (ev.key == vk::kUp) sel = std::max(0, sel - 1);
        else if (ev.key == vk::kDown) sel = sel + 1;
        else if (ev.key == vk::kHome) sel = 0;
        else if (ev.key == vk::kEnd) sel = static_cast<int>(games.size()) - 1;
        else if (ev.key == vk::kDelete) forget();
        else if (ev.key == vk::kReturn) return play();
        else if (ev.key == vk::kEscape) done = true;
        break;
      case Kind::MouseDown: {
        if (ev.button != platform::Event::kLeft) break;
        int row = row_at(ev.x, ev.y);
        // Row 0 is selected from the start, so a first click on it already plays it.
        if (row >= 0 && row == sel) return play();
        if (row >= 0) sel = row;
        break;
      }
      case Kind::Wheel:
        // The wheel moves the selection, not the view, which follows only when the selection
        // leaves it.
        sel += ev.wheel > 0 ? -1 : 1;
        break;
      case Kind::Drop: drop(ev.text); break;
      case Kind::Text:
        if (ev.text == "v" || ev.text == "V") toggle_self_voicing(e);
        break;
      case Kind::Close:
      case Kind::Quit: done = true; break;
      default: break;
    }
    keep_selection_in_view();
    return false;
  }
};

}  // namespace

int run_launcher(platform::Platform& p, core::Options& options) {
  // The launcher's engine holds nothing of a game: the drawing of text and
  // the voicing want one.
  core::Options own = options;
  own.game_dir = ".";
  auto e = std::make_unique<Engine>(p, own);
  // The struct keeps a reference to the engine, so the engine is declared first and destroyed
  // after it.
  Launcher l{*e, played_games_file(p.headless()), {}};
  if (l.file.empty()) l.status = "no state directory: set HOME or XDG_STATE_HOME";
  else l.games = read_played_games(l.file);
  l.canvas.create(kWidth, kHeight);
  platform::WindowSpec window_request;
  window_request.width = kWidth;
  window_request.height = kHeight;
  window_request.scale = options.scale;
  window_request.title = "Zephel";
  if (!p.open_window(window_request)) {
    std::fprintf(stderr, "zephel: cannot open the window\n");
    return core::kExitBadOptions;
  }
  p.center_window();
  p.show_window();
  start_self_voicing(*e);
  speak(*e, "Zephel", true);
  // Starting dirty draws the first frame before any event arrives.
  bool dirty = true, done = false;
  for (;;) {
    if (dirty) {
      l.draw();
      l.say_selected();
    }
    dirty = false;
    platform::Event ev;
    if (p.poll_event(ev)) {
      dirty = true;
      if (l.handle(ev, done)) {
        options.game_dir = l.games[static_cast<std::size_t>(l.sel)].dir;
        return -1;
      }
      if (done) return core::kExitOk;
      // Waiting events are handled one after the other, and the loop sleeps only once the queue is
      // empty.
      continue;
    }
    switch (p.sleep_ms(kIdleMs, platform::WaitFor::Input)) {
      case platform::SleepResult::InputExhausted: return core::kExitInputUsedUp;
      case platform::SleepResult::TimeLimit: return core::kExitTimeLimit;
      case platform::SleepResult::Slept: break;
    }
  }
}

}  // namespace zephel::shell
