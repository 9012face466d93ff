/*
 * Keeps one compiled form per expression text in a static map, compiling on first lookup and
 * storing a null result too, so a rejected text is never recompiled. Evaluations count g_ran.
 * ForgetCompiled empties the map and advances g_compiled_run, so caches holding earlier CodeOf
 * pointers must look them up again.
 */
#include "output/reports/report_compiled.h"

#include <memory>
#include <unordered_map>

#include "core/expr/exp_code.h"
#include "core/expr/exp_eval.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"

namespace eng::rpt_detail {

namespace {

std::unordered_map<std::string, std::shared_ptr<const ExpCode>>& Compiled() {
  static std::unordered_map<std::string, std::shared_ptr<const ExpCode>> cache;
  return cache;
}

}  // namespace

const ExpCode* CodeOf(const std::string& text) {
  auto& cache = Compiled();
  auto it = cache.find(text);
  if (it == cache.end()) {
    ScratchScope scope;
    it = cache.emplace(text, ExpCompile(StrOf(text))).first;
  }
  return it->second.get();
}

Status EvalTextCompiled(const std::string& text) {
  ++g_ran;
  const ExpCode* code = CodeOf(text);
  return code ? ExpCodeEvalText(*code) : ExpEvalText(StrOf(text));
}

Status EvalCond(const std::string& cond) {
  // An empty condition holds without counting a run.
  if (cond.empty()) return 1;
  // The constant conditions (a BREAK$ that never holds) need no evaluation.
  if (cond == "0") return 0;
  if (cond == "1") return 1;
  ++g_ran;
  ScratchScope scope;
  const ExpCode* code = CodeOf(cond);
  return code ? ExpCodeEvalCond(*code) : ExpEvalCond(StrOf(cond));
}

void ForgetCompiled() {
  Compiled().clear();
  // Advancing the count makes callers drop cached pointers into the cleared map.
  ++g_compiled_run;
}

}  // namespace eng::rpt_detail
