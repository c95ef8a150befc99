// exec_dll and font2bmp.
#include <cstdio>
#include <cstring>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "plugin/exports_internal.h"

namespace zephel {

namespace {

constexpr std::size_t kMaxExecArgument = 8190;
constexpr std::size_t kMaxDllName = 255;

[[noreturn]] void bad_dll(Engine& e) { core::report_error(e, "エラー", "exec_dllへのDLL指定が不正です"); }

// The 57 characters of font2bmp's sheet, in order.
constexpr char kSheetCharacters[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'.?!+-=*/<>[]^\\%&$\":";
static_assert(sizeof(kSheetCharacters) - 1 == 57);

}  // namespace

// exec_dll "name.dll/params"
void cmd_exec_dll(Engine& e) {
  std::string arg = core::read_string_arg(e);
  if (arg.size() > kMaxExecArgument) core::report_error(e, "エラー", "DLL名が長すぎます");
  const std::size_t slash = arg.find('/');
  const std::string dll = arg.substr(0, slash);
  const std::string params = slash == std::string::npos ? std::string{} : arg.substr(slash + 1);
  if (dll.size() > kMaxDllName) core::report_error(e, "エラー", "DLL名が長すぎます");
  auto main = reinterpret_cast<ZprPlugInMainProc>(plugin::find_procedure(e, dll, "ZprPlugInMain"));
  if (!main) bad_dll(e);

  interaction::InteractionState& in = e.input;
  std::int32_t result = in.ret_value;
  char text[ZPR_RESULT_TEXT_MAX] = {};
  std::memcpy(text, in.ret_text.data(), std::min(in.ret_text.size(), sizeof text - 1));
  e.plugin.in_plugin = true;
  const std::int32_t repaint = main(nullptr, &e, params.c_str(), &result, text);
  e.plugin.in_plugin = false;
  // The plug-in may have filled the whole buffer: it ends here whatever it wrote.
  text[sizeof text - 1] = '\0';
  in.ret_value = result;
  in.ret_text = text;
  plugin::rethrow_pending(e);
  if (repaint == 1 && e.graphics.display.valid()) {
    graphics::copy_to_window(e, e.graphics.display, graphics::screen_rect(e));
    graphics::update_window(e);
  }
}

// font2bmp "face", character width, character height
void cmd_font2bmp(Engine& e) {
  std::string face = core::read_string_arg(e);
  core::expect_comma(e);
  const std::int32_t w = core::read_int_arg(e);
  core::expect_comma(e);
  const std::int32_t h = core::read_int_arg(e);
  graphics::DibSurface sheet;
  if (!text::draw_font_sheet(e, face, w, h, kSheetCharacters, sheet)) {
    // A size of nothing, or one no picture can have: nothing is written.
    std::fprintf(stderr, "zephel: font2bmp: a character size of %d x %d makes no picture; testfont.bmp not written\n",
                 w, h);
    return;
  }
  graphics::save_bmp_file(e, "testfont.bmp", sheet);
}

}  // namespace zephel
