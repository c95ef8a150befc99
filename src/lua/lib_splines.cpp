// Interpolation for Lua: a straight line through two points, and natural
// cubic splines through up to 32 points, kept in the spline table.
#include <cmath>

#include "core/engine.h"
#include "lua/host_internal.h"

namespace zephel::lua {

namespace {

// ZPLinear(x0, y0, x1, y1, x) -> y
int linear(Engine&, lua_State* L) {
  for (int i = 1; i <= 5; ++i) need_number(L, i, "ZPLinearの引数が間違っています。y=L1(x0,y0,x1,y1,x)");
  double x0 = lua_tonumber(L, 1), y0 = lua_tonumber(L, 2), x1 = lua_tonumber(L, 3), y1 = lua_tonumber(L, 4),
         x = lua_tonumber(L, 5);
  clear(L);
  // Equal y values win over equal x values.
  if (y0 == y1) {
    lua_pushnumber(L, y0);
    return 1;
  }
  if (x0 == x1) raise(L, "線形補間に失敗しました。不正な値を指定しています。");
  lua_pushnumber(L, (x - x0) * y1 / (x1 - x0) + (x - x1) * y0 / (x0 - x1));
  return 1;
}

// The z values of the natural spline: zero at both ends, the tridiagonal
// system of the inner points solved by elimination.
void solve_spline(Spline& s) {
  const int c = s.count;
  std::array<double, kSplinePoints> h{}, diag{}, rhs{};
  for (int i = 0; i + 1 < c; ++i) h[i] = s.x[i + 1] - s.x[i];
  s.z.fill(0);
  for (int i = 1; i + 1 < c; ++i) {
    diag[i] = 2 * (h[i - 1] + h[i]);
    rhs[i] = (s.y[i + 1] - s.y[i]) / h[i] - (s.y[i] - s.y[i - 1]) / h[i - 1];
  }
  for (int i = 2; i + 1 < c; ++i) {
    double m = h[i - 1] / diag[i - 1];
    diag[i] -= m * h[i - 1];
    rhs[i] -= m * rhs[i - 1];
  }
  for (int i = c - 2; i >= 1; --i) s.z[i] = (rhs[i] - h[i] * s.z[i + 1]) / diag[i];
}

// ZPDefSpline(n, xs, ys)
int def_spline(Engine& e, lua_State* L) {
  constexpr const char* kUsage = "ZPDefSplineの引数が間違っています。ZPDefSpline(num,xarray,yarray)";
  need_number(L, 1, kUsage);
  need_table(L, 2, kUsage);
  need_table(L, 3, kUsage);
  std::int32_t n = int_at(L, 1);
  if (n < 0 || n >= kSplineCount) raise(L, "ZPDefSplineの第一引数（スプライン関数番号）は0～255です。");
  Spline s;
  for (int i = 1; i <= kSplinePoints; ++i) {
    lua_rawgeti(L, 2, i);
    lua_rawgeti(L, 3, i);
    bool both = lua_isnumber(L, -2) && lua_isnumber(L, -1);
    if (both) {
      s.x[s.count] = lua_tonumber(L, -2);
      s.y[s.count] = lua_tonumber(L, -1);
      ++s.count;
    }
    lua_pop(L, 2);
    if (!both) break;
  }
  if (s.count < 2) raise(L, "ZPDefSpline:スプライン補間には２点以上の点を与えてください。");
  clear(L);
  solve_spline(s);
  e.lua.splines[static_cast<std::size_t>(n)] = s;
  return 0;
}

// ZPSpline(n, x) -> y
int spline(Engine& e, lua_State* L) {
  constexpr const char* kUsage = "ZPSplineの引数が間違っています。y=ZPSpline(num,x)";
  need_number(L, 1, kUsage);
  need_number(L, 2, kUsage);
  std::int32_t n = int_at(L, 1);
  double x = lua_tonumber(L, 2);
  // A number outside the table, or a spline never defined, has no points.
  if (n < 0 || n >= kSplineCount || e.lua.splines[static_cast<std::size_t>(n)].count < 2)
    raise(L, "ZPSpline:スプライン関数" + std::to_string(n) + "は定義されていません。");
  const Spline& s = e.lua.splines[static_cast<std::size_t>(n)];
  const int c = s.count;
  if (!(x >= s.x[0] && x <= s.x[c - 1])) raise(L, "ZPSpline：求めたいxが範囲外です。");
  clear(L);
  for (int i = 0; i < c; ++i) {
    if (x == s.x[i]) {
      lua_pushnumber(L, s.y[i]);
      return 1;
    }
    if (i < c - 1 && !(s.x[i] < s.x[i + 1]))
      raise(L, "ZPSpline:xarrayは同じ値を含まない、小さい順にソートされた配列でなければなりません。");
  }
  int lo = 0, hi = c - 1;
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (s.x[mid] < x) lo = mid;
    else hi = mid;
  }
  double h = s.x[lo + 1] - s.x[lo], t = x - s.x[lo];
  double zi = s.z[lo], zn = s.z[lo + 1];
  lua_pushnumber(L, s.y[lo] + t * ((s.y[lo + 1] - s.y[lo]) / h - (2 * zi + zn) * h + t * (3 * zi + (zn - zi) * t / h)));
  return 1;
}

constexpr LibEntry kFunctions[] = {
    {"ZPLinear", entry<linear>},
    {"ZPDefSpline", entry<def_spline>},
    {"ZPSpline", entry<spline>},
};

}  // namespace

std::span<const LibEntry> spline_functions() { return kFunctions; }

}  // namespace zephel::lua
