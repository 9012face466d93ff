/*
 * Bounds-checked access to the runtime's system-variable array: out-of-range numbers read 0, and
 * writes to them are ignored.
 */
#include "core/store/sys_vars.h"

#include "core/store/runtime.h"

namespace eng {

int16_t SysVarGet(SysVar v) { return v < kSysVarCount ? Core().sysvars[v] : 0; }

void SysVarSet(SysVar v, int16_t value) {
  if (v < kSysVarCount) Core().sysvars[v] = value;
}

}  // namespace eng
