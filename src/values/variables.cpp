// The integer and string variables, their limits and the aliases.
#include <algorithm>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"

namespace zephel::values {

// ---- aliases

namespace {

// The first alias of this name in definition order. The index answers when
// it covers the list (aliases added through add_*_alias); a list filled
// directly is searched in order.
template <typename Value>
const Value* find_alias(const std::vector<std::pair<std::string, Value>>& list,
                        const NameIndex& index, std::string_view name) {
  if (list.empty()) return nullptr;
  // Each add_*_alias call puts one entry in both, so equal sizes mean the index covers the list.
  // Three aliases pushed straight into the list leave the index at 0, and the loop below finds
  // them.
  if (index.size() == list.size()) {
    auto it = index.find(name);
    // The pointer leads into the vector itself, so it holds only until an alias is added (the
    // vector may move) or init clears the list.
    return it == index.end() ? nullptr : &list[static_cast<std::size_t>(it->second)].second;
  }
  for (const auto& [alias, value] : list)
    if (alias == name) return &value;
  return nullptr;
}

}  // namespace

const std::string* find_string_alias(const Engine& e, std::string_view name) {
  return find_alias(e.vars.str_aliases, e.vars.str_alias_index, name);
}

const std::int32_t* find_num_alias(const Engine& e, std::string_view name) {
  return find_alias(e.vars.num_aliases, e.vars.num_alias_index, name);
}

namespace {

// An alias without a name would answer every place where a number or a
// string is missing, and hide the error there.
void require_name(Engine& e, const std::string& name) {
  if (name.empty()) core::report_error(e, "エラー", "エイリアスの名前がありません。");
}

}  // namespace

void add_num_alias(Engine& e, const std::string& name, std::int32_t value) {
  VariableState& v = e.vars;
  // Tested before the append: with 9999 aliases held the 10000th still goes in, and the next one
  // is reported.
  if (static_cast<int>(v.num_aliases.size()) >= kMaxAliases)
    core::report_error(e, "エラー", "数字エイリアスが多すぎます。");
  require_name(e, name);
  // Only the numeric names are searched, so a string alias may carry the same name.
  if (v.num_alias_index.count(name))
    core::report_error(e, "エラー", "数字エイリアス" + name + "が二重定義されています。");
  // The size before the append is the position the new alias will take (0 for the first), so the
  // index has to be filled before the list grows.
  v.num_alias_index.emplace(name, static_cast<int>(v.num_aliases.size()));
  v.num_aliases.emplace_back(name, value);
}

void add_string_alias(Engine& e, const std::string& name, std::string value) {
  VariableState& v = e.vars;
  if (static_cast<int>(v.str_aliases.size()) >= kMaxAliases)
    core::report_error(e, "エラー", "文字列エイリアスが多すぎます。");
  require_name(e, name);
  if (v.str_alias_index.count(name))
    core::report_error(e, "エラー", "文字列エイリアス" + name + "が二重定義されています。");
  v.str_alias_index.emplace(name, static_cast<int>(v.str_aliases.size()));
  v.str_aliases.emplace_back(name, std::move(value));
}

// ---- variables

int checked_num_index(Engine& e, std::int32_t n) {
  if (n < 0 || n >= kVariableCount) core::report_error(e, "エラー", "変数番号が範囲外をさしています。");
  return n;
}

int checked_str_index(Engine& e, std::int32_t n) {
  if (n < 0 || n >= kVariableCount) core::report_error(e, "エラー", "文字列変数番号が範囲外です。");
  return n;
}

int read_num_var_number(Engine& e) { return checked_num_index(e, core::read_int_term(e)); }
int read_str_var_number(Engine& e) { return checked_str_index(e, core::read_int_term(e)); }

// `n` is used as an index unchecked, so it must already lie in 0-4095.
void set_limit(Engine& e, int n, std::int32_t min, std::int32_t max) {
  VariableState& v = e.vars;
  v.limits[static_cast<std::size_t>(n)] = Limit{min, max};
  auto it = std::find(v.limited.begin(), v.limited.end(), n);
  bool listed = it != v.limited.end();
  // The maximum alone decides whether a variable is listed: a minimum of 5 with a maximum of -1 is
  // stored but never applied. A variable already listed is not added twice.
  if (max != kNoLimit && !listed) v.limited.push_back(n);
  if (max == kNoLimit && listed) v.limited.erase(it);
}

void clamp_limited_variables(Engine& e) {
  VariableState& v = e.vars;
  for (std::int32_t n : v.limited) {
    const Limit& l = v.limits[static_cast<std::size_t>(n)];
    std::int32_t& x = v.num[static_cast<std::size_t>(n)];
    // The minimum is applied last and wins when the two cross: with min 10 and max 5, a 7 becomes
    // 5, then 10. A minimum of -1 is a real bound, so -5 becomes -1.
    if (x > l.max) x = l.max;
    if (x < l.min) x = l.min;
  }
}

namespace {

void clear_variables(Engine& e, int begin, int end) {
  // The range is cut to the table, so a boundary below 0 or above 4096 cannot lead outside the
  // arrays.
  for (int i = std::max(begin, 0); i < std::min(end, kVariableCount); ++i) {
    e.vars.num[static_cast<std::size_t>(i)] = 0;
    e.vars.str[static_cast<std::size_t>(i)].clear();
  }
}

}  // namespace

// The end is exclusive: with the boundary at 200 this clears 0-199, and clear_globals starts at
// 200 itself.
void clear_locals(Engine& e) { clear_variables(e, 0, e.vars.global_boundary); }

void clear_globals(Engine& e) { clear_variables(e, e.vars.global_boundary, kVariableCount); }

}  // namespace zephel::values
