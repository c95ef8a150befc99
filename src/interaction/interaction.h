// Input state, waits and traps; buttons, choices and the right-click menu.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/messages.h"
#include "graphics/graphics.h"

namespace zephel {
struct Engine;
}

namespace zephel::interaction {

// ---------------------------------------------------------------- traps

struct TrapState {
  std::string label;       // empty: no click trap
  bool right_only = false; // r_trap
  bool takes_right = false;// lr_trap, lr_trap2, r_trap
  bool skip_fires = false; // trap2, lr_trap2
  int state = 0;           // 0 armed, 1 stopped, 2 fired while stopped
  // Which trap is checked: the one whose label was given last. Turning one
  // off or firing it leaves the other unchecked until it is given again.
  bool timer_selected = false;
  std::string timer_label;
  std::uint32_t timer_start = 0, timer_duration = 0;
  int timer_state = 0;     // as `state`, for the timer trap
};

// Whether the trap check at the top of a step has anything to look at.
inline bool trap_live(const TrapState& t) { return !(t.timer_selected ? t.timer_label : t.label).empty(); }

// ---------------------------------------------------------------- overlays

constexpr int kOverlayCount = 100;

// `bar`: a filled gauge drawn by the compositor; x == -1 means not in use.
struct Gauge {
  int x = -1, y = 0, width = 0, height = 0, value = 0, maximum = 0;
  std::uint32_t colour = 0;  // 0xRRGGBB
};

// `prnum`: a three-digit number drawn by the compositor; x == -1: not in use.
struct NumberDisplay {
  int x = -1, y = 0, digit_width = 0, height = 0, value = 0;
  std::uint32_t colour = 0;
};

// A pointer picture read from a .cur file: rows top-down, R,G,B,A bytes.
struct PointerImage {
  int width = 0, height = 0, hot_x = 0, hot_y = 0;
  std::vector<std::uint8_t> rgba;
};

// ---------------------------------------------------------------- buttons

enum class ButtonKind : std::uint8_t { Image, Sprite, ExtSprite, Choice };

struct Button {
  int number = 0;
  int x = 0, y = 0, width = 0, height = 0;
  ButtonKind kind = ButtonKind::Image;
  int src_x = 0, src_y = 0;  // image buttons: the highlighted look
  int sprite = 0;            // sprite buttons: 0..999
  int choice = 0;            // choice buttons: custom choice text index
  int right = 0, bottom = 0; // inclusive edges
  std::string ext;           // extended sprite buttons
};

constexpr int kMaxButtons = 511;     // the 512th reports the overflow
constexpr int kMaxSpriteButtons = 256;

// The wait settings that `btndef` resets.
struct ButtonSettings {
  int mask = -1;
  int over_lo = -1, over_hi = -1;   // getmouseover
  int press_mode = 0;               // btndown n; -9999 for btn0down
  bool trans_hover = false;         // transbtn
  bool get_pageup = false, get_page = false, get_insert = false, get_zxc = false,
       get_cursor = false, get_function = false, get_tab = false, get_enter = false,
       get_mclick = false, get_skipoff = false, space_click = false;  // spclclk
  bool esc_move = false;
  int esc_x = 0, esc_y = 0;         // kept across btndef
  int timeout = -1;                 // ms; -1 none
  bool timeout_voice = false;       // btntime2 (kept across btndef)
  int area = 0;                     // btnarea
  std::string default_ext;          // exbtn_d
};

enum class ButtonMode : std::uint8_t { Plain, Text, Select };

struct ButtonState {
  std::vector<Button> table;
  ButtonSettings settings;
  graphics::ImageSlot image;        // btndef picture (image buttons)
  std::string image_file;
  bool text_buttons_on = true;      // btndef sets, textbtnoff clears
  std::int32_t elapsed = 0;         // getbtntimer
  int last_text_button = -1;        // erasetextbtn
  bool choices_shown = false;       // choice-button texts drawn in this wait
};

struct SpriteButtonEntry {
  int sprite = 0;
  std::string normal, hovered, clicked;
};

struct SpriteButtonSet {
  std::vector<SpriteButtonEntry> entries;
  std::string default_string;
  int timeout = -1;
  bool started = false;             // start time set ("-1" when not)
  std::uint32_t start = 0;
  bool voice = false, pixel_exact = false, press = false, key_names = false;
};

// ---------------------------------------------------------------- choices

constexpr int kMaxChoices = 50;

struct ChoiceState {
  std::vector<std::string> texts, labels;  // last select/selgosub/selnum/csel
  std::vector<std::string> custom_texts;   // last csel
  std::uint32_t select_on = 0xFFFFFF, select_off = 0xAAAAAA;
  std::uint32_t menu_on = 0xFFFFFF, menu_off = 0xAAAAAA, menu_empty = 0x555599;
  std::array<std::string, 3> select_voice;  // opened, moved onto, chosen
  std::array<std::string, 7> menu_voice;    // menu sounds 1..7 at [0..6]
};

// ---------------------------------------------------------------- right-click menu

constexpr int kRightClickOff = -2, kRightClickLookback = -1, kRightClickErase = 0,
              kRightClickMenu = 1, kRightClickGosub = 2;

struct MenuWindow {
  int glyph_w = 26, glyph_h = 26, pitch_x = 26, pitch_y = 28;
  bool bold = false, shadow = false;
  std::uint32_t background = 0x999999;
};

struct RightClickEntry {
  std::string text;
  int action = 0;  // system action code
};

struct RightClickState {
  int mode = kRightClickErase;   // set once at start-up, kept over resets
  int enable = 1;                // rmode; 1 again after each reset
  std::vector<RightClickEntry> menu;
  MenuWindow window;
  bool menu_open = false;        // RightClickAction is running
  bool system_call = false;      // systemcall is running
  std::string dialog_text;       // systemcall savedlg "text"
  // The text layer as it was when the menu opened, put back on the way out.
  bool layer_saved = false;
  graphics::DibSurface saved_colour;
  std::vector<std::uint8_t> saved_mask;
  int saved_width = 0, saved_height = 0;
};

// ---------------------------------------------------------------- the whole state

struct InteractionState {
  // Set by the window procedure, read and cleared by the waits.
  bool left_click = false, right_click = false, middle_click = false;
  int click_x = 0, click_y = 0;   // last press; (-1, -1) after clickclear
  int mouse_x = 0, mouse_y = 0;
  int wheel = 0;               // last wheel turn, until taken
  int last_key = 0;            // last key down (virtual key)
  int engine_key = 0;          // a key the engine took (the screenshot key): up to the game until released
  std::string typed;           // characters typed since last taken (CP932)
  core::Message last_message;  // the last message a pump dispatched
  int recorder_var = -1;       // lr_trap_value: variable, -1 off
  bool skip_mode = false;
  bool auto_mode = false;
  bool reset_pending = false;  // right-click menu asked for a reset
  bool load_done = false;
  int menu_action = -1;        // the window menu asked for this system action (2 load, 3 save)
  bool wait_broken = false;    // a right-click gosub took over the wait
  int wait_kind = 0;           // 0 click wait, 1 page wait, 2 choice
  int is_page = 0;             // ispage: the wait behind the running textgosub
  TrapState trap;

