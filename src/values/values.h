// Integer, string and array variables, the aliases and the limits.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "values/data_files.h"
#include "values/number_text.h"
#include "values/random.h"

namespace zephel {
struct Engine;
}

namespace zephel::values {

constexpr int kVariableCount = 4096;
constexpr int kMaxAliases = 10000;          // of each kind
constexpr int kMaxArrays = 4096;            // declarations
constexpr int kMaxDimensions = 20;
// Elements of all arrays together (4 bytes each): a guard against a `dim`
// that would take the machine's memory, far above what games declare.
constexpr std::int64_t kMaxArrayElements = std::int64_t{1} << 25;
constexpr std::int32_t kNoLimit = -1;       // a maximum of -1: unlimited

// Lets the alias maps be searched with a string_view, without a copy.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NameIndex = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;

struct Limit {
  std::int32_t min = -1, max = kNoLimit;
};

struct ArrayDecl {
  std::int32_t number = 0;                  // any 32-bit value
  std::vector<std::int32_t> largest;        // largest index of each dimension
  std::vector<std::int64_t> stride;         // elements per step of each index
  std::vector<std::int32_t> elements;       // row-major, zero at declaration
};

// ?a[i] of a one-dimensional declaration: false, nothing read, when `a`
// has other dimensions or i is out of range (the readers report those).
inline bool one_dim_element(const ArrayDecl& a, std::int32_t i, std::int32_t& out) {
  if (a.largest.size() != 1 || i < 0 || i > a.largest[0]) return false;
  out = a.elements[static_cast<std::size_t>(i * a.stride[0])];
  return true;
}

// An element (or, for mode 2, the start of a whole last dimension) found by
// read_array_ref: the declaration's index in the table and the offset.
struct ArrayRef {
  int decl = -1;
  std::int64_t offset = 0;
  std::int32_t number = 0;
};

// Modes of read_array_ref: what the subscripts must match.
enum class RefMode { Unchecked, Element, LastDimension };

// Where the global variables begin when the script's header does not say.
constexpr int kDefaultGlobalBoundary = 200;

struct VariableState {
  std::array<std::int32_t, kVariableCount> num{};
  std::array<std::string, kVariableCount> str;
  int global_boundary = kDefaultGlobalBoundary;  // variables from here up are global
  bool global_save = false;   // globalon: globals are written at the end
  DataFileState files;        // the CSV file and the save directory's resolver

  // Limits of every integer variable, and the numbers of those that have one
  // (so clamping visits only them; order does not matter, each is alone).
  std::array<Limit, kVariableCount> limits{};
  std::vector<std::int32_t> limited;

  // Arrays in declaration order, found by number through the index (numbers
  // are unique: a second declaration is refused).
  std::vector<ArrayDecl> arrays;
  std::unordered_map<std::int32_t, int> array_index;
  std::int64_t array_elements = 0;

  // Aliases in definition order, found through the index (names are unique:
  // a second definition is refused, so the first equal name is the only one).
  std::vector<std::pair<std::string, std::int32_t>> num_aliases;
  std::vector<std::pair<std::string, std::string>> str_aliases;
  NameIndex num_alias_index, str_alias_index;

  // Lives for the whole process; only seeding sets it again.
  RandomGenerator random;
};

// ---- aliases
// Value of the string alias of this name, or null.
const std::string* find_string_alias(const Engine& e, std::string_view name);
// Value of the numeric alias of this name, or null.
const std::int32_t* find_num_alias(const Engine& e, std::string_view name);
// Define an alias; report the count and duplicate errors.
void add_num_alias(Engine& e, const std::string& name, std::int32_t value);
void add_string_alias(Engine& e, const std::string& name, std::string value);

// ---- integer and string variables
// Checked variable numbers: report the range messages outside 0-4095.
int checked_num_index(Engine& e, std::int32_t n);
int checked_str_index(Engine& e, std::int32_t n);
// After `%` / `$` has been stepped over: the variable number (an integer
// term), checked.
int read_num_var_number(Engine& e);
int read_str_var_number(Engine& e);
void set_limit(Engine& e, int n, std::int32_t min, std::int32_t max);
// Brings every variable that has a limit into its range.
void clamp_limited_variables(Engine& e);
// Clears the local variables (below the global boundary).
void clear_locals(Engine& e);
// Clears the global variables (from the global boundary up).
void clear_globals(Engine& e);

// ---- arrays
// After `?` has been stepped over: the array number and the subscripts.
// Element mode requires one subscript per dimension, LastDimension one
// fewer; both check the ranges. Unchecked returns the subscripts only.
ArrayRef read_array_ref(Engine& e, RefMode mode, std::vector<std::int32_t>* subscripts = nullptr);
std::int32_t& array_element(Engine& e, const ArrayRef& ref, std::int64_t extra = 0);
// The largest index of the last dimension of a referenced array.
std::int32_t last_dimension_largest(const Engine& e, const ArrayRef& ref);
// Declares array `number`; reports a duplicate, too many declarations or
// dimensions, a negative size and a size beyond kMaxArrayElements.
void declare_array(Engine& e, std::int32_t number, const std::vector<std::int32_t>& largest);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);
// At the program's end: a CSV file still open for writing is written.
void shutdown(Engine& e);

}  // namespace zephel::values
