// The settings dialogs of the window menu, drawn by the engine from the
// dialog tables of resources/.
#include <algorithm>

#include "core/engine.h"
#include "platform/devices.h"
#include "shell/panel.h"

namespace zephel::shell {

namespace {

using resources::ControlKind;
using resources::DialogId;

constexpr int kVoiceSlider = 1006, kSeSlider = 1007, kMusicSlider = 1008;
constexpr int kDriveList = 1003;

panel::Panel from_template(DialogId id) {
  const resources::DialogTemplate& t = resources::dialog_template(id);
  panel::Panel p;
  p.title = t.title;
  p.w = resources::dlu_x(t.w);
  p.h = resources::dlu_y(t.h);
  for (const resources::ControlTemplate& ct : t.controls) {
    panel::Control c;
    switch (ct.kind) {
      case ControlKind::Label: c.kind = panel::Kind::Label; break;
      case ControlKind::VSlider: c.kind = panel::Kind::VSlider; break;
      case ControlKind::HSlider: c.kind = panel::Kind::HSlider; break;
      case ControlKind::DropList: c.kind = panel::Kind::DropList; break;
      case ControlKind::Button: c.kind = panel::Kind::Button; break;
      case ControlKind::ListBox: c.kind = panel::Kind::ListBox; break;
    }
    c.id = ct.id;
    c.r = {resources::dlu_x(ct.x), resources::dlu_y(ct.y), resources::dlu_x(ct.w),
           resources::dlu_y(ct.h)};
    c.text = ct.text;
    p.controls.push_back(std::move(c));
  }
  return p;
}

// The CD is stopped, its device closed, and a current track played again
// with its loop flag (on the newly chosen drive).
void restart_cd(Engine& e) {
  int track = e.sound.cd.track;
  bool loop = e.sound.cd.loop;
  sound::stop_cd(e);
  if (track >= 0) sound::play_cd_track(e, track, loop);
}

// Stores the three sliders as the attenuations and applies them to the
// channels (the music one also becomes the base).
void store_volumes(Engine& e, panel::Panel& p) {
  int music = e.sound.music_base_att;
  if (panel::Control* m = panel::find(p, kMusicSlider); m && m->enabled) music = m->value;
  sound::set_attenuations(e, panel::find(p, kVoiceSlider)->value, panel::find(p, kSeSlider)->value,
                          music);
}

}  // namespace

void volume_dialog(Engine& e) {
  panel::Panel p = from_template(DialogId::Volume);
  sound::SoundState& s = e.sound;
  const int values[] = {s.voice_att, s.se_att, s.music_base_att};
  for (int k = 0; k < 3; ++k) {
    panel::Control* c = panel::find(p, kVoiceSlider + k);
    c->min = 0;
    c->max = 100;
    c->value = std::clamp(values[k], 0, 100);
  }
  if (s.delbgmvol) {
    // A narrow dialog without the music slider.
    p.w = 140;
    panel::find(p, kMusicSlider)->enabled = false;
  }
  p.on_change = [&e](panel::Panel& q) { store_volumes(e, q); };
  p.answer_when_input_used_up = panel::kClosed;
  panel::run(e, p);
  store_volumes(e, p);
}

void text_speed_dialog(Engine& e) {
  panel::Panel p = from_template(DialogId::TextSpeed);
  text::TextState& t = e.text;
  int lo = std::min(t.speed_min, t.speed_max), hi = std::max(t.speed_min, t.speed_max);
  t.text_speed = std::clamp(t.text_speed, lo, hi);
  panel::Control* c = panel::find(p, 1006);
  c->min = lo;
  c->max = hi;
  c->value = t.text_speed;
  p.answer_when_input_used_up = panel::kClosed;
  panel::run(e, p);
  t.text_speed = c->value;
  t.default_speed[0] = c->value;
}

void auto_speed_dialog(Engine& e) {
  panel::Panel p = from_template(DialogId::AutoSpeed);
  interaction::InteractionState& in = e.input;
  int lo = std::min(in.auto_time_low, in.auto_time_high);
  int hi = std::max(in.auto_time_low, in.auto_time_high);
  in.auto_time = std::clamp(in.auto_time, lo, hi);
  panel::Control* c = panel::find(p, 1006);
  c->min = lo;
  c->max = hi;
  c->value = in.auto_time;
  p.answer_when_input_used_up = panel::kClosed;
  panel::run(e, p);
  in.auto_time = c->value;
}

void cd_drive_dialog(Engine& e) {
  panel::Panel p = from_template(DialogId::CdDrive);
  panel::Control* list = panel::find(p, kDriveList);
  list->items.push_back("デフォルト");
  for (const std::string& d : platform::optical_drives()) list->items.push_back(d);
  list->value = 0;
  for (std::size_t i = 1; i < list->items.size(); ++i)
    if (list->items[i] == e.sound.cd.drive) list->value = static_cast<int>(i);
  p.default_button = 1;
  p.cancel_button = 2;
  p.answer_when_input_used_up = 2;
  if (panel::run(e, p) != 1) return;
  list = panel::find(p, kDriveList);
  e.sound.cd.drive = list->value <= 0 ? std::string() : list->items[static_cast<std::size_t>(list->value)];
  restart_cd(e);
}

// The save/load dialog: its list stays empty and both buttons only close
// it; nothing is saved or loaded.
void save_load_dialog(Engine& e, bool save) {
  panel::Panel p = from_template(DialogId::SaveLoad);
  p.title = save ? "セーブメニュー" : "ロードメニュー";
  if (panel::Control* ok = panel::find(p, 1)) ok->text = save ? "セーブ" : "ロード";
  p.default_button = 1;
  p.cancel_button = 2;
  p.answer_when_input_used_up = 2;
  panel::run(e, p);
}

}  // namespace zephel::shell
