#include "core/expr/exp_diagnose.h"

#include <algorithm>
#include <cstdint>

#include "core/builtins/fn_call.h"
#include "core/expr/exp_eval.h"
#include "core/expr/exp_scan.h"
#include "core/messages/err_register.h"
#include "core/store/arrays.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/var_store.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_search.h"

namespace eng {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '#' || c == '.';
}

// The text without its blanks outside quotes, as the evaluator's pieces
// are, with the place in the text of each byte kept.
struct Stripped {
  std::string s;
  std::vector<size_t> at;
};

Stripped Strip(std::string_view t) {
  Stripped out;
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (StrIsQuote(c)) {
      size_t q = t.find(c, i + 1);
      size_t end = q == t.npos ? t.size() : q + 1;
      for (size_t k = i; k < end; ++k) {
        out.s += t[k];
        out.at.push_back(k);
      }
      i = end - 1;
    } else if (!IsBlank(c)) {
      out.s += c;
      out.at.push_back(i);
    }
  }
  return out;
}

// A piece of text shortened for a message.
std::string Short(std::string_view t) {
  if (t.size() <= 24) return std::string(t);
  return std::string(t.substr(0, 21)) + "...";
}

std::string Quoted(std::string_view t) { return "'" + Short(t) + "'"; }

// An unclosed quote, or a parenthesis without its partner.
bool Unbalanced(std::string_view t, ExpDiagnosis& d) {
  std::vector<size_t> open;
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (StrIsQuote(c)) {
      size_t q = t.find(c, i + 1);
      if (q == t.npos) {
        d.cause = std::string(Cp1252("comilla sin cerrar: al texto que empieza aquí le falta su ")) + c + " final";
        d.at = i;
        return true;
      }
      i = q;
    } else if (c == '(') {
      open.push_back(i);
    } else if (c == ')') {
      if (open.empty()) {
        d.cause = std::string(Cp1252("paréntesis sin abrir: este ')' no tiene su '(' antes"));
        d.at = i;
        return true;
      }
      open.pop_back();
    }
  }
  if (open.empty()) return false;
  d.cause = std::string(Cp1252("paréntesis sin cerrar: al '(' de aquí le falta su ')'"));
  d.at = open.back();
  return true;
}

// Two operands with only blanks between them (the evaluator's blank rule).
bool BlankBetween(std::string_view t, ExpDiagnosis& d) {
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (StrIsQuote(c)) {
      size_t q = t.find(c, i + 1);
      if (q == t.npos) return false;
      i = q;
      continue;
    }
    if (!IsBlank(c)) continue;
    size_t j = i;
    while (j < t.size() && IsBlank(t[j])) ++j;
    if (i > 0 && j < t.size() && !ExpIsOperatorChar(t[i - 1]) && !ExpIsOperatorChar(t[j])) {
      size_t b = i;
      while (b > 0 && !IsBlank(t[b - 1]) && !ExpIsOperatorChar(t[b - 1])) --b;
      size_t e = j;
      while (e < t.size() && !IsBlank(t[e]) && !ExpIsOperatorChar(t[e])) ++e;
      d.cause = "falta un operador entre " + Quoted(t.substr(b, i - b)) + " y " + Quoted(t.substr(j, e - j));
      d.at = j;
      return true;
    }
    i = j - 1;
  }
  return false;
}

// A field reference "name{file}" cut in its two parts.
struct FieldRef {
  bool ok = false;
  std::string_view field, file;
};

FieldRef ParseFieldRef(std::string_view piece) {
  FieldRef r;
  size_t open = piece.find('{');
  if (open == piece.npos || piece.empty() || piece.back() != '}') return r;
  r.ok = true;
  r.field = piece.substr(0, open);
  r.file = piece.substr(open + 1, piece.size() - open - 2);
  return r;
}

std::string FileWords(std::string_view file) {
  if (file.empty()) return "el fichero actual";
  return "el fichero " + std::string(file);
}

