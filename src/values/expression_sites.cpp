// Learning an expression's form from its text, and evaluating the form.
// The reader here follows the text reader (expression.cpp) rule for rule
// but never reports: on anything it does not hold, it gives up and the
// offset is simply read as text every time.
#include "values/expression_sites.h"

#include <limits>

#include "core/sjis.h"

namespace zephel::core::sites {

namespace {

constexpr int kMaxDigits = 18;
constexpr int kMaxOperators = 32;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_word_byte(char c, bool first) {
  char l = ascii_lower(c);
  if ((l >= 'a' && l <= 'z') || l == '_') return true;
  return !first && is_digit(c);
}

bool is_mod_operator(const char* p) {
  return (p[0] == 'm' || p[0] == 'M') && (p[1] == 'o' || p[1] == 'O') &&
         (p[2] == 'd' || p[2] == 'D') && (p[3] == ' ' || p[3] == '\t' || p[3] == '\n');
}

// Same levels as the text reader's postfix conversion.
int precedence(ExprOp op) {
  switch (op) {
    case ExprOp::Negate: return 3;
    case ExprOp::Mul: case ExprOp::Div: case ExprOp::Mod: return 2;
    case ExprOp::Add: case ExprOp::Sub: return 1;
    default: return 0;
  }
}

// Reads the text from an offset into steps; every function returns false
// where the text reader would report or the steps cannot hold the form.
struct Learner {
  const Engine& e;
  const char* b;
  std::int32_t c;
  ExprSite& site;
  int depth = 0;

