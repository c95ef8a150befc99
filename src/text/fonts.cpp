// The font menu's list of installed faces.
#include <algorithm>

#include "core/engine.h"
#include "platform/font.h"
#include "platform/text_convert.h"

namespace zephel::text {

namespace {

constexpr std::size_t kMaxMenuFaces = 180;

}  // namespace

std::vector<std::string> installed_font_faces() {
  std::vector<std::string> faces;
  for (const std::vector<std::string>& names : platform::japanese_fixed_pitch_faces()) {
    // The first name that survives the trip to the script's code page, so
    // that choosing it finds the same face again.
    for (const std::string& name : names) {
      std::string cp932 = platform::utf8_to_cp932(name);
      if (name.empty() || name[0] == '@' || platform::cp932_to_utf8(cp932) != name) continue;
      if (std::find(faces.begin(), faces.end(), cp932) == faces.end()) faces.push_back(cp932);
      break;
    }
  }
  std::sort(faces.begin(), faces.end());
  if (faces.size() > kMaxMenuFaces) faces.resize(kMaxMenuFaces);
  return faces;
}

}  // namespace zephel::text
