// FILESEL, READ$, WRITE and EXEC$: open states, streams, whole files and
// procedure entry points. Positions are read as 16-bit numbers: -1 (0xFFFF)
// is the stream's current position for reads and the end for writes; any
// other value is a byte offset from 0 to 65534.
#include <string>

#include "core/builtins/fn_builtins_detail.h"
#include "core/builtins/fn_call.h"
#include "core/expr/exp_parm_file.h"
#include "core/files/folders.h"
#include "core/files/streams.h"
#include "core/messages/err_register.h"
#include "core/start/hooks.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "data/records/fn_records.h"
#include "data/records/open_state.h"

namespace eng {

namespace fnrec {

namespace {

using fn::ResultInt;
using fn::ResultText;

constexpr char kEndOfStream = 26;

// A 16-bit argument: -1 means the current position, and every other value is read unsigned, so -2
// becomes 65534.
StrmPos PositionOf(int16_t n) { return n == -1 ? kStrmHere : StrmPos(uint16_t(n)); }

bool IsText(const FnArg& arg) { return arg.type == kFnArgText; }

// FILESEL(open state) / FILESEL(file; flags) / FILESEL(stream).
Status FileSel(FnArgs& a) {
  if (Status s = FnArgCount(a, 1, 2)) return s;
  const uint16_t count = a.Count();
  // Flags default to 1 when omitted; they matter only for the text form with two arguments.
  FnIntArg flags = FnArgInt(a, 2, 1);
  if (flags.status) return flags.status;
  FnArg first = FnArgValue(a, 1, StrOf(""), kFnArgText);
  if (first.status) return first.status;
  if (first.omitted) return kStSyntax;
  if (IsText(first)) {
    if (count == 1) {
      // The open state comes back as a number unless it is above kStDetailText, which is returned
      // as a failure.
      Status st = DataFileOpenState(first.value);
      if (st > kStDetailText) return st;
      return ResultInt(a, st);
    }
    const uint16_t stream = StrmOpen(first.value, uint16_t(flags.value));
    if (stream >= kStreams) return stream;  // 0xFFFF, or the failure under flag 0x80
    return ResultInt(a, stream);
  }
  // A numeric first argument closes the stream when it is in range and always answers 0, even for
  // an unknown number.
  const int64_t stream = fn::WholeOf(first.value);
  if (stream >= 0 && stream < kStreams) StrmClose(uint16_t(stream));
  return ResultInt(a, 0);
}

// READ$(name or stream; position; count). Never fails: the empty text.
Status Read(FnArgs& a) {
  if (Status s = FnArgCount(a, 1, 3)) return s;
  FnIntArg count = FnArgInt(a, 3, -1);
  FnIntArg pos = FnArgInt(a, 2, 0);
  FnArg source = FnArgValue(a, 1, StrOf(""), kFnArgText);
  // Any argument failure gives the empty text rather than a failure status.
  if (count.status || pos.status || source.status) return ResultText(a, StrOf(""));
  // An omitted source is read as a name, so it goes through path resolution.
  if (IsText(source) || source.omitted) {
    StrPair path = AppPathKinds(source.value);
    if (!path.ok()) return ResultText(a, StrOf(""));
    StrPair bytes = StrmReadFile(path, PositionOf(pos.value), count.value == -1 ? kStrmAll : StrmCount(uint16_t(count.value)));
    if (!bytes.ok()) return ResultText(a, StrOf(""));
    return ResultText(a, bytes);
  }
  const int64_t number = fn::WholeOf(source.value);
  if (number < 0 || number >= kStreams || !StrmHandle(uint16_t(number))) return ResultText(a, StrOf(""));
  const uint16_t stream = uint16_t(number);
  // Count 0 reads nothing and only tests for the end: one byte when the stream is at its end, else
  // the empty text.
  if (count.value == 0) {
    if (StrmEof(stream)) return ResultText(a, StrPair{&kEndOfStream, 1});
    return ResultText(a, StrOf(""));
  }
  // Count -1 reads one line; other counts are read as unsigned byte counts.
  StrPair line = StrmReadLine(stream, PositionOf(pos.value), count.value == -1 ? kStrmLine : size_t(uint16_t(count.value)));
  if (!line.ok()) return ResultText(a, StrOf(""));
  return ResultText(a, line);
}

// WRITE(name or stream; position; text): the status as a number.
Status Write(FnArgs& a) {
  if (Status s = FnArgCount(a, 3, 3)) return s;
  FnArg text_arg = FnArgValue(a, 3, StrOf(""), kFnArgText);
  StrPair text = fn::TextOf(text_arg);
  if (!text.ok()) return StrError(text);
  FnIntArg pos = FnArgInt(a, 2, 0);
  if (pos.status) return pos.status;
  FnArg dest = FnArgValue(a, 1, StrOf(""), kFnArgText);
  if (dest.status) return dest.status;
  if (dest.omitted) return kStSyntax;
  Status st;
  if (!IsText(dest)) {
    const int64_t number = fn::WholeOf(dest.value);
    // A stream number out of range is answered with kStBadFileNumber as the function's number, not
    // raised as a failure.
    st = number >= 0 && number < kStreams ? StrmWriteChecked(uint16_t(number), PositionOf(pos.value), text)
                                          : Status{kStBadFileNumber};
  } else if (pos.value == -2) {
    st = ExpSaveParmFile(dest.value, text);
  } else {
    const StrmPos at = pos.value == -3 ? kStrmReplace : PositionOf(pos.value);
    // A text with no pointer is written as zero bytes from an empty literal.
    st = StrmWriteFile(dest.value, at, text.ptr ? text.ptr : "", text.len);
  }
  return ResultInt(a, st);
}

// True when the last part of a path holds a dot.
bool HasExtension(std::string_view path) {
  // Both separators count, so "dir.x/file" has the last part "file" and no extension.
  size_t cut = path.find_last_of("/\\");
  std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
  return last.find('.') != std::string_view::npos;
}

// EXEC$(file; entry): a parameter file, or the entry point's value.
Status Exec(FnArgs& a) {
  if (Status s = FnArgCount(a, 1, 2)) return s;
  StrPair entry = fn::TextOf(FnArgValue(a, 2, StrOf(""), kFnArgText));
  if (!entry.ok()) return StrError(entry);
  StrPair file = fn::TextOf(FnArgValue(a, 1, StrOf(""), kFnArgText));
  if (!file.ok()) return StrError(file);
  // An empty entry with a dotted name loads a parameter file and answers the empty text.
  if (entry.empty() && HasExtension(file.view())) {
    Status st = ExpLoadParmFile(file, 1);
    if (st >= kStFirstError) return st;
    return ResultText(a, StrOf(""));
  }
  // The return-buffer depth is noted first, so a value the run pushes is taken and the stack cut
  // back to that depth even when the run fails.
  const uint16_t depth = DynStrCount(sl::kReturnBuffer);
  std::optional<Status> run = HookCallExecFunction(entry, file, 2);
  // With no exec hook installed, the call is an incident and nothing runs.
  if (!run) return ErrIncident(kStNotAvailable, StrOf("EXEC$()"), true);
  std::string value;
  if (DynStrCount(sl::kReturnBuffer) > depth) {
    value = DynStrTop(sl::kReturnBuffer).str();
    DynStrPopTo(sl::kReturnBuffer, depth);
  }
  if (*run >= kStFirstError) return *run;
  if (Status s = ResultText(a, value)) return s;
  // A status below kStFirstError is passed on after the result text is set.
  return *run;
}

}  // namespace

void InstallFiles() {
  FnInstallBuiltin(kFnFileSel, &FileSel);
  FnInstallBuiltin(kFnRead, &Read);
  FnInstallBuiltin(kFnWrite, &Write);
  FnInstallBuiltin(kFnExec, &Exec);
}

}  // namespace fnrec

}  // namespace eng
