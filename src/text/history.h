// The text history: the pages the player has read, kept for the history
// view, the script's log commands and the save files.
#pragma once

#include <string>
#include <vector>

namespace zephel::text {

struct HistoryState {
  std::vector<std::string> pages;  // committed page texts, oldest first (CP932)
  std::vector<std::string> tags;   // the tag current at each commit, parallel to pages
  std::string page;                // recorded since the last commit
  std::string tag;                 // the tag of the current line
  bool committed = false;          // the page went to the history; any record clears it
  bool enabled = true;             // lookbackon / lookbackoff
};

}  // namespace zephel::text