bool FieldCause(const FieldRef& r, Status status, bool unknown_field, ExpDiagnosis& d) {
  if (status == kStSyntax && unknown_field) {
    d.cause = FileWords(r.file) + " no tiene el campo " + Quoted(r.field);
  } else if (status == kStFileOutBound) {
    bool number = !r.file.empty() && static_cast<unsigned char>(r.file[0]) <= 64;
    d.cause = number ? std::string(Cp1252("no hay fichero de datos número ")) + std::string(r.file)
                     : "no hay ficheros de datos llamados " + Quoted(r.file);
  } else if (status == kStFileNotInit) {
    d.cause = (r.file.empty() ? std::string("el fichero de datos actual") : "el fichero de datos " + std::string(r.file)) +
              std::string(Cp1252(" no está abierto: ábralo antes (FILESEL)"));
  } else {
    return false;
  }
  return true;
}

bool IsVariableName(std::string_view t) {
  if (t.empty() || static_cast<unsigned char>(t[0]) < 'A') return false;
  return std::all_of(t.begin(), t.end(), IsNameChar);
}

// The operator character the stripped text ends with, when it ends with one.
bool EndsWithOperator(const Stripped& s) {
  if (s.s.empty()) return false;
  char c = s.s.back();
  return c != ')' && ExpIsOperatorChar(c);
}

size_t Distance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      size_t same = AsciiUpper(a[i - 1]) == AsciiUpper(b[j - 1]) ? 0 : 1;
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + same});
      diag = up;
    }
  }
  return row[b.size()];
}

}  // namespace

size_t ExpPieceAt(std::string_view text, std::string_view piece, size_t from) {
  if (piece.empty()) return kExpNoPlace;
  Stripped s = Strip(text);
  size_t start = std::lower_bound(s.at.begin(), s.at.end(), from) - s.at.begin();
  size_t k = s.s.find(piece, start);
  return k == std::string::npos ? kExpNoPlace : s.at[k];
}

std::vector<std::string_view> ExpFunctionNames() {
  std::vector<std::string_view> names;
  StrPair stored = DynStrGet(sl::kSettings, sl::kBuiltinNames);
  if (stored.ok() && stored.len) {
    std::string_view list = stored.view();
    size_t start = 0;
    while (start < list.size()) {
      size_t end = list.find('\0', start);
      if (end == list.npos) end = list.size();
      if (end > start) names.push_back(list.substr(start, end - start));
      start = end + 1;
    }
  } else {
    for (const char* n : kFnBuiltinNames) names.emplace_back(n);
  }
  return names;
}

std::string_view ExpClosestWord(std::string_view word, const std::vector<std::string_view>& words) {
  if (word.size() < 2) return {};
  const size_t allowed = word.size() <= 4 ? 1 : 2;
  std::string_view best;
  size_t best_distance = allowed + 1;
  for (std::string_view w : words) {
    size_t dist = Distance(word, w);
    if (dist < best_distance) {
      best = w;
      best_distance = dist;
    }
  }
  return best;
}

namespace {

// Whether the name with its parenthesis ("T#(") is an array that exists.
bool IsArray(std::string_view call) {
  ScratchScope scope;
  const VarRef array = VarLookup(StrOf(call));
  return array.declared() && DimGet(array.index) != nullptr;
}

// The cause for a name written as a call ("NAME(" with its parenthesis)
// that is no function: a name near a function's is a slip of the keys; any
// other is an array, made when first read, and is taken for a function
// written wrong while it holds nothing a procedure stored. Empty otherwise.
std::string UnknownFunction(std::string_view call) {
  std::string_view name = call.substr(0, call.size() - 1);
  if (name.empty() || name[0] == '_' || ExpBuiltinIndex(StrOf(name)) != 0) return {};
  ScratchScope scope;
  std::vector<std::string_view> functions = ExpFunctionNames();
  std::string_view near = ExpClosestWord(name, functions);
  const VarRef array = VarLookup(StrOf(call));
  if (near.empty() && array.declared() && DimGet(array.index) && !DimOnlyZeros(array.index)) return {};
  std::string cause = std::string(Cp1252("función desconocida ")) + Quoted(name);
  if (!near.empty()) cause += std::string(Cp1252(" (¿quería decir ")) + Quoted(near) + "?)";
  return cause;
}

// The first call in the text (its arguments included) of a function that
// does not exist, with its place; empty when there is none.
std::string UnknownCallIn(std::string_view text, size_t* at) {
  ScratchScope scope;
  StrPair prepared = ExpPrepare(StrOf(text), false);
  if (!prepared.ok()) return {};
  std::string found;
  auto walk = [&](auto& self, StrPair t, int depth) -> void {
    uint16_t pos = 0;
    while (pos < t.len && found.empty() && depth < 32) {
      ExpToken tok = ExpNextToken(t, pos);
      if (tok.status) return;
      std::string_view operand = tok.Operand(t).view();
      if ((tok.flags & kExpArrayCall) && !operand.empty() && operand.back() == '(') {
        found = UnknownFunction(operand);
        if (!found.empty()) {
          *at = ExpPieceAt(text, operand);
          return;
        }
      }
      if (tok.args_len) self(self, tok.Args(t), depth + 1);
      if (tok.next <= pos) return;
      pos = tok.next;
    }
  };
  walk(walk, prepared, 0);
  return found;
}

}  // namespace

