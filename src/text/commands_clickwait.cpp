// Click-wait commands.
#include "core/engine.h"
#include "core/readers.h"
#include "text/text_bytes.h"

namespace zephel {

// clickvoice "click wait sound","page wait sound"
void cmd_clickvoice(Engine& e) {
  e.text.click.voice[0] = text::truncate_chars(core::read_string_arg(e), 255);
  core::expect_comma(e);
  e.text.click.voice[1] = text::truncate_chars(core::read_string_arg(e), 255);
}

}  // namespace zephel
