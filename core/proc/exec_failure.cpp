#include "core/proc/exec_failure.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/expr/exp_diagnose.h"
#include "core/expr/exp_eval.h"
#include "core/expr/exp_scan.h"
#include "core/messages/err_register.h"
#include "core/proc/exec_keywords.h"
#include "core/store/dyn_strings.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/store/var_store.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_search.h"

namespace eng {

namespace {

ExecState& X() { return Core().exec; }

// Lines of a message box wider than this are wrapped, and a caret under
// them would point at the wrong place.
constexpr size_t kCaretWidth = 74;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsName(std::string_view t) {
  if (t.empty() || !((t[0] >= 'A' && t[0] <= 'Z') || (t[0] >= 'a' && t[0] <= 'z'))) return false;
  for (char c : t)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
          c == '#'))
      return false;
  return true;
}

// The incident's lines (CR LF, LF or CR end one), the empty ones left out.
std::vector<std::string> Lines(std::string_view t) {
  std::vector<std::string> out;
  while (!t.empty()) {
    size_t end = t.find_first_of("\r\n");
    std::string_view line = t.substr(0, end);
    if (!line.empty()) out.emplace_back(line);
    if (end == t.npos) break;
    t.remove_prefix(end + (t.compare(end, 2, "\r\n") == 0 ? 2 : 1));
  }
  return out;
}

std::string Where(std::string_view file, uint32_t line) {
  std::string w(file);
  if (!w.empty()) w += ", ";
  w += std::string(Cp1252("línea ")) + std::to_string(line);
  return w;
}

// A statement as the message shows it, and where its text begins there.
struct Shown {
  std::string where;   // "<file>, línea <n>"
  std::string text;    // the keyword and the text
  size_t text_at = 0;  // where the statement's own text begins in `text`
  uint32_t column = 0; // where it begins in the file's line (from 0)
};

Shown ShowStatement(const ExecProcBody& b, uint16_t i) {
  Shown s;
  if (i >= b.entries.size()) {
    s.where = b.file.empty() ? std::string("el final") : b.file + ", el final";
    return s;
  }
  const uint32_t line = i < b.lines.size() ? b.lines[i] : uint32_t(i) + 1u;
  s.where = Where(b.file, line);
  s.column = i < b.columns.size() ? b.columns[i] : 0;
  s.text = ExecShownStatement(b.entries[i].code, b.texts[i]);
  s.text_at = s.text.size() - b.texts[i].size();
  return s;
}

// An expression statement whose first word stands alone before its
// arguments: a statement keyword written wrong (or one that does not exist).
bool UnknownStatement(std::string_view t, ExpDiagnosis& d) {
  ExecMistypedWord w;
  if (!ExecMistypedStatement(t, false, &w)) return false;
  d.cause = ExecMistypedCause(w);
  d.at = 0;
  return true;
}

// RC_DELETE, RC_INSERT and RC_WRITE name their file by a variable holding
// its number (each data file's name is one): a name that is none names no file.
bool UnknownRecordFile(std::string_view t, ExpDiagnosis& d) {
  size_t comma = t.find(',');
  std::string_view item = t.substr(0, comma);
  size_t b = 0;
  while (b < item.size() && IsBlank(item[b])) ++b;
  item.remove_prefix(b);
  while (!item.empty() && IsBlank(item.back())) item.remove_suffix(1);
  size_t at = b;
  if (item.size() >= 2 && StrIsQuote(item.front()) && item.back() == item.front()) {
    item = item.substr(1, item.size() - 2);
    ++at;
  }
  if (!IsName(item)) return false;
  ScratchScope scope;
  if (VarLookup(StrOf(item)).declared()) return false;
  d.cause = "no hay ficheros de datos llamados '" + std::string(item) + "'";
  d.at = at;
  return true;
}

// Whether the statement's text is evaluated as expressions.
bool ReadsNames(uint16_t code) { return ExecTextIsExpression(code) || code >= kExecFirstHandlerCode; }

std::string Caret(size_t column) { return std::string(column, ' ') + '^'; }

// Appends a "called from" line; the same line again (a procedure calling
// itself) is counted on the line before instead.
void AddCaller(std::string& incident, const std::string& line) {
  size_t start = incident.rfind("\r\n");
  start = start == std::string::npos ? 0 : start + 2;
  std::string_view last = std::string_view(incident).substr(start);
  unsigned times = 1;
  if (size_t open = last.rfind(" ("); open != last.npos && last.size() > open + 8 && last.substr(last.size() - 7) == " veces)") {
    times = static_cast<unsigned>(std::strtoul(std::string(last.substr(open + 2)).c_str(), nullptr, 10));
    last = last.substr(0, open);
  }
  if (last == line) {
    incident.resize(start);
    incident += line + " (" + std::to_string(times + 1) + " veces)";
    return;
  }
  incident += "\r\n" + line;
}

