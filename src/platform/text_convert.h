#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zephel::platform {

// Invalid input becomes U+FFFD (to UTF-8) or '?' (to CP932); never fails.
std::string cp932_to_utf8(std::string_view cp932);
std::string utf8_to_cp932(std::string_view utf8);

// Exact conversions for matching names: nothing when the input is not valid
// in its encoding or has no form in the other.
std::optional<std::string> cp932_to_utf8_exact(std::string_view cp932);
std::optional<std::string> utf8_to_cp932_exact(std::string_view utf8);

}  // namespace zephel::platform
