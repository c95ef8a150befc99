// Process start, the initialisation, the re-initialisation after
// `definereset` and the run cycle.
#include <cstdio>
#include <cstdlib>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "core/run_loop.h"
#include "core/stop.h"
#include "platform/instance_lock.h"
#include "shell/shell_internal.h"

namespace zephel::shell {

namespace {

// The lock file is named after the single-instance mutex of the games'
// original platform. The variable names another lock file, or "off".
constexpr const char* kInstanceName = "MutexDesu2";
constexpr const char* kLockVariable = "ZEPHEL_INSTANCE_LOCK";

[[noreturn]] void refuse_start(Engine& e, std::string_view text) {
  message_box(e, "起動エラー", text, BoxIcon::Stop);
  release_instance_lock(e);
  throw core::EngineStop{core::kExitBadOptions};
}

// One instance per user. Headless runs take no lock unless the variable
// names one, so tests can run side by side.
void take_instance_lock(Engine& e) {
  const char* env = std::getenv(kLockVariable);
  std::string path;
  if (env && *env) {
    if (std::string_view(env) == "off") return;
    path = env;
  } else {
    if (e.platform.headless()) return;
    path = platform::default_lock_path(kInstanceName);
  }
  int fd = -1;
  switch (platform::acquire_lock(path, fd)) {
    case platform::LockResult::Acquired:
      e.shell.instance_lock = fd;
      return;
    case platform::LockResult::HeldElsewhere:
      refuse_start(e, "同時に二つ実行しないでください");
    case platform::LockResult::Unavailable:
      // A lock that cannot be made must not stop the game.
      std::fprintf(stderr, "zephel: warning: cannot use the instance lock %s\n", path.c_str());
      return;
  }
}

void check_colour_depth(Engine& e) {
  int bits = e.platform.display_bits_per_pixel();
  if (bits == 1 || bits == 4 || bits == 8)
    refuse_start(e, "このプログラムの実行にはハイカラー以上の環境が必要です。");
}

// The window of the default size (the script is read later), hidden, in
// window mode, with the built-in menu bar.
void create_window(Engine& e) {
  log_step(e, "window");
  platform::WindowSpec desc;
  desc.width = e.shell.screen_width;
  desc.height = e.shell.screen_height;
  desc.scale = e.options.scale;
  desc.fullscreen = false;
  if (!e.platform.open_window(desc)) {
    std::fprintf(stderr, "zephel: cannot open the window\n");
    throw core::EngineStop{core::kExitBadOptions};
  }
  e.shell.window_open = true;
  e.shell.menu.bar = resources::builtin_menu();
  attach_menu_bar(e, true);
  e.platform.center_window();
}

// The support libraries are found by their file names; the engine's own
// code serves each one.
void detect_support_libraries(Engine& e) {
  lua::detect_library(e);
  // oggdec.dll or no Ogg file at all: Ogg decodes into the device channels.
  sound::LibraryMode mode = sound::LibraryMode::Decoder;
  if (e.files.exists("dll\\zpogg2.dll") || e.files.exists("zpogg2.dll"))
    mode = sound::LibraryMode::Full;
  else if (e.files.exists("zpogg.dll"))
    mode = sound::LibraryMode::Basic;
  e.sound.library = mode;
  e.sound.library_detected = true;
  e.graphics.png_library = e.files.exists("dll\\zppng.dll") || e.files.exists("zppng.dll");
}

// Once per process.
void first_initialisation(Engine& e) {
  persistence::remove_stale_partial_writes(e);
  log_step(e, "support libraries");
  detect_support_libraries(e);
  e.plugin.allowed = e.options.allow_plugins;
  log_step(e, "config");
  core::read_config_file(e);
  e.shell.debug_marker = e.files.exists("trace.271");
  text::open_text_out(e);
  start_self_voicing(e);
}

// Steps 1-6: defaults, the script, the surfaces, the variables, the menu.
void prepare_load(Engine& e, bool again) {
  // What the run met (read text, globals, logs) is kept before the new
  // define block reads the files again.
  if (again) persistence::save_persistent_state(e);
  log_step(e, "defaults");
  e.shell.stop_request = false;
  init(e);
  values::init(e);
  flow::init(e);  // the user command list is emptied
  graphics::init(e);
  text::init(e);
  interaction::init(e);
  sound::init(e);
  archive::init(e);
  persistence::init(e);  // the early save directory
  lua::init(e);
  plugin::init(e);
  sound::stop_all_now(e);
  log_step(e, "script");
  core::load_script(e);
  graphics::create_screen(e);
  log_step(e, "variables");
  values::clear_locals(e);
  log_step(e, "globals");
  persistence::load_global_variables(e);  // after the header fixed the boundary
  MenuBarState& mb = e.shell.menu;
  mb.custom = false;
  mb.script_bar.clear();
  mb.bar = resources::builtin_menu();
  mb.checked_font = resources::cmd::kDefaultFont;
  resources::check_command(mb.bar, resources::cmd::kDefaultFont, true);
  resources::check_command(mb.bar, resources::cmd::kSelfVoicing, e.shell.voice.on);
  if (again && !e.shell.fullscreen && !mb.deleted) attach_menu_bar(e, true);
  else if (mb.attached) redraw_menu_bar(e);
}

// The window is shown and the engine pauses 500 ms. A close asked for
// meanwhile is not left waiting behind a script that never waits (a
// definereset loop, say): it is answered here.
// A headless run's first start has no window to settle: its scripted input
// counts from the game's first moment, so it starts at virtual time 0.
void show_and_pause(Engine& e, bool pause) {
  interaction::collect_events(e);
  if (!e.shell.window_shown) {
    e.platform.show_window();
    e.shell.window_shown = true;
  }
  redraw_menu_bar(e);
  graphics::present(e);
  log_step(e, "show");
  if (pause && e.platform.sleep_ms(500, platform::WaitFor::Time) == platform::SleepResult::TimeLimit) {
    shutdown(e);
    throw core::EngineStop{core::kExitTimeLimit};
  }
  if (e.messages.remove_first(core::MessageKind::Close)) request_close(e);
}

// Steps 8-12: after the define block.
void after_define_block(Engine& e, bool first, bool pause) {
  MenuBarState& mb = e.shell.menu;
  if (!mb.skip_font_list) {
    log_step(e, "fonts");
    enumerate_fonts(e);
    if (resources::MenuItem* fonts = resources::font_popup(mb.bar)) fill_font_menu(e, *fonts);
  }
  persistence::read_name_logs(e);
  text::load_default_history_indicators(e);
  log_step(e, "environment");
  persistence::apply_environment(e);
  e.platform.show_cursor(true);
  show_and_pause(e, pause);
  start_timer(e);
  if (first && e.options.fullscreen) post_command(e, resources::cmd::kFull);
}

// Steps 1-12; false when the define block asked to load again.
bool initialise(Engine& e, bool first, bool again) {
  bool pause = again || !e.platform.headless();
  prepare_load(e, again);
  log_step(e, "labels");
  core::build_label_table(e);
  log_step(e, "define");
  core::run_interpreter(e, 1);
  if (e.shell.stop_request) {
    // A define block that asks to load again every time would otherwise
    // spin unseen: it pauses as a full start does.
    show_and_pause(e, pause);
    return false;
  }
  after_define_block(e, first, pause);
  if (first) note_game_started(e);
  return true;
}

// Step 13: reset and run until `definereset` asks to load again.
void run_cycle(Engine& e, bool pause) {
  for (;;) {
    reset(e);
    if (pause) e.platform.sleep_ms(5, platform::WaitFor::Time);
    e.shell.define_phase = 0;
    log_step(e, "run");
    core::run_interpreter(e, 0);
    if (e.shell.stop_request) return;
    // The close path ends the run itself; a quit flag that still stands here
    // must end it too, never restart the game.
    if (e.shell.quit) throw core::EngineStop{core::kExitOk};
  }
}

// The commands that make a script menu's check marks match the settings.
void post_check_commands(Engine& e) {
  namespace cmd = resources::cmd;
  post_command(e, e.shell.fullscreen ? cmd::kFull : cmd::kWindow);
  post_command(e, e.sound.sound_on ? cmd::kWaveOn : cmd::kWaveOff);
  post_command(e, e.persist.kidoku_mode ? cmd::kKidokuOn : cmd::kKidokuOff);
  post_command(e, e.sound.cd.enabled ? cmd::kCdOn : cmd::kCdOff);
  post_command(e, e.text.page_only ? cmd::kClickPage : cmd::kClickDef);
  if (e.text.speed_choice >= 0 && e.text.speed_choice <= 2)
    post_command(e, cmd::kTextSlow + e.text.speed_choice);
  if (e.text.pending_face == e.text.default_face) {
    post_command(e, cmd::kDefaultFont);
    return;
  }
  const std::vector<std::string>& faces = e.text.font_list;
  for (std::size_t i = 0; i < faces.size(); ++i)
    if (faces[i] == e.text.pending_face) return post_command(e, static_cast<int>(i));
}

}  // namespace

void end_define_block(Engine& e) {
  MenuBarState& mb = e.shell.menu;
  if (mb.deleted && mb.attached) {
    // The client area stays the screen size, centred as at creation.
    attach_menu_bar(e, false);
    if (!e.shell.fullscreen) e.platform.center_window();
  }
  text::TextState& t = e.text;
  t.pending_face = t.font_face = t.default_face;
  e.shell.game_seen = true;
  if (mb.custom) {
    mb.bar = std::move(mb.script_bar);
    mb.script_bar.clear();
    mb.checked_font = resources::cmd::kDefaultFont;
    if (!e.shell.fullscreen && !mb.deleted) attach_menu_bar(e, true);
    post_check_commands(e);
  }
  // Layer plug-ins are initialised by the plug-in folder when it loads them.
}

int run_engine(Engine& e) {
  try {
    log_step(e, "instance");
    take_instance_lock(e);
    check_colour_depth(e);
    create_window(e);
    first_initialisation(e);
    bool first = true, again = false;
    for (;;) {
      if (initialise(e, first, again)) {
        first = false;
        run_cycle(e, again || !e.platform.headless());
      }
      log_step(e, "definereset");
      again = true;
      e.script.buffer.clear();
    }
  } catch (const core::EngineStop& stop) {
    shutdown(e);
    return stop.exit_status;
  }
}

}  // namespace zephel::shell
