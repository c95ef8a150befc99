// The CSV reader of the data commands and the number reading they share.
// Depends on nothing but core/, so a fuzz target can use it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zephel::values {

// The longest field a script can receive: a string variable holds at most
// 8190 bytes, so a field of 8191 kept bytes or more is refused.
constexpr std::size_t kMaxCsvField = 8190;

// A CSV file being read, held whole in memory (unscrambled already).
struct CsvReader {
  std::string bytes;
  std::size_t pos = 0;
  bool at_end = false;  // a read met the end of the file (csveof)
};

enum class FieldKind { Text, Number };

// Reads the next field up to a comma, a line feed or the end, consuming the
// comma or line feed. There is no quoting. Text fields drop carriage
// returns and keep a Shift-JIS pair whole; number fields also drop spaces
// and tabs. False when the field grows past kMaxCsvField (`out` then holds
// what was kept so far).
bool read_csv_field(CsvReader& r, FieldKind kind, std::string& out);


}  // namespace zephel::values
