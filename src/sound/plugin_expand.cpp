// Sound decompression plug-ins (soundpressplgin): a file of another format
// is handed to the plug-in registered for its extension, which writes a WAV
// file (MIDI for music) that is then played instead.
#include <algorithm>
#include <cstdio>

#include "archive/lookup.h"
#include "core/engine.h"
#include "platform/files.h"
#include "platform/temp_dir.h"
#include "sound/backend.h"
#include "zephel/plugin.h"

namespace zephel::sound {

namespace {

// The DLL path of the registration for `ext`, or nothing.
std::optional<std::string> plugin_for(const Engine& e, std::string_view ext) {
  for (const std::string& reg : e.archive.sound_plugins) {
    std::size_t bar = reg.find('|');
    if (bar != std::string::npos && reg.compare(0, bar, ext) == 0) return reg.substr(bar + 1);
  }
  return std::nullopt;
}

void tell_failed_once(Engine& e, const std::string& dll, std::string_view ext, const std::string& why) {
  static std::vector<std::string> told;
  if (std::find(told.begin(), told.end(), dll) != told.end()) return;
  told.push_back(dll);
  std::fprintf(stderr, "zephel: the sound plug-in %s for .%.*s files made nothing (%s); those sounds are skipped\n",
               e.platform.to_utf8(dll).c_str(), static_cast<int>(ext.size()), ext.data(), why.c_str());
}

// The source as a real file: the loose file, else a copy of the bytes in
// the private temporary directory (removed afterwards).
std::optional<std::string> source_file(Engine& e, std::string_view name, const Bytes& bytes, bool& copied) {
  copied = false;
  if (auto real = e.files.resolve(name)) return real;
  std::size_t cut = name.find_last_of("\\/");
  copied = true;
  return e.archive.temp.write_new_file(cut == std::string_view::npos ? name : name.substr(cut + 1), *bytes);
}

}  // namespace

Expanded expand_with_plugin(Engine& e, std::string_view name, std::string_view ext, bool midi, Bytes& bytes) {
  auto dll = plugin_for(e, ext);
  if (!dll) return Expanded::NoPlugin;
  std::string why;
  auto expand = reinterpret_cast<ZprExpandProc>(plugin::find_procedure(e, *dll, "expand", &why));
  if (!expand) {
    tell_failed_once(e, *dll, ext, why);
    return Expanded::Failed;
  }
  bool copied = false;
  auto source = source_file(e, name, bytes, copied);
  if (!source || !e.archive.temp.ensure()) {
    tell_failed_once(e, *dll, ext, "no temporary file");
    return Expanded::Failed;
  }
  const std::string dest = e.archive.temp.path() + (midi ? "/Zprtmp.mid" : "/Zprtmp.wav");
  platform::remove_file(dest);  // an earlier sound's output
  expand(source->c_str(), dest.c_str());
  if (copied) platform::remove_file(*source);
  auto out = platform::read_file(dest);
  platform::remove_file(dest);
  plugin::rethrow_pending(e);
  if (!out || out->empty()) {
    tell_failed_once(e, *dll, ext, "no output file");
    return Expanded::Failed;
  }
  bytes = std::make_shared<const std::string>(std::move(*out));
  return Expanded::Done;
}

}  // namespace zephel::sound
