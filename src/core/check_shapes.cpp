// The argument shapes `zephel check` reads, for the commands games use most.
// The command table declares no argument kinds, so this table gives them;
// each row follows the form its handler reads (the comment above each
// cmd_ function). Commands with alternative forms (`trap *l | off`) are left
// out rather than guessed.
#include "core/check.h"

#include <array>

namespace zephel::core {

namespace {

// e: the effect that ends most screen commands, `n[, ms[, "rule"]]`.
#define EFFECT "i[,i[,s]]"

struct ShapeRow {
  std::string_view word, shape;
};

constexpr ShapeRow kShapes[] = {
    {"add", "v,a"},
    {"amsp", "i,i,i[,i]"},
    {"bg", "c," EFFECT},
    {"bgm", "s"},
    {"btn", "i,i,i,i,i,i,i"},
    {"caption", "s"},
    {"cl", "w," EFFECT},
    {"cmp", "v,s,s"},
    {"csp", "i"},
    {"dec", "v"},
    {"delay", "i"},
    {"dwave", "i,s"},
    {"dwaveloop", "i,s"},
    {"effect", "i,i[,i[,s]]"},
    {"exbtn", "i,i,s"},
    {"getmousepos", "v,v"},
    {"gettimer", "v"},
    {"gosub", "l"},
    {"goto", "l"},
    {"inc", "v"},
    {"itoa", "v,i"},
    {"ld", "w,s," EFFECT},
    {"len", "v,s"},
    {"locate", "i,i"},
    {"lsp", "i,s,i,i[,i]"},
    {"lsph", "i,s,i,i[,i]"},
    {"mid", "v,s,i,i"},
    {"mov", "v,a"},
    {"mp3", "s"},
    {"msp", "i,i,i[,i]"},
    {"numalias", "w,i"},
    {"print", EFFECT},
    {"quake", "i,i"},
    {"rgosub", "l"},
    {"rnd", "v,i"},
    {"select", "s,l[,s,l]*"},
    {"selgosub", "s,l[,s,l]*"},
    {"selnum", "v,s[,s]*"},
    {"setcursor", "i,s,i,i"},
    {"setwindow", "i,i,i,i,i,i,i,i,i,i,i,W"},
    {"setwindow3", "i,i,i,i,i,i,i,i,i,i,i,W"},
    {"spbtn", "i,i"},
    {"stralias", "w,s"},
    {"sub", "v,i"},
    {"tablegoto", "i,l[,l]*"},
    {"textgosub", "l"},
    {"textspeed", "i"},
    {"vsp", "i,i"},
    {"wait", "i"},
    {"wave", "s"},
    {"waveloop", "s"},
};

#undef EFFECT

}  // namespace

std::string_view argument_shape(std::string_view word) {
  for (const ShapeRow& row : kShapes)
    if (row.word == word) return row.shape;
  return {};
}

}  // namespace zephel::core
