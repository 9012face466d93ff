// Evaluations per second of typical expressions: arithmetic on number
// variables, text concatenation with a function call, a comparison, and an
// assignment list. Each case runs twice: from its text (as EXP$ and macros
// do: its compiled form found by its text in the runtime's cache) and
// compiled once (as the statements of a loaded procedure are); both run on
// the one stack machine; texts seen only once are compiled at each
// evaluation (BM_NumberArithmeticSeenOnce). The goal for compiled ones is 10
// million evaluations per second. Run with `make bench` (or
// build/bench/bench/bench_expressions).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/builtins/fn_call.h"
#include "core/expr/exp_code.h"
#include "core/expr/exp_eval.h"
#include "core/numbers/dec_value.h"
#include "core/store/dyn_strings.h"
#include "core/store/obj_table.h"
#include "core/store/runtime.h"
#include "core/store/var_store.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"

namespace eng {
namespace {

// A trimming function in the built-in slot of FN$TRIM, installed when the
// program has none, so that the call mechanism is measured as it is used.
Status TrimBoth(FnArgs& args) {
  StrPair t = FnArgStr(args, 1, StrPair{});
  if (!t.ok()) return StrError(t);
  StrPair r = ScratchPair(StrTrim(t, 3));
  return r.ok() ? kOk : StrError(r);
}

void StartRuntime() {
  CoreRuntimeReset();
  MemSetLimits(kArenaProgramKb, 0xFFFF);
  DynStrInit();
  ObjTableInit();
  VarInitSystem();
  if (!FnBuiltinInstalled(kFnTrim)) FnInstallDirectBuiltin(kFnTrim, TrimBoth);
  ExpExecute(StrOf("A#=1234.56;B#=78.9;C#=3;D=12;T$='Invoice ';U$='  00042  '"));
  // Some more variables, so that look-ups search lists of a usual length.
  for (int i = 0; i < 40; ++i) {
    std::string n = std::to_string(i);
    ExpExecute(StrOf("V" + n + "=" + n + ";W" + n + "#=" + n + ";S" + n + "$='" + n + "'"));
  }
}

void Run(benchmark::State& state, const char* expression, Status expected) {
  StartRuntime();
  StrPair text = StrFromC(expression);
  {
    ScratchScope scope;
    if (ExpEvalText(text) != expected) {
      state.SkipWithError("unexpected status");
      return;
    }
  }
  for (auto _ : state) {
    ScratchScope scope;
    Status s = ExpEvalText(text);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations());
  CoreRuntimeReset();
}

void RunCompiled(benchmark::State& state, const char* expression, Status expected) {
  StartRuntime();
  std::shared_ptr<const ExpCode> code = ExpCompile(StrFromC(expression));
  if (!code) {
    state.SkipWithError("does not compile");
    return;
  }
  {
    ScratchScope scope;
    if (ExpCodeEvalText(*code) != expected) {
      state.SkipWithError("unexpected status");
      return;
    }
  }
  for (auto _ : state) {
    ScratchScope scope;
    Status s = ExpCodeEvalText(*code);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations());
  CoreRuntimeReset();
}

struct Case {
  const char* expression;
  Status expected;
};
constexpr Case kNumberArithmetic{"(A#+B#)*C#/2-D+A#%7.5", 0};
constexpr Case kTextConcatenationWithCall{"T$+FN$TRIM(U$)+' / '+S12$", 1};
constexpr Case kComparison{"A#*2>=B#+1&&T$<>''", 0};
constexpr Case kAssignmentList{"X=D+1;Y#=A#*X;Z$=T$+'x'", 1};

void BM_NumberArithmetic(benchmark::State& state) { Run(state, kNumberArithmetic.expression, kNumberArithmetic.expected); }
BENCHMARK(BM_NumberArithmetic);

void BM_TextConcatenationWithCall(benchmark::State& state) {
  Run(state, kTextConcatenationWithCall.expression, kTextConcatenationWithCall.expected);
}
BENCHMARK(BM_TextConcatenationWithCall);

void BM_Comparison(benchmark::State& state) { Run(state, kComparison.expression, kComparison.expected); }
BENCHMARK(BM_Comparison);

void BM_AssignmentList(benchmark::State& state) { Run(state, kAssignmentList.expression, kAssignmentList.expected); }
BENCHMARK(BM_AssignmentList);

// Texts made at run time that are never seen again (each a new number
// added): every evaluation compiles its text, as the first run of any text
// does. The cache holds fewer than the texts cycled through, so none is
// found there.
void BM_NumberArithmeticSeenOnce(benchmark::State& state) {
  StartRuntime();
  std::vector<std::string> texts;
  for (int i = 0; i < 10000; ++i) texts.push_back(std::string(kNumberArithmetic.expression) + "+" + std::to_string(i));
  size_t next = 0;
  for (auto _ : state) {
    ScratchScope scope;
    Status s = ExpEvalText(StrOf(texts[next]));
    benchmark::DoNotOptimize(s);
    if (++next == texts.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
  CoreRuntimeReset();
}
BENCHMARK(BM_NumberArithmeticSeenOnce);

void BM_NumberArithmeticCompiled(benchmark::State& state) {
  RunCompiled(state, kNumberArithmetic.expression, kNumberArithmetic.expected);
}
BENCHMARK(BM_NumberArithmeticCompiled);

void BM_TextConcatenationWithCallCompiled(benchmark::State& state) {
  RunCompiled(state, kTextConcatenationWithCall.expression, kTextConcatenationWithCall.expected);
}
BENCHMARK(BM_TextConcatenationWithCallCompiled);

void BM_ComparisonCompiled(benchmark::State& state) { RunCompiled(state, kComparison.expression, kComparison.expected); }
BENCHMARK(BM_ComparisonCompiled);

void BM_AssignmentListCompiled(benchmark::State& state) {
  RunCompiled(state, kAssignmentList.expression, kAssignmentList.expected);
}
BENCHMARK(BM_AssignmentListCompiled);

}  // namespace
}  // namespace eng
