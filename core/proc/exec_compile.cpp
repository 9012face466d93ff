#include "core/proc/exec_compile.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/expr/exp_code.h"
#include "core/files/def_lines.h"
#include "core/files/folders.h"
#include "core/files/os_services.h"
#include "core/files/path_resolve.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_box.h"
#include "core/proc/exec_failure.h"
#include "core/proc/exec_keywords.h"
#include "core/proc/exec_run.h"
#include "core/start/hooks.h"
#include "core/store/dyn_strings.h"
#include "core/store/obj_table.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"

namespace eng {

namespace {

ExecState& X() { return Core().exec; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view t) {
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  return t;
}

// The keyword list as words; the code of a word is its position from 1.
struct KeywordMatcher {
  std::vector<std::string_view> words;
  bool standard = false;

  explicit KeywordMatcher(StrPair list) {
    std::string_view v = list.view();
    if (v.empty()) {
      standard = true;
      return;
    }
    size_t start = 0;
    while (start <= v.size()) {
      size_t end = v.find('\0', start);
      if (end == v.npos) end = v.size();
      words.push_back(v.substr(start, end - start));
      start = end + 1;
    }
  }
  uint16_t Code(std::string_view word) const {
    if (standard) return ExecKeywordCode(word);
    for (int pass = 0; pass < 2; ++pass) {
      std::string w(word);
      if (pass == 1)
        for (char& c : w)
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      for (size_t i = 0; i < words.size(); ++i)
        if (!words[i].empty() && words[i] == w) return static_cast<uint16_t>(i + 1);
    }
    return kExecNoKeyword;
  }
};

// A failure at statement i of the body (its file, line and text).
Status StatementFailure(Status s, const ExecProcBody& body, uint16_t i, const std::string& cause) {
  return ExecFrameCompileFailure(s, body.file, body.lines[i], ExecShownStatement(body.entries[i].code, body.texts[i]),
                                 cause);
}

constexpr uint16_t kNoStatement = 0xFFFF;

// Whether expression statement k is a statement keyword written wrong whose
// nearest keyword has a code from `first` to `last`.
bool MistypedKeyword(const ExecProcBody& body, uint16_t k, uint16_t first, uint16_t last, ExecMistypedWord* w) {
  if (body.entries[k].code != kExecExpression || !ExecMistypedStatement(body.texts[k], true, w)) return false;
  const uint16_t code = ExecKeywordCode(w->keyword);
  return code >= first && code <= last;
}

// The nearest statement before `end` that is such a word; kNoStatement when none is.
uint16_t MistypedBefore(const ExecProcBody& body, uint16_t end, uint16_t first, uint16_t last, ExecMistypedWord* w) {
  for (uint16_t k = end; k-- > 0;)
    if (MistypedKeyword(body, k, first, last, w)) return k;
  return kNoStatement;
}

// The first statement after `start` that is such a word.
uint16_t MistypedAfter(const ExecProcBody& body, uint16_t start, uint16_t first, uint16_t last, ExecMistypedWord* w) {
  for (size_t k = size_t(start) + 1; k < body.entries.size(); ++k)
    if (MistypedKeyword(body, static_cast<uint16_t>(k), first, last, w)) return static_cast<uint16_t>(k);
  return kNoStatement;
}

// Resolves the jumps of the stored statements.
Status ResolveJumps(ExecProcBody& body, const std::string& labels, const std::vector<uint16_t>& label_at) {
  std::vector<uint16_t> openers;
  const uint16_t count = static_cast<uint16_t>(body.entries.size());
  for (uint16_t i = 0; i < count; ++i) {
    ExecStatementEntry& e = body.entries[i];
    const uint16_t n = static_cast<uint16_t>(i + 1);  // the index after the statement
    if (e.code == kExecGoto || e.code == kExecGosub) {
      std::string_view name = Trim(body.texts[i]);
      bool found = false;
      size_t start = 0;
      for (size_t k = 0; k < label_at.size(); ++k) {
        size_t end = labels.find(',', start);
        if (end == labels.npos) end = labels.size();
        if (std::string_view(labels).substr(start, end - start) == name) {
          e.target = label_at[k];
          found = true;
          break;
        }
        start = end + 1;
      }
      if (!found) return StatementFailure(kStSyntax, body, i, "no hay etiquetas llamadas '" + std::string(name) + "'");
    }
    if (e.code >= kExecEndif && e.code <= kExecElse) {
      if (openers.empty()) {
        const std::string closer(ExecKeywordName(e.code));
        // An opener written wrong before it is the mistake to show.
        ExecMistypedWord w;
        if (uint16_t k = MistypedBefore(body, i, kExecIf, kExecDo, &w); k != kNoStatement)
          return StatementFailure(kStSyntax, body, k,
                                  ExecMistypedCause(w) + std::string(Cp1252(": por eso el ")) + closer +
                                      std::string(Cp1252(" de la línea ")) + std::to_string(body.lines[i]) +
                                      " no cierra nada");
        return StatementFailure(kStSyntax, body, i,
                                closer + std::string(Cp1252(" no cierra nada: no hay abierto ningún IF, ELSE, DO ni DO_WHILE")));
      }
      uint16_t opener = openers.back();
      openers.pop_back();
      body.entries[opener].target = n;
      e.target = opener;
    }
    if (e.code >= kExecElse && e.code <= kExecDo) {
      if (openers.size() >= kExecMaxNesting)
        return StatementFailure(kStOutOfMemory, body, i,
                                std::string(Cp1252("más de ")) + std::to_string(kExecMaxNesting) + " bloques (IF, DO...) uno dentro de otro");
      openers.push_back(i);
    }
  }
  // An opener left open whose closer was written wrong (a word near LOOP or
  // ENDIF that is no statement): the block would run to the end of the file.
  for (auto it = openers.rbegin(); it != openers.rend(); ++it) {
    ExecMistypedWord w;
    if (uint16_t k = MistypedAfter(body, *it, kExecEndif, kExecElse, &w); k != kNoStatement)
      return StatementFailure(kStSyntax, body, k,
                              ExecMistypedCause(w) + std::string(Cp1252(": el ")) +
                                  std::string(ExecKeywordName(body.entries[*it].code)) +
                                  std::string(Cp1252(" de la línea ")) + std::to_string(body.lines[*it]) +
                                  " queda sin cerrar");
  }
  // An opener without its closer: a false condition leaves the procedure.
  for (uint16_t opener : openers) body.entries[opener].target = count;
  return kOk;
}

// Expression statements and the conditions of IF, DO_WHILE, LOOP_WHILE and
// the like are compiled once here; the rest stay texts.
void CompileExpressions(ExecProcBody& body) {
  body.codes.resize(body.entries.size());
  body.calls.resize(body.entries.size());
  body.locals.resize(body.entries.size());
  for (size_t i = 0; i < body.entries.size(); ++i) {
    const uint16_t code = body.entries[i].code;
    if (code == kExecCall) body.calls[i] = ExecCallPrepare(StrOf(body.texts[i]));
    else if (code == kExecLocalVars) body.locals[i] = ExecLocalVarsPrepare(StrOf(body.texts[i]));
    else if (ExecTextIsExpression(code)) body.codes[i] = ExpCompile(StrOf(body.texts[i]));
  }
  body.ops.resize(body.entries.size());
  for (size_t i = 0; i < body.entries.size(); ++i) {
    ExecOp& op = body.ops[i];
    op.code = body.entries[i].code;
    op.target = body.entries[i].target;
    op.expr = body.codes[i].get();
    op.call = body.calls[i].get();
    op.locals = body.locals[i].get();
  }
}

// The entry names split once, so that a call finds its entry without
// splitting the list again.
void SplitEntryNames(ExecProcBody& body) {
  std::string_view list = body.entry_names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == list.npos) end = list.size();
    body.entry_list.emplace_back(Trim(list.substr(start, end - start)));
    start = end + 1;
  }
}

