/*
 * Keeps the first error of a run with its module, and the incident text that gathers detail lines
 * in string-list element (9, 9) until a box shows it.
 */
#include "core/messages/err_register.h"

#include <string>

#include "core/store/dyn_strings.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"

namespace eng {

Status ErrSetLast(int mode, uint16_t module, Status code, Status result) {
  if (mode == 0) return 0;
  ErrRegister& r = Core().err;
  // Mode 1 keeps only the first error. Later codes leave the register as it is until a mode 2 call
  // overwrites or clears it.
  if (mode == 2 || (r.code == 0 && code >= kStFirstError)) {
    r.code = code;
    r.module = module;
  }
  return result;
}

uint32_t ErrGetLast() {
  const ErrRegister& r = Core().err;
  return uint32_t(r.code) | (uint32_t(r.module) << 16);
}

StrPair ErrSetLastPair(int mode, uint16_t module, Status code, StrPair pair) {
  // The answer is non-zero only when mode is not 0 and code is not 0. Only then does the pair
  // become a failure carrying the code.
  if (ErrSetLast(mode, module, code, code)) return StrFail(code);
  return pair;
}

StrPair ErrIncidentText() { return DynStrGet(sl::kWork, sl::kIncident); }

Status ErrIncident(Status result, StrPair text, bool append) {
  if (!text.ok()) return result;
  StrPair cur = ErrIncidentText();
  if (!append || cur.empty()) {
    DynStrSet(sl::kWork, sl::kIncident, text);
    return result;
  }
  std::string s(cur.view());
  // Drops the newest lines one CR at a time until the old text fits kIncidentLimit. For example a
  // text of 1500 bytes whose last CR is at 1100 is cut to 1100 bytes, then cut again.
  while (s.size() > kIncidentLimit) {
    size_t cr = s.rfind('\r');
    if (cr == std::string::npos) {
      // No line left to drop: keep the oldest part.
      s.resize(kIncidentLimit);
      break;
    }
    s.resize(cr);
  }
  s += "\r\n";
  s.append(text.view());
  // The old part, CR LF and the new text are capped together at kMaxText.
  if (s.size() > kMaxText) s.resize(kMaxText);
  DynStrSet(sl::kWork, sl::kIncident, StrOf(s));
  return result;
}

}  // namespace eng
