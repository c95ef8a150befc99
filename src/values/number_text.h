// Numbers read from text, as the data commands read them (atoi, split,
// csvread, inputnum). Depends on nothing, so the file readers and their
// fuzz target use it too.
#pragma once

#include <cstdint>
#include <string_view>

namespace zephel::values {

// The leading decimal number of a text: optional white space and sign,
// then digits; none gives 0. A number beyond the 32-bit range saturates at
// its end instead of overflowing.
std::int32_t leading_int(std::string_view text);

}  // namespace zephel::values