// A procedure file's name for messages: as it lies on disk, and from the
// current folder when it lies in it or beside it ("../apps/x.prx").
std::string ShownName(const std::string& path) {
  ResolvedPath rp = PathResolve(path);
  std::filesystem::path real(rp.status ? path : rp.path);
  real = real.lexically_normal();
  ScratchScope scope;
  std::string cwd(SysCurrentDir().view());
  if (cwd.empty() || !real.is_absolute()) return real.generic_string();
  std::string rel = real.lexically_relative(cwd).generic_string();
  if (rel.empty() || rel.rfind("../../", 0) == 0) return real.generic_string();
  return rel;
}

// How a file's lines read as UTF-8: whether any byte is above 127, and
// whether every such byte belongs to a well-formed UTF-8 sequence.
struct Utf8Look {
  bool high = false;
  bool valid = true;

  void Add(std::string_view line) {
    for (size_t i = 0; i < line.size();) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if (c < 0x80) {
        ++i;
        continue;
      }
      high = true;
      const size_t extra = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
      if (extra == 0) {
        valid = false;
        return;
      }
      for (size_t k = 1; k <= extra; ++k) {
        if (i + k >= line.size() || (static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80) {
          valid = false;
          return;
        }
      }
      i += extra + 1;
    }
  }
  bool Utf8() const { return high && valid; }
};

