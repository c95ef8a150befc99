// envdata: the player's choices of the window menu and the volumes, kept
// between runs and applied after the define block, so they win over it.
#include "core/engine.h"
#include "persistence/state_internal.h"

namespace zephel::persistence {

namespace {

namespace cmd = resources::cmd;

// The menu commands the player would choose, carried out now as the window
// carries out a posted command (check marks included).
void choose_menu_entries(Engine& e, const EnvData& d) {
  auto choose = [&e](int id) { shell::run_menu_command(e, id); };
  if (d.fullscreen != 0) choose(cmd::kFull);
  if (d.sound_on == 0) choose(cmd::kWaveOff);
  if (d.speed_choice <= 2) choose(cmd::kTextSlow + static_cast<int>(d.speed_choice));
  if (d.page_only != 0) choose(cmd::kClickPage);
  if (d.cd_on == 0) choose(cmd::kCdOff);
  choose(d.kidoku_mode != 0 ? cmd::kKidokuOn : cmd::kKidokuOff);
  const text::TextState& t = e.text;
  if (d.font_face.empty()) return;
  if (d.font_face == t.default_face) return choose(cmd::kDefaultFont);
  for (std::size_t i = 0; i < t.font_list.size(); ++i)
    if (t.font_list[i] == d.font_face) return choose(static_cast<int>(i));
}

}  // namespace

EnvData current_environment(const Engine& e) {
  EnvData d;
  d.fullscreen = e.shell.fullscreen;
  d.sound_on = e.sound.sound_on;
  d.speed_choice = static_cast<std::uint32_t>(e.text.speed_choice);
  d.page_only = e.text.page_only;
  d.font_face = e.text.pending_face;
  d.cd_on = e.sound.cd.enabled;
  d.cd_drive = e.sound.cd.drive;
  d.voice_att = static_cast<std::uint32_t>(e.sound.voice_att);
  d.se_att = static_cast<std::uint32_t>(e.sound.se_att);
  d.music_att = static_cast<std::uint32_t>(e.sound.music_base_att);
  d.kidoku_mode = e.persist.kidoku_mode;
  d.duck_music = e.sound.duck_music;
  d.save_dir = e.persist.save_dir;
  d.auto_wait = static_cast<std::uint32_t>(e.input.auto_time);
  return d;
}

void apply_environment(Engine& e) {
  std::optional<std::string> bytes = read_environment_file(e);
  if (!bytes) return;
  // A file too short to hold the volumes reads them as 0: full volume.
  EnvData d = decode_envdata(*bytes);
  sound::set_attenuations(e, static_cast<int>(d.voice_att), static_cast<int>(d.se_att),
                          static_cast<int>(d.music_att));
  e.persist.kidoku_mode = d.kidoku_mode != 0;
  e.sound.duck_music = d.duck_music != 0;
  e.persist.save_dir = d.save_dir;
  // 0 is what a file too short to hold the wait reads as: the wait stays.
  if (d.auto_wait == kAutoWaitZero) e.input.auto_time = 0;
  else if (d.auto_wait != 0) e.input.auto_time = static_cast<std::int32_t>(d.auto_wait);
  e.sound.cd.drive = d.cd_drive;
  // A file cut before the face names none: the face stays.
  if (!d.font_face.empty()) e.text.pending_face = e.text.font_face = d.font_face;
  choose_menu_entries(e, d);
}

}  // namespace zephel::persistence
