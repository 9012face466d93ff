/*
 * Reads window-definition lines and module parameters. WinDefParse splits a line into its record,
 * and WinDefFilePath finds a definition file along the application folder setting. The Parm
 * functions read a parameter from the top module-parameter string, falling back to a program
 * variable of the same name. WinDefApplyScreenSize uses SCREENSIZE to resize the grid and set its
 * margins. Each function opens a ScratchScope, keeping only its result.
 */
#include "ui/windows/win_def.h"

#include "core/expr/exp_eval.h"
#include "core/files/def_lines.h"
#include "core/files/folders.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/store/var_store.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "core/text/str_keys.h"
#include "core/text/str_search.h"

namespace eng {

namespace {

int16_t ItemNumber(StrPair line, uint16_t n) { return StrToInt(StrUnquote(StrTrim(StrItem(line, ',', n), 3))); }

bool Holds(StrPair text, char c) { return StrFindChar(text, c, true) != kNotFound; }

// The parameter's value when the text names it; found says whether it did.
StrPair KeyValue(StrPair text, StrPair name, bool& found) {
  found = StrKeyLocate(text, name, kKeyRaw).found();
  if (!found) return StrOf("");
  return StrKeyGetMode(text, name, Holds(name, '%') ? kKeyRaw : kKeyUnquoted);
}

}  // namespace

WinDefRecord WinDefParse(StrPair line) {
  ScratchScope scope;
  WinDefRecord r;
  StrPair first = StrItem(line, ',', 1);
  r.file = StrTrim(StrItem(first, ';', 1), 3).str();
  r.number = static_cast<uint16_t>(ItemNumber(line, 2));
  std::string key = StrTrim(StrItem(first, ';', 2), 3).str();
  // The default key appends item 2's trimmed text, not its number, so "CLI, 03" gives the key
  // "CLI03" while number is 3.
  r.key = key.empty() ? r.file + StrTrim(StrItem(line, ',', 2), 3).str() : key;
  r.columns = static_cast<uint16_t>(ItemNumber(line, 3));
  r.rows = static_cast<uint16_t>(ItemNumber(line, 4));
  r.data_file = static_cast<uint8_t>(ItemNumber(line, 5) & 0xFF);
  r.number6 = StrItemCount(line, ',') <= 5 ? 0xFFFF : static_cast<uint16_t>(ItemNumber(line, 6));
  r.number7 = static_cast<uint8_t>(ItemNumber(line, 7) & 0xFF);
  r.entry = StrItem(line, ',', 8).str();
  r.text9 = StrItem(line, ',', 9).str();
  r.number10 = static_cast<uint16_t>(ItemNumber(line, 10));
  return r;
}

StrPair WinDefFilePath(StrPair name, uint16_t kind) {
  ScratchScope scope;
  if (name.empty()) return scope.Keep(StrOf(""));
  StrPair file = DefFileName(name, kind);
  if (!file.ok()) return scope.Keep(StrOf(""));
  StrPair folders = DynStrGet(sl::kSettings, sl::kAppFolder);
  StrPair found = PathFindFile(folders.ok() ? folders : StrOf(""), file);
  return scope.Keep(found.ok() ? found : StrOf(""));
}

StrPair ParmItemIn(uint16_t parameter, int item, StrPair text) {
  ScratchScope scope;
  StrPair name = ParmName(parameter);
  if (!name.ok() || name.empty()) return scope.Keep(StrOf(""));
  bool found = false;
  StrPair value = KeyValue(text, name, found);
  // The bare name is tried only when kVarAux is not 0.
  if (!found && SysVarGet(kVarAux) != 0) value = KeyValue(text, StrOf(ParmBaseName(parameter)), found);
  if (!found) {
    std::string_view bare = ParmBaseName(parameter);
    value = StrOf("");
    // A name holding '(' is never taken as a variable, and only a declared variable is evaluated.
    // A failed evaluation leaves the value empty.
    if (bare.find('(') == std::string_view::npos) {
      std::string var;
      for (char c : bare)
        if (c != '%') var += c;
      if (VarLookup(StrOf(var)).declared()) {
        StrPair v = ExpEvalStr(StrOf(var));
        if (v.ok()) value = v;
      }
    }
  }
  if (item != 0 && item != -1) value = StrItem(value, ',', static_cast<uint16_t>(item));
  return scope.Keep(value);
}

StrPair ParmItem(uint16_t parameter, int item) {
  // With no module parameters pushed, the lookup runs against an empty string and reaches the
  // variable fallback.
  StrPair top = DynStrCount(sl::kModuleParms) ? DynStrTop(sl::kModuleParms) : StrOf("");
  return ParmItemIn(parameter, item, top.ok() ? top : StrOf(""));
}

int16_t ParmItemInt(uint16_t parameter, int item) {
  ScratchScope scope;
  StrPair v = ParmItem(parameter, item);
  if (v.empty()) return 0;
  return ExpEvalInt(v);
}

int16_t WinDefItemInt(StrPair list, uint16_t n, int16_t fallback) {
  ScratchScope scope;
  StrPair item = StrTrim(StrItem(list, ',', n), 3);
  int16_t v = item.empty() ? 0 : ExpEvalInt(item);
  // An empty item, or one that evaluates to 0, takes the fallback.
  return v ? v : fallback;
}

ScreenGrid WinDefApplyScreenSize(int columns, int rows) {
  ScratchScope scope;
  StrPair size = ParmItem(kParmScreenSize, 0);
  const int c = WinDefItemInt(size, 1, static_cast<int16_t>(columns));
  const int r = WinDefItemInt(size, 2, static_cast<int16_t>(rows));
  if (c != 0 || r != 0) {
    const ScreenGrid g = WinGridGet();
    WinGridSetSize(c ? c : g.columns, r ? r : g.rows, false);
  }
  const uint16_t count = StrItemCount(size, ',');
  if (count > 2) {
    // Items past the list's end pass -1 so the margin is kept. A SCREENSIZE of "80,25,2" sets the
    // left margin to 2 and passes -1 for the other three. A present but empty item gives 0
    // instead.
    auto margin = [&](uint16_t n) { return n <= count ? WinDefItemInt(size, n, 0) : -1; };
    WinGridSetMargins(margin(3), margin(4), margin(5), margin(6));
  }
  return WinGridGet();
}

}  // namespace eng
