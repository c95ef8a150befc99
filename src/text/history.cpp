/*
 * Gathers the shown text into one open page, moves that page and its tag to the end of two
 * parallel lists on commit, and reads pages back by age. Number 0 is the page still being
 * recorded, 1 the newest committed one. While the history is off, recording and committing do
 * nothing, but reading and clearing still work.
 */
#include "core/engine.h"
#include "core/sjis.h"
#include "text/window.h"

namespace zephel::text {

void history_record(Engine& e, std::string_view bytes) {
  HistoryState& h = e.text.history;
  if (!h.enabled) return;
  h.committed = false;
  // Past the limit the page keeps its start; a character is never cut.
  std::size_t room = kMaxPageText - std::min(h.page.size(), kMaxPageText);
  if (bytes.size() > room) {
    std::size_t n = 0;
    while (n < bytes.size()) {
      // A lead byte in last place counts as one byte, so the walk stays inside the input. With
      // room for 3 bytes and two-byte characters ahead, n stops at 2.
      std::size_t step = core::is_sjis_lead(static_cast<unsigned char>(bytes[n])) && n + 1 < bytes.size() ? 2 : 1;
      if (n + step > room) break;
      n += step;
    }
    bytes = bytes.substr(0, n);
  }
  h.page.append(bytes);
}

void history_line_break(Engine& e) { history_record(e, "\n"); }

void history_commit_page(Engine& e) {
  HistoryState& h = e.text.history;
  if (!h.enabled || h.page.empty() || h.committed) return;
  h.committed = true;
  h.pages.push_back(std::move(h.page));
  h.tags.push_back(std::move(h.tag));
  // A moved-from string has no certain content, so both are emptied before the next record.
  h.page.clear();
  h.tag.clear();
  // A lowered limit drops one page per commit, not all the excess at once.
  if (static_cast<int>(h.pages.size()) > e.text.log_page_limit) {
    h.pages.erase(h.pages.begin());
    h.tags.erase(h.tags.begin());
  }
}

void history_clear(Engine& e) {
  HistoryState& h = e.text.history;
  h.pages.clear();
  h.tags.clear();
  h.page.clear();
  h.tag.clear();
  h.committed = false;
}

bool history_has_page(const Engine& e, std::int32_t n) {
  return n >= 0 && n <= static_cast<std::int64_t>(e.text.history.pages.size());
}

std::string history_page(const Engine& e, std::int32_t n) {
  const HistoryState& h = e.text.history;
  if (n == 0) return h.page;
  if (!history_has_page(e, n)) return {};
  // With 5 pages, 1 gives index 4 and 5 gives index 0.
  return h.pages[h.pages.size() - static_cast<std::size_t>(n)];
}

std::string history_tag(const Engine& e, std::int32_t n) {
  const HistoryState& h = e.text.history;
  if (n == 0) return h.tag;
  if (!history_has_page(e, n) || h.tags.size() != h.pages.size()) return {};
  return h.tags[h.tags.size() - static_cast<std::size_t>(n)];
}

void record_tag_text(Engine& e, std::string_view tag) { e.text.history.tag.assign(tag.substr(0, 255)); }

void flush_log_page(Engine& e) { history_commit_page(e); }

}  // namespace zephel::text
