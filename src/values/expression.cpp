// Integer terms and expressions. An expression is read whole into a short
// token list, put in postfix order and evaluated on a stack. What an offset
// holds is learned the second time it is read (expression_sites.h), so a
// loop body's expressions are read as text twice and then evaluated.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/error.h"
#include "core/nesting.h"
#include "core/readers.h"
#include "core/trace.h"
#include "values/expression_sites.h"

namespace zephel::core {

namespace {

constexpr int kMaxDigits = 18;

// The readers' blank skipping, kept inline on this hot path.
// (A local cursor: stores through the char buffer would make the compiler
// reload the cursor at every byte.)
inline void blanks(ScriptState& s) {
  const char* b = s.buffer.data();
  std::int32_t c = s.cursor;
  while (b[c] == ' ' || b[c] == '\t') ++c;
  s.cursor = c;
}

// ---- terms

std::int32_t read_number(Engine& e) {
  ScriptState& s = e.script;
  const char* b = s.buffer.data();
  std::int32_t c = s.cursor;
  bool negative = b[c] == '-';
  if (negative) ++c;  // the digits must follow at once; none gives 0
  std::uint32_t v = 0;
  std::int32_t start = c;
  while (b[c] >= '0' && b[c] <= '9') {
    if (c - start == kMaxDigits) {
      s.cursor = c;
      report_error(e, "構文エラー", "数字が長すぎます。:" + std::string(b + start, kMaxDigits));
    }
    v = v * 10 + static_cast<std::uint32_t>(b[c] - '0');  // wraps, as 32-bit arithmetic
    ++c;
  }
  if (negative) v = 0u - v;
  while (b[c] == ' ' || b[c] == '\t') ++c;
  s.cursor = c;
  return static_cast<std::int32_t>(v);
}

std::int32_t read_variable(Engine& e) {
  ++e.script.cursor;  // '%'
  // `%` and digits is the usual form: the number is read here at once.
  char c = e.script.here();
  std::int32_t number = c >= '0' && c <= '9' ? read_number(e) : read_int_term(e);
  int n = values::checked_num_index(e, number);
  blanks(e.script);
  std::int32_t v = e.vars.num[static_cast<std::size_t>(n)];
  if (e.debug.window_open)
    trace_value(e, "数字変数%" + std::to_string(n) + "へアクセス：値" + std::to_string(v));
  return v;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The two forms that most terms take, read in one pass: up to nine digits,
// and `%` with up to four digits naming a variable (when the trace is off,
// as variable reads are traced). Anything else, or a form whose reading
// could report, is left to the full readers: false, nothing consumed.
bool short_term(Engine& e, std::int32_t& out) {
  ScriptState& s = e.script;
  const char* b = s.buffer.data();
  std::int32_t c = s.cursor;
  bool variable = b[c] == '%';
  if (variable) {
    if (e.debug.window_open) return false;
    ++c;
  }
  std::int32_t start = c;
  std::uint32_t v = 0;
  while (is_digit(b[c]) && c - start < (variable ? 4 : 9)) v = v * 10 + static_cast<std::uint32_t>(b[c++] - '0');
  if (c == start || is_digit(b[c])) return false;
  if (variable && v >= static_cast<std::uint32_t>(values::kVariableCount)) return false;
  while (b[c] == ' ' || b[c] == '\t') ++c;
  s.cursor = c;
  out = variable ? e.vars.num[v] : static_cast<std::int32_t>(v);
  return true;
}

std::int32_t read_array_element(Engine& e) {
  ++e.script.cursor;  // '?'
  values::ArrayRef ref = values::read_array_ref(e, values::RefMode::Element);
  std::int32_t v = values::array_element(e, ref);
  if (e.debug.window_open)
    trace_value(e, "配列変数?" + std::to_string(ref.number) + "へアクセス：値" + std::to_string(v));
  return v;
}

std::int32_t read_bracketed(Engine& e) {
  ScriptState& s = e.script;
  ++s.cursor;  // '['
  std::int32_t v = read_int_arg(e);
  if (s.here() != ']') report_error(e, "エラー", "数値の記述に間違いがあります");
  ++s.cursor;  // no blanks are skipped after the ']'
  if (e.debug.window_open) trace_value(e, "[]内の式の値" + std::to_string(v));
  return v;
}

std::int32_t read_alias(Engine& e) {
  std::string name = read_token(e);
  const std::int32_t* alias = values::find_num_alias(e, name);
  if (!alias) report_error(e, "構文エラー", "数字がくるべきところに数字がありません。");
  if (e.debug.window_open)
    trace_value(e, "エイリアス" + name + "へアクセス：値" + std::to_string(*alias));
  return *alias;
}

// ---- expressions

enum Kind : char { kNum, kAdd, kSub, kMul, kDiv, kMod, kNeg, kOpen, kClose };

struct Token {
  Kind kind;
  std::int32_t value;
};

// A token list that lives on the stack for the usual short expression.
class TokenList {
 public:
  void push(Token t) {
    if (size_ < kInline) inline_[size_] = t; else spill_.push_back(t);
    ++size_;
  }
  Token& operator[](int i) { return i < kInline ? inline_[i] : spill_[static_cast<std::size_t>(i - kInline)]; }
  Token& back() { return (*this)[size_ - 1]; }
  void pop() {
    if (size_ > kInline) spill_.pop_back();
    --size_;
  }
  int size() const { return size_; }

 private:
  static constexpr int kInline = 32;
  Token inline_[kInline];
  std::vector<Token> spill_;
  int size_ = 0;
};

[[noreturn]] void bad_expression(Engine& e) { report_error(e, "エラー", "式が間違っています"); }

bool is_mod_operator(const ScriptState& s) {
  const char* p = s.ptr(s.cursor);
  return (p[0] == 'm' || p[0] == 'M') && (p[1] == 'o' || p[1] == 'O') &&
         (p[2] == 'd' || p[2] == 'D') && (p[3] == ' ' || p[3] == '\t' || p[3] == '\n');
}

// Bytes where the tokeniser goes on (or reports) rather than ending the
// expression: parentheses, operators, `mod ` and the script's end.
bool continues_expression(const ScriptState& s) {
  switch (s.here()) {
    case '\0': case '(': case ')': case '+': case '-': case '*': case '/': return true;
    default: return is_mod_operator(s);
  }
}

// Reads tokens into `out`; `operand_expected` is false when `out` already
// ends with an operand.
void tokenise(Engine& e, TokenList& out, bool operand_expected) {
  ScriptState& s = e.script;
  int depth = 0;
  auto binary = [&](Kind k, int width) {
    if (operand_expected) bad_expression(e);
    out.push({k, 0});
    s.cursor += width;
    operand_expected = true;
  };
  for (;;) {
    blanks(s);
    char c = s.here();
    switch (c) {
      case '\0': return;
      case '(': ++depth; out.push({kOpen, 0}); ++s.cursor; continue;
      case ')': --depth; out.push({kClose, 0}); ++s.cursor; continue;
      case '+': binary(kAdd, 1); continue;
      case '*': binary(kMul, 1); continue;
      case '/': binary(kDiv, 1); continue;
      case '-':
        if (operand_expected) {
          out.push({kNeg, 0});  // negates the term or group that follows
          ++s.cursor;
        } else {
          binary(kSub, 1);
        }
        continue;
      default: break;
    }
    if (is_mod_operator(s)) {
      binary(kMod, 4);
      continue;
    }
    if (!operand_expected) {
      if (depth != 0) report_error(e, "エラー", "式のカッコの対応が間違っています");
      return;
    }
    out.push({kNum, read_int_term(e)});
    operand_expected = false;
  }
}

int precedence(Kind k) {
  switch (k) {
    case kNeg: return 3;
    case kMul: case kDiv: case kMod: return 2;
    case kAdd: case kSub: return 1;
    default: return 0;
  }
}

// Shunting-yard: the unary minus is a prefix operator binding tightest.
void to_postfix(Engine& e, TokenList& in, TokenList& out) {
  TokenList ops;
  for (int i = 0; i < in.size(); ++i) {
    Token t = in[i];
    switch (t.kind) {
      case kNum: out.push(t); break;
      case kNeg: case kOpen: ops.push(t); break;
      case kClose:
        while (ops.size() > 0 && ops.back().kind != kOpen) { out.push(ops.back()); ops.pop(); }
        if (ops.size() == 0) bad_expression(e);  // a ')' that closes nothing
        ops.pop();
        break;
      default:
        while (ops.size() > 0 && ops.back().kind != kOpen &&
               precedence(ops.back().kind) >= precedence(t.kind)) {
          out.push(ops.back());
          ops.pop();
        }
        ops.push(t);
    }
  }
  while (ops.size() > 0) {
    if (ops.back().kind == kOpen) bad_expression(e);
    out.push(ops.back());
    ops.pop();
  }
}

std::int32_t apply(Engine& e, Kind k, std::int32_t a, std::int32_t b) {
  auto ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  switch (k) {
    case kAdd: return static_cast<std::int32_t>(ua + ub);
    case kSub: return static_cast<std::int32_t>(ua - ub);
    case kMul: return static_cast<std::int32_t>(ua * ub);
    case kDiv:
      if (b == 0) report_error(e, "エラー", "式の中で０で除算しました。");
      if (a == kMin && b == -1) report_error(e, "エラー", "式の中の除算の結果が範囲を超えました。");
      return a / b;
    default:  // kMod
      if (b == 0) report_error(e, "エラー", "式の中で０で剰余演算しました。");
      if (b == -1) return 0;  // also for the smallest value, whose quotient overflows
      return a % b;
  }
}

std::int32_t finish(Engine& e, TokenList& tokens);

std::int32_t evaluate(Engine& e, TokenList& postfix) {
  TokenList stack;
  for (int i = 0; i < postfix.size(); ++i) {
    Token t = postfix[i];
    if (t.kind == kNum) {
      stack.push(t);
    } else if (t.kind == kNeg) {
      if (stack.size() < 1) bad_expression(e);
      stack.back().value = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(stack.back().value));
    } else {
      if (stack.size() < 2) bad_expression(e);
      std::int32_t b = stack.back().value;
      stack.pop();
      stack.back().value = apply(e, t.kind, stack.back().value, b);
    }
  }
  if (stack.size() != 1) bad_expression(e);
  return stack.back().value;
}

}  // namespace

namespace {

// The full term reader; kept out of line so that the short forms stay a
// small function. Every term that holds a term passes through here.
[[gnu::noinline]] std::int32_t read_full_term(Engine& e) {
  TermNesting level(e);
  char c = e.script.here();
  switch (c) {
    case '?': return read_array_element(e);
    case '%': return read_variable(e);
    case '[': return read_bracketed(e);
    case '+': return 0;  // a number without digits; the '+' stays
    case '-': return read_number(e);
    default:
      if (c >= '0' && c <= '9') return read_number(e);
      return read_alias(e);
  }
}

// An expression with operators or parentheses: the token list.
[[gnu::noinline]] std::int32_t read_full_expression(Engine& e, bool first_read, std::int32_t first) {
  TokenList tokens;
  if (first_read) tokens.push({kNum, first});
  tokenise(e, tokens, !first_read);
  return finish(e, tokens);
}

}  // namespace

std::int32_t read_int_term(Engine& e) {
  blanks(e.script);
  std::int32_t v = 0;
  if (sites::use(e, sites::Form::Term, v)) return v;
  std::int32_t start = e.script.cursor;
  if (!short_term(e, v)) v = read_full_term(e);
  sites::learn(e, sites::Form::Term, start, v);
  return v;
}

namespace {

std::int32_t read_int_arg_text(Engine& e) {
  ScriptState& s = e.script;
  // The usual argument is one term followed by a byte that cannot go on
  // with an expression: take it without the token machinery. (The first
  // byte must begin an operand, and the byte after it be neither an
  // operator nor a parenthesis, exactly where tokenise would stop.)
  blanks(s);
  if (continues_expression(s)) return read_full_expression(e, false, 0);
  std::int32_t v = read_int_term(e);
  blanks(s);
  if (!continues_expression(s)) return v;
  return read_full_expression(e, true, v);
}

}  // namespace

std::int32_t read_int_arg(Engine& e) {
  std::int32_t v = 0;
  if (sites::use(e, sites::Form::Arg, v)) return v;
  std::int32_t start = e.script.cursor;
  v = read_int_arg_text(e);
  sites::learn(e, sites::Form::Arg, start, v);
  return v;
}

namespace {

std::int32_t finish(Engine& e, TokenList& tokens) {
  if (tokens.size() == 1 && tokens[0].kind == kNum) return tokens[0].value;
  TokenList postfix;
  to_postfix(e, tokens, postfix);
  return evaluate(e, postfix);
}

}  // namespace

}  // namespace zephel::core
