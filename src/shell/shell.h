// Process start, the define block, the run cycle, reset and shutdown; the
// window procedure over the engine's message queue; the menu bar, the
// settings dialogs and the message boxes, all drawn by the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/font.h"
#include "platform/platform.h"
#include "platform/speech.h"
#include "resources/resources.h"

namespace zephel {
struct Engine;
}

namespace zephel::core {
struct Message;
struct Options;
}

namespace zephel::shell {

// Command numbers of the window's own (non-menu) messages, far above the
// menu and font commands: pointer events over the menu bar and the return
// from minimised. They travel as Command messages so that waits never take
// them for clicks.
namespace syscmd {
constexpr int kBarPress = 0xF090, kBarRelease = 0xF091, kBarMove = 0xF092;
constexpr int kKeyMenu = 0xF100;  // F10: open the first menu from the keyboard
constexpr int kRestore = 0xF120;
constexpr int kEndSession = 0xF130;  // the system ends the program: no question
}  // namespace syscmd

constexpr int kTimerId = 1;
constexpr std::uint32_t kTimerPeriodMs = 30;
constexpr int kMenuRowHeight = 20;  // one row of the menu bar, in picture pixels
constexpr int kFullScreenBarZone = 20;  // full screen: the bar shows above this y

// The menu bar on the window (the window record's menu part).
struct MenuBarState {
  resources::Menu bar;        // the current bar (built-in, or the script's)
  resources::Menu script_bar; // resetmenu / insertmenu build it; `game` puts it up
  bool custom = false;        // resetmenu replaced the bar
  bool deleted = false;       // deletemenu: no bar, for good
  bool attached = false;      // the strip is on the window now
  bool hidden = false;        // full screen: detached until the pointer comes up
  bool skip_font_list = false;  // resetmenu / deletemenu: no font enumeration
  int height = 0;             // the strip's rows now (0 when detached)
  int hot = -1;               // bar entry under the pointer or open
  int pressed = -1;           // bar entry the button went down on
  int checked_font = resources::cmd::kDefaultFont;
};

// Self-voicing: whether it is on and where it speaks.
struct VoiceState {
  bool on = false;
  bool missing_told = false;  // no speech output: said once
  std::unique_ptr<platform::Speech> speech;  // opened when first needed
  std::string last_entry;     // the menu or choice entry said last (CP932)
};

struct ShellState {
  int screen_width = 640, screen_height = 480;
  int define_phase = 0;       // 1 while the define block runs
  bool game_seen = false;     // `game` ended the define block
  bool stop_request = false;  // definereset: reload the script
  bool reset_request = false; // menu reset confirmed
  bool quit = false;          // the window is closing
  bool window_open = false;
  bool window_shown = false;
  bool shut_down = false;     // shutdown already ran
  int exit_status = 0;

  // Process start.
  int instance_lock = -1;     // the single-instance lock, -1 when not held
  bool debug_marker = false;  // trace.271 was present at the first start
  bool first_start_done = false;
  // Steps of start-up, reset and shutdown in the order they ran (a short
  // record for diagnostics and tests).
  std::vector<std::string> lifecycle_log;

  // The window record.
  bool fullscreen = false;
  bool switching = false;     // the display mode is being changed
  bool left_press = false, right_press = false;
  std::int32_t last_param1 = 0, last_param2 = 0;
  bool modal = false;         // a menu, dialog or box has the window
  MenuBarState menu;

  // The 30 ms housekeeping timer (id 1), delivered when the queue is idle.
  bool timer_running = false;
  std::uint32_t timer_last = 0;

  // Define-block settings of the shell.
  std::string version_line1, version_line2;  // versionstr
  std::string quit_text, quit_title, reset_text, reset_title;  // englishdialog

  // The installed faces, listed once per process (CP932).
  std::vector<std::string> installed_faces;
  bool faces_listed = false;

  // Programs started by `shell` and `winexec`, not yet collected after
  // their end; and the command lines `winexec` was refused (told once).
  std::vector<int> programs;
  std::vector<std::string> refused_programs;

  VoiceState voice;
  // The window title the script set last (CP932), for the list of games
  // played.
  std::string caption;