ExpDiagnosis ExpDiagnoseText(std::string_view text, Status status) {
  ExpDiagnosis d;
  if (Unbalanced(text, d)) return d;
  if (status == kStSyntax && BlankBetween(text, d)) return d;
  d.cause = UnknownCallIn(text, &d.at);
  if (d.cause.empty()) d.at = kExpNoPlace;
  return d;
}

bool ExpTellTextFailure(Status status, std::string_view where, std::string_view text) {
  const ExpDiagnosis d = ExpDiagnoseText(text, status);
  if (d.cause.empty()) return false;
  std::string incident;
  {
    ScratchScope scope;
    StrPair now = ErrIncidentText();
    if (now.ok()) incident.assign(now.view());
  }
  // The evaluator appends the failing part of the text as its last line(s).
  for (;;) {
    size_t start = incident.rfind("\r\n");
    std::string_view last = std::string_view(incident).substr(start == std::string::npos ? 0 : start + 2);
    if (last.empty() || ExpPieceAt(text, last) == kExpNoPlace) break;
    incident.resize(start == std::string::npos ? 0 : start);
  }
  std::string lines = d.cause + "\r\n" + std::string(where) + ": " + std::string(text);
  if (d.at != kExpNoPlace) lines += "\r\n" + std::string(where.size() + 2 + d.at, ' ') + '^';
  ErrIncident(status, StrOf(incident), false);
  ErrIncident(status, StrOf(lines), true);
  return true;
}