  bool emit(ExprOp op, std::int32_t value = 0, std::uint8_t subscripts = 0) {
    if (site.size >= kMaxExprSteps) return false;
    site.steps[site.size++] = ExprStep{op, subscripts, value};
    return true;
  }
  void blanks() {
    while (b[c] == ' ' || b[c] == '\t') ++c;
  }
  // Up to 18 digits, accumulated with 32-bit wrapping, then blanks.
  bool digits(std::uint32_t& v) {
    std::int32_t start = c;
    v = 0;
    while (is_digit(b[c])) {
      if (c - start == kMaxDigits) return false;
      v = v * 10 + static_cast<std::uint32_t>(b[c] - '0');
      ++c;
    }
    blanks();
    return true;
  }
  bool arg();
  bool term();
  bool variable();
  bool element();
  bool alias();
};

// An operator or a parenthesis waiting in the conversion to postfix.
struct Pending {
  ExprOp op;
  bool open;
};

bool Learner::arg() {
  if (++depth > kMaxLearnedNesting) return false;
  Pending ops[kMaxOperators];
  int count = 0, parens = 0;
  bool operand_expected = true;
  auto push = [&](Pending p) {
    if (count == kMaxOperators) return false;
    ops[count++] = p;
    return true;
  };
  auto binary = [&](ExprOp op, int width) {
    if (operand_expected) return false;
    while (count > 0 && !ops[count - 1].open && precedence(ops[count - 1].op) >= precedence(op))
      if (!emit(ops[--count].op)) return false;
    c += width;
    operand_expected = true;
    return push({op, false});
  };
  for (;;) {
    blanks();
    bool ok = true;
    switch (b[c]) {
      case '\0': goto end;
      case '(':
        if (!operand_expected) return false;  // an operand before a group
        ++parens;
        ++c;
        ok = push({ExprOp::Number, true});
        break;
      case ')':
        if (operand_expected || --parens < 0) return false;
        while (!ops[count - 1].open)
          if (!emit(ops[--count].op)) return false;
        --count;
        ++c;
        break;
      case '+': ok = binary(ExprOp::Add, 1); break;
      case '*': ok = binary(ExprOp::Mul, 1); break;
      case '/': ok = binary(ExprOp::Div, 1); break;
      case '-':
        if (operand_expected) {
          ++c;
          ok = push({ExprOp::Negate, false});
        } else {
          ok = binary(ExprOp::Sub, 1);
        }
        break;
      default:
        if (is_mod_operator(b + c)) {
          ok = binary(ExprOp::Mod, 4);
        } else if (!operand_expected) {
          goto end;
        } else {
          ok = term();
          operand_expected = false;
        }
    }
    if (!ok) return false;
  }
end:
  if (operand_expected || parens != 0) return false;
  while (count > 0)
    if (!emit(ops[--count].op)) return false;
  --depth;
  return true;
}

bool Learner::term() {
  if (++depth > kMaxLearnedNesting) return false;
  blanks();
  bool ok = true;
  std::uint32_t v = 0;
  switch (b[c]) {
    case '%': ok = variable(); break;
    case '?': ok = element(); break;
    case '[':  // no blanks after the ']'
      ++c;
      ok = arg() && b[c] == ']';
      ++c;
      break;
    case '+': ok = emit(ExprOp::Number, 0); break;  // no digits; the '+' stays
    case '-':
      ++c;
      ok = digits(v) && emit(ExprOp::Number, static_cast<std::int32_t>(0u - v));
      break;
    default:
      if (is_digit(b[c])) {
        ok = digits(v) && emit(ExprOp::Number, static_cast<std::int32_t>(v));
      } else {
        ok = alias();
      }
  }
  --depth;
  return ok;
}

// `%` and a term naming the variable; the number is checked now when it
// is written out, else when it is evaluated.
bool Learner::variable() {
  ++c;
  int before = site.size;
  if (is_digit(b[c])) {
    std::uint32_t v = 0;
    if (!digits(v) || !emit(ExprOp::Number, static_cast<std::int32_t>(v))) return false;
  } else if (!term()) {
    return false;
  }
  if (site.size == before + 1 && site.steps[before].op == ExprOp::Number) {
    std::int32_t n = site.steps[before].value;
    if (n < 0 || n > 4095) return false;
    site.steps[before].op = ExprOp::Variable;
  } else if (!emit(ExprOp::Indirect)) {
    return false;
  }
  blanks();
  return true;
}

// `?` number [subscript]...: one subscript a dimension is checked when the
// element is read.
bool Learner::element() {
  ++c;
  if (!term()) return false;
  blanks();
  int subscripts = 0;
  while (b[c] == '[') {
    ++c;
    if (!arg() || b[c] != ']') return false;
    ++c;
    blanks();
    ++subscripts;
  }
  if (subscripts == 0 || subscripts > values::kMaxDimensions) return false;
  return emit(ExprOp::Element, -1, static_cast<std::uint8_t>(subscripts));
}

// A numeric alias: its value cannot change while the script is loaded (a
// second definition is refused).
bool Learner::alias() {
  if (!is_word_byte(b[c], true)) return false;
  std::string name;
  while (is_word_byte(b[c], name.empty())) {
    if (name.size() == kMaxToken) return false;
    name.push_back(ascii_lower(b[c++]));
  }
  blanks();
  const std::int32_t* value = values::find_num_alias(e, name);
  return value && emit(ExprOp::Number, *value);
}

// The declaration of array `number`, starting from the one found last.
const values::ArrayDecl* find_array(Engine& e, std::int32_t number, std::int32_t& hint) {
  const auto& arrays = e.vars.arrays;
  if (hint >= 0 && static_cast<std::size_t>(hint) < arrays.size() &&
      arrays[static_cast<std::size_t>(hint)].number == number)
    return &arrays[static_cast<std::size_t>(hint)];
  auto it = e.vars.array_index.find(number);
  if (it == e.vars.array_index.end()) return nullptr;
  hint = it->second;
  return &arrays[static_cast<std::size_t>(hint)];
}

bool read_element(Engine& e, ExprStep& step, std::int32_t* stack, int& top) {
  int k = step.subscripts;
  top -= k;
  const std::int32_t* subscripts = stack + top;
  const values::ArrayDecl* a = find_array(e, stack[top - 1], step.value);
  if (!a || a->largest.size() != static_cast<std::size_t>(k)) return false;
  std::int64_t offset = 0;
  for (int i = 0; i < k; ++i) {
    std::int32_t v = subscripts[i];
    if (v < 0 || v > a->largest[static_cast<std::size_t>(i)]) return false;
    offset += v * a->stride[static_cast<std::size_t>(i)];
  }
  stack[top - 1] = a->elements[static_cast<std::size_t>(offset)];
  return true;
}

// `?a[%v]`, the element of a loop over an array: read_element's steps
// without the stack.
bool one_element(Engine& e, ExprSite& site, std::int32_t& out) {
  const values::ArrayDecl* a = find_array(e, site.steps[0].value, site.steps[2].value);
  return a && values::one_dim_element(*a, e.vars.num[static_cast<std::size_t>(site.steps[1].value)], out);
}

// a := a op b for the binary steps; false where the text reader reports.
inline bool binary(ExprOp op, std::int32_t& a, std::int32_t b) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  auto ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
  switch (op) {
    case ExprOp::Add: a = static_cast<std::int32_t>(ua + ub); return true;
    case ExprOp::Sub: a = static_cast<std::int32_t>(ua - ub); return true;
    case ExprOp::Mul: a = static_cast<std::int32_t>(ua * ub); return true;
    case ExprOp::Div:
      if (b == 0 || (a == kMin && b == -1)) return false;
      a /= b;
      return true;
    default:  // Mod
      if (b == 0) return false;
      a = b == -1 ? 0 : a % b;
      return true;
  }
}

inline bool is_leaf(const ExprStep& s) { return s.op == ExprOp::Number || s.op == ExprOp::Variable; }
inline bool is_binary(ExprOp op) { return op >= ExprOp::Add; }
inline std::int32_t leaf(const Engine& e, const ExprStep& s) {
  return s.op == ExprOp::Number ? s.value : e.vars.num[static_cast<std::size_t>(s.value)];
}

}  // namespace