// A procedure file saved as UTF-8 is read byte for byte as code page 1252:
// one warning a run for each such file, and the run goes on.
void WarnUtf8(const std::string& file) {
  if (file.empty() || !X().utf8_warned.insert(file).second) return;
  static constexpr auto kText = Cp1252(
      " está guardado como UTF-8 y se lee como código 1252 (una «ñ» se lee «Ã±»): conviértalo con "
      "iconv -f UTF-8 -t CP1252");
  ScratchScope scope;
  MsgBox(StrOf("aviso: " + file + std::string(kText.view())), StrPair{}, 1);
}

}  // namespace

Status ExecAddName(std::string& list, std::vector<uint16_t>& indexes, StrPair name, uint16_t statement,
                   uint16_t limit) {
  if (indexes.size() >= limit) return kStOutOfMemory;
  if (!indexes.empty()) list += ',';
  list += name.view();
  indexes.push_back(statement);
  return kOk;
}

Status ExecCompileProc(StrPair keywords, uint16_t lines, ExecProc* record, StrPair file) {
  KeywordMatcher matcher(keywords);
  auto body = std::make_shared<ExecProcBody>();
  body->file.assign(file.view());
  std::string labels;
  std::vector<uint16_t> label_at;
  Status status = kOk;
  Utf8Look utf8;
  for (uint16_t k = 0; k < lines; ++k) {
    if (DynStrCount(sl::kLineQueue) == 0) break;
    std::string line(DynStrTop(sl::kLineQueue).view());
    DynStrPop(sl::kLineQueue);
    if (utf8.valid) utf8.Add(line);
    if (status) continue;  // the rest of the file's lines are still taken off the queue
    const uint32_t line_number = uint32_t(k) + 1u;  // the queue holds every line of the file
    std::string_view t = Trim(line);
    if (t.empty()) continue;
    size_t blank = 0;
    while (blank < t.size() && !IsBlank(t[blank])) ++blank;
    std::string_view word = t.substr(0, blank);
    std::string_view rest = Trim(t.substr(blank));
    if (word[0] == ';' || word[0] == '#' || word[0] == '/') continue;
    const uint16_t next = static_cast<uint16_t>(body->entries.size());
    if (word[0] == ':') {
      if (ExecAddName(labels, label_at, StrOf(word.substr(1)), next, kExecMaxLabels))
        status = ExecFrameCompileFailure(kStOutOfMemory, body->file, line_number, t,
                                         std::string(Cp1252("más de ")) + std::to_string(kExecMaxLabels) + " etiquetas");
      continue;
    }
    uint16_t code = matcher.Code(word);
    if (code == kExecDefFn) {
      if (ExecAddName(body->entry_names, body->entry_indexes, StrOf(rest), next, kExecMaxEntries))
        status = ExecFrameCompileFailure(kStOutOfMemory, body->file, line_number, t,
                                         std::string(Cp1252("más de ")) + std::to_string(kExecMaxEntries) + " puntos de entrada (DEF_FN)");
      continue;
    }
    if (body->entries.size() >= 0xFFFE) {
      status = ExecFrameCompileFailure(kStOutOfMemory, body->file, line_number, t, "demasiadas sentencias");
      continue;
    }
    // Where the statement's text begins in the line, for messages.
    const size_t text_at = code == kExecNoKeyword ? size_t(t.data() - line.data())
                                                  : rest.empty() ? line.size() : size_t(rest.data() - line.data());
    body->lines.push_back(line_number);
    body->columns.push_back(static_cast<uint16_t>(std::min<size_t>(text_at, 0xFFFF)));
    if (code == kExecNoKeyword) {
      body->entries.push_back({kExecExpression, 0});
      body->texts.emplace_back(t);
    } else {
      body->entries.push_back({code, 0});
      body->texts.emplace_back(rest);
    }
  }
  if (utf8.Utf8()) WarnUtf8(body->file);
  if (status) return status;
  HookSetFn(static_cast<HookExecFunctionFn>(&ExecRunFunction), kHookExecFunction);
  if (Status s = ResolveJumps(*body, labels, label_at)) return s;
  CompileExpressions(*body);
  SplitEntryNames(*body);

  ExecState& x = X();
  uint32_t id = x.next_body++;
  ExecProc rec;
  rec.body = id;
  rec.count = static_cast<uint16_t>(body->entries.size());
  rec.entry_count = static_cast<uint16_t>(body->entry_indexes.size());
  x.bodies[id] = std::move(body);
  x.procs_generation = ExecNewGeneration();
  *record = rec;
  return kOk;
}