ExpDiagnosis ExpDiagnose(std::string_view text, Status status, const std::vector<std::string>& lines,
                         const std::vector<std::string>& pieces) {
  ExpDiagnosis d;
  if (Unbalanced(text, d)) return d;
  if (status == kStSyntax && BlankBetween(text, d)) return d;

  // The first recorded piece of the text is where the evaluation failed;
  // the lines that are no piece of it are the lower layers' own words.
  std::string_view piece;
  std::vector<std::string_view> details;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    const bool recorded_piece = std::find(pieces.begin(), pieces.end(), line) != pieces.end();
    size_t at = recorded_piece ? ExpPieceAt(text, line) : kExpNoPlace;
    if (!recorded_piece) {
      details.push_back(line);
    } else if (at != kExpNoPlace && piece.empty()) {
      piece = line;
      d.at = at;
    }
  }
  for (std::string_view detail : details) {
    // The dictionary's word for a field it does not know: "Field:" and the reference.
    if (detail.substr(0, 6) != "Field:") continue;
    FieldRef r = ParseFieldRef(detail.substr(6));
    if (r.ok && FieldCause(r, status, true, d)) {
      d.at = ExpPieceAt(text, detail.substr(6));
      // A reference that is not in the text was read further in (a print
      // template's line): the lower layers' words say where.
      if (d.at == kExpNoPlace)
        for (std::string_view other : details)
          if (other.substr(0, 6) != "Field:") d.cause += "\r\n" + std::string(other);
      return d;
    }
  }
  if (FieldRef r = ParseFieldRef(piece); r.ok && FieldCause(r, status, false, d)) return d;

  if (piece.size() > 1 && piece.back() == '(') {
    std::string_view name = piece.substr(0, piece.size() - 1);
    // An index beyond an array the procedure made is the array's failure,
    // whatever function its name is near: the array is named below.
    const bool beyond_array = status == kStDataOutBound && IsArray(piece);
    if (std::string cause = beyond_array ? std::string() : UnknownFunction(piece); !cause.empty()) {
      d.cause = cause;
      return d;
    }
    if (ExpBuiltinIndex(StrOf(name)) != 0) {
      if (status == kStSyntax && details.empty()) {
        d.cause = "argumentos incorrectos para " + std::string(name) + ": sobran, faltan o no tienen su forma";
        return d;
      }
      if (status == kStIncompatibleTypes) {
        d.cause = std::string(Cp1252("un argumento de ")) + std::string(name) + std::string(Cp1252(" es un texto donde va un número, o un número donde va un texto"));
        return d;
      }
      if (status == kStFileNotInit && details.empty()) {
        d.cause = std::string(Cp1252("el fichero de datos con el que trabaja ")) + std::string(name) + std::string(Cp1252(" no está abierto: ábralo antes (FILESEL)"));
        return d;
      }
    }
  }

  if (status == kStIncompatibleTypes && details.empty()) {
    // A function name written wrong reads as an array's element: a number.
    size_t call_at = kExpNoPlace;
    if (std::string unknown = UnknownCallIn(text, &call_at); !unknown.empty()) {
      d.cause = unknown + std::string(Cp1252(": un nombre seguido de '(' que no es una función es una tabla, y su elemento vale 0"));
      d.at = call_at;
      return d;
    }
    size_t after = d.at == kExpNoPlace ? kExpNoPlace : d.at + piece.size();
    while (after < text.size() && IsBlank(text[after])) ++after;
    bool assigned = after < text.size() && text[after] == '=' && (after + 1 >= text.size() || text[after + 1] != '=');
    if (assigned && IsVariableName(piece)) {
      d.cause = piece.find('$') != piece.npos
                    ? Quoted(piece) + std::string(Cp1252(" guarda textos: no se le puede dar un número"))
                    : Quoted(piece) + std::string(Cp1252(" guarda números: no se le puede dar un texto (los nombres de textos acaban en '$')"));
    } else {
      d.cause = std::string(Cp1252("un texto y un número no se pueden combinar"));
    }
    return d;
  }

  if (status == kStSyntax && details.empty()) {
    Stripped s = Strip(text);
    if (EndsWithOperator(s)) {
      d.cause = std::string("falta un operando tras '") + s.s.back() + "'";
      d.at = s.at.back();
      return d;
    }
  }

  for (size_t k = 0; k < details.size(); ++k) {
    if (k > 0) d.cause += "\r\n";
    d.cause += details[k];
  }
  // Nothing else said: the part of the text that failed.
  if (d.cause.empty() && !piece.empty()) d.cause = "en " + Quoted(piece);
  return d;
}

std::vector<std::string> ExpUnsetNames(std::string_view text, size_t max) {
  std::vector<std::string> names;
  ScratchScope scope;
  StrPair prepared = ExpPrepare(StrOf(text), false);
  if (!prepared.ok()) return names;
  // Walks a prepared text and the argument texts inside it.
  auto walk = [&](auto& self, StrPair t, int depth) -> void {
    uint16_t pos = 0;
    while (pos < t.len && names.size() < max && depth < 32) {
      ExpToken tok = ExpNextToken(t, pos);
      if (tok.status) return;
      std::string_view operand = tok.Operand(t).view();
      const bool name = (tok.flags & kExpVariable) && !(tok.flags & (kExpFnCall | kExpArrayCall | kExpField));
      if (name && tok.op != kOpAssign && !operand.empty() && operand[0] != '_' && operand[0] != '.' &&
          std::find(names.begin(), names.end(), operand) == names.end() && !VarLookup(StrOf(operand)).declared())
        names.emplace_back(operand);
      if (tok.args_len) self(self, tok.Args(t), depth + 1);
      if (tok.next <= pos) return;
      pos = tok.next;
    }
  };
  walk(walk, prepared, 0);
  return names;
}

}  // namespace eng
