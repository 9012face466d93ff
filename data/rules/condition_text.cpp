/*
 * Builds expression-language condition texts from field names, operator numbers and typed values.
 * CondCompare is the core: it picks the operator item, finds the format's third conversion with
 * FindValueSlot, and either turns a quoted slot into a literal from CondQuoteValue or requires a
 * number for a bare slot, then fills the format. CondAndCompare, CondFieldCompare and
 * CondFieldsRange build on it, and CondJoin uses CondStripTrue to drop a leading "1&&" before
 * joining. Results are scratch entries kept past each inner ScratchScope.
 */
#include "data/rules/condition_text.h"

#include <string>
#include <string_view>

#include "core/messages/err_register.h"
#include "core/numbers/num_text.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_case.h"
#include "core/text/str_compare.h"
#include "core/text/str_format.h"
#include "core/text/str_items.h"
#include "core/text/str_search.h"
#include "data/dict/dict_query.h"
#include "data/dict/field_ref.h"

namespace eng {

namespace {

// Room beyond the value's length for the field name, the operator and the format's own text.
constexpr uint16_t kCondRoom = 384;

// Where the format writes its third text argument, the value.
struct ValueSlot {
  bool found = false;
  size_t start = 0;  // the conversion's "%"
  size_t end = 0;    // one past its letter
};

// Counts only s, i and d conversions, skipping "%%", the "-" and "0" flags, width and precision.
// For "%s%s'%s'" the third conversion gives start 5 and end 7.
ValueSlot FindValueSlot(std::string_view format) {
  ValueSlot slot;
  int seen = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < format.size() && (format[j] == '-' || format[j] == '0')) ++j;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j;
    if (j < format.size() && format[j] == '.') {
      ++j;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j;
    }
    // A "%" with nothing after its flags ends the scan, and no slot is found.
    if (j >= format.size()) break;
    char letter = format[j];
    if (letter != 's' && letter != 'i' && letter != 'd') continue;  // copied as it stands
    if (++seen == 3) {
      slot.found = true;
      slot.start = i;
      slot.end = j + 1;
      return slot;
    }
    i = j;
  }
  return slot;
}

StrPair Scratch(const std::string& text) { return ScratchText(text); }

bool NumericType(char type) {
  return type != 0 && std::string_view(kCondNumericTypes).find(type) != std::string_view::npos;
}

// Whether low sorts before high: by their numbers for a numeric field (when
// both are numbers; "9" comes before "10"), else by their text.
bool SortsBefore(StrPair low, StrPair high, char type) {
  // Falls back to text comparison when either side does not pass as a plain number.
  if (NumericType(type) && CondCheckNumber(low) == kOk && CondCheckNumber(high) == kOk)
    return DecFromText(StrTrim(low, 3)) < DecFromText(StrTrim(high, 3));
  return StrCompare(low, high) < 0;
}

}  // namespace

// With at most one quote kind present, StrQuote does the work. Otherwise the value is cut into
// runs that each hold one kind, and each run is wrapped in the other kind: it's "x" becomes ("it's
// "+'"x"').
StrPair CondQuoteValue(StrPair value) {
  if (!value.ok()) return value;
  std::string_view v = value.view();
  bool apos = v.find('\'') != std::string_view::npos;
  bool quote = v.find('"') != std::string_view::npos;
  if (!(apos && quote)) return StrQuote(value);
  // Both quote characters: pieces that each lack one of them, joined by "+".
  std::string out = "(";
  size_t i = 0;
  bool first = true;
  while (i < v.size()) {
    bool has_apos = false, has_quote = false;
    size_t j = i;
    for (; j < v.size(); ++j) {
      bool a = v[j] == '\'', q = v[j] == '"';
      // A piece stops just before a character that would clash with the quote it must use.
      if ((a && has_quote) || (q && has_apos)) break;
      has_apos |= a;
      has_quote |= q;
    }
    if (!first) out += '+';
    first = false;
    char q = has_apos ? '"' : '\'';
    out += q;
    out.append(v.substr(i, j - i));
    out += q;
    i = j;
  }
  out += ')';
  return Scratch(out);
}

// After trimming, an optional sign, then digits with at most one point; at least one digit is
// needed, so "-.5" and "5." pass while "." and "+" fail.
Status CondCheckNumber(StrPair value) {
  if (!value.ok()) return StrError(value);
  std::string_view v = StrTrim(value, 3).view();
  size_t i = 0;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < v.size(); ++i) {
    char c = v[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return kStSyntax;
    }
  }
  return digits ? kOk : Status(kStSyntax);
}

