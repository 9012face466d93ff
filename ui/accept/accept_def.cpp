/*
 * Parses an accept definition text into items and their parts, then derives from it each item's
 * label, a short form key, the screen field record for an item, and the values text and filter
 * built from typed raw values. AcceptDefParse is the entry point; the other functions read its
 * AcceptDef by 1-based item index through AcceptItem::Part. AcceptFormKey builds on
 * AcceptItemLabel. AcceptCollectValues scans each item's target with the expression scanner and
 * asks the dictionary whether a field operand is numeric. Scratch texts are used inside local
 * ScratchScope blocks and copied into std::string before each scope ends.
 */
#include "ui/accept/accept_def.h"

#include <algorithm>

#include "core/expr/exp_eval.h"
#include "core/expr/exp_scan.h"
#include "core/messages/msg_catalog.h"
#include "core/store/var_store.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "core/text/str_search.h"
#include "data/dict/dict_query.h"
#include "data/dict/field_ref.h"
#include "data/rules/condition_text.h"

namespace eng {

namespace {

// Upper bound on the storage length of a 'D' field; the display length keeps the full length.
constexpr uint16_t kDateStorage = 8;
// Maximum length of the form key that AcceptFormKey builds.
constexpr size_t kKeyLength = 8;
// Comparison operators in the order of the words of message 0080.
constexpr const char* kLabelOperators[] = {">", "<", "==", ">=", "<=", "<>"};

// Strips blanks and tabs from both ends; an all-blank text gives the empty string because a stops
// at b.
std::string Trimmed(std::string_view v) {
  size_t a = 0, b = v.size();
  while (a < b && (v[a] == ' ' || v[a] == '\t')) ++a;
  while (b > a && (v[b - 1] == ' ' || v[b - 1] == '\t')) --b;
  return std::string(v.substr(a, b - a));
}

// Strips only blanks, and only at the right end; tabs and leading blanks stay.
std::string RightTrimmed(std::string_view v) {
  size_t b = v.size();
  while (b > 0 && v[b - 1] == ' ') --b;
  return std::string(v.substr(0, b));
}

// The position of a text outside quotes, or npos.
size_t FindOutsideQuotes(const std::string& s, std::string_view what) {
  // While inside a quoted run, quote holds its opening character and every character is skipped
  // until the same one closes it. So in "'x/ROW=1'/ROW=2" only the second "/ROW=" is found.
  char quote = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (StrIsQuote(c)) {
      quote = c;
      continue;
    }
    // A tail shorter than what compares unequal, so a partial match at the end is never reported.
    if (s.compare(i, what.size(), what) == 0) return i;
  }
  return std::string::npos;
}

// Reads the digits starting at from and stops at the first non-digit. No digit gives 0. The value
// is capped at 0xFFFF at each step, so a long digit run cannot wrap: "/ROW=12x" read from 5 gives
// 12.
uint16_t NumberAt(const std::string& s, size_t from) {
  uint32_t v = 0;
  for (size_t i = from; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min<uint32_t>(v * 10 + (s[i] - '0'), 0xFFFF);
  return static_cast<uint16_t>(v);
}

// A field reference is an unquoted part that contains '{'.
bool IsFieldReference(const std::string& part) {
  return !part.empty() && !StrIsQuote(part[0]) && part.find('{') != std::string::npos;
}

// A field reference split into the reference and the operator after "}".
void SplitReference(const std::string& part, std::string& reference, std::string& op) {
  // The last '}' ends the reference: "CUENTA{1}>=" gives "CUENTA{1}" and ">=". Without '}', the
  // whole trimmed part is the reference and op is empty.
  const size_t close = part.rfind('}');
  reference = Trimmed(part.substr(0, close == std::string::npos ? part.size() : close + 1));
  op = close == std::string::npos ? std::string() : Trimmed(part.substr(close + 1));
}

// A failed evaluation gives the empty text. The result is copied out before the scratch scope
// ends.
std::string Evaluated(const std::string& text) {
  ScratchScope scope;
  StrPair v = ExpEvalStr(StrOf(text));
  return v.ok() ? v.str() : std::string();
}

// A zero type is never numeric; any other type is numeric when kCondNumericTypes contains it.
bool NumericType(char type) { return type != 0 && std::string_view(kCondNumericTypes).find(type) != std::string_view::npos; }

}  // namespace

AcceptDef AcceptDefParse(StrPair definition) {
  AcceptDef def;
  // A failed definition reads as the empty text, which gives no items.
  std::string text = definition.ok() ? definition.str() : std::string();
  // The ';' form is taken only when the text has no ':' at all. A text with both keeps its ';'
  // unchanged.
  if (text.find(':') == std::string::npos && text.find(';') != std::string::npos)
    std::replace(text.begin(), text.end(), ';', ':');
  // The first " /" splits items from options. With npos, substr keeps the whole text as items and
  // the options stay empty.
  const size_t slash = text.find(" /");
  def.items_text = text.substr(0, slash);
  def.options = slash == std::string::npos ? std::string() : text.substr(slash + 2);
  ScratchScope scope;
  StrPair items = StrOf(def.items_text);
  // An empty items text yields zero items rather than one empty item.
  const uint16_t count = def.items_text.empty() ? 0 : StrItemCount(items, ',');
  for (uint16_t i = 1; i <= count; ++i) {
    AcceptItem item;
    std::string whole = StrItem(items, ',', i).str();
    // Searching outside quotes keeps a quoted label that contains "/ROW=" or "/COL=" intact.
    const size_t row = FindOutsideQuotes(whole, "/ROW=");
    const size_t col = FindOutsideQuotes(whole, "/COL=");
    if (row != std::string::npos) item.row = NumberAt(whole, row + 5);
    if (col != std::string::npos) item.column = NumberAt(whole, col + 5);
    // Whichever tail comes first cuts the text: "'A:':'N5'/COL=10/ROW=3" keeps "'A:':'N5'". When
    // neither tail is present, min gives npos and the whole item is kept.
    item.text = whole.substr(0, std::min(row, col));
    StrPair t = StrOf(item.text);
    // Parts after the fifth are ignored.
    const uint16_t parts = std::min<uint16_t>(StrItemCount(t, ':'), 5);
    for (uint16_t k = 1; k <= parts; ++k) item.parts.push_back(Trimmed(StrItem(t, ':', k).view()));
    // Every item has at least one part, so an empty item is handled as a one-part item downstream.
    if (item.parts.empty()) item.parts.emplace_back();
    def.items.push_back(std::move(item));
  }
  return def;
}

AcceptLabel AcceptItemLabel(const AcceptDef& def, size_t i) {
  AcceptLabel label;
  // An index out of range gives the default label: empty and not placed.
  if (i < 1 || i > def.items.size()) return label;
  const std::string part = def.items[i - 1].Part(1);
  if (IsFieldReference(part)) {
    std::string reference, op;
    SplitReference(part, reference, op);
    // The text before '{' is the fallback name. It is replaced by the dictionary name only when
    // the reference resolves to a field.
    std::string name = reference.substr(0, reference.find('{'));
    {
      ScratchScope scope;
      DictFieldRefResult r = DictFieldRef(StrOf(reference));
      if (r.status == kOk && r.field) name = DictFieldName(r.file, r.field).str();
    }
    // The default operators apply to items 1 and 2 only. For example, item 1 "CUENTA{1}" is
    // labelled as ">=".
    if (op.empty() && i <= 2) op = i == 1 ? ">=" : "<=";
    // The operator's index k in kLabelOperators selects word k+1 of message 0080. An operator
    // missing from the table adds no words but still gets the ":".
    for (uint16_t k = 0; k < 6; ++k) {
      if (op != kLabelOperators[k]) continue;
      ScratchScope scope;
      name += StrItem(MsgText("0080"), ',', static_cast<uint16_t>(k + 1)).str();
    }
    label.shown = name + ":";
    return label;
  }
  // Only a label that starts with a quote is evaluated; any other label is shown as written.
  std::string shown = !part.empty() && StrIsQuote(part[0]) ? Evaluated(part) : part;
  // A placement prefix sets the row from the digits after '{'. The column comes from the digits
  // after the first comma following '{', provided that comma comes before '}'. "{3,10}Name" gives
  // row 3, column 10 and shows "Name"; "{3}Name" gives column 0.
  const size_t close = shown.rfind('}');
  if (close != std::string::npos) {
    const size_t open = shown.find('{');
    const size_t comma = shown.find(',', open == std::string::npos ? 0 : open);
    if (open != std::string::npos && open < close) {
      label.placed = true;
      label.row = NumberAt(shown, open + 1);
      label.column = comma != std::string::npos && comma < close ? NumberAt(shown, comma + 1) : 0;
    }
    // The text after the last '}' is kept even when there is no '{', in which case the label is
    // not placed.
    shown = shown.substr(close + 1);
  }
  label.shown = shown;
  return label;
}

std::string AcceptFormKey(const AcceptDef& def) {
  ScratchScope scope;
  // The pieces are counted by ':' over the whole items text, not per item, so they can outnumber
  // the items.
  const uint16_t pieces = def.items_text.empty() ? 0 : StrItemCount(StrOf(def.items_text), ':');
  // For example, 3 pieces give k = 8 / 3 = 2, so two characters are taken from each of labels 1 to
  // 3. More than 8 pieces would give 0, which is raised to 1.
  size_t k = pieces ? kKeyLength / pieces : 0;
  if (k == 0) k = 1;
  std::string key;
  // Because pieces * k never exceeds 8 unless k was raised to 1, and the length check then stops
  // the loop, the key never exceeds 8 characters.
  for (size_t i = 1; i <= pieces && key.size() < kKeyLength; ++i) {
    // Pieces beyond the number of items contribute nothing.
    if (i > def.items.size()) continue;
    key += AcceptItemLabel(def, i).shown.substr(0, k);
  }
  return key;
}

ScreenFieldDesc ScreenFieldFromAcceptItem(const AcceptItem& item, uint16_t row, uint16_t column) {
  ScreenFieldDesc f;
  f.row = row;
  f.column = column;
  char type = 'A';
  uint16_t length = 0;
  // A one-part item is read as a field reference. Otherwise the type defaults to 'A' and the
  // length to 0 unless the type part says otherwise.
  if (item.parts.size() == 1) {
    std::string reference, op;
    SplitReference(item.parts[0], reference, op);
    ScratchScope scope;
    DictFieldRefResult r = DictFieldRef(StrOf(reference));
    // On failure the record keeps type 'A' and length 0 and carries the status; AcceptWinSelect
    // stops on it.
    if (r.status != kOk) {
      f.status = r.status;
    } else {
      // A zero dictionary type falls back to 'A'. A reference that resolves without a field gets
      // length 0.
      type = r.desc.type ? r.desc.type : 'A';
      length = r.field ? DictFieldLength(r.file, r.field) : 0;
    }
  } else {
    // The evaluated type part gives the type letter from its first character and the length from
    // the digits after it: "A10" gives 'A' and 10. An empty result keeps 'A' and 0.
    const std::string t = Evaluated(item.Part(2));
    if (!t.empty()) type = t[0];
    length = NumberAt(t, 1);
    // For 'V', the number is passed to VarGetScreenField. On success it supplies the type and the
    // length, and a negative number gives 0. On failure the type stays 'V'.
    if (type == 'V') {
      VarScreenField v = VarGetScreenField(length);
      if (v.status == kOk) {
        type = v.first;
        length = v.number < 0 ? 0 : static_cast<uint16_t>(v.number);
      }
    }
  }
  f.type = type;
  f.display_len = length;
  f.width = length;
  // For example, a 'D' of length 10 displays 10 characters and stores 8.
  f.storage_len = type == 'D' ? std::min<uint16_t>(length, kDateStorage) : length;
  return f;
}

AcceptCollected AcceptCollectValues(const AcceptDef& def, const std::vector<std::string>& raw) {
  AcceptCollected out;
  // The loop stops at the first failing item.
  for (size_t i = 0; i < def.items.size() && out.status == kOk; ++i) {
    const AcceptItem& item = def.items[i];
    ScratchScope scope;
    // Part 3 is the target when given; otherwise the label part, which for a field reference is
    // the reference itself.
    std::string target_text = item.Part(3).empty() ? item.Part(1) : item.Part(3);
    StrPair prepared = ExpPrepare(StrOf(target_text));
    if (!prepared.ok()) {
      out.status = StrError(prepared);
      break;
    }
    // Only the first token of the target is inspected; its operator and flags decide the
    // comparison and the operand kind.
    ExpToken tok = ExpNextToken(prepared, 0);
    if (tok.status != kOk) {
      out.status = tok.status;
      break;
    }
    // An empty target fails the whole collection.
    if (tok.Empty()) {
      out.status = kStDataError;
      break;
    }
    const std::string operand = tok.Operand(prepared).str();
    // This test relies on the comparison operators running contiguously from kOpGt to kOpNe.
    const bool compares = tok.op >= kOpGt && tok.op <= kOpNe;
    bool text_operand = (tok.flags & kExpText) != 0;
    if (tok.flags & kExpField) {
      DictFieldRefResult r = DictFieldRef(StrOf(operand));
      // A field operand is text unless the dictionary resolves it to a numeric type. An unresolved
      // field therefore counts as text.
      text_operand = !(r.status == kOk && NumericType(r.desc.type));
    }
    // Raw values missing at the end count as empty.
    const std::string value_raw = i < raw.size() ? raw[i] : std::string();
    std::string assign = item.Part(5);
    // A plain variable target with no comparison is assigned implicitly. Fields, array calls and
    // function calls are not. The assignment receives the raw, untrimmed value.
    if (assign.empty() && !compares && (tok.flags & kExpVariable) && !(tok.flags & (kExpField | kExpArrayCall | kExpFnCall)))
      assign = operand;
    if (!assign.empty()) out.assignments.push_back({assign, value_raw});
    const std::string value = text_operand ? RightTrimmed(value_raw) : value_raw;
    StrPair quoted = StrQuote(StrOf(value));
    if (!quoted.ok()) {
      out.status = StrError(quoted);
      break;
    }
    // Each value is quoted and the values are joined by commas in item order, so value i stays at
    // position i.
    if (i) out.values += ',';
    out.values.append(quoted.view());
    // A blank value adds no condition, so an empty field leaves that target unrestricted.
    if (!compares || RightTrimmed(value).empty()) continue;
    std::string literal;
    if (text_operand) {
      // The raw value with its blanks goes into a text literal.
      StrPair lit = CondQuoteValue(StrOf(value_raw));
      if (!lit.ok()) {
        out.status = StrError(lit);
        break;
      }
      literal = lit.str();
    } else {
      // A numeric value is trimmed and must pass CondCheckNumber; an expression typed into the
      // field is refused instead of being pasted into the filter.
      literal = Trimmed(value);
      if (Status s = CondCheckNumber(StrOf(literal))) {
        out.status = s;
        break;
      }
    }
    if (!out.filter.empty()) out.filter += "&&";
    // For example, target "CUENTA{1}>=" with the numeric value " 100" adds "CUENTA{1}>=100",
    // joined to earlier conditions by "&&".
    out.filter += target_text + literal;
  }
  // On any failure all three outputs are cleared, so the caller sees only the status.
  if (out.status != kOk) {
    out.values.clear();
    out.filter.clear();
    out.assignments.clear();
  }
  return out;
}

}  // namespace eng
