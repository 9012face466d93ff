#include "core/expr/macros.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/expr/exp_eval.h"
#include "core/files/os_services.h"
#include "core/messages/err_register.h"
#include "core/numbers/dec_value.h"
#include "core/start/cmd_line.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_case.h"
#include "core/text/str_keys.h"
#include "core/text/str_search.h"

namespace eng {

namespace {

// The value of a segment's content; a failure pair ends the expansion.
// The result is copied out, so the caller's scratch scope may be released.
StrPair SegmentValue(StrPair content, int flags, StrPair list, std::string* out) {
  if (flags & kMacroLookup) {
    StrPair v = list.len ? StrKeyGet(list, content) : StrPair{};
    if (!v.ok() || v.len == 0) v = CmdValueByName(content);
    if (!v.ok() || v.len == 0) v = SysGetEnv(content);
    if (v.ok() && v.len) {
      out->assign(v.view());
      return StrOf(*out);
    }
  }
  if (content.len && content.ptr[content.len - 1] == '%') {
    out->assign(content.view());
    return StrOf(*out);
  }
  Status s = ExpEvalText(content);
  if (s == 0) {
    StrPair t = DecToText(NumAccValue());
    if (!t.ok()) return t;
    out->assign(t.view());
    if (out->empty() && !(flags & kMacroEmptyZero)) *out = "0";
  } else if (s == 1) {
    out->assign(ScratchTop().view());
  } else {
    return StrFail(s);
  }
  return StrOf(*out);
}

// The last opener before `close` that is not part of an inserted value;
// npos when there is none.
size_t OpenerBefore(const std::string& t, uint16_t close, bool plain,
                    const std::vector<std::pair<size_t, size_t>>& inserted) {
  uint16_t limit = close;
  for (;;) {
    uint16_t at = StrFindLastChar(StrPair{t.data(), limit}, '[', plain);
    if (at == kNotFound) return std::string::npos;
    auto in = std::find_if(inserted.begin(), inserted.end(),
                           [&](const auto& r) { return at >= r.first && at < r.first + r.second; });
    if (in == inserted.end()) return at;
    limit = static_cast<uint16_t>(in->first);
  }
}

// The inserted values after [open, end) was replaced by one of `length`
// bytes: those it replaced are gone, those after it move.
void NoteInserted(std::vector<std::pair<size_t, size_t>>& inserted, size_t open, size_t end, size_t length) {
  std::vector<std::pair<size_t, size_t>> kept;
  for (const auto& r : inserted) {
    if (r.first >= open && r.first < end) continue;
    kept.push_back(r.first >= end ? std::make_pair(r.first - (end - open) + length, r.second) : r);
  }
  if (length) kept.emplace_back(open, length);
  inserted.swap(kept);
}

// The value enclosed in quotes: `q`, or the other quote character when the
// value holds `q`; 163 when it holds both.
Status QuoteValue(std::string& value, char q) {
  const char other = q == '"' ? '\'' : '"';
  if (value.find(q) != std::string::npos) {
    if (value.find(other) != std::string::npos) return kStDataError;
    q = other;
  }
  value = q + value + q;
  return kOk;
}

// Past the bracket segment that opens at t[i] (its closer, nested ones
// counted); i + 1 when it does not close: an opener of no segment is text.
size_t PastSegment(const std::string& t, size_t i) {
  int depth = 0;
  for (size_t j = i; j < t.size(); ++j) {
    if (t[j] == '[') ++depth;
    else if (t[j] == ']' && --depth == 0) return j + 1;
  }
  return i + 1;
}

// A value about to replace the segment [open, end) of t. When the segment
// stands inside a quoted text (the quotes counted from the start of t), a
// value holding that text's quote would end it early and turn the rest of
// the value into expression text: the quoted text then takes the other
// quote character, at both ends, when neither the value nor the rest of the
// text holds that one (segments still to come in it count as their values
// will). 163 when no quote can hold the value.
Status FitInQuotedText(std::string& t, size_t open, size_t end, const std::string& value) {
  char quote = 0;
  size_t start = 0;
  for (size_t i = 0; i < open; ++i) {
    if (quote) {
      if (t[i] == quote) quote = 0;
    } else if (StrIsQuote(t[i])) {
      quote = t[i];
      start = i;
    }
  }
  if (!quote || value.find(quote) == std::string::npos) return kOk;
  const char other = quote == '"' ? '\'' : '"';
  if (value.find(other) != std::string::npos) return kStDataError;
  if (std::string_view(t).substr(start + 1, open - start - 1).find(other) != std::string_view::npos)
    return kStDataError;
  // The rest of the text up to its closing quote (none: to the end).
  size_t close = std::string::npos;
  for (size_t i = end; i < t.size();) {
    if (t[i] == '[') {
      i = PastSegment(t, i);
      continue;
    }
    if (t[i] == quote) {
      close = i;
      break;
    }
    if (t[i] == other) return kStDataError;
    ++i;
  }
  t[start] = other;
  if (close != std::string::npos) t[close] = other;
  return kOk;
}

void TurnEscapes(std::string& t) {
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c == '\\' && i + 1 < t.size() && (t[i + 1] == '{' || t[i + 1] == '}')) {
      char brace = t[i + 1];
      if (i + 2 < t.size() && t[i + 2] == brace) {
        out += '\\';
        out += brace;
        i += 2;
      } else {
        out += brace == '{' ? '[' : ']';
        i += 1;
      }
      continue;
    }
    out += c;
  }
  t.swap(out);
}

}  // namespace

