/*
 * Builds, stores and queries the program's command line. CmdLineFromArgv rebuilds one text from
 * the executable's path and the arguments, quoting where needed. CmdLineStore normalises a line
 * and keeps it under sl::kSettings and sl::kCommandLine, and every option lookup reads it back
 * through CmdLineGet. A name is looked up as given, and then with its first letter's case flipped.
 * The help, version and unknown-option checks read argv directly instead of the stored line.
 */
#include "core/start/cmd_line.h"

#include <filesystem>
#include <initializer_list>
#include <string>

#include "core/files/os_services.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_case.h"
#include "core/text/str_emit.h"
#include "core/text/str_items.h"
#include "core/text/str_keys.h"
#include "platform/system/program_path.h"

namespace eng {

namespace {

bool IsOption(std::string_view arg) { return !arg.empty() && (arg[0] == '/' || arg[0] == '-'); }

// The text in double quotes, or in apostrophes when it holds a double quote;
// as it is when it holds both (it cannot be quoted then).
void AppendQuoted(std::string& out, std::string_view text) {
  // For example, a b becomes "a b", and say "hi" goes inside apostrophes. A text holding both
  // kinds of quote is appended bare.
  char q = text.find('"') == std::string_view::npos ? '"' : '\'';
  if (q == '\'' && text.find('\'') != std::string_view::npos) {
    out.append(text);
    return;
  }
  out += q;
  out.append(text);
  out += q;
}

// The value of one lookup of the name, normalised; an empty text when absent.
StrPair LookUp(StrPair line, StrPair name) {
  // A failure pair from the key lookup becomes an empty text, so absent and failing lookups look
  // alike to callers.
  StrPair v = StrKeyGet(line, name);
  return v.ok() ? v : StrPair{};
}

bool Present(StrPair line, StrPair name) { return StrKeyLocate(line, name, 0).found(); }

StrPair OtherCase(StrPair name) {
  if (name.len == 0) return name;
  // The first character decides the case mode: codes up to 96, such as 'R', select mode 2, and all
  // others mode 1.
  return StrCase(name, name.at(0) <= 96 ? 2 : 1);
}

}  // namespace

StrPair CmdLineJoinArgs(int count, const char* const* args) {
  std::string out;
  // args[0] is skipped. A null entry adds nothing, but it still gets its separating blank.
  for (int i = 1; i < count; ++i) {
    if (i > 1) out += ' ';
    if (args[i]) out += args[i];
  }
  // One trailing control character (code 13 or below, such as a carriage return) is dropped.
  if (!out.empty() && static_cast<unsigned char>(out.back()) <= 13) out.pop_back();
  return StrEmit(out);
}

StrPair CmdLineRebuild(StrPair program, int count, const char* const* args) {
  if (!program.ok()) return program;
  std::string out;
  AppendQuoted(out, program.view());
  for (int i = 1; i < count; ++i) {
    std::string_view arg = args[i] ? std::string_view(args[i]) : std::string_view();
    out += ' ';
    // Options are copied bare even when they hold blanks. A plain argument that is empty or holds
    // a blank is quoted so that it stays one word.
    if (!IsOption(arg) && (arg.empty() || arg.find(' ') != std::string_view::npos))
      AppendQuoted(out, arg);
    else
      out.append(arg);
  }
  return StrEmit(out);
}

StrPair CmdProgramPath(const char* argv0) {
  std::string exe = plat::ProgramExecutablePath();
  // The platform's executable path is used when it is available; argv0 is used only when that path
  // comes back empty.
  if (!exe.empty()) return StrEmit(exe);
  std::string given = argv0 ? argv0 : "";
  // A relative argv0 is joined to the current folder. An absolute one, or an unreadable folder,
  // leaves it as given, and lexically_normal then folds its . and .. parts.
  if (!given.empty() && given[0] != '/') {
    ScratchScope scope;
    StrPair cwd = SysCurrentDir();
    std::string base = cwd.ok() ? cwd.str() : std::string();
    scope.Release();
    if (!base.empty()) given = base + "/" + given;
  }
  return StrEmit(std::filesystem::path(given).lexically_normal().string());
}

StrPair CmdLineFromArgv(int count, const char* const* args) {
  ScratchScope scope;
  StrPair program = CmdProgramPath(count > 0 ? args[0] : nullptr);
  if (!program.ok()) return program;
  // Keep carries the rebuilt line out of the scope that held the program path.
  return scope.Keep(CmdLineRebuild(program, count, args));
}

Status CmdLineStore(StrPair text) {
  if (!text.ok()) return StrError(text);
  ScratchScope scope;
  // For example, "  prog  -RUN=x --INPUT=f" becomes "prog /RUN=x /INPUT=f". The " --" replacement
  // runs before " -" so that a double dash does not become "/-".
  StrPair t = StrTrim(text, 3);
  t = StrCollapse(t, ' ', false);
  t = StrReplaceAll(t, StrOf(" --"), StrOf(" /"), false);
  t = StrReplaceAll(t, StrOf(" -"), StrOf(" /"), false);
  if (!t.ok()) return StrError(t);
  return DynStrSet(sl::kSettings, sl::kCommandLine, t);
}

StrPair CmdLineGet() { return DynStrGet(sl::kSettings, sl::kCommandLine); }

StrPair CmdOptionName(uint16_t n) {
  // Option numbers are 1-based; 0 or any number above kCmdOptionCount gives an empty text.
  if (n < 1 || n > kCmdOptionCount) return StrPair{};
  return StrOf(CmdOptionNames[n - 1]);
}

StrPair CmdValueByName(StrPair name) {
  if (!name.ok() || name.len == 0) return StrPair{};
  ScratchScope scope;
  StrPair line = CmdLineGet();
  StrPair v = LookUp(line, name);
  // An empty value, whether the option is absent or given empty, triggers the second lookup with
  // the flipped first letter.
  if (v.len == 0) v = LookUp(line, OtherCase(name));
  // A quoted value is a view into the string store; the caller gets a copy
  // of its own, which later changes of the store cannot move.
  return scope.Keep(v);
}

StrPair CmdOption(uint16_t n) {
  StrPair name = CmdOptionName(n);
  ScratchScope scope;
  StrPair v = CmdValueByName(name);
  // Only the help option counts as given without a value: when its name appears bare, the answer
  // is "YES".
  if (n == kOptHelp && v.ok() && v.len == 0) {
    StrPair line = CmdLineGet();
    if (Present(line, name) || Present(line, OtherCase(name))) v = StrOf("YES");
  }
  return scope.Keep(v);
}

uint16_t CmdOptionIn(uint16_t n, StrPair list) {
  ScratchScope scope;
  StrPair v = CmdOption(n);
  // An unset or empty option gives 0 without searching the list.
  if (!v.ok() || v.len == 0) return 0;
  return StrItemIndex(list, v, ',');
}

namespace {

std::string UpperAscii(std::string_view t) {
  std::string u(t);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// An argument's option name and value, upper-cased: "/NAME:value",
// "-NAME=value", "--NAME"; false for an argument that is no option.
bool SplitOption(const char* raw, std::string& name, std::string& value, bool& has_value) {
  std::string_view arg = raw ? std::string_view(raw) : std::string_view();
  // "--" is tested before a single "-" or "/", so "--RUN=x" yields the name RUN rather than -RUN.
  if (arg.starts_with("--")) {
    arg.remove_prefix(2);
  } else if (IsOption(arg)) {
    arg.remove_prefix(1);
  } else {
    return false;
  }
  // The first ":" or "=" splits the name from the value. For example, "/input:c:\f" gives INPUT
  // and C:\F.
  const size_t cut = arg.find_first_of(":=");
  name = UpperAscii(arg.substr(0, cut));
  has_value = cut != std::string_view::npos;
  value = has_value ? UpperAscii(arg.substr(cut + 1)) : std::string();
  return true;
}

// Whether an argument names one of the flags given, alone or with a value
// other than NO.
bool FlagAsked(int count, const char* const* args, std::initializer_list<std::string_view> names) {
  for (int i = 1; i < count; ++i) {
    std::string name, value;
    bool has_value = false;
    if (!SplitOption(args[i], name, value, has_value)) continue;
    for (std::string_view n : names)
      if (name == n && value != "NO") return true;
  }
  return false;
}

}  // namespace

bool CmdHelpAsked(int count, const char* const* args) {
  // The help option's own name, upper-cased, is accepted beside "?" and "HELP".
  const std::string whole = UpperAscii(CmdOptionNames[kOptHelp - 1]);
  return FlagAsked(count, args, {"?", "HELP", whole});
}

bool CmdVersionAsked(int count, const char* const* args) { return FlagAsked(count, args, {"VERSION"}); }

std::string CmdUnknownOption(int count, const char* const* args) {
  for (int i = 1; i < count; ++i) {
    std::string name, value;
    bool has_value = false;
    // Non-options and options with a value are never reported. The first bare option whose name is
    // neither "?", HELP, VERSION nor any option name is returned as it was written.
    if (!SplitOption(args[i], name, value, has_value) || has_value) continue;
    bool known = name == "?" || name == "HELP" || name == "VERSION";
    for (std::string_view n : CmdOptionNames) known = known || name == UpperAscii(n);
    if (!known) return args[i];
  }
  return {};
}

}  // namespace eng
