// zephel [options] [GAME_DIR]
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/check.h"
#include "core/engine.h"
#include "core/run_outputs.h"
#include "core/stop.h"
#include "platform/recording.h"

namespace {

// Turns the command line into Options, picks a platform and runs the engine on it, or only the
// audit or the check. parse_options settles what needs no platform, such as help texts and bad
// arguments. The platform is made next, wrapped when input is recorded, lent to the launcher if no
// game was named or found, and last given to the engine. Variables and the screenshot are written
// after the run, from the engine it leaves behind.
constexpr const char kUsage[] =
    "usage: zephel [options] [GAME_DIR]   (no game: the launcher)\n"
    "       zephel check [--json] [GAME_DIR]   list the script's mistakes, not running it\n"
    "  --headless           no window, no sound device, virtual clock\n"
    "  --input FILE         scripted input for a headless run\n"
    "  --auto-click MS      when the input is used up, click every MS while waiting\n"
    "  --max-ms N           headless: stop after N ms of virtual time (3600000)\n"
    "  --max-wall-ms N      stop after N ms of real time (no limit)\n"
    "  --screenshot FILE    write the display surface as PNG at the end\n"
    "  --dump-frames DIR    write every presented frame as DIR/frame_NNNNNN.png\n"
    "  --frame-every MS     with --dump-frames: at most one frame a MS of virtual time\n"
    "  --text-out FILE      append every shown text segment (UTF-8)\n"
    "  --audio-log FILE     append a line for every sound event\n"
    "  --dump-vars FILE     write the non-zero %n and non-empty $n at the end\n"
    "  --allow-plugins      let the game load plug-ins and start programs\n"
    "  --save-dir DIR       where save and state files go (the game directory)\n"
    "  --fullscreen, --window, --scale N\n"
    "  --audit              list the commands the script uses that are not built\n"
    "  --self-voicing       say the shown text, choices and menu entries aloud\n"
    "  --voice-log FILE     append what would be said to FILE instead (UTF-8)\n"
    "  --record FILE        write the session's input as an --input file\n"
    "  --version, --help\n";

// The whole text must be a number that fits: "250" passes, while "", "12ms", "-1" and "4294967296"
// fail.
bool parse_number(const char* s, std::uint32_t& out) {
  auto r = std::from_chars(s, s + std::strlen(s), out);
  return r.ec == std::errc() && *r.ptr == '\0';
}

// Fills `o`; returns -1 to go on, else the exit status.
int parse_options(int argc, char** argv, zephel::core::Options& o) {
  bool have_dir = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves i past it, even when it starts with a dash; false when
    // none is left.
    auto value = [&](const char*& out) -> bool {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    std::uint32_t n = 0;
    if (a == "--help") { std::fputs(kUsage, stdout); return 0; }
    if (a == "--version") { std::puts("zephel 0.1.0"); return 0; }
    if (a == "--headless") { o.headless = true; continue; }
    if (a == "--allow-plugins") { o.allow_plugins = true; continue; }
    if (a == "--fullscreen") { o.fullscreen = true; continue; }
    if (a == "--window") { o.fullscreen = false; continue; }
    if (a == "--audit") { o.audit = true; continue; }
    if (a == "--self-voicing") { o.self_voicing = true; continue; }
    // Only as the first argument; later on a bare "check" is taken for a game directory.
    if (a == "check" && i == 1) { o.check = true; continue; }
    if (a == "--json" && o.check) { o.json = true; continue; }
    struct Text { const char* name; std::string* field; };
    const Text texts[] = {{"--input", &o.input_file},   {"--screenshot", &o.screenshot},
                          {"--dump-frames", &o.dump_frames}, {"--text-out", &o.text_out},
                          {"--audio-log", &o.audio_log}, {"--dump-vars", &o.dump_vars},
                          {"--save-dir", &o.save_dir},       {"--record", &o.record_file},
                          {"--voice-log", &o.voice_log}};
    bool taken = false;
    for (const Text& t : texts) {
      if (a != t.name) continue;
      if (!value(v)) { std::fprintf(stderr, "zephel: %s needs a value\n", t.name); return 1; }
      *t.field = v;
      taken = true;
    }
    if (taken) continue;
    struct Number { const char* name; std::uint32_t* field; };
    // o.scale is an int, so the table points at an unsigned copy. It starts from the current
    // value, so another number option such as --max-ms writes the same scale back.
    std::uint32_t scale = static_cast<std::uint32_t>(o.scale);
    const Number numbers[] = {{"--auto-click", &o.auto_click_ms}, {"--max-ms", &o.max_ms},
                              {"--max-wall-ms", &o.max_wall_ms},
                              {"--frame-every", &o.frame_every_ms}, {"--scale", &scale}};
    for (const Number& num : numbers) {
      if (a != num.name) continue;
      if (!value(v) || !parse_number(v, n)) {
        std::fprintf(stderr, "zephel: %s needs a number\n", num.name);
        return 1;
      }
      *num.field = n;
      taken = true;
    }
    if (taken) {
      // Tested on the copy, so a bad --scale never reaches o.scale: 0 and 9 both end here.
      if (scale < 1 || scale > 8) { std::fprintf(stderr, "zephel: --scale is 1 to 8\n"); return 1; }
      o.scale = static_cast<int>(scale);
      continue;
    }
    // The known options were all tried above, so a leading dash here is a mistake; anything else
    // is the game directory.
    if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "zephel: unknown option %s\n%s", a.c_str(), kUsage);
      return 1;
    }
    if (have_dir) { std::fprintf(stderr, "zephel: only one game directory\n"); return 1; }
    o.game_dir = a;
    have_dir = true;
  }
  std::error_code ec;
  // The error_code overload gives false instead of throwing. With no directory named, the default
  // in Options is tested.
  if (!std::filesystem::is_directory(o.game_dir, ec)) {
    std::fprintf(stderr, "zephel: cannot read the game directory %s\n", o.game_dir.c_str());
    return 1;
  }
  // A named directory never leads to the launcher, even with no game in it; with none named, the
  // launcher opens only when the default folder has no game.
  o.launcher = !have_dir && !o.audit && !o.check && !zephel::shell::folder_has_game(o.game_dir);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  zephel::core::Options options;
  int status = parse_options(argc, argv, options);
  if (status >= 0) return status;

  std::string error;
  std::unique_ptr<zephel::platform::Platform> platform;
  // Audit and check take the headless platform as well, so neither opens a window.
  if (options.headless || options.audit || options.check) {
    zephel::platform::HeadlessOptions h;
    h.input_file = options.input_file;
    h.auto_click_ms = options.auto_click_ms;
    h.max_ms = options.max_ms;
    h.dump_frames_dir = options.dump_frames;
    h.frame_every_ms = options.frame_every_ms;
    platform = zephel::platform::make_headless(h, error);
  } else {
    platform = zephel::platform::make_sdl(error);
  }
  // Both makers tell of a failure by a null pointer, with the reason in error.
  if (!platform) {
    std::fprintf(stderr, "zephel: %s\n", error.c_str());
    return zephel::core::kExitBadOptions;
  }
  platform->set_wall_limit(options.max_wall_ms);
  // The recorder takes over the platform and stands in its place, so the launcher and the engine
  // both work through it.
  if (!options.record_file.empty() && !options.audit && !options.check)
    platform = zephel::platform::make_recording(std::move(platform), options.record_file);
  // A negative result goes on to the game; the engine is built only then, from the options as they
  // stand after the launcher.
  if (options.launcher && (status = zephel::shell::run_launcher(*platform, options)) >= 0)
    return status;

  // Declared after the platform it uses, so the engine is destroyed before it.
  auto engine = std::make_unique<zephel::Engine>(*platform, options);
  if (options.audit) return zephel::core::audit_script(*engine);
  if (options.check) return zephel::core::check_game(*engine, options.json);
  status = zephel::shell::run_engine(*engine);
  // A file that cannot be written is reported, but the exit status stays that of the run.
  if (!options.dump_vars.empty() && !zephel::core::dump_variables(*engine, options.dump_vars))
    std::fprintf(stderr, "zephel: cannot write %s\n", options.dump_vars.c_str());
  if (!options.screenshot.empty() && !zephel::core::write_screenshot(*engine, options.screenshot))
    std::fprintf(stderr, "zephel: cannot write %s\n", options.screenshot.c_str());
  return status;
}
