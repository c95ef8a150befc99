// Movies: what the player costs on top of FFmpeg, and what playing one
// takes of a core.
//
// BM_EngineFrame800x600 decodes and converts one frame of a generated
// 800x600 MPEG-4 movie through the engine's decoder (its I/O context on the
// engine's reader, the display format, the frame queue);
// BM_FfmpegFrame800x600 does the same work with FFmpeg alone (its own file
// I/O, decode, one sws_scale to BGR24). The ratio is the engine's overhead
// (aim: under 1.3x).
// BM_Play720pH264TenSeconds plays a 10 s 1280x720 H.264 movie with sound
// headless through `mpegplay`; core_pct is the CPU time of the run over the
// movie's 10 s, the share of one core that playing it in real time takes.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "archive/lookup.h"
#include "core/engine.h"
#include "movie_maker.h"
#include "platform/movie.h"
#include "shell/shell.h"

namespace {

namespace fs = std::filesystem;
using namespace zephel;

const fs::path& work_dir() {
  static const fs::path dir = [] {
    fs::path p = fs::temp_directory_path() / ("zephel_bench_movies_" + std::to_string(std::rand()));
    fs::create_directories(p);
    return p;
  }();
  return dir;
}

std::string make(int w, int h, int frames, const char* container, const char* codec, int tone) {
  movietest::MovieRecipe s;
  s.width = w;
  s.height = h;
  s.fps = 25;
  s.moving = true;
  s.container = container;
  s.video_codec = codec;
  s.audio_codec = "mp2";
  s.tone_hz = tone;
  for (int i = 0; i < frames; ++i) s.colours.push_back(static_cast<std::uint32_t>(0x405060 + i * 0x010203));
  return movietest::make_movie(s);
}

// 100 frames of 800x600, written once.
const fs::path& movie_800() {
  static const fs::path p = [] {
    fs::path f = work_dir() / "m800.avi";
    std::ofstream(f, std::ios::binary) << make(800, 600, 100, "avi", "mpeg4", 0);
    return f;
  }();
  return p;
}

class FileSource final : public platform::MovieSource {
 public:
  explicit FileSource(archive::ResourceStream s) : s_(std::move(s)) {}
  std::size_t read(void* dst, std::size_t n) override { return s_.read(dst, n); }
  bool seek(std::uint64_t pos) override { return s_.seek(pos); }
  std::uint64_t size() const override { return s_.size(); }

 private:
  archive::ResourceStream s_;
};

std::unique_ptr<platform::MovieVideo> open_engine_video() {
  auto s = archive::ResourceStream::from_file(movie_800().string(), 0);
  std::string error;
  return platform::open_movie_video(std::make_unique<FileSource>(std::move(*s)), 800, 600, false, error);
}

void BM_EngineFrame800x600(benchmark::State& state) {
  auto v = open_engine_video();
  std::int64_t ms = 0;
  for (auto _ : state) {
    bool fresh = false;
    const platform::MovieFrame* f = v->frame_at(ms, fresh);
    benchmark::DoNotOptimize(f);
    ms += 40;
    if (v->ended_at(ms)) {
      state.PauseTiming();
      v = open_engine_video();
      ms = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_EngineFrame800x600)->Unit(benchmark::kMillisecond);

// FFmpeg alone: open the file, decode and convert frame after frame.
struct FfmpegPlayer {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* dec = nullptr;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* sws = nullptr;
  int stream = -1;
  std::vector<std::uint8_t> out = std::vector<std::uint8_t>(static_cast<std::size_t>(2400 * 600));

  FfmpegPlayer() {
    avformat_open_input(&fmt, movie_800().c_str(), nullptr, nullptr);
    avformat_find_stream_info(fmt, nullptr);
    const AVCodec* c = nullptr;
    stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &c, 0);
    dec = avcodec_alloc_context3(c);
    avcodec_parameters_to_context(dec, fmt->streams[stream]->codecpar);
    dec->thread_count = 1;
    avcodec_open2(dec, c, nullptr);
  }
  ~FfmpegPlayer() {
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
  }
  bool next() {
    for (;;) {
      if (avcodec_receive_frame(dec, frame) == 0) break;
      if (av_read_frame(fmt, pkt) < 0) return false;
      if (pkt->stream_index == stream) avcodec_send_packet(dec, pkt);
      av_packet_unref(pkt);
    }
    sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), 800,
                               600, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    std::uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
    int stride[4] = {2400, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
    av_frame_unref(frame);
    return true;
  }
};

void BM_FfmpegFrame800x600(benchmark::State& state) {
  auto p = std::make_unique<FfmpegPlayer>();
  for (auto _ : state) {
    if (!p->next()) {
      state.PauseTiming();
      p = std::make_unique<FfmpegPlayer>();
      state.ResumeTiming();
      p->next();
    }
    benchmark::DoNotOptimize(p->out.data());
  }
}
BENCHMARK(BM_FfmpegFrame800x600)->Unit(benchmark::kMillisecond);

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_Play720pH264TenSeconds(benchmark::State& state) {
  fs::path game = work_dir() / "game720";
  fs::create_directories(game);
  std::string bytes = make(1280, 720, 250, "matroska", "libx264", 440);
  if (bytes.empty()) {
    state.SkipWithError("no H.264 encoder");
    return;
  }
  std::ofstream(game / "m.mkv", std::ios::binary) << bytes;
  std::ofstream(game / "0.txt", std::ios::binary) << ";mode800\n*define\ngame\n*start\nmpegplay \"m.mkv\",0\nend\n";
  double cpu = 0;
  for (auto _ : state) {
    core::Options o;
    o.game_dir = game.string();
    o.headless = true;
    platform::HeadlessOptions h;
    std::string error;
    auto platform = platform::make_headless(h, error);
    auto engine = std::make_unique<Engine>(*platform, o);
    double t0 = cpu_seconds();
    int status = shell::run_engine(*engine);
    cpu += cpu_seconds() - t0;
    if (status != 0) {
      state.SkipWithError("the run failed");
      return;
    }
  }
  state.counters["core_pct"] = 100.0 * cpu / static_cast<double>(state.iterations()) / 10.0;
}
BENCHMARK(BM_Play720pH264TenSeconds)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
