// The state files that outlive a run: when they are read and written.
#include "core/engine.h"
#include "core/error.h"
#include "persistence/save_folder.h"
#include "persistence/state_files.h"
#include "persistence/state_internal.h"
#include "platform/files.h"

namespace zephel::persistence {

namespace {

// envdata names the savedir folder, so it lives outside it.
std::string environment_folder(Engine& e) { return base_save_folder(e); }

// True only when this run has already written the same bytes to this path and the file is still
// there: one deleted in the meantime is written again. A path with no record yet counts as
// changed.
bool unchanged(Engine& e, const std::string& path, const std::string& bytes) {
  auto it = e.persist.written.find(path);
  return it != e.persist.written.end() && it->second == bytes && platform::file_size(path).has_value();
}

// An empty result from the encoder means the values don't fit the save's limit.
void save_global_variables(Engine& e) {
  PersistenceState& p = e.persist;
  std::optional<std::string> bytes = encode_global_save(e.vars.num, e.vars.str, e.vars.global_boundary);
  if (bytes) return write_state_file(e, kGlobalSaveFile, std::move(*bytes));
  // The old file stays as it was. The report ends the run, and the
  // shutdown that follows comes here again: it must not report twice.
  if (p.global_save_refused) return;
  // Set before the report, because report_error comes back here through the shutdown before it is
  // done.
  p.global_save_refused = true;
  if (e.shell.shut_down) return shell::message_box(e, "エラー", "セーブデータが大きすぎます");
  core::report_error(e, "エラー", "セーブデータが大きすぎます");
}

}  // namespace

// The record is keyed by full path, so after a change of savedir the same name counts as unwritten
// and goes to the new folder. A failed write leaves the record alone, and the next call tries
// again.
void write_state_file(Engine& e, std::string_view name, std::string bytes) {
  std::optional<std::string> path = save_file_path(e, name);
  if (!path || unchanged(e, *path, bytes)) return;
  if (write_save_file(e, name, bytes)) e.persist.written[*path] = std::move(bytes);
}

std::optional<std::string> read_environment_file(Engine& e) {
  return platform::read_file(environment_folder(e) + "/" + kEnvironmentFile);
}

void write_environment_file(Engine& e, std::string bytes) {
  std::string folder = environment_folder(e);
  std::string path = folder + "/" + kEnvironmentFile;
  if (unchanged(e, path, bytes)) return;
  if (!platform::is_directory(folder) && !platform::make_directories(folder)) return;
  if (platform::write_file_atomic(path, bytes)) e.persist.written[path] = std::move(bytes);
  e.files.invalidate();
}

// An empty bitmap is skipped, which leaves an earlier read-text file as it was. The environment is
// the one part that depends on no flag.
void save_persistent_state(Engine& e) {
  PersistenceState& p = e.persist;
  if (!p.kidoku.empty())
    write_state_file(e, kReadTextFile, std::string(reinterpret_cast<const char*>(p.kidoku.data()), p.kidoku.size()));
  if (e.vars.global_save) save_global_variables(e);
  write_environment_file(e, encode_envdata(current_environment(e)));
  if (p.file_log.on) write_state_file(e, kFileLogFile, encode_name_log(p.file_log.names));
  if (p.label_log.on) write_state_file(e, kLabelLogFile, encode_name_log(p.label_log.names));
}

void load_global_variables(Engine& e) {
  std::optional<std::string> bytes = read_save_file(e, kGlobalSaveFile);
  if (!bytes) return values::clear_globals(e);
  decode_global_save(*bytes, e.vars.global_boundary, e.vars.num, e.vars.str);
}

void read_name_logs(Engine& e) {
  PersistenceState& p = e.persist;
  if (p.file_log.on)
    if (std::optional<std::string> bytes = read_save_file(e, kFileLogFile))
      add_logged_names(p.file_log, decode_name_log(*bytes));
  if (p.label_log.on)
    if (std::optional<std::string> bytes = read_save_file(e, kLabelLogFile))
      add_logged_names(p.label_log, decode_name_log(*bytes));
}

void create_read_text_bitmap(Engine& e) {
  std::vector<std::uint8_t>& bits = e.persist.kidoku;
  // Whole bytes only: a script of 100 bytes gets 12, so offsets 0 to 95 have a bit and mark_read
  // reports none for the last four. Zeroed first, so without a file everything counts as unread.
  bits.assign(static_cast<std::size_t>(std::max(e.script.length, 0) / 8), 0);
  if (std::optional<std::string> bytes = read_save_file(e, kReadTextFile)) decode_read_text(*bytes, bits);
}

// Takes the folder alone; apply_environment reads the file again for the other settings. This
// works while save_dir is still empty, since base_save_folder does not look at it.
void read_early_save_dir(Engine& e) {
  if (std::optional<std::string> bytes = read_environment_file(e)) e.persist.save_dir = decode_envdata(*bytes).save_dir;
}

}  // namespace zephel::persistence
