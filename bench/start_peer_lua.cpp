// The peer of bench_start: what the Lua 5.4 interpreter does to run a script
// file named on its command line (a new state, the standard libraries, the
// file loaded and run), as a program of its own.
#include <lua.hpp>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  lua_State* L = luaL_newstate();
  if (!L) return 1;
  luaL_openlibs(L);
  const int rc = luaL_dofile(L, argv[1]);
  if (rc != LUA_OK) std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
  lua_close(L);
  return rc == LUA_OK ? 0 : 1;
}
