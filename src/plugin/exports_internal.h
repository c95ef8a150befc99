// Shared by the exported functions: the engine they act on, and the guard
// that keeps the engine's stop (a script error, the end of a run) from
// unwinding through a plug-in's C frames.
#pragma once

#include <optional>

#include "core/stop.h"
#include "graphics/surface.h"
#include "zephel/plugin.h"

namespace zephel {
struct Engine;
}

namespace zephel::plugin {

// The bound engine, or null before any engine started; also null while a
// stop is pending, so that a plug-in's further calls do nothing until it
// returns and the engine goes on stopping.
Engine* exporting_engine();

// Runs `body`; a stop it raises is kept and raised again by rethrow_pending
// once the plug-in has returned.
template <class F>
void guarded(Engine& e, F&& body);

// The record of a surface, as plug-ins see a drawing context.
ZephelSurface surface_record(graphics::DibSurface& s);

// The stop caught by `guarded`, kept until rethrow_pending.
std::optional<core::EngineStop>& pending_stop();

template <class F>
void guarded(Engine&, F&& body) {
  try {
    body();
  } catch (const core::EngineStop& stop) {
    pending_stop() = stop;
  }
}

}  // namespace zephel::plugin
