// Private to sound/: the movie player behind the movie commands. One movie
// plays at a time; its frames are laid over the window buffer whenever the
// window is presented, its sound plays in the mixer's movie slot at the
// music volume. The clock is the engine's (virtual in headless runs), so a
// headless run shows the same frames at the same times every time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/movie.h"

namespace zephel {
struct Engine;
}

namespace zephel::sound {

struct MoviePlayback {
  std::unique_ptr<platform::MovieVideo> video;
  std::uint32_t audio_voice = 0;  // its voice's id in the movie slot; 0: no sound
};

// Whether the name is a loose file or lies in an archive.
bool movie_found(Engine& e, const std::string& name);

// Opens the movie named in e.sound.movie at its position and starts it
// (frame 0 now, the sound in the mixer). False with `error` filled when it
// cannot be played; nothing is left open then.
bool start_movie(Engine& e, std::string& error);

enum class MovieEnd { Finished, Clicked, Interrupted };

// Runs the window's messages until the movie ends, a left click ends it
// (with `click_stop`), or, with `interruptible`, a reset, load or close is
// asked for.
MovieEnd wait_for_movie(Engine& e, bool click_stop, bool interruptible);

// The movie is over: every frame shown and its sound played out.
bool movie_over(Engine& e);

}  // namespace zephel::sound