StrPair CondCompare(StrPair field, uint16_t op, StrPair value, StrPair format, StrPair operators) {
  for (StrPair p : {field, value, format, operators})
    if (!p.ok()) return p;
  // This test comes before the op check, so op 0 with an empty value still gives the empty
  // condition.
  if (value.empty()) return ScratchText("");
  if (op == 0) return StrFail(kStDataError);
  ScratchScope scope;
  uint16_t count = StrItemCount(operators, ',');
  // An op above the count takes the last item: op 9 over the default six gives "<>".
  StrPair oper = StrItem(operators, ',', op > count ? count : op);
  std::string fmt(format.view());
  StrPair shown = value;
  ValueSlot slot = FindValueSlot(fmt);
  if (slot.found) {
    // Quoted only when the same quote character sits right before the "%" and right after the
    // letter.
    bool quoted = slot.start > 0 && slot.end < fmt.size() && StrIsQuote(fmt[slot.start - 1]) &&
                  fmt[slot.end] == fmt[slot.start - 1];
    if (quoted) {
      shown = CondQuoteValue(value);
      if (!shown.ok()) return shown;
      // Replaces the four characters "'%s'" (from start-1 through end) with a bare "%s", because
      // CondQuoteValue supplies its own quotes.
      fmt.replace(slot.start - 1, slot.end - slot.start + 2, "%s");
    } else {
      if (Status s = CondCheckNumber(value)) return StrFail(s);
      shown = StrTrim(value, 3);
    }
  }
  // A 20-character value allows 404 characters, capped at kMaxText.
  size_t limit = size_t(shown.len) + kCondRoom;
  if (limit > kMaxText) limit = kMaxText;
  StrPair out = StrFormat(static_cast<uint16_t>(limit), StrOf(fmt), {field, oper, shown});
  if (!out.ok()) return out;
  return scope.Keep(out);
}

StrPair CondAndCompare(StrPair field, uint16_t op, StrPair value, StrPair condition, StrPair join, StrPair format) {
  if (!condition.ok()) return condition;
  if (!join.ok()) return join;
  ScratchScope scope;
  StrPair cmp = CondCompare(field, op, value, format, StrOf(kCondOperators));
  if (!cmp.ok()) return cmp;
  return scope.Keep(StrJoin(condition, join, cmp));
}

bool CondStripTrue(StrPair& condition, StrPair& other) {
  std::string_view prefix = kCondTruePrefix;
  if (!condition.ok() || !condition.view().starts_with(prefix)) return false;
  // No copy is made: the pair now points three characters further into the same text.
  condition = StrPair{condition.ptr + prefix.size(), static_cast<uint16_t>(condition.len - prefix.size())};
  other = StrPair{};
  return true;
}

StrPair CondJoin(StrPair a, StrPair b, StrPair op) {
  for (StrPair p : {a, b, op})
    if (!p.ok()) return p;
  ScratchScope scope;
  // The order matters. When a starts with "1&&", b is emptied and a's remainder is the answer:
  // a="1&&x>1" and b="y<2" give "x>1".
  CondStripTrue(a, b);
  CondStripTrue(b, a);
  if (b.empty()) return scope.Keep(a);
  if (a.empty()) return scope.Keep(b);
  std::string out = "(";
  out.append(a.view());
  out += ')';
  out.append(op.view());
  out += '(';
  out.append(b.view());
  out += ')';
  return scope.Keep(Scratch(out));
}

StrPair CondFieldCompare(StrPair field, uint16_t op, StrPair value, char type) {
  return CondCompare(field, op, value, StrOf(NumericType(type) ? kCondBareFormat : kCondQuotedFormat),
                     StrOf(kCondOperators));
}

StrPair CondFieldsRange(StrPair references, StrPair low, StrPair high) {
  for (StrPair p : {references, low, high})
    if (!p.ok()) return p;
  ScratchScope scope;
  // An invalid item is skipped without leaving its complaint behind.
  std::string incident(ErrIncidentText().view());
  std::string out;
  uint16_t items = StrItemCount(references, ',');
  for (uint16_t i = 1; i <= items; ++i) {
    ScratchScope item_scope;
    StrPair ref = StrTrim(StrItem(references, ',', i), 3);
    DictFieldRefResult r = DictFieldRef(ref);
    // Skips references that fail to parse, that name field 0, or that fail DictCheckField.
    if (r.status || r.field == 0 || DictCheckField(r.file, r.field)) {
      ErrIncident(kOk, StrOf(incident), false);
      continue;
    }
    StrPair name = DictFieldQualName(r.file, r.field);
    if (!name.ok()) return name;
    std::string part;
    // A range needs a high value that sorts after low; an equal or lower high falls back to
    // equality on low. Example: low 5 and high 10 on a numeric field give (name>=5&&name<=10).
    if (!high.empty() && SortsBefore(low, high, r.desc.type)) {
      StrPair from = CondFieldCompare(name, 3, low, r.desc.type);
      if (!from.ok()) return from;
      StrPair to = CondFieldCompare(name, 5, high, r.desc.type);
      if (!to.ok()) return to;
      // An empty low value leaves the upper bound alone.
      part = from.empty() ? to.str() : "(" + from.str() + "&&" + to.str() + ")";
    } else {
      StrPair eq = CondFieldCompare(name, 1, low, r.desc.type);
      if (!eq.ok()) return eq;
      part = eq.str();
    }
    // An empty low in the equality case gives an empty part, which adds nothing to the result.
    if (part.empty()) continue;
    if (!out.empty()) out += "||";
    out += part;
  }
  return scope.Keep(Scratch(out));
}

}  // namespace eng
