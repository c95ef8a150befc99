// What the readers learned at a script offset, kept so that a loop body is
// parsed once. The script's bytes do not change while a game runs, except
// where the engine itself writes into the buffer (a new load, the bracket
// rewrite of a tag line, the execution area past the script's end); each
// of those forgets what was learned (forget_sites), and offsets past the
// script's end are never kept. Every entry is checked against the epoch and
// its offset, so a forgotten or colliding entry is read afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zephel::core {

// ---- integer expressions and terms

// One step of an expression in postfix order, evaluated on a small stack.
enum class ExprOp : std::uint8_t {
  Number,    // push value
  Variable,  // push %value
  Indirect,  // pop n, push %n (n checked)
  Element,   // pop `subscripts` subscripts and the array number, push the element
  Negate,
  // The binary steps, last: the evaluator tells them by that.
  Add,
  Sub,
  Mul,
  Div,
  Mod,
};

struct ExprStep {
  ExprOp op = ExprOp::Number;
  std::uint8_t subscripts = 0;  // Element
  std::int32_t value = 0;       // Number, Variable; Element: the declaration last found
};

constexpr int kMaxExprSteps = 16;

// An expression (or a term) read at one offset: its steps, and where the
// reader stopped. `size` 0 marks an offset seen once and not yet learned
// (a line that runs once is not parsed twice).
struct ExprSite {
  std::uint32_t epoch = 0;
  std::int32_t key = -1;   // offset * 2, + 1 for a term
  std::int32_t end = 0;
  std::uint8_t size = 0;
  bool learnable = true;   // false: the form is one the steps cannot hold
  ExprStep steps[kMaxExprSteps];
};

constexpr std::size_t kExprSiteSlots = 2048;  // direct-mapped by key

// ---- label arguments written as `*name`

struct LabelSite {
  std::uint32_t epoch = 0;
  std::int32_t offset = -1;  // where the argument starts (after blanks)
  std::int32_t end = 0;      // where the label reader stopped
  std::int32_t entry = 0;    // in the label table
  std::uint32_t logged_at = 0;  // 1 + where the label log holds its name, checked on use; 0: not known
};

constexpr std::size_t kLabelSiteSlots = 256;  // direct-mapped by offset

// ---- `%n,` before a value: the written variable of mov, add and the like

// The value after it, once the expression reader has learned it as a
// plain number or `%m` (which can neither report nor trace) or as one
// element, is kept here too, so that `add %2,%1` is one lookup.
// Element: `?a[%m]` of a one-dimensional array. Other: learned, and none
// of those (the expression reader reads it).
enum class TargetValue : std::uint8_t { Unknown, Number, Variable, Element, Other };

struct TargetSite {
  std::uint32_t epoch = 0;
  std::int32_t offset = -1;   // where the arguments start
  std::int32_t value_at = 0;  // the value's first byte, past the comma and blanks
  std::int32_t variable = 0;  // n, checked when learned
  TargetValue value_kind = TargetValue::Unknown;
  std::int32_t value = 0;      // the number, or m (checked when learned)
  std::int32_t value_end = 0;  // where the expression reader stopped
  std::int32_t array = 0;      // Element: a, and the index of its declaration when learned
  std::int32_t array_decl = -1;
};

constexpr std::size_t kTargetSiteSlots = 256;  // direct-mapped by offset

// ---- the condition of if and notif, when it is one test of two integers

struct ConditionSite {
  std::uint32_t epoch = 0;
  std::int32_t offset = -1;  // where the condition starts (the cursor after the word)
  std::int32_t left_at = 0;  // the left value's first byte
  std::int32_t right_at = 0; // the right value's first byte, past the operator
  std::int32_t end = 0;      // after the right value
  std::int32_t skip_to = 0;  // where a false condition leaves the cursor (the next line)
  std::uint8_t compare = 0;  // the operator, as the condition reader numbers it
};

constexpr std::size_t kConditionSiteSlots = 256;  // direct-mapped by offset

struct SiteCache {
  std::uint32_t epoch = 1;
  std::unique_ptr<ExprSite[]> expr;       // made on first use
  std::unique_ptr<LabelSite[]> labels;    // made on first use
  std::unique_ptr<TargetSite[]> targets;  // made on first use
  std::unique_ptr<ConditionSite[]> conditions;  // made on first use
};

// Drops everything learned about the script (the buffer's bytes changed).
inline void forget_sites(SiteCache& c) { ++c.epoch; }

}  // namespace zephel::core
