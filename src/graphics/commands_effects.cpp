// Effect commands: the user effect table and how effects behave.
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "graphics/screen_internal.h"

namespace zephel::graphics {

namespace {

// type[, duration[, rule]]: type 1 reads nothing more; the rule image only
// for the rule types.
EffectEntry read_effect_definition(Engine& e) {
  EffectEntry fx;
  fx.type = core::read_int_arg(e);
  if (fx.type == kEffectInstant) return fx;
  if (!core::comma_follows(e)) return fx;
  core::expect_comma(e);
  fx.duration = core::read_int_arg(e);
  if ((fx.type == kEffectRuleHard || fx.type == kEffectRuleSoft) && core::comma_follows(e)) {
    core::expect_comma(e);
    fx.rule = core::read_string_arg(e);
  }
  return fx;
}

}  // namespace

}  // namespace zephel::graphics

namespace zephel {

using namespace graphics;

// effect n, type[, duration[, "rule image"]]
void cmd_effect(Engine& e) {
  std::int32_t n = core::read_int_arg(e);
  if (n < 2 || n > 255) core::report_error(e, "パラメータエラー", "effect命令の第一パラメータは2～255です。");
  core::expect_comma(e);
  e.graphics.effects.table[static_cast<std::size_t>(n)] = read_effect_definition(e);
}

// windoweffect type[, duration[, "rule image"]]
void cmd_windoweffect(Engine& e) { e.graphics.effects.window = read_effect_definition(e); }

// effectblank ms
void cmd_effectblank(Engine& e) { e.graphics.effects.blank_ms = core::read_int_arg(e); }

// effectcut
void cmd_effectcut(Engine& e) { e.graphics.effects.cut_while_skipping = true; }

// effectskip flag
void cmd_effectskip(Engine& e) { e.graphics.effects.click_cuts = core::read_int_arg(e) != 0; }

// seteffectspeed n
void cmd_seteffectspeed(Engine& e) { e.graphics.effects.speed = core::read_int_arg(e); }

// geteffectspeed %var
void cmd_geteffectspeed(Engine& e) {
  int v = read_num_var(e, "geteffectspeedの第一引数は数字変数です。");
  e.vars.num[static_cast<std::size_t>(v)] = e.graphics.effects.speed;
}

}  // namespace zephel
