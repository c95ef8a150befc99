// CP932 <-> UTF-8 through glibc iconv. Script text is never converted; this
// serves only text that leaves the engine (window title, --text-out, file
// names) and glyph lookup.
#include "platform/text_convert.h"

#include <iconv.h>

#include <cerrno>

namespace zephel::platform {

namespace {

// Converts as much as iconv accepts; on a byte it rejects, writes
// `replacement` and steps over `skip` input bytes.
std::string convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, std::size_t skip) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.reserve(in.size() * 3 / 2 + 8);
  char buf[4096];
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  while (left > 0) {
    char* dst = buf;
    std::size_t room = sizeof buf;
    std::size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    if (r == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a cut-off sequence): replace and go on.
      out.append(replacement);
      std::size_t step = skip;
      if (step == 0) {  // one whole UTF-8 sequence
        auto lead = static_cast<unsigned char>(*src);
        step = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      }
      if (step > left) step = left;
      src += step;
      left -= step;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

// One conversion without replacements, through a descriptor kept open: a
// directory listing converts many names.
std::optional<std::string> convert_exact(iconv_t& cd, const char* to, const char* from, std::string_view in) {
  if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  char buf[1024];
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  while (left > 0) {
    char* dst = buf;
    std::size_t room = sizeof buf;
    std::size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return std::nullopt;
    // A character iconv could only approximate counts as not convertible.
    if (r != static_cast<std::size_t>(-1) && r > 0) return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<std::string> cp932_to_utf8_exact(std::string_view cp932) {
  thread_local iconv_t cd = reinterpret_cast<iconv_t>(-1);
  return convert_exact(cd, "UTF-8", "CP932", cp932);
}

std::optional<std::string> utf8_to_cp932_exact(std::string_view utf8) {
  thread_local iconv_t cd = reinterpret_cast<iconv_t>(-1);
  return convert_exact(cd, "CP932", "UTF-8", utf8);
}

std::string cp932_to_utf8(std::string_view cp932) {
  return convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", 1);
}

std::string utf8_to_cp932(std::string_view utf8) {
  // Skip a whole UTF-8 sequence that has no CP932 form.
  return convert("CP932", "UTF-8", utf8, "?", 0);
}

}  // namespace zephel::platform