void SetIncident(const std::string& text) {
  DynStrSet(sl::kWork, sl::kIncident, StrOf(text.size() > kMaxText ? text.substr(0, kMaxText) : text));
}

}  // namespace

bool ExecMistypedStatement(std::string_view t, bool bare, ExecMistypedWord* out) {
  size_t blank = 0;
  while (blank < t.size() && !IsBlank(t[blank])) ++blank;
  size_t next = blank;
  while (next < t.size() && IsBlank(t[next])) ++next;
  std::string_view word = t.substr(0, blank);
  if (!IsName(word)) return false;
  if (next == t.size() ? !bare : ExpIsOperatorChar(t[next])) return false;
  std::vector<std::string_view> keywords(ExecKeywords.begin() + 1, ExecKeywords.end());
  out->word.assign(word);
  out->keyword = ExpClosestWord(word, keywords);
  return true;
}

std::string ExecMistypedCause(const ExecMistypedWord& w) {
  std::string cause = "sentencia desconocida '" + w.word + "'";
  if (!w.keyword.empty()) cause += std::string(Cp1252(" (¿quería decir '")) + std::string(w.keyword) + "'?)";
  return cause;
}

std::string ExecShownStatement(uint16_t code, std::string_view text) {
  std::string shown(ExecKeywordName(code));
  if (!shown.empty() && !text.empty()) shown += ' ';
  shown.append(text);
  return shown;
}

size_t ExecIncidentMark() {
  const std::vector<std::string>& work = Core().strings.lists[sl::kWork];
  return work.size() > sl::kIncident ? work[sl::kIncident].size() : 0;
}

void ExecFailureRound() {
  ExecState& x = X();
  if (!x.last_frame.empty()) x.last_frame.clear();
  ExpForgetPieces();
}

void ExecNoteEvaluated(std::string_view text) {
  ExecState& x = X();
  x.failed_text.assign(text);
  x.has_failed_text = true;
}

void ExecNoteMacroFailure() { X().macro_failed = true; }

uint16_t ExecStatementModule(uint16_t code) {
  switch (code) {
    case kExecAccept: case kExecBounds: case kExecColor: case kExecLocate: case kExecMessage:
    case kExecPrint: case kExecRead: case kExecWait: case kExecWinMenu: case kExecWinOpen:
    case kExecWinClose: case kExecWinSelect: case kExecWinProg:
      return kModScreens;
    case kExecDevice: case kExecDLocate: case kExecDPrint: case kExecEndDevice: case kExecKill:
    case kExecReport: case kExecDocPrint: case kExecSystem:
      return kModDevices;
    case kExecLoadStruct: case kExecFileStruct:
      return kModStructFuncs;
    case kExecRcDelete: case kExecRcInsert: case kExecRcUpdate: case kExecRcWrite: case kExecFileSelect:
    case kExecFileScan: case kExecStatSteps: case kExecExport: case kExecImport:
      return kModDataFile;
    default:
      return kModExecRunTime;
  }
}

namespace {

// The macro of a statement whose expression failed while the statement was
// expanded: each "[...]" segment (the innermost form: a "]" and the last "["
// before it) is read as the expression it is, and the first whose failing
// piece it holds is the one; else the first segment. False when the text
// has no segment.
bool MacroDiagnosis(std::string_view text, Status status, const std::vector<std::string>& recorded,
                    ExpDiagnosis& d) {
  bool any = false;
  ExpDiagnosis first;
  for (size_t close = text.find(']'); close != std::string_view::npos; close = text.find(']', close + 1)) {
    const size_t open = text.rfind('[', close);
    if (open == std::string_view::npos) continue;
    const std::string_view content = text.substr(open + 1, close - open - 1);
    ExpDiagnosis inner = ExpDiagnose(content, status, recorded, Core().exp.pieces);
    inner.cause = "la macro [" + std::string(content) + "] no se puede expandir: " + inner.cause;
    // A segment that starts or ends at a quote is most often a text with
    // square brackets cut in two by the expansion.
    if (!content.empty() && (content.front() == '\'' || content.back() == '\''))
      inner.cause += " (los corchetes en el texto de una sentencia son macros: ponga antes ese texto en una variable)";
    if (inner.at != kExpNoPlace) inner.at += open + 1;
    if (inner.at != kExpNoPlace) {
      d = inner;
      return true;
    }
    if (!any) first = inner;
    any = true;
  }
  if (any) d = first;
  return any;
}

}  // namespace

