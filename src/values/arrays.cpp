// Declared integer arrays: `?n[i][j]...` references and `dim`.
#include <string>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"

namespace zephel::values {

namespace {

// Subscripts as read; only the first kKept are stored, the rest counted
// (a reference never has more dimensions than a declaration can).
constexpr int kKept = kMaxDimensions + 1;

struct Subscripts {
  std::int32_t value[kKept] = {};
  int count = 0;
  void add(std::int32_t v) {
    if (count < kKept) value[count] = v;
    ++count;
  }
};

// Leaves the cursor on the first non-blank after the last bracket. With no bracket at all the
// count stays 0, which the caller judges by its mode.
void read_subscripts(Engine& e, Subscripts& out) {
  core::ScriptState& s = e.script;
  core::skip_blanks(e);
  while (s.here() == '[') {
    ++s.cursor;
    std::int32_t v = core::read_int_arg(e);
    if (s.here() != ']') core::report_error(e, "エラー", "配列変数指定が間違っています。");
    ++s.cursor;
    core::skip_blanks(e);
    out.add(v);
  }
}

[[noreturn]] void out_of_range(Engine& e, int dimension, std::int32_t largest, std::int32_t given) {
  core::report_error(e, "エラー",
                     "配列の添字が宣言された範囲を超えています（第" + std::to_string(dimension) +
                         "次元 最大値" + std::to_string(largest) + " 指定値" +
                         std::to_string(given) + "）");
}

}  // namespace

// Unchecked mode returns before the declaration lookup, so only the number and the optional
// subscript list are filled in. The other modes resolve the declaration and build a flat offset
// into its elements.
ArrayRef read_array_ref(Engine& e, RefMode mode, std::vector<std::int32_t>* subscripts) {
  ArrayRef ref;
  ref.number = core::read_int_term(e);
  Subscripts subs;
  read_subscripts(e, subs);
  if (mode == RefMode::Unchecked) {
    if (subscripts) subscripts->assign(subs.value, subs.value + std::min(subs.count, kKept));
    // Subscripts past the stored ones are appended as zeros, so the list's size still tells how
    // many were written.
    if (subscripts && subs.count > kKept) subscripts->resize(static_cast<std::size_t>(subs.count));
    return ref;
  }
  auto it = e.vars.array_index.find(ref.number);
  if (it == e.vars.array_index.end())
    core::report_error(e, "エラー", "未宣言の配列変数を使いました。");
  ref.decl = it->second;
  const ArrayDecl& a = e.vars.arrays[static_cast<std::size_t>(ref.decl)];
  int dims = static_cast<int>(a.largest.size());
  // Outside Element mode the last subscript is left out, so the offset points to the start of a
  // run along the last dimension.
  int required = mode == RefMode::Element ? dims : dims - 1;
  if (subs.count != required) core::report_error(e, "エラー", "配列の添字指定が間違っています。");
  for (int i = 0; i < required; ++i) {
    std::int32_t v = subs.value[i];
    // A negative subscript would address memory before the array.
    if (v < 0 || v > a.largest[static_cast<std::size_t>(i)])
      out_of_range(e, i + 1, a.largest[static_cast<std::size_t>(i)], v);
    // For largest subscripts 2 and 3 the strides are 4 and 1, so [1][2] lands on 1 * 4 + 2 = 6.
    ref.offset += v * a.stride[static_cast<std::size_t>(i)];
  }
  return ref;
}

// Needs a reference from a checked mode. `extra` steps along the last dimension and is not tested
// here; for a reference without its last subscript, 0 to last_dimension_largest stays inside the
// run.
std::int32_t& array_element(Engine& e, const ArrayRef& ref, std::int64_t extra) {
  return e.vars.arrays[static_cast<std::size_t>(ref.decl)]
      .elements[static_cast<std::size_t>(ref.offset + extra)];
}

// This is the highest valid subscript, not a length: 9 means ten elements.
std::int32_t last_dimension_largest(const Engine& e, const ArrayRef& ref) {
  return e.vars.arrays[static_cast<std::size_t>(ref.decl)].largest.back();
}

// All checks come before the first change to the variable state, so a refused declaration leaves
// no partial entry.
void declare_array(Engine& e, std::int32_t number, const std::vector<std::int32_t>& largest) {
  VariableState& v = e.vars;
  if (v.array_index.count(number)) core::report_error(e, "エラー", "配列変数の二重宣言です。");
  if (static_cast<int>(v.arrays.size()) >= kMaxArrays)
    core::report_error(e, "エラー", "配列の宣言が多すぎます（4096個まで）。");
  if (largest.empty() || static_cast<int>(largest.size()) > kMaxDimensions)
    core::report_error(e, "エラー", "配列の次元数が間違っています（1次元から20次元まで）。");
  ArrayDecl a;
  a.number = number;
  a.largest = largest;
  a.stride.assign(largest.size(), 1);
  std::int64_t count = 1;
  // Runs from the last dimension to the first, so the last one gets stride 1. For 2 and 3, count
  // goes from 1 to 4 to 12, giving strides 4 and 1.
  for (std::size_t i = largest.size(); i-- > 0;) {
    if (largest[i] < 0) core::report_error(e, "エラー", "配列の大きさに負の数は指定できません。");
    a.stride[i] = count;
    count *= std::int64_t{largest[i]} + 1;
    // The budget is shared by all declared arrays; testing it after each multiplication bounds the
    // count before the next one.
    if (count > kMaxArrayElements - v.array_elements)
      core::report_error(e, "エラー", "配列の要素数が多すぎます。");
  }
  a.elements.assign(static_cast<std::size_t>(count), 0);
  v.array_elements += count;
  // The size before push_back is the index the new array will take, so this has to come first.
  v.array_index.emplace(number, static_cast<int>(v.arrays.size()));
  v.arrays.push_back(std::move(a));
}

}  // namespace zephel::values