StrPair MacroExpandText(StrPair text, int flags, StrPair list) {
  if (!text.ok()) return text;
  std::string t(text.view());
  std::string held_list(list.ok() ? list.view() : std::string_view());
  bool plain = flags & kMacroInQuotes;
  // The values inserted so far (start, length): their brackets never open
  // or close a segment, unless they are to be expanded again (flag 128).
  std::vector<std::pair<size_t, size_t>> inserted;
  size_t pos = 0;
  uint16_t rescans = 0;
  for (;;) {
    if (pos > t.size()) break;
    // The first closer from the scan position, and the last opener before
    // it anywhere in the text: an outer segment whose inner one was just
    // replaced is found on the next round.
    StrPair whole = StrOf(t);
    uint16_t close = StrFindCharFrom(whole, static_cast<uint16_t>(pos), ']', plain);
    if (close == kNotFound) break;
    size_t open = OpenerBefore(t, close, plain, inserted);
    if (open == std::string::npos) break;
    size_t end = size_t(close) + 1;  // after the "]"
    std::string content = t.substr(open + 1, close - open - 1);
    std::string value;
    {
      ScratchScope scope;
      StrPair v = SegmentValue(StrOf(content), flags, StrOf(held_list), &value);
      if (!v.ok()) return v;
    }
    if (!(flags & kMacroNoTrim)) {
      StrPair trimmed = StrTrim(StrOf(value), 3);
      value.assign(trimmed.view());
    }
    if (flags & kMacroQuote) {
      if (Status s = QuoteValue(value, (flags & kMacroDoubleQuote) ? '"' : '\'')) {
        ErrIncident(s, StrOf(t.substr(open, end - open)), false);
        return StrFail(s);
      }
    }
    // A segment inside a quoted text: the value stays inside it, whatever
    // quotes it holds.
    if (Status s = FitInQuotedText(t, open, end, value)) {
      ErrIncident(s, StrOf(t.substr(open, end - open)), false);
      return StrFail(s);
    }
    if (flags & kMacroRescan) {
      // The value is expanded again at the same place: a value that
      // re-creates its own segment, or an endless chain, must not loop.
      if (value.find(']') != std::string::npos) {
        if (value == t.substr(open, end - open) || ++rescans > kMacroMaxRescans) {
          ErrIncident(kStLoopFailure, StrOf(t.substr(open, end - open)), false);
          return StrFail(kStLoopFailure);
        }
      }
    }
    if (t.size() - (end - open) + value.size() > kMaxText) return StrFail(kStStringTooLong);
    t.replace(open, end - open, value);
    if (!(flags & kMacroRescan)) NoteInserted(inserted, open, end, value.size());
    pos = (flags & kMacroRescan) ? open : open + value.size();
  }
  if (flags & kMacroEscapes) TurnEscapes(t);
  return ScratchText(t);
}

StrPair MacroExpand(StrPair text, int flags) { return MacroExpandText(text, flags, StrPair{}); }

StrPair MacroExpandList(StrPair text, StrPair list) {
  return MacroExpandText(text, kMacroListFlags, list);
}

StrPair MacroFillPlaceholder(StrPair text, StrPair filler) {
  if (!text.ok()) return text;
  if (!filler.ok()) return text;
  StrPair r = StrReplaceAll(text, StrOf("[$]"), filler, true);
  return r.ok() ? r : text;
}

}  // namespace eng