  // Automatic advance.
  bool autoclick = false;
  std::uint32_t autoclick_ms = 0;
  std::int32_t auto_time = 1000, auto_time_low = 0, auto_time_high = 5000;

  std::uint32_t timer_start = 0;     // resettimer
  bool cursor_hidden = false;        // mousemode 0
  bool custom_pointer = false;       // mousecursor file in use
  PointerImage pointer;

  // The command result value (getret).
  std::int32_t ret_value = 0;
  std::string ret_text;

  std::array<Gauge, kOverlayCount> gauges;
  std::array<NumberDisplay, kOverlayCount> numbers;

  // Define settings read by the waits (set by their define commands).
  bool ctrl_alt = false;        // ctrlalt: skip key is Control and Alt
  bool use_wheel = false;       // usewheel
  bool use_esc_spc = false;     // useescspc
  bool mode_kanade = false;     // no synthetic pointer move at wait start
  bool no_window_erase = false; // btnnowindowerase

  ButtonState buttons;
  SpriteButtonSet sprite_buttons;
  ChoiceState choice;
  RightClickState rclick;
};

enum class Pump { Took, Idle };

// ---------------------------------------------------------------- waiting primitives

// Moves due platform events into the engine's queue (without sleeping).
void collect_events(Engine& e);
// Takes one pending message and runs the window procedure on it.
Pump pump_one_message(Engine& e);
// Sleeps a pass of a waiting loop; ends a headless run whose input is used
// up (when waiting for the player) or whose time ran out.
void idle(Engine& e, std::uint32_t ms, bool waiting_for_player);
// Ends the run because a limit ran out (--max-ms, --max-wall-ms), as a
// sleep that ran out does: exit status 4.
[[noreturn]] void end_run_out_of_time(Engine& e);
// Virtual time that work costs: an interpreter step, a message taken. Small
// enough that a game which waits keeps its timing (a sleep wakes on a whole
// millisecond), large enough that a loop which never waits reaches --max-ms.
inline constexpr std::uint32_t kStepWorkUs = 1;
inline constexpr std::uint32_t kMessageWorkUs = 50;
// True when the wait in progress must return at once (reset, quit, load).
bool wait_interrupted(const Engine& e);
// Pump one message; sleep `ms` when there was none. The pass of most waits.
Pump pump_or_sleep(Engine& e, std::uint32_t ms, bool waiting_for_player);
// Removes pending left-button releases and characters (the start of most waits).
void remove_clicks_and_chars(Engine& e);
// Waits until the key is up, pumping input meanwhile (never spins on the
// key state alone); `limit_ms` > 0 gives up after that long.
void wait_key_release(Engine& e, int vk, std::uint32_t limit_ms = 0);
// The animation tick every waiting pass runs (sprites and the Lua tick).
void animation_tick(Engine& e);
// Ends both automatic and skip mode (skipoff, clicks).
void skip_off(Engine& e);

// ---------------------------------------------------------------- keys and the mouse

// False while the window is not in the foreground; else the key state now.
bool is_key_down(Engine& e, int vk);
// Control; with `ctrlalt`, Control and Alt together.
bool is_skip_key_down(Engine& e);
// The key-name table of checkkey, bexec and ZprGetKey: virtual key, or 0.
int key_of_name(std::string_view name);
// ZprGetKey: the key-name table, then is_key_down.
bool named_key_down(Engine& e, std::string_view name);
// ZprGetMouse: the pointer over the screen area while in the foreground,
// else (-1, -1).
void mouse_query(Engine& e, int& x, int& y);
// Puts the pointer at (x, y) and posts the pointer move this causes.
void move_mouse(Engine& e, int x, int y);

// ---------------------------------------------------------------- timed waits

// The wait of `wait` (not clickable), `delay` (clickable) and inline waits.
void timed_wait(Engine& e, std::uint32_t ms, bool clickable);
// After a wait that menus may have run in: a confirmed reset is performed
// and a load-done flag cleared. True when the command must end at once
// (reset, load, or the window closing).
bool finish_menu_wait(Engine& e);

// ---------------------------------------------------------------- traps

// The trap check at the top of each step of the run loop.
void check_traps(Engine& e);

// ---------------------------------------------------------------- overlays

// Draws the gauges and number displays meeting `refresh` onto the
// composition surface (called by the compositor for each refresh rectangle).
void draw_overlays(Engine& e, graphics::DibSurface& target, const platform::Rect& refresh);

// ---------------------------------------------------------------- buttons

// The button wait of btnwait/btnwait2 (plain), textbtnwait and selectbtnwait.
std::int32_t button_wait(Engine& e, ButtonMode mode);
// The wait of bexec: a result word, empty when broken off.
std::string sprite_button_wait(Engine& e);
// Applies an extended-button string to the sprite table and sound channels.
void run_extended_string(Engine& e, std::string_view s);

// ---------------------------------------------------------------- choices

// The choice wait of select and the right-click menu: 0..n-1, or -1.
int choice_menu(Engine& e, int column, int row, const std::vector<std::string>& texts);

// ---------------------------------------------------------------- right-click menu

// Code -1: a right click or Escape in a wait; 0..10 the system actions.
void right_click_action(Engine& e, int code);
// The save or load menu the window menu asked for, run as `systemcall`
// runs it whatever the right-click mode; false when none was asked for.
bool take_menu_action(Engine& e);
// The yes/no question drawn in the text window: 1 yes, 0 no, -1 cancelled.
int ask_yes_no(Engine& e, std::string_view question);
// ZprSystemCall of the plug-in interface.
void plugin_system_call(Engine& e, std::string_view word);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::interaction
