// The engine: one aggregate of every subsystem's state, passed by reference.
// Nothing is a hidden global, so a test can build a fresh Engine over a small
// game directory and run it.
#pragma once

#include "archive/lookup.h"
#include "core/messages.h"
#include "core/options.h"
#include "core/script.h"
#include "core/trace.h"
#include "direct/direct.h"
#include "flow/flow.h"
#include "graphics/graphics.h"
#include "interaction/interaction.h"
#include "lua/lua_host.h"
#include "persistence/persistence.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "plugin/plugin.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include "text/text.h"
#include "values/values.h"

namespace zephel {

struct Engine {
  Engine(platform::Platform& p, core::Options o)
      : platform(p), options(std::move(o)), files(options.game_dir) {}
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  platform::Platform& platform;
  core::Options options;
  platform::FileResolver files;

  core::ScriptState script;
  core::DebugState debug;
  core::MessageQueue messages;
  values::VariableState vars;
  flow::FlowState flow;
  shell::ShellState shell;
  graphics::GraphicsState graphics;
  text::TextState text;
  interaction::InteractionState input;
  sound::SoundState sound;
  archive::ArchiveState archive;
  persistence::PersistenceState persist;
  lua::LuaState lua;
  plugin::PluginState plugin;
  direct::DirectState direct;
};

}  // namespace zephel
