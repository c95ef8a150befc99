// The waiting primitives: messages in, one a pass; sleeping between passes.
#include <algorithm>
#include <optional>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "core/sjis.h"
#include "core/stop.h"
#include "platform/text_convert.h"

namespace zephel::interaction {

namespace {

core::MessageKind button_kind(int button, bool down) {
  using K = core::MessageKind;
  switch (button) {
    case platform::Event::kRight: return down ? K::RButtonDown : K::RButtonUp;
    case platform::Event::kMiddle: return down ? K::MButtonDown : K::MButtonUp;
    default: return down ? K::LButtonDown : K::LButtonUp;
  }
}

// Control keys type a character too, as the Windows message loop delivers.
int control_char(int vk) {
  switch (vk) {
    case platform::vk::kReturn: return '\r';
    case platform::vk::kEscape: return 0x1B;
    case platform::vk::kBack: return 0x08;
    case platform::vk::kTab: return '\t';
    default: return 0;
  }
}

// Bytes of the UTF-8 sequence at `at` (1 for a stray byte).
std::size_t utf8_length(std::string_view s, std::size_t at) {
  auto lead = static_cast<unsigned char>(s[at]);
  std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return std::min(n, s.size() - at);
}

std::uint32_t code_point(std::string_view one) {
  auto lead = static_cast<unsigned char>(one[0]);
  if (one.size() == 1) return lead;
  std::uint32_t cp = lead & (0x7Fu >> one.size());
  for (std::size_t i = 1; i < one.size(); ++i) cp = (cp << 6) | (static_cast<unsigned char>(one[i]) & 0x3Fu);
  return cp;
}

void post_chars(Engine& e, const core::Message& base, const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    core::Message ch = base;
    ch.kind = core::MessageKind::Char;
    auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t n = (core::is_sjis_lead(lead) && i + 1 < bytes.size()) ? 2 : 1;
    ch.text = bytes.substr(i, n);
    ch.key = lead;
    i += n - 1;
    e.messages.post(std::move(ch));
  }
}

void post_event(Engine& e, const platform::Event& ev) {
  using Kind = platform::Event::Kind;
  if (shell::filter_bar_event(e, ev)) return;  // the menu bar's, not the game's
  core::Message m;
  m.x = ev.x;
  m.y = ev.y;
  m.alt = ev.alt;
  m.ctrl = ev.ctrl;
  m.shift = ev.shift;
  switch (ev.kind) {
    case Kind::MouseDown: m.kind = button_kind(ev.button, true); break;
    case Kind::MouseUp: m.kind = button_kind(ev.button, false); break;
    case Kind::MouseMove: m.kind = core::MessageKind::MouseMove; break;
    case Kind::Wheel: m.kind = core::MessageKind::Wheel; m.wheel = ev.wheel; break;
    case Kind::KeyDown:
    case Kind::KeyUp:
      m.kind = ev.kind == Kind::KeyDown ? core::MessageKind::KeyDown : core::MessageKind::KeyUp;
      m.key = ev.key;
      // The key state is down from now on, before the window procedure
      // takes the message: the screenshot key is hidden from the waits here.
      if (ev.kind == Kind::KeyDown && shell::is_screenshot_key(m)) e.input.engine_key = m.key;
      else if (ev.kind == Kind::KeyUp && m.key == e.input.engine_key) e.input.engine_key = 0;
      e.messages.post(m);
      // With Alt held a key is a system key: it types nothing.
      if (ev.kind == Kind::KeyDown && !ev.alt && control_char(ev.key) != 0) {
        core::Message ch = m;
        ch.kind = core::MessageKind::Char;
        ch.key = control_char(ev.key);
        ch.text = std::string(1, static_cast<char>(ch.key));
        e.messages.post(std::move(ch));
      }
      return;
    case Kind::Text: {
      if (ev.alt) return;
      // One Char message per character, in the script's code page; a
      // character CP932 cannot hold becomes a ForeignChar message.
      for (std::size_t at = 0; at < ev.text.size();) {
        std::size_t n = utf8_length(ev.text, at);
        std::string_view one = std::string_view(ev.text).substr(at, n);
        at += n;
        std::optional<std::string> bytes = platform::utf8_to_cp932_exact(one);
        if (!bytes || bytes->empty()) {
          core::Message bad = m;
          bad.kind = core::MessageKind::ForeignChar;
          bad.key = static_cast<int>(code_point(one));
          e.messages.post(std::move(bad));
          continue;
        }
        post_chars(e, m, *bytes);
      }
      return;
    }
    case Kind::Close: m.kind = core::MessageKind::Close; break;
    case Kind::FocusGained:
    case Kind::FocusLost:
      m.kind = core::MessageKind::Activate;
      m.key = ev.kind == Kind::FocusGained;
      break;
    case Kind::Exposed: m.kind = core::MessageKind::Paint; break;
    case Kind::Restored:
      m.kind = core::MessageKind::Command;
      m.key = shell::syscmd::kRestore;
      break;
    case Kind::Quit:
      m.kind = core::MessageKind::Command;
      m.key = shell::syscmd::kEndSession;
      break;
    case Kind::Drop:  // only the launcher takes dropped folders
      return;
  }
  e.messages.post(std::move(m));
}

}  // namespace

void collect_events(Engine& e) {
  platform::Event ev;
  while (e.platform.poll_event(ev)) post_event(e, ev);
}

Pump pump_one_message(Engine& e) {
  // A command's save point is written once it waits, before it can change more.
  if (e.persist.save_point_pending) persistence::write_pending_save_point(e);
  collect_events(e);
  core::Message m;
  // The 30 ms timer comes only when nothing else is pending.
  if (!e.messages.take(m) && !shell::take_timer_message(e, m)) return Pump::Idle;
  if (e.platform.charge_work(kMessageWorkUs)) end_run_out_of_time(e);
  shell::translate_accelerator(m);  // Alt+Enter, in every wait
  e.input.last_message = m;  // waits look at what the pass took
  shell::window_procedure(e, m);
  return Pump::Took;
}

void idle(Engine& e, std::uint32_t ms, bool waiting_for_player) {
  graphics::present(e);  // once before each sleep
  // Messages still queued are input not yet used up.
  bool player = waiting_for_player && e.messages.empty();
  auto why = player ? platform::WaitFor::Input : platform::WaitFor::Time;
  switch (e.platform.sleep_ms(ms, why)) {
    case platform::SleepResult::Slept: return;
    case platform::SleepResult::InputExhausted:
      shell::shutdown(e);
      throw core::EngineStop{core::kExitInputUsedUp};
    case platform::SleepResult::TimeLimit:
      end_run_out_of_time(e);
  }
}

void end_run_out_of_time(Engine& e) {
  shell::shutdown(e);
  throw core::EngineStop{core::kExitTimeLimit};
}

bool wait_interrupted(const Engine& e) {
  return e.shell.quit || e.shell.reset_request || e.input.reset_pending || e.input.load_done ||
         e.shell.stop_request;
}

}  // namespace zephel::interaction
