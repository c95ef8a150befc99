// The data files of the script (readfile, the CSV commands, getini and the
// file commands) and the one confined layer they all go through. Reads see
// the save directory (when --save-dir is given), then the game folder, then
// the archives; writes go to the save directory when one is given, else to
// the game folder. Names that leave those folders are refused with one line
// on standard error and then fail as a missing file would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "values/csv.h"

namespace zephel {
struct Engine;
}

namespace zephel::values {

// The one CSV file the script may have open.
struct CsvFile {
  std::string name;           // as the script gave it; empty: none open
  bool reading = false;
  bool scrambled = false;
  bool first_record = false;  // no record written yet (no CR LF before the next)
  std::string written;        // the records so far, plain; the file is written whole at close
  CsvReader reader;           // a file opened for reading, unscrambled
};

struct DataFileState {
  // csvopen's mode flags: kept from one file to the next, like the mode
  // string they come from (an unknown mode string leaves them).
  bool read_mode = false;
  bool scrambled_mode = false;
  CsvFile csv;
  // The resolver of --save-dir, made on first use.
  std::optional<platform::FileResolver> save_files;
};

// ---- the confined layer (`command` names the caller on standard error)

// The bytes of a data file, looked up in the order above. Nothing when it is
// found nowhere or refused; `too_large` is set instead of reading a loose
// file of more than `limit` bytes.
std::optional<std::string> read_data_file(Engine& e, std::string_view command, std::string_view name,
                                          std::uint64_t limit, bool& too_large);
std::optional<std::string> read_data_file(Engine& e, std::string_view command, std::string_view name);
bool data_file_exists(Engine& e, std::string_view command, std::string_view name);
// Where a write of this name would go (its directory made in the save
// directory when missing); nothing when refused or when no file can be
// made there.
std::optional<std::string> data_file_path(Engine& e, std::string_view command, std::string_view name);
// Replaces the file whole through a temporary file and a rename; false
// (and one line on standard error) when it cannot.
bool write_data_file(Engine& e, std::string_view command, std::string_view name, std::string_view bytes);
// Deletes the file where writes go; a missing file is no failure.
void remove_data_file(Engine& e, std::string_view command, std::string_view name);

// Closes the CSV file, writing the records of a file opened for writing.
void close_csv(Engine& e);

}  // namespace zephel::values