  // Lines of UI text drawn before (CP932 text and pixel height -> coverage).
  std::unordered_map<std::string, platform::CoverageBitmap> text_cache;
};

// ---- life cycle (startup.cpp, lifecycle.cpp)

// Runs the whole engine over its game directory; returns the exit status.
int run_engine(Engine& e);
void set_screen_size(Engine& e, int width, int height);
// The reset of the run cycle: locals cleared, cursor on *start.
void reset(Engine& e);
// The window's destruction: writes the persistent state and closes devices;
// runs once.
void shutdown(Engine& e);
void release_instance_lock(Engine& e);
// Start-up defaults of the shell's own settings (every re-initialisation).
void init(Engine& e);
// Appends one step to the lifecycle log.
void log_step(Engine& e, std::string_view step);

// ---- the window procedure (window_proc.cpp)

// Turns one message into the flags and values that the waits poll. Runs no
// script commands. May end the run (the window closing).
void window_procedure(Engine& e, const core::Message& m);
// Alt+Enter becomes the command of the accelerator table.
void translate_accelerator(core::Message& m);
// The timer message, when the queue is idle and 30 ms have passed.
bool take_timer_message(Engine& e, core::Message& out);
// The timer's housekeeping, for modal loops that keep it running.
void run_timer_if_due(Engine& e);
void start_timer(Engine& e);
void stop_timer(Engine& e);
// Posts a menu command to the window (handled by the next pump).
void post_command(Engine& e, int command);
// The close path (close box, 40001, Alt+F4, the plug-in call "close"):
// asks, and ends the run when the answer is yes.
void request_close(Engine& e);
// Runs a menu command now.
void run_menu_command(Engine& e, int command);

// ---- the menu bar (menu_bar.cpp)

// Takes a pointer event that lands on the visible menu bar and posts it as
// a bar command instead; true when taken. Called as events enter the queue.
bool filter_bar_event(Engine& e, const platform::Event& ev);
// Attaches or detaches the strip and redraws it.
void attach_menu_bar(Engine& e, bool on);
void redraw_menu_bar(Engine& e);
// The modal menu loop, from a bar entry (mouse) or the first entry (F10).
void run_menu_loop(Engine& e, int entry, bool from_keyboard);
// The bar entry at a picture x on the bar row y (bar coordinates), or -1.
int bar_entry_at(Engine& e, int x, int y);
// Fills the font pop-up (or the script's "font" pop-up) from the font list.
void fill_font_menu(Engine& e, resources::MenuItem& popup);
// The installed fixed-pitch Japanese faces, for the font menu (CP932).
void enumerate_fonts(Engine& e);

// ---- self-voicing (self_voicing.cpp)

// Turns voicing on at start-up when the command line asks for it.
void start_self_voicing(Engine& e);
// The V key and the window menu's entry.
void toggle_self_voicing(Engine& e);
// Says text the player is shown (CP932) while voicing is on: a story line
// queues behind what is being said, `interrupt` cuts it short.
void speak(Engine& e, std::string_view cp932, bool interrupt);
// Says the entry of a menu or choice that is highlighted now, unless it was
// the last one said; reset_spoken_entry makes the next one heard again.
void speak_entry(Engine& e, std::string_view cp932);
inline void reset_spoken_entry(ShellState& sh) { sh.voice.last_entry.clear(); }

// ---- screenshots (screenshot.cpp)

// Shift+F12 with no other modifier.
bool is_screenshot_key(const core::Message& m);
// Saves what the window shows in the pictures folder; a line on standard
// error says where.
void save_screenshot(Engine& e);

// ---- the games played and the launcher (games_played.cpp, launcher.cpp)

// One game the player started, as the launcher lists it (UTF-8).
struct PlayedGame {
  std::string dir;          // absolute
  std::string caption;      // the window title the game set; may be empty
  std::string last_played;  // "YYYY-MM-DD HH:MM", empty when never started
};

// Whether a folder holds a game the engine can start (a numbered script or
// a scrambled one).
bool folder_has_game(const std::string& dir);
// The list file under the state directory, or empty when there is none to
// use (a headless run keeps one only where XDG_STATE_HOME points).
std::string played_games_file(bool headless);
// Reads the list, most recent first; a missing or damaged file gives what
// could be read (never an error).
std::vector<PlayedGame> read_played_games(const std::string& file);
// Writes it atomically; false (the old file intact) on failure.
bool write_played_games(const std::string& file, const std::vector<PlayedGame>& games);
// Puts `game` first, replacing an entry of the same folder.
void put_first(std::vector<PlayedGame>& games, PlayedGame game);
// After a successful start: the game is added or moved to the front.
void note_game_started(Engine& e);

// The launcher window, when the engine starts with no game. Returns -1 with
// `options.game_dir` set to the game to play, else the exit status.
int run_launcher(platform::Platform& p, core::Options& options);

// ---- message boxes and dialogs (message_box.cpp, dialogs.cpp)

enum class BoxIcon { None, Information, Question, Stop };

// A message box with an OK button, drawn by the engine in the window where
// one exists and always echoed to standard error; waits for the answer
// (headless: key RETURN or ESCAPE from the input; used-up input answers).
void message_box(Engine& e, std::string_view title, std::string_view text,
                 BoxIcon icon = BoxIcon::None);
// A Yes/No question: true for yes. Headless: RETURN is yes, ESCAPE no; a
// run whose input is used up while it asks ends as any wait for input does.
bool question_box(Engine& e, std::string_view title, std::string_view text);
// An OK/Cancel question: true for OK. Headless as question_box.
bool ok_cancel_box(Engine& e, std::string_view title, std::string_view text);
// A number typed in a small box (the debug marker's variable setter);
// false when cancelled.
bool number_box(Engine& e, std::string_view title, std::int32_t& value);

void volume_dialog(Engine& e);
void text_speed_dialog(Engine& e);
void auto_speed_dialog(Engine& e);
void cd_drive_dialog(Engine& e);
// The save/load dialog of systemcall savedlg / loaddlg.
void save_load_dialog(Engine& e, bool save);

}  // namespace zephel::shell
