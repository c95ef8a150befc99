#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"

namespace zephel {

namespace {

// The file whose presence marks a developer's machine for `chkdbg`.
constexpr const char* kDebugMarkerFile = "27182818";

}  // namespace

// errorsave
void cmd_errorsave(Engine& e) { e.debug.error_save = true; }

// createdebugwindow
void cmd_createdebugwindow(Engine& e) { core::open_debug_window(e); }

// debuglog n
void cmd_debuglog(Engine& e) { e.debug.log_flag = core::read_int_arg(e); }

// chkdbg %n
void cmd_chkdbg(Engine& e) {
  core::skip_blanks(e);
  if (e.script.here() != '%') core::report_error(e, "構文エラー", "chkdbgの第一引数は数字変数です。");
  ++e.script.cursor;
  std::int32_t n = core::read_int_term(e);
  if (n < 0 || n > 4095) core::report_error(e, "エラー", "変数番号が範囲外をさしています。");
  e.vars.num[static_cast<std::size_t>(n)] = e.files.exists(kDebugMarkerFile) ? 1 : 0;
}

}  // namespace zephel