void ExecFrameFailure(Status status, const ExecProcBody& body, uint16_t index, size_t mark) {
  const uint16_t code = index < body.entries.size() ? body.entries[index].code : uint16_t{kExecEnd};
  ErrSetLast(1, ExecStatementModule(code), status, status);
  ExecState& x = X();
  const bool evaluated_kept = x.has_failed_text;
  std::string evaluated = evaluated_kept && code >= kExecFirstHandlerCode ? x.failed_text : std::string();
  const bool in_macro = x.macro_failed && code >= kExecFirstHandlerCode;
  x.has_failed_text = false;
  x.macro_failed = false;
  x.failed_text.clear();

  std::string incident(ErrIncidentText().view());
  const Shown shown = ShowStatement(body, index);

  // A failure framed further in passes out through this statement.
  if (!x.last_frame.empty()) {
    size_t at = incident.rfind(x.last_frame);
    if (at != std::string::npos) {
      incident.resize(at + x.last_frame.size());
      AddCaller(incident, "llamada desde " + shown.where + ": " + shown.text);
      SetIncident(incident);
      x.last_frame = incident;
      return;
    }
  }

  // The lines recorded since the statement began are its cause; older ones
  // belong to failures that were answered already.
  std::vector<std::string> recorded = Lines(mark <= incident.size() ? std::string_view(incident).substr(mark)
                                                                   : std::string_view(incident));
  const std::string_view own = index < body.texts.size() ? std::string_view(body.texts[index]) : std::string_view();
  if (!evaluated_kept || code < kExecFirstHandlerCode) evaluated.assign(own);
  const bool expanded = evaluated != own;

  ExpDiagnosis d;
  bool known = in_macro && MacroDiagnosis(evaluated, status, recorded, d);
  if (!known && code == kExecExpression && status == kStSyntax) known = UnknownStatement(evaluated, d);
  if (!known && (code == kExecRcDelete || code == kExecRcInsert || code == kExecRcWrite) && status >= kStFirstError)
    known = UnknownRecordFile(evaluated, d);
  if (!known && ReadsNames(code)) {
    d = ExpDiagnose(evaluated, status, recorded, Core().exp.pieces);
  } else if (!known) {
    // CALL, LOCALVARS and the jumps: what the lower layers said, as they said it.
    for (size_t k = 0; k < recorded.size(); ++k) d.cause += (k ? "\r\n" : "") + recorded[k];
    if (!recorded.empty()) d.at = ExpPieceAt(evaluated, recorded.front());
  }

  std::string message = d.cause;
  std::string where = shown.where;
  if (d.at != kExpNoPlace && !expanded) where += ", columna " + std::to_string(shown.column + d.at + 1);
  const std::string frame = where + ": " + shown.text;
  if (!message.empty()) message += "\r\n";
  message += frame;
  // The caret goes under the place, unless the frame is the message's first
  // line (it follows the status name there) or would be wrapped.
  if (d.at != kExpNoPlace && !d.cause.empty()) {
    if (!expanded && frame.size() <= kCaretWidth) {
      message += "\r\n" + Caret(where.size() + 2 + shown.text_at + d.at);
    }
  }
  if (expanded) {
    std::string read_as = std::string(Cp1252("leída como: ")) + ExecShownStatement(code, evaluated);
    message += "\r\n" + read_as;
    if (d.at != kExpNoPlace && read_as.size() <= kCaretWidth)
      message += "\r\n" + Caret(read_as.size() - evaluated.size() + d.at);
  }
  if (status >= kStFirstError && ReadsNames(code)) {
    std::vector<std::string> unset = ExpUnsetNames(evaluated, 4);
    std::string names;
    size_t count = 0;
    for (const std::string& n : unset) {
      if (d.cause.find("'" + n + "'") != std::string::npos) continue;
      if (count++) names += ", ";
      names += "'" + n + "'";
    }
    if (count)
      message += "\r\nnota: " + names + (count == 1 ? " no tiene" : " no tienen") +
                 std::string(Cp1252(" valor aquí (un nombre que nunca recibió valor vale 0 o un texto vacío)"));
  }
  SetIncident(message);
  x.last_frame = message;
}

Status ExecFrameCompileFailure(Status status, std::string_view file, uint32_t line, std::string_view statement,
                               std::string_view cause) {
  ErrSetLast(1, kModExecCompiler, status, status);
  std::string message(cause);
  if (!message.empty()) message += "\r\n";
  message += Where(file, line);
  if (!statement.empty()) {
    message += ": ";
    message.append(statement);
  }
  ErrIncident(status, StrOf(message), true);
  return status;
}

}  // namespace eng
