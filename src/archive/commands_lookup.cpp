// Archive settings of the define block.
#include <string>

#include "archive/lookup.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"

namespace zephel {

namespace {

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A directory argument without its trailing separator.
std::string read_directory(Engine& e, const char* too_long) {
  std::string dir = core::read_string_arg(e);
  if (dir.size() > archive::kMaxDirectory) core::report_error(e, "エラー", too_long);
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  return dir;
}

// Registrations are counted as given; one without '|' is kept but never used.
void add_registration(Engine& e, std::vector<std::string>& list, const char* too_many) {
  std::string reg = lower(core::read_string_arg(e));
  if (list.size() >= archive::kMaxRegistrations) core::report_error(e, "エラー", too_many);
  list.push_back(std::move(reg));
}

}  // namespace

// zpa
void cmd_zpa(Engine& e) { e.archive.archive_mode = true; }

// zp2
void cmd_zp2(Engine& e) {
  e.archive.archive_mode = true;
  e.archive.prefix_length += 1;
}

// zp3
void cmd_zp3(Engine& e) {
  e.archive.archive_mode = true;
  e.archive.prefix_length += 2;
}

// zpadir "directory"
void cmd_zpadir(Engine& e) { e.archive.archive_dir = read_directory(e, "ディレクトリが長すぎます。"); }

// addzpadir "directory"
void cmd_addzpadir(Engine& e) { e.archive.second_dir = read_directory(e, "ディレクトリ名が長すぎます"); }

// arc "archive|dll"
void cmd_arc(Engine& e) { add_registration(e, e.archive.archive_plugins, "SPI設定が多すぎます。"); }

// spi "ext|dll"
void cmd_spi(Engine& e) { add_registration(e, e.archive.image_plugins, "SPI設定が多すぎます。"); }

// soundpressplgin "ext|dll"
void cmd_soundpressplgin(Engine& e) {
  add_registration(e, e.archive.sound_plugins, "Sound press plug-in設定が多すぎます。");
}

// noloaderror
void cmd_noloaderror(Engine& e) { e.archive.quiet_missing = true; }

}  // namespace zephel
