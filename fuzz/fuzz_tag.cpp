// The image-tag parser: any tag parses inside its bytes to a consistent
// result.
#include "fuzz_common.h"
#include "graphics/image_tag.h"

using namespace zephel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const graphics::ParsedTag t = graphics::parse_image_tag(fuzz::bytes(data, size));
  if (t.error != graphics::TagError::None) return 0;
  // The raw input length is compared here, so a tag over kMaxTag has to come back with an error.
  FUZZ_CHECK(size <= graphics::kMaxTag);
  FUZZ_CHECK(t.cells >= 1);
  // An interval of -1 needs one listed interval per cell: four cells, four entries. Any other
  // value leaves the list unchecked.
  FUZZ_CHECK(t.interval != -1 || t.cell_intervals.size() == static_cast<std::size_t>(t.cells));
  FUZZ_CHECK(t.stripe_colours.size() <= static_cast<std::size_t>(graphics::kMaxStripes));
  FUZZ_CHECK(!t.stripes || !t.stripe_colours.empty());
  FUZZ_CHECK(!t.string_image || (!t.string_spec.colours.empty() && t.string_spec.colours.size() <= 11));
  return 0;
}
