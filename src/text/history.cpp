#include "core/engine.h"
#include "text/window.h"

namespace zephel::text {

void history_record(Engine& e, std::string_view bytes) {
  HistoryState& h = e.text.history;
  if (!h.enabled) return;
  h.page.append(bytes);
  h.committed = false;
}

void history_line_break(Engine& e) { history_record(e, "\n"); }

void history_commit_page(Engine& e) {
  HistoryState& h = e.text.history;
  if (!h.enabled || h.page.empty() || h.committed) return;
  h.committed = true;
  h.pages.push_back(std::move(h.page));
  h.tags.push_back(std::move(h.tag));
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

void record_tag_text(Engine& e, std::string_view tag) { e.text.history.tag.assign(tag.substr(0, 255)); }

void flush_log_page(Engine& e) { history_commit_page(e); }

}  // namespace zephel::text