bool is_one_element(const ExprSite& site) {
  return site.size == 3 && site.steps[2].op == ExprOp::Element && site.steps[2].subscripts == 1 &&
         site.steps[0].op == ExprOp::Number && site.steps[1].op == ExprOp::Variable;
}

bool evaluate(Engine& e, ExprSite& site, std::int32_t& out) {
  // The usual shapes of loops, without the stack: `%i + 1`, `%a * %b`, `?a[%i]`.
  if (site.size == 3 && is_leaf(site.steps[0]) && is_leaf(site.steps[1]) && is_binary(site.steps[2].op)) {
    std::int32_t a = leaf(e, site.steps[0]);
    if (!binary(site.steps[2].op, a, leaf(e, site.steps[1]))) return false;
    out = a;
    return true;
  }
  if (is_one_element(site)) return one_element(e, site, out);
  std::int32_t stack[kMaxExprSteps];
  int top = 0;
  for (int i = 0; i < site.size; ++i) {
    ExprStep& step = site.steps[i];
    if (step.op == ExprOp::Number) {
      stack[top++] = step.value;
      continue;
    }
    if (step.op == ExprOp::Variable) {
      stack[top++] = e.vars.num[static_cast<std::size_t>(step.value)];
      continue;
    }
    std::int32_t& x = stack[top - 1];
    auto ux = static_cast<std::uint32_t>(x);
    switch (step.op) {
      case ExprOp::Indirect:
        if (x < 0 || x > 4095) return false;
        x = e.vars.num[static_cast<std::size_t>(x)];
        continue;
      case ExprOp::Element:
        if (!read_element(e, step, stack, top)) return false;
        continue;
      case ExprOp::Negate: x = static_cast<std::int32_t>(0u - ux); continue;
      default: break;
    }
    std::int32_t rhs = x;
    --top;
    if (!binary(step.op, stack[top - 1], rhs)) return false;
  }
  if (top != 1) return false;
  out = stack[0];
  return true;
}

void learn(Engine& e, Form form, std::int32_t start, std::int32_t value) {
  ScriptState& s = e.script;
  if (!usable(e, start)) return;
  if (!s.sites.expr) s.sites.expr = std::make_unique<ExprSite[]>(kExprSiteSlots);
  std::int32_t key = key_of(start, form);
  ExprSite& site = *slot_of(s.sites, key);
  if (site.key != key || site.epoch != s.sites.epoch) {
    // First time here: note the offset, read it as text.
    site.key = key;
    site.epoch = s.sites.epoch;
    site.size = 0;
    site.learnable = true;
    return;
  }
  if (site.size != 0 || !site.learnable) return;
  site.learnable = false;
  Learner l{e, s.buffer.data(), start, site};
  bool ok = form == Form::Arg ? l.arg() : l.term();
  std::int32_t check = 0;
  // The steps must stop where the text reader stopped and give its value.
  if (!ok || l.c != s.cursor || !evaluate(e, site, check) || check != value) {
    site.size = 0;
    return;
  }
  site.end = l.c;
}

}  // namespace zephel::core::sites
