// The readers of the state files (gloval.sav, envdata, the name logs,
// kidoku.dat): any bytes read in bounds, and what they read writes back and
// reads the same.
#include <array>
#include <string>

#include "fuzz_common.h"
#include "persistence/state_files.h"

using namespace zephel;

namespace {

void global_save(std::string_view data) {
  // The first two bytes pick the global boundary, as a script's header would.
  if (data.size() < 2) return;
  const int first = (static_cast<unsigned char>(data[0]) << 8 | static_cast<unsigned char>(data[1])) % 4097;
  static std::array<std::int32_t, 4096> num, again_num;
  static std::array<std::string, 4096> str, again_str;
  persistence::decode_global_save(data.substr(2), first, num, str);
  auto bytes = persistence::encode_global_save(num, str, first);
  if (!bytes) return;
  FUZZ_CHECK(bytes->size() < persistence::kGlobalSaveLimit);
  persistence::decode_global_save(*bytes, first, again_num, again_str);
  for (int k = first; k < 4096; ++k) {
    FUZZ_CHECK(num[k] == again_num[k]);
    FUZZ_CHECK(str[k] == again_str[k]);
  }
}

void envdata(std::string_view data) {
  persistence::EnvData d = persistence::decode_envdata(data);
  for (const std::string* s : {&d.font_face, &d.cd_drive, &d.save_dir})
    FUZZ_CHECK(s->size() <= persistence::kMaxEnvString && s->find('\0') == std::string::npos);
  for (std::uint32_t att : {d.voice_att, d.se_att, d.music_att}) FUZZ_CHECK(att <= 100);
  persistence::EnvData back = persistence::decode_envdata(persistence::encode_envdata(d));
  FUZZ_CHECK(back.font_face == d.font_face && back.cd_drive == d.cd_drive && back.save_dir == d.save_dir);
  FUZZ_CHECK(back.fullscreen == d.fullscreen && back.speed_choice == d.speed_choice && back.se_att == d.se_att);
  FUZZ_CHECK(back.auto_wait == (d.auto_wait == 0 ? persistence::kAutoWaitZero : d.auto_wait));
}

void name_log(std::string_view data) {
  std::vector<std::string> names = persistence::decode_name_log(data);
  FUZZ_CHECK(names.size() <= persistence::kMaxLogNames);
  for (const std::string& n : names) FUZZ_CHECK(n.size() <= persistence::kMaxLogName);
  FUZZ_CHECK(persistence::decode_name_log(persistence::encode_name_log(names)) == names);
}

// The bitmap takes what fits, whatever the file's length; the first byte
// picks the bitmap's size.
void read_text(std::string_view data) {
  if (data.empty()) return;
  std::vector<std::uint8_t> bits(static_cast<unsigned char>(data[0]), 0);
  const std::string_view file = data.substr(1);
  persistence::decode_read_text(file, bits);
  for (std::size_t i = 0; i < bits.size(); ++i)
    FUZZ_CHECK(bits[i] == (i < file.size() ? static_cast<std::uint8_t>(file[i]) : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in = fuzz::bytes(data, size);
  global_save(in);
  envdata(in);
  name_log(in);
  read_text(in);
  return 0;
}
