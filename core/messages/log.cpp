/*
 * Writes the application log, framed records, the procedure trace and reads the INPUT script, all
 * through the numbered streams. LogPath picks the log file name from the set path or the identity.
 * LogTrace and LogProcTrace write only when their _TRACE bit is set. LogRecord opens its file,
 * writes one framed record and closes it again. Write failures are not reported.
 */
#include "core/messages/log.h"

#include <string>

#include "core/files/os_services.h"
#include "core/files/streams.h"
#include "core/store/dyn_strings.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"

namespace eng {

namespace {

std::string Two(int v) {
  // Pads a single digit with a leading zero. For example 7 gives "07" and 12 gives "12".
  std::string s(v < 10 ? 1 : 0, '0');
  return s += std::to_string(v);
}

StrPair RecordDate() {
  if (LogDateFn fn = Core().log.date_text) return fn();
  // Until the date formatter is installed: day, month and four-digit year.
  LocalTime t = ClockLocalNow();
  // The fallback date is day and month as two digits, then the year in full. For example day 5 of
  // month 3 gives "05-03-" followed by the year.
  return ScratchText(Two(t.day) + "-" + Two(t.month) + "-" + std::to_string(t.year));
}

std::string FailureText(StrPair p) { return "Error #" + std::to_string(StrError(p)); }

}  // namespace

void LogSetDateFormatter(LogDateFn fn) { Core().log.date_text = fn; }

StrPair LogPath() {
  StrPair set = DynStrGet(sl::kWork, sl::kLogPath);
  if (set.ok() && !set.empty()) return ScratchPair(set);
  std::string_view id = DynStrGet(sl::kSettings, sl::kIdentity).view();
  // With no ':' in the identity, find gives npos and the whole identity is the first item. An
  // identity shorter than two characters gives a shorter prefix.
  std::string_view first = id.substr(0, id.find(':'));
  std::string name = std::string(first.substr(0, 2)) + kLogNameSuffix;
  if (name.size() > kLogNameMax) name.resize(kLogNameMax);
  return ScratchText(name);
}

Status LogSetPath(StrPair path) {
  if (!path.ok() || path.empty()) return kOk;
  Status s = DynStrSet(sl::kWork, sl::kLogPath, path);
  if (s) return s;
  // Deletes the file at the new path, so the log starts empty. A failed removal is not reported.
  StrmRemoveFile(path);
  return kOk;
}

int LogAppendLine(StrPair file, StrPair text) {
  if (!file.ok() || file.empty()) return 0;
  std::string line(text.ok() ? text.view() : std::string_view());
  line += "\r\n";
  // The write's count is ignored, so 1 only means a name was given.
  StrmWriteFileAt(file, kStrmHere, line.data(), line.size());
  return 1;
}

void LogTrace(StrPair text, uint16_t bits) {
  // Only the low 8 bits of the caller's mask are tested against _TRACE.
  if (!(bits & 0xFF & SysVarBits(kVarTrace))) return;
  ScratchScope scope;
  std::string failure;
  if (!text.ok()) {
    failure = FailureText(text);
    // The local string holds the "Error #" text while LogAppendLine writes it.
    text = StrOf(failure);
  }
  LogAppendLine(LogPath(), text);
}

Status LogRecord(StrPair text, StrPair file) {
  ScratchScope scope;
  StrPair name = (file.ok() && !file.empty()) ? file : LogPath();
  // Flags 0 open the file for reading in update mode, creating it when missing and never
  // truncating it. Writes at kStrmHere then go to the end.
  uint16_t s = StrmOpen(name, 0);
  if (s == kStrmNone) return kStFileNotFound;
  std::string head(29, '*');
  head += "\r\n";
  std::string line = " Date:" + RecordDate().str() + " - Time:" + SysTimeFormat(SysTimeOfDayMs(), 1).str() +
                     " - User:0\r\n";
  head += line;
  // Only the star line and the date line are capped. The text after them is not.
  if (head.size() > kLogHeadMax) head.resize(kLogHeadMax);
  std::string rec = head;
  if (text.ok()) rec.append(text.view());
  rec += "\r\n" + std::string(22, '*') + "\r\n\r\n";
  StrmWrite(s, kStrmHere, rec.data(), rec.size());
  StrmClose(s);
  return kOk;
}

void LogProcTrace(StrPair bytes) {
  if (!SysVarHas(kVarTrace, kTraceProcedure) || !bytes.ok() || bytes.empty()) return;
  StrmWriteFileAt(StrFromC(kProcTraceName), kStrmHere, bytes.ptr, bytes.len);
}

StrPair CmdInputNextLine() {
  uint16_t h = SysVarBits(kVarInHnd);
  // Stream 0 here means no INPUT script is set, not standard input.
  if (h == 0) return ScratchText("");
  StrPair line = StrmReadLine(h, kStrmHere, kStrmLine);
  // A read failure or the end of the script reads as an empty line.
  if (!line.ok()) return ScratchText("");
  return line;
}

}  // namespace eng