ExecProc* ExecProcGet(uint16_t index) { return ObjTableAt<ExecProc>(Core().objects, kObjProcedures, index); }

std::shared_ptr<const ExecProcBody> ExecProcBodyOf(uint16_t index) {
  ExecProc* p = ExecProcGet(index);
  if (!p) return nullptr;
  auto it = X().bodies.find(p->body);
  return it == X().bodies.end() ? nullptr : it->second;
}

uint16_t ExecProcCount() { return ObjTableInfo(kObjProcedures, 0); }

uint16_t ExecLoadProc(StrPair file) {
  ScratchScope scope;
  uint16_t index = ExecProcCount();
  if (index >= kExecMaxProcs) return scope.Release(ErrRecord(kModExecCompiler, kStInternal));
  StrPair found = PathFindFile(DynStrGet(sl::kSettings, sl::kAppFolder), file);
  if (!found.ok() || found.empty()) {
    ErrSetLast(1, kModExecCompiler, kStFileNotFound, kStFileNotFound);
    return scope.Release(ErrIncident(kStFileNotFound, file, true));
  }
  std::string path(found.view());
  Status before = ErrLastCode();
  uint16_t lines = DefLinesRead(StrOf(path), 0, 0);
  if (lines == kDefNone) {
    if (SysFileSize(StrOf(path)) != 0) {
      // The file is there but its lines could not be read or stored: a line
      // too long (146) or a file larger than the string store (159).
      Status s = ErrLastCode() != before && ErrLastCode() == kStStringTooLong ? kStStringTooLong : kStStrOutBound;
      ErrSetLast(1, kModExecCompiler, s, s);
      return scope.Release(ErrIncident(s, file, true));
    }
    lines = 0;  // an empty procedure
  }
  ExecProc rec;
  Status s = ExecCompileProc(StrPair{}, lines, &rec, StrOf(ShownName(path)));
  if (s) return scope.Release(s);
  if (!ObjTableSet(kObjProcedures, index, rec)) {
    X().bodies.erase(rec.body);
    return scope.Release(ErrRecord(kModExecCompiler, kStInternal));
  }
  return scope.Release(index);
}

Status ExecFreeProc(uint16_t index, StrPair owner) {
  (void)owner;  // the body's memory is owned by the runtime; the tag only names it
  if (index >= kExecMaxProcs) return index;
  ExecProc* p = ExecProcGet(index);
  if (!p) return kStStructMem;
  X().bodies.erase(p->body);
  X().procs_generation = ExecNewGeneration();
  return ObjTableDelete(kObjProcedures, index);
}

Status ExecUnloadProc(uint16_t index) { return ExecFreeProc(index, StrFromC(kExecOwner)); }

}  // namespace eng
