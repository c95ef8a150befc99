// The text history: the pages the player has read, kept for the history
// view, the script's log commands and the save files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zephel::text {

// The page being recorded keeps at most this many bytes (whole characters);
// a page that never waits does not grow without end, and a save holds it.
constexpr std::size_t kMaxPageText = 5000;

struct HistoryState {
  std::vector<std::string> pages;  // committed page texts, oldest first (CP932)
  std::vector<std::string> tags;   // the tag current at each commit, parallel to pages
  std::string page;                // recorded since the last commit
  std::string tag;                 // the tag of the current line
  bool committed = false;          // the page went to the history; any record clears it
  bool enabled = true;             // lookbackon / lookbackoff
};

}  // namespace zephel::text
