// The formats of the files that outlive a run besides the save games: the
// global save (gloval.sav), the environment file (envdata) and the name
// logs (Zprflog.dat, Zprllog.dat). kidoku.dat is the read-text bitmap's
// bytes as they are. Depends on nothing but core/, so tools and the fuzz
// targets read these files without an engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zephel::persistence {

// The global save is built in a work area of this size; a save that would
// reach it is refused.
constexpr std::size_t kGlobalSaveLimit = 204800;
// Names a log keeps, and the bytes of one name read back.
constexpr std::size_t kMaxLogNames = 10000;
constexpr std::size_t kMaxLogName = 511;
// The byte every name byte is XORed with. Names never hold a NUL, and only
// a NUL would scramble to the quote that closes a name, so no name can end
// early when read back.
constexpr std::uint8_t kNameLogKey = 0x22;
// Strings of the environment file longer than this are cut (face names,
// drive and folder names are all short).
constexpr std::size_t kMaxEnvString = 255;
// envdata's automatic-mode wait: 0 is written as this, read back as 0.
constexpr std::uint32_t kAutoWaitZero = 99999;

// ---- gloval.sav: for k from `first` to 4095, %k (u32) then $k (string).

// Nothing when the file would reach kGlobalSaveLimit. A first variable of
// 4096 or more gives the empty file.
std::optional<std::string> encode_global_save(std::span<const std::int32_t> nums,
                                              std::span<const std::string> strs, int first);
// Fills %k and $k from `first` up in the file's order; what the file lacks
// becomes 0 and the empty string.
void decode_global_save(std::string_view bytes, int first, std::span<std::int32_t> nums,
                        std::span<std::string> strs);

// ---- envdata: fourteen fields in this order.

struct EnvData {
  std::uint32_t fullscreen = 0;
  std::uint32_t sound_on = 0;
  std::uint32_t speed_choice = 0;  // 0 slow, 1 normal, 2 fast
  std::uint32_t page_only = 0;
  std::string font_face;           // CP932
  std::uint32_t cd_on = 0;
  std::string cd_drive;
  std::uint32_t voice_att = 0, se_att = 0, music_att = 0;  // 0..100
  std::uint32_t kidoku_mode = 0;
  std::uint32_t duck_music = 0;
  std::string save_dir;
  std::uint32_t auto_wait = 0;     // ms; kAutoWaitZero stands for 0
};

std::string encode_envdata(const EnvData& d);
// Fields the file lacks read as 0 and empty; attenuations past 100 become
// 100 and strings are cut to kMaxEnvString.
EnvData decode_envdata(std::string_view bytes);

// ---- kidoku.dat: the read-text bitmap's bytes, nothing else.

// Fills the bitmap from the file: a file from a shorter script fills its
// start (the new tail stays unread), a longer one is read up to its size.
void decode_read_text(std::string_view bytes, std::span<std::uint8_t> bits);

// ---- name logs: "%d\n", then each name scrambled between double quotes.

std::string encode_name_log(std::span<const std::string> names);
// At most kMaxLogNames names of at most kMaxLogName bytes; a count larger
// than the names present reads the names present.
std::vector<std::string> decode_name_log(std::string_view bytes);

}  // namespace zephel::persistence
