// A stand-in for the text window: each segment of a text line goes to
// --text-out, and `@` and `\` wait for a click. The text window replaces it.
#include <cstdio>

#include "core/engine.h"
#include "core/sjis.h"

namespace zephel::text {

namespace {

void emit_segment(Engine& e, const std::string& segment) {
  if (!e.text.text_out || segment.empty()) return;
  std::string utf8 = e.platform.to_utf8(segment);
  std::fwrite(utf8.data(), 1, utf8.size(), e.text.text_out);
  std::fputc('\n', e.text.text_out);
  std::fflush(e.text.text_out);
}

}  // namespace

void display_text(Engine& e, std::string_view line) {
  std::string segment;
  for (std::size_t i = 0; i < line.size(); ++i) {
    auto c = static_cast<unsigned char>(line[i]);
    if (core::is_sjis_lead(c) && i + 1 < line.size()) {
      segment.push_back(line[i]);
      segment.push_back(line[++i]);
      continue;
    }
    if (c == '@' || c == '\\') {
      emit_segment(e, segment);
      segment.clear();
      if (e.flow.textgosub_active) {
        // The routine stands in for the wait; the run loop handed the line
        // over up to the mark, so the cursor is right after it.
        flow::call_textgosub(e, c == '@' ? flow::WaitKind::Click : flow::WaitKind::Page);
        return;
      }
      interaction::wait_for_click(e);
      if (c == '\\') e.text.column = e.text.row = 0;
      if (interaction::wait_interrupted(e)) return;
      continue;
    }
    segment.push_back(line[i]);
  }
  emit_segment(e, segment);
  if (!segment.empty()) ++e.text.row;
}

void clear_window(Engine& e) { e.text.column = e.text.row = 0; }

void record_tag_text(Engine&, std::string_view) {}
void flush_log_page(Engine&) {}

void open_text_out(Engine& e) {
  if (e.options.text_out.empty() || e.text.text_out) return;
  e.text.text_out = std::fopen(e.options.text_out.c_str(), "ab");
  if (!e.text.text_out) std::fprintf(stderr, "zephel: cannot open %s\n", e.options.text_out.c_str());
}

void close_text_out(Engine& e) {
  if (e.text.text_out) std::fclose(e.text.text_out);
  e.text.text_out = nullptr;
}

}  // namespace zephel::text
