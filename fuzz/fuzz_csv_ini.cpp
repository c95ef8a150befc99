// The CSV and INI readers of the data commands: any bytes read to the end
// in bounded fields, and any INI text answers inside its own bytes.
#include <string>

#include "fuzz_common.h"
#include "values/csv.h"
#include "values/ini.h"
#include "values/number_text.h"

using namespace zephel;

namespace {

void read_csv(std::string_view data) {
  // The first byte picks the kind of each field in turn, as a script's
  // variables would.
  const unsigned kinds = data.empty() ? 0 : static_cast<unsigned char>(data[0]);
  values::CsvReader r;
  r.bytes.assign(data.substr(data.empty() ? 0 : 1));
  std::string field;
  for (unsigned i = 0; !r.at_end; ++i) {
    const std::size_t before = r.pos;
    const bool number = (kinds >> (i % 8)) & 1;
    const bool ok = values::read_csv_field(r, number ? values::FieldKind::Number : values::FieldKind::Text, field);
    FUZZ_CHECK(r.pos <= r.bytes.size());
    FUZZ_CHECK(r.pos > before || r.at_end);
    FUZZ_CHECK(field.size() <= values::kMaxCsvField + 2);
    FUZZ_CHECK(ok == (field.size() <= values::kMaxCsvField));
    if (number) {
      for (char c : field) FUZZ_CHECK(c != ' ' && c != '\t' && c != '\r' && c != ',' && c != '\n');
      values::leading_int(field);
    }
    if (!ok) break;  // the command reports here
  }
  values::leading_int(data);
}

// A section name and a key on the first two lines, the INI text after.
void read_ini(std::string_view data) {
  const std::size_t a = data.find('\n');
  if (a == std::string_view::npos) return;
  const std::size_t b = data.find('\n', a + 1);
  if (b == std::string_view::npos) return;
  const std::string_view text = data.substr(b + 1);
  auto value = values::find_ini_value(text, data.substr(0, a), data.substr(a + 1, b - a - 1));
  if (!value) return;
  FUZZ_CHECK(value->size() <= text.size());
  FUZZ_CHECK(value->find('\n') == std::string::npos);
  FUZZ_CHECK(text.find(*value) != std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in = fuzz::bytes(data, size);
  read_csv(in);
  read_ini(in);
  return 0;
}
