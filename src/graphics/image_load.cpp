// LoadImage: the tag, then the file (loose, ZP2, ZPA, extracted), then the
// mask and the colour adjustments.
#include "graphics/image_load.h"

#include <algorithm>

#include "archive/formats.h"
#include "archive/lookup.h"
#include "core/engine.h"
#include "core/error.h"
#include "graphics/decode/decode.h"
#include "graphics/image_internal.h"
#include "persistence/persistence.h"
#include "platform/files.h"

namespace zephel::graphics {

namespace {

// How the search for the file ended.
enum class Found {
  Done,   // decoded (or a decoder failed: the slot may have no bitmap)
  Quiet,  // missing, and missing files are quiet: LoadImage ends at once
};

std::string lower_ext(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  std::string ext(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

bool is_jpeg(const std::string& ext) { return ext == "jpg" || ext == "jpeg"; }

// Formats the engine decodes itself, whatever support files the game ships:
// PNG (once a separate library's) and GIF (once an image plug-in's).
bool is_builtin(const std::string& ext) { return ext == "png" || ext == "gif"; }

void decode_builtin(ImageSlot& slot, std::string_view bytes, const std::string& ext) {
  if (ext == "png") decode::decode_png(bytes, slot.surface, slot.trans_mode == kAlpha, slot.cell_count);
  else decode::decode_gif(bytes, slot.surface);
}

bool quiet(Engine& e) { return e.graphics.jpeg_mode || e.archive.quiet_missing; }

[[noreturn]] void cannot_open(Engine& e, std::string_view name) {
  core::report_error(e, "ロードエラー", "ファイル" + std::string(name) + "を開けません。");
}

void make_blank(ImageSlot& slot) { create_blank_image(slot, 2, 2); }

// Step 1's decoding of a file on disk (loose or extracted).
void decode_file(Engine& e, ImageSlot& slot, const std::string& real_path, std::string_view name,
                 const std::string& ext) {
  auto bytes = platform::read_file(real_path);
  if (!bytes) return;
  DibSurface& s = slot.surface;
  if (is_builtin(ext)) {
    decode_builtin(slot, *bytes, ext);
  } else if (is_jpeg(ext)) {
    if (!decode::decode_picture(*bytes, s)) core::report_error(e, "エラー", "JPEGがロード出来ません。OLEが使えません");
  } else if (ext == "spb") {
    decode::decode_spb(*bytes, s);
  } else if (ext == "bmp") {
    decode::decode_bmp(*bytes, s);
  } else if (std::string dll = image_plugin_dll(e, ext); !dll.empty()) {
    decode_with_plugin(e, dll, real_path, false, s);  // whatever its result, no other is tried
  } else if (!quiet(e)) {
    cannot_open(e, name);
  }
}

// Not found in an archive index: a blank stand-in, quiet, or the message.
Found missing_in_archive(Engine& e, ImageSlot& slot, std::string_view name, const std::string& ext) {
  if (e.graphics.images.blank_missing && (!is_jpeg(ext) || !quiet(e))) {
    make_blank(slot);
    return Found::Done;
  }
  if (quiet(e)) return Found::Quiet;
  core::report_error(e, "エラー", "ZPAアーカイブからファイル" + std::string(name) + "がみつかりません");
}

Found from_zp2(Engine& e, ImageSlot& slot, std::string_view name, const std::string& ext) {
  auto hit = archive::find_zp2_entry(e, name);
  if (!hit) return missing_in_archive(e, slot, name, ext);
  const bool known = is_jpeg(ext) || ext == "bmp" || is_builtin(ext);
  if (!known) core::report_error(e, "エラー", "ZP2形式はBMP,JPEG,PNG以外には対応していません。");
  auto bytes = archive::read_stored(e, *hit);
  if (!bytes) return Found::Done;
  DibSurface& s = slot.surface;
  if (is_jpeg(ext)) {
    if (!decode::decode_picture(*bytes, s)) core::report_error(e, "エラー", "JPEGのロードに失敗しました。");
  } else if (is_builtin(ext)) {
    decode_builtin(slot, *bytes, ext);
  } else {
    decode::decode_bmp(*bytes, s);
  }
  return Found::Done;
}

// The bytes of a ZPA entry as its consumer needs them: LZSS unpacked.
std::optional<std::string> entry_bytes(Engine& e, const archive::ZpaHit& hit) {
  auto stored = archive::read_stored(e, hit);
  if (stored && hit.compression == 2) return archive::lzss_decode_sized(*stored, hit.unpacked_size);
  return stored;
}

// Returns false when the search goes on with extraction.
bool from_zpa(Engine& e, ImageSlot& slot, std::string_view name, const std::string& ext, Found& result) {
  result = Found::Done;
  auto hit = archive::find_archive_entry(e, name);
  const bool picture = is_jpeg(ext) || ext == "bmp" || is_builtin(ext);
  if (!hit) {
    if (!picture) return false;
    result = missing_in_archive(e, slot, name, ext);
    return true;
  }
  DibSurface& s = slot.surface;
  if (!picture) {
    if (std::string dll = image_plugin_dll(e, ext); !dll.empty()) {
      auto stored = archive::read_stored(e, *hit);
      // A reader that fails passes the name on to extraction.
      return stored && decode_with_plugin(e, dll, *stored, true, s);
    }
    if (!quiet(e)) cannot_open(e, name);
    return true;
  }
  if (ext == "bmp") {
    if (hit->compression == 0) core::report_error(e, "エラー", "BMPが圧縮されていません");
    auto stored = archive::read_stored(e, *hit);
    if (!stored) return true;
    if (hit->compression == 1) decode::decode_spb(*stored, s);
    else decode::decode_bmp(archive::lzss_decode_sized(*stored, hit->unpacked_size), s);
    return true;
  }
  auto bytes = entry_bytes(e, *hit);
  if (!bytes) return true;
  if (is_builtin(ext)) {
    decode_builtin(slot, *bytes, ext);
  } else if (!decode::decode_picture(*bytes, s)) {
    // The games' engine retried from a temporary file with the same
    // decoder; the result would be the same, so its message comes at once.
    core::report_error(e, "エラー", "JPEGがロード出来ません。OLEが使えません");
  }
  return true;
}

Found from_extraction(Engine& e, ImageSlot& slot, std::string_view name, const std::string& ext,
                      std::string& temp_file) {
  if (auto path = archive::extract_to_temp_file(e, name)) {
    temp_file = *path;
    decode_file(e, slot, *path, name, ext);
    return Found::Done;
  }
  if (e.graphics.images.blank_missing) {
    make_blank(slot);
    return Found::Done;
  }
  if (quiet(e)) return Found::Quiet;
  cannot_open(e, name);
}

Found find_and_decode(Engine& e, ImageSlot& slot, const std::string& name, std::string& temp_file) {
  const std::string ext = lower_ext(name);
  if (auto path = e.files.resolve(name)) {
    decode_file(e, slot, *path, name, ext);
    return Found::Done;
  }
  if (e.archive.zp2_mode) return from_zp2(e, slot, name, ext);
  if (e.archive.archive_mode) {
    Found result;
    if (from_zpa(e, slot, name, ext, result)) return result;
  }
  return from_extraction(e, slot, name, ext, temp_file);
}

void apply_options(ImageSlot& slot, const ParsedTag& t) {
  if (t.has_mode) slot.trans_mode = t.mode;
  if (t.mode == kSelect) {
    slot.key_red = t.key_red;
    slot.key_green = t.key_green;
    slot.key_blue = t.key_blue;
    slot.key_index = t.key_index;
  }
  slot.cell_count = t.cells;
  slot.interval = t.interval;
  slot.anim_mode = t.anim_mode;
  slot.cell_intervals = t.cell_intervals;
}

[[noreturn]] void report_tag_error(Engine& e, TagError error) {
  switch (error) {
    case TagError::StringColour: core::report_error(e, "エラー", "画像タグ:sの次は色指定#rrggbbです。");
    case TagError::Stripes: core::report_error(e, "エラー", "グラフィックファイルのタグ指定>が間違っています。");
    case TagError::TooManyStripes: core::report_error(e, "エラー", "矩形塗りつぶしの数は32個までです");
    default: core::report_error(e, "タグエラー", "タグの指定がおかしいです。");
  }
}

// LoadImage without the JPEG-mode retry.
void load_once(Engine& e, ImageSlot& slot, std::string_view tag) {
  reset_image(slot);
  slot.tag = std::string(tag.substr(0, std::min<std::size_t>(tag.size(), 511)));
  slot.trans_mode = e.graphics.images.default_mode;
  const ParsedTag t = parse_image_tag(tag);
  if (t.error != TagError::None && !t.error_in_source) report_tag_error(e, t.error);
  if (t.placeholder) {
    create_blank_image(slot, 1, 1);
    slot.trans_mode = kLeftUp;
    slot.tag = std::string(tag);  // the compositor reads the layer number from it
    return;
  }
  apply_options(slot, t);
  if (t.string_image) {
    make_string_image(e, slot, t.string_spec);
    return;
  }
  persistence::log_file(e, t.source);
  std::string temp_file;
  if (t.stripes) {
    if (t.error != TagError::None) report_tag_error(e, t.error);
    make_stripes(slot, t);
  } else {
    if (find_and_decode(e, slot, t.source, temp_file) == Found::Quiet) return;
    if (t.mask) apply_mask(e, slot, t.mask_name);
  }
  // Pictures made here (stripes, stand-ins) keep the tag they came from.
  slot.tag = std::string(tag.substr(0, std::min<std::size_t>(tag.size(), 511)));
  if (!e.graphics.jpeg_mode && !slot.has_bitmap()) core::report_error(e, "エラー", "ロード失敗!");
  if (!temp_file.empty()) archive::remove_temp_file(e, temp_file);
  adjust_colours(e, slot, t);
}

// `.bmp` -> `.jpg`: b, then m, then p, each only after the one before.
std::string jpeg_retry_name(std::string_view tag) {
  std::string out(tag);
  std::size_t i = out.rfind('.');
  if (i == std::string::npos) return out;
  static const char kFrom[] = "bmp", kTo[] = "jpg";
  for (int k = 0; k < 3 && ++i < out.size(); ++k) {
    const char c = out[i], lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower != kFrom[k]) break;
    out[i] = c == lower ? kTo[k] : static_cast<char>(kTo[k] - 'a' + 'A');
  }
  return out;
}

}  // namespace

void load_image(Engine& e, ImageSlot& slot, std::string_view tag) {
  // Reloading the current tag costs nothing: commands that redisplay the
  // same picture rely on it.
  if (slot.tag == tag) {
    slot.current_cell = 0;
    return;
  }
  load_once(e, slot, tag);
  if (!e.graphics.jpeg_mode || slot.has_bitmap()) return;
  const std::string retry = jpeg_retry_name(tag);
  if (retry != slot.tag) load_once(e, slot, retry);
  if (!slot.has_bitmap()) core::report_error(e, "ロードエラー(JPEGMODE)", retry);
}

bool load_bmp_file(Engine& e, std::string_view name, DibSurface& out) {
  out.clear();
  auto path = e.files.resolve(name);
  if (!path) return false;
  if (auto bytes = platform::read_file(*path)) decode::decode_bmp(*bytes, out);
  return true;
}

bool save_bmp_file(Engine& e, std::string_view name, const DibSurface& s) {
  const std::string bytes = decode::encode_bmp(s);
  auto path = e.files.path_for_writing(name);
  if (bytes.empty() || !path) return false;
  const bool ok = platform::write_file_atomic(*path, bytes);
  e.files.invalidate();
  return ok;
}

}  // namespace zephel::graphics
