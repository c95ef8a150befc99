// Rows of misuse and the report each must give, run through the real
// headless engine: shared by the tables of the data command tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace zephel::values_test {

struct ReportCase {
  const char* body;     // lines after *start
  const char* title;
  const char* message;
};

// Each body in a script of its own, after `*start` and before `end` and
// `after` (labels the bodies may name); each must end with its report.
inline void expect_reports(const std::vector<ReportCase>& cases, const std::string& after = "") {
  for (const ReportCase& c : cases) {
    std::string script = std::string("*define\ngame\n*start\n") + c.body + "\nend\n" + after;
    auto r = testkit::run_script(script);
    EXPECT_EQ(r.status, 2) << script;
    EXPECT_NE(r.err.find(std::string(c.title) + "\n" + c.message + "\n\n"), std::string::npos)
        << script << "\n--- got:\n" << r.err;
  }
}

}  // namespace zephel::values_test
