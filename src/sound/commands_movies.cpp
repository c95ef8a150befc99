// Commands of the movie players and the AVI capture.
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "sound/avi_file.h"
#include "sound/backend.h"
#include "sound/movie.h"

namespace zephel {

namespace {

using sound::MovieEnd;

// Where the movie lies unless `position` says otherwise: the whole screen.
void set_movie_file(Engine& e, std::string name) {
  sound::MovieState& m = e.sound.movie;
  m.name = std::move(name);
  m.x = m.y = 0;
  m.width = e.shell.screen_width;
  m.height = e.shell.screen_height;
}

// A file found nowhere: the load error, or nothing with noloaderror.
bool locate(Engine& e, const std::string& name) {
  if (sound::movie_found(e, name)) return true;
  if (sound::quiet_missing(e)) return false;
  sound::report_missing(e, name);
}

// mpegplay and mpegplay2: 1 when the movie played (or was not found with
// noloaderror), 0 when it could not be played.
int play_graph_movie(Engine& e, const std::string& name, bool click_stop) {
  set_movie_file(e, name);
  if (!locate(e, name)) return 1;
  std::string error;
  if (!sound::start_movie(e, error)) return 0;
  sound::MovieState& m = e.sound.movie;
  m.graph = m.shown = true;
  sound::set_movie_playing(e, true);
  sound::wait_for_movie(e, click_stop, true);
  sound::stop_movie(e);
  return 1;
}

struct MovieOptions {
  bool click = false, loop = false, async = false;
};

// ",word" options after the file name of `movie`.
MovieOptions read_movie_options(Engine& e) {
  MovieOptions o;
  sound::MovieState& m = e.sound.movie;
  while (core::comma_follows(e)) {
    core::expect_comma(e);
    std::string word = core::read_token(e);
    if (word == "position" || word == "pos") {
      int* at[] = {&m.x, &m.y, &m.width, &m.height};
      for (int* v : at) {
        core::expect_comma(e);
        *v = core::read_int_arg(e);
      }
    } else if (word == "click") {
      o.click = true;
    } else if (word == "loop") {
      o.loop = true;
    } else if (word == "async") {
      o.async = true;
    } else {
      core::report_error(e, "エラー", "movie命令に与えるパラメータが間違っています。");
    }
  }
  return o;
}

// movie stop: ends the movie that plays in the background.
void stop_form(Engine& e) {
  // With nothing playing the word stays on the line for the run loop.
  if (!e.sound.movie.graph) return;
  if (core::read_token(e) != "stop") core::report_error(e, "エラー", "movie命令への指定が間違っています。");
  sound::stop_movie(e);
}

}  // namespace

// avi "file", click-stop
void cmd_avi(Engine& e) {
  std::string name = core::read_string_arg(e);
  core::expect_comma(e);
  bool click_stop = core::read_int_arg(e) != 0;
  sound::stop_movie(e);
  set_movie_file(e, name);  // the whole screen, whatever its size
  if (!locate(e, name)) return;
  std::string error;
  if (!sound::start_movie(e, error)) core::report_error(e, "AVI Error 1", error);
  e.sound.movie.shown = true;
  sound::wait_for_movie(e, click_stop, false);
  sound::stop_movie(e);
}

// mpegplay "file", click-stop
void cmd_mpegplay(Engine& e) {
  std::string name = core::read_string_arg(e);
  core::expect_comma(e);
  bool click_stop = core::read_int_arg(e) != 0;
  sound::stop_movie(e);
  play_graph_movie(e, name, click_stop);
  e.input.left_click = false;
}

// mpegplay2 %var, "file", click-stop
void cmd_mpegplay2(Engine& e) {
  core::skip_blanks(e);
  if (e.script.here() != '%') core::report_error(e, "構文エラー", "mpegplay2の第一引数は数字変数です。");
  ++e.script.cursor;
  std::int32_t n = core::read_int_term(e);
  if (n < 0 || n >= values::kVariableCount) core::report_error(e, "エラー", "変数番号が範囲外をさしています。");
  core::expect_comma(e);
  std::string name = core::read_string_arg(e);
  core::expect_comma(e);
  bool click_stop = core::read_int_arg(e) != 0;
  sound::stop_movie(e);
  int result = play_graph_movie(e, name, click_stop);
  e.input.left_click = false;
  e.vars.num[static_cast<std::size_t>(n)] = result;
  values::clamp_limited_variables(e);
}

// movie "file"[,pos,x,y,w,h][,click][,loop][,async]  /  movie stop
void cmd_movie(Engine& e) {
  core::skip_blanks(e);
  if (e.script.here() == 's' || e.script.here() == 'S') return stop_form(e);
  std::string name = core::read_string_arg(e);
  sound::stop_movie(e);
  set_movie_file(e, name);
  MovieOptions o = read_movie_options(e);
  if (!locate(e, name)) return;
  std::string error;
  if (!sound::start_movie(e, error)) return;
  sound::MovieState& m = e.sound.movie;
  m.graph = m.shown = true;
  m.loop = o.loop;
  m.background = o.async;
  sound::set_movie_playing(e, true);
  if (o.async) return;  // it plays on until `movie stop`
  for (;;) {
    MovieEnd end = sound::wait_for_movie(e, o.click, true);
    if (end != MovieEnd::Finished || !o.loop || !sound::start_movie(e, error)) break;
  }
  sound::stop_movie(e);  // the window shows the game again at once
  e.input.left_click = false;
}

// swf: accepted; it reads nothing
void cmd_swf(Engine&) {}

// aviwriteopen "file", frames per second, frames
void cmd_aviwriteopen(Engine& e) {
  std::string name = core::read_string_arg(e);
  core::expect_comma(e);
  int rate = core::read_int_arg(e);
  core::expect_comma(e);
  int frames = core::read_int_arg(e);
  sound::close_avi_capture(e);  // a file still open is finished first
  const graphics::DibSurface& d = e.graphics.display;
  auto path = e.files.path_for_writing(name);
  auto w = std::make_unique<sound::AviWriter>();
  if (!path || !w->open(*path, {d.width, d.height, rate, frames}))
    core::report_error(e, "エラー", "書き込み先AVIファイルを開けませんでした。");
  e.sound.avi = std::move(w);
}

// aviwrite frame
void cmd_aviwrite(Engine& e) {
  std::int32_t n = core::read_int_arg(e);
  const graphics::DibSurface& d = e.graphics.display;
  std::string_view pixels(reinterpret_cast<const char*>(d.bits.data()), d.bits.size());
  if (!e.sound.avi || !e.sound.avi->write(n, pixels))
    core::report_error(e, "エラー", "AVIファイルへの書き込みに失敗しました。");
}

// aviwriteclose
void cmd_aviwriteclose(Engine& e) { sound::close_avi_capture(e); }

}  // namespace zephel
