// The menu commands of the window: the built-in menu's, the script menu's
// keywords, the accelerator's and the posted ones all end here.
#include "core/engine.h"
#include "core/error.h"

namespace zephel::shell {

namespace {

namespace cmd = resources::cmd;

// Unchecks before it checks, so the id in on may also stand in off. The callers rely on this and
// pass a whole group: kTextFast with all three speeds unchecks the three, then checks kTextFast
// again.
void check_one(Engine& e, int on, std::initializer_list<int> off) {
  for (int id : off) resources::check_command(e.shell.menu.bar, id, false);
  resources::check_command(e.shell.menu.bar, on, true);
}

// checked_font remembers the entry that carries the mark, so one entry is cleared however long the
// font list is. Picking the marked entry again clears and then sets it.
void move_font_check(Engine& e, int entry) {
  MenuBarState& mb = e.shell.menu;
  resources::check_command(mb.bar, mb.checked_font, false);
  resources::check_command(mb.bar, entry, true);
  mb.checked_font = entry;
}

// With no pixels in the buffer yet the rectangle is still set, but damaged becomes false.
void repaint(Engine& e) {
  graphics::GraphicsState& g = e.graphics;
  g.damage = {0, 0, g.window_buffer.width, g.window_buffer.height};
  g.damaged = !g.window_buffer.bits.empty();
}

void post_pointer_move(Engine& e) {
  core::Message m;
  m.kind = core::MessageKind::MouseMove;
  m.x = 0;
  m.y = 1;
  e.messages.post(std::move(m));
}

// 40002: the desktop becomes the picture, scaled and letterboxed.
void enter_full_screen(Engine& e) {
  ShellState& sh = e.shell;
  // Done before the early return, so choosing the mode that is already on still puts the marks
  // right.
  check_one(e, cmd::kFull, {cmd::kWindow});
  if (sh.fullscreen) return;
  // switching stays true across the platform call and the work that follows it. A way out added
  // below this line must clear it, as the refusal and the normal end do.
  sh.switching = true;
  e.platform.set_fullscreen(true);
  if (!e.platform.fullscreen()) {  // the system refused: stay in a window
    sh.switching = false;
    return;
  }
  if (!sh.menu.deleted) attach_menu_bar(e, false);
  sh.fullscreen = true;
  sh.menu.hidden = true;
  repaint(e);
  post_pointer_move(e);
  sh.switching = false;
  log_step(e, "full screen");
}

// 40003: back to a centred window of the screen size (and the bar).
void enter_window_mode(Engine& e) {
  ShellState& sh = e.shell;
  MenuBarState& mb = sh.menu;
  // Brings back a hidden bar even when the window is not in full screen. In full screen just the
  // flag is cleared here, and the bar is attached further down, after the platform has left that
  // mode.
  if (!mb.deleted && mb.hidden) {
    mb.hidden = false;
    if (!sh.fullscreen) attach_menu_bar(e, true);
  }
  check_one(e, cmd::kWindow, {cmd::kFull});
  if (!sh.fullscreen) return;
  sh.fullscreen = false;
  sh.switching = true;
  e.platform.set_fullscreen(false);
  if (!mb.deleted) attach_menu_bar(e, true);
  e.platform.center_window();
  repaint(e);
  post_pointer_move(e);
  sh.switching = false;
  log_step(e, "window mode");
}

// kidoku holds one bit for each script position, lowest bit first: position 19 is byte 2, bit 3,
// mask 8. A position below 0 or past the end counts as unread. The test for p < 0 also keeps the
// shift count from being negative.
bool position_unread(const Engine& e) {
  std::int32_t p = e.script.cursor;
  std::size_t byte = static_cast<std::size_t>(p) / 8;
  if (p < 0 || byte >= e.persist.kidoku.size()) return true;
  return (e.persist.kidoku[byte] & (1u << (p % 8))) == 0;
}

// 40005: the version box; on a machine with the debug marker, a variable
// setter instead.
void version(Engine& e) {
  ShellState& sh = e.shell;
  if (!sh.debug_marker) {
    message_box(e, "バージョン情報", sh.version_line1 + "\n" + sh.version_line2, BoxIcon::Information);
    return;
  }
  std::int32_t n = 0, v = 0;
  // Cancel at either box leaves the variables as they were. An empty answer counts as 0, so it
  // picks variable 0.
  if (!number_box(e, "変数番号", n)) return;
  if (n < 0 || n >= values::kVariableCount)
    core::report_error(e, "エラー", "変数番号が範囲外をさしています。");
  if (!number_box(e, "値", v)) return;
  e.vars.num[static_cast<std::size_t>(n)] = v;
}

// If the CD is already on, just the marks are refreshed and a playing track does not start over. A
// track below 0 means there is nothing to start.
void cd_on(Engine& e) {
  check_one(e, cmd::kCdOn, {cmd::kCdOff});
  sound::CdState& cd = e.sound.cd;
  if (cd.enabled) return;
  cd.enabled = true;
  if (cd.track >= 0) sound::play_cd_track(e, cd.track, cd.loop);
}

void cd_off(Engine& e) {
  sound::stop_cd(e);
  check_one(e, cmd::kCdOff, {cmd::kCdOn});
  e.sound.cd.enabled = false;
}

}  // namespace

// Named commands are matched first and any other id is taken as an index into the font list, so
// the list must stay shorter than the lowest command id.
void run_menu_command(Engine& e, int id) {
  switch (id) {
    case cmd::kEnd: {  // the close path, as the close box
      core::Message m;
      m.kind = core::MessageKind::Close;
      e.messages.post(std::move(m));
      return;
    }
    case cmd::kFull: return enter_full_screen(e);
    case cmd::kWindow: return enter_window_mode(e);
    case cmd::kDefaultFont:
      e.text.pending_face = e.text.default_face;
      return move_font_check(e, cmd::kDefaultFont);
    case cmd::kVersion: return version(e);
    // The test for an empty kidoku matters: position_unread calls every position unread when there
    // are no bits, which would refuse each skip.
    case cmd::kSkip:  // not past unread text in read-text mode
      if (!(e.persist.kidoku_mode && !e.persist.kidoku.empty() && position_unread(e)))
        e.input.skip_mode = true;
      return;
    case cmd::kClickPage:
      if (e.input.autoclick) return;
      e.text.page_only = true;
      return check_one(e, cmd::kClickPage, {cmd::kClickDef});
    case cmd::kClickDef:
      e.text.page_only = false;
      return check_one(e, cmd::kClickDef, {cmd::kClickPage});
    case cmd::kTextSlow:
    case cmd::kTextMiddle:
    case cmd::kTextFast:
      // Gives 0 for slow, and 1 and 2 for the others as long as the three ids follow each other in
      // this order.
      e.text.speed_choice = id - cmd::kTextSlow;
      return check_one(e, id, {cmd::kTextSlow, cmd::kTextMiddle, cmd::kTextFast});
    case cmd::kWaveOn:
    case cmd::kWaveOff:
      e.sound.sound_on = id == cmd::kWaveOn;
      return check_one(e, id, {cmd::kWaveOn, cmd::kWaveOff});
    case cmd::kAuto: e.input.auto_mode = true; return;
    case cmd::kCdDrive: return cd_drive_dialog(e);
    case cmd::kCdOn: return cd_on(e);
    case cmd::kCdOff: return cd_off(e);
    case cmd::kVolume: return volume_dialog(e);
    case cmd::kKidokuOn:
    case cmd::kKidokuOff:
      e.persist.kidoku_mode = id == cmd::kKidokuOn;
      return check_one(e, id, {cmd::kKidokuOn, cmd::kKidokuOff});
    case cmd::kReset:
      // Raises a request and resets nothing here. No, Escape or a box that cannot be drawn leaves
      // the flag as it was.
      if (question_box(e, e.shell.reset_title, e.shell.reset_text)) e.shell.reset_request = true;
      return;
    case cmd::kToggleFull:
      // Posted as one of the two plain commands, chosen by the mode at this moment, so the switch
      // itself happens when that message is handled.
      return post_command(e, e.shell.fullscreen ? cmd::kWindow : cmd::kFull);
    case cmd::kTextSpeed: return text_speed_dialog(e);
    case cmd::kAutoSpeed: return auto_speed_dialog(e);
    case cmd::kSelfVoicing: return toggle_self_voicing(e);
    case cmd::kSave:
    case cmd::kLoad:  // opened by the next click wait or choice that takes it
      e.input.menu_action = id == cmd::kSave ? 3 : 2;
      return;
    default:  // a font entry: its place in the font list
      if (id >= 0 && id < static_cast<int>(e.text.font_list.size())) {
        e.text.pending_face = e.text.font_list[static_cast<std::size_t>(id)];
        move_font_check(e, id);
      }
      return;
  }
}

}  // namespace zephel::shell
