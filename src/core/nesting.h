// How deep the term readers may nest. Terms hold terms (`[...]`, `%%1`,
// `?1[?1[0]]`, `$%1`, the string tests `(..)` and `[..]`), and each level
// is a few frames of the stack: a nesting that no script writes by hand is
// refused with a report before the stack runs out, also in a sanitizer
// build, whose frames are several times larger.
#pragma once

#include "core/engine.h"
#include "core/readers.h"

namespace zephel::core {

[[noreturn]] void report_too_deep(Engine& e);

// One level of nesting, for as long as the term is being read.
class TermNesting {
 public:
  explicit TermNesting(Engine& e) : depth_(e.script.term_depth) {
    if (++depth_ > kMaxTermNesting) {
      --depth_;
      report_too_deep(e);
    }
  }
  ~TermNesting() { --depth_; }
  TermNesting(const TermNesting&) = delete;
  TermNesting& operator=(const TermNesting&) = delete;

 private:
  int& depth_;
};

}  // namespace zephel::core
