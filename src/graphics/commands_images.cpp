// Image-loading settings.
#include <string>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"

namespace zephel {

// transmode leftup|copy|alpha
void cmd_transmode(Engine& e) {
  const std::string word = core::read_token(e);
  // A reference, so the matching word writes straight into the engine's setting; an unknown word
  // reaches report_error with the old mode still in place.
  int& mode = e.graphics.images.default_mode;
  if (word == "leftup") mode = graphics::kLeftUp;
  else if (word == "copy") mode = graphics::kCopy;
  else if (word == "alpha") mode = graphics::kAlpha;
  else core::report_error(e, "構文エラー", "不正な命令\"" + word + "\"です。");
}

}  // namespace zephel
