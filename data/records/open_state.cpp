/*
 * Turns an open-list text into a state of one open-flags byte per dictionary file, applies a state
 * by opening or closing every file, and keeps states nested on a string stack. DataFileOpenState
 * parses, pushes, then applies; "RESTORE" pops and applies the state beneath, so each RESTORE
 * undoes the latest open list.
 */
#include "data/records/open_state.h"

#include <string>
#include <string_view>

#include "core/messages/err_register.h"
#include "core/store/dyn_strings.h"
#include "core/text/cp1252.h"
#include "data/dict/dict_query.h"
#include "data/records/record_layer.h"

namespace eng {

namespace {

// A flags number: decimal digits only, at most 255.
bool ParseFlags(std::string_view t, uint8_t* out) {
  // Four or more characters are refused outright, even "0007", which also keeps v within three
  // digits.
  if (t.empty() || t.size() > 3) return false;
  unsigned v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + unsigned(c - '0');
  }
  if (v > 255) return false;
  *out = uint8_t(v);
  return true;
}

}  // namespace

Status DataFileParseOpenList(StrPair text, std::string* state) {
  if (!text.ok()) return text.len;
  const uint16_t count = DictFileCount();
  std::string out(count, '\0');
  std::string_view rest = text.view();
  // An empty list names no file: every file closed.
  if (rest.find_first_not_of(' ') == std::string_view::npos) {
    *state = std::move(out);
    return kOk;
  }
  for (;;) {
    const size_t comma = rest.find(',');
    const bool last = comma == std::string_view::npos;
    std::string_view item = rest.substr(0, comma);
    const size_t semi = item.find(';');
    std::string_view name = item.substr(0, semi);
    uint16_t f = DictFileByName(StrOf(name));
    if (f == 0 || f > count || !DictFileDefined(f))
      return ErrIncident(kStFileOpening, StrOf("no hay ficheros de datos llamados '" + std::string(name) + "'"), false);
    // Only items before the last default to read-only; explicit flags replace that default whole,
    // so "A;0,B" leaves A closed.
    uint8_t flags = last ? 0 : kOpenReadOnly;
    if (semi != std::string_view::npos && !ParseFlags(item.substr(semi + 1), &flags))
      return ErrIncident(kStSyntax,
                         StrOf("los indicadores de apertura de '" + std::string(name) + std::string(Cp1252("' no son un número de 0 a 255: '")) +
                               std::string(item.substr(semi + 1)) + "'"),
                         false);
    // The current-file bit joins even explicit flags, so "A,B;1" opens B read-only and current.
    if (last) flags |= kOpenCurrent;
    // A file listed twice keeps the byte of its later item.
    out[f - 1] = char(flags);
    if (last) break;
    rest.remove_prefix(comma + 1);
  }
  *state = std::move(out);
  return kOk;
}

Status DataFileApplyOpenState(const std::string& state) {
  for (uint16_t f = DictFileCount(); f >= 1; --f) {
    // Bytes beyond the state's length count as 0, so the empty state RESTORE applies closes every
    // file.
    const uint8_t flags = f - 1u < state.size() ? uint8_t(state[f - 1]) : 0;
    const Status st = flags ? DataFileOpen(f, flags) : DataFileClose(f);
    if (st >= kStFirstError) return st;
  }
  return kOk;
}

Status DataFileOpenState(StrPair text) {
  if (!text.ok()) return text.len;
  if (text.view() == "RESTORE") {
    if (DynStrCount(kOpenStateStack) == 0) return ErrIncident(kStInternal, StrOf("RESTORE"), false);
    if (Status st = DynStrPop(kOpenStateStack)) return st;
    if (DynStrCount(kOpenStateStack) == 0) return DataFileApplyOpenState(std::string());
    return DataFileApplyOpenState(DynStrTop(kOpenStateStack).str());
  }
  std::string state;
  if (Status st = DataFileParseOpenList(text, &state)) return st;
  // The state is pushed before it is applied, so it stays on the stack even when opening fails,
  // and a later RESTORE pops it.
  if (Status st = DynStrPush(kOpenStateStack, StrOf(state))) return st;
  return DataFileApplyOpenState(state);
}

}  // namespace eng
