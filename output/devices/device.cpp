#include "output/devices/device.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/files/path_resolve.h"
#include "core/files/streams.h"
#include "core/messages/err_register.h"
#include "core/numbers/clock.h"
#include "core/start/app_state.h"
#include "core/start/cmd_line.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/store/var_store.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_keys.h"
#include "output/devices/channels.h"
#include "output/devices/com_ports.h"
#include "output/devices/device_show.h"
#include "output/devices/output_messages.h"
#include "output/devices/output_state.h"
#include "output/devices/printers.h"
#include "output/devices/prn_codes.h"

namespace eng {

namespace {

constexpr std::string_view kPortNames = "LPT1,LPT2,LPT3,LPT4,LPT5,LPT6";
constexpr std::string_view kMapFrom = "\xBA\xD1\xF1\xE1\xE9\xED\xF3\xFA\x0E\x0F\x12";
constexpr std::string_view kMapCodes = "\xA7\xA5\xA4\xA0\x82\xA1\xA2\xA3\x0E\x0F\x12";
constexpr std::string_view kMapPlain = "\xBA\xD1\xF1\xE1\xE9\xED\xF3\xFA   ";
constexpr uint64_t kSerialSlowMs = 1000;

bool PrintToFile() {
  ScratchScope scope;
  return CmdOptionIn(kOptMode, StrOf("ADMIN,PRNTOFILE")) == 2;
}

std::string Trim(std::string_view t) {
  size_t a = t.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  return std::string(t.substr(a, t.find_last_not_of(' ') - a + 1));
}

// Where the name ends: the first option marker followed by ":", "=", a blank or the end.
size_t NameEnd(std::string_view text) {
  static constexpr std::string_view kMarkers[] = {"/LP", "/WD", "/ST", "/VW", "/LANDSCAPE"};
  size_t end = text.size();
  for (std::string_view m : kMarkers) {
    for (size_t p = text.find(m); p != std::string_view::npos; p = text.find(m, p + 1)) {
      size_t after = p + m.size();
      if (after == text.size() || text[after] == ':' || text[after] == '=' || text[after] == ' ') {
        end = std::min(end, p);
        break;
      }
    }
  }
  return end;
}

uint16_t PortEntry(std::string_view name) {
  for (uint16_t i = 0; i < 6; ++i)
    if (name == kPortNames.substr(i * 5u, 4)) return static_cast<uint16_t>(i + 1);
  return 0;
}

std::string LowerExt(std::string_view name) {
  size_t dot = name.rfind('.');
  size_t slash = name.find_last_of("/\\");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string e(name.substr(dot + 1));
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// The Linux path of a port name that no LPTn$ variable redirects.
std::string PortPath(std::string_view name) {
  std::string digits;
  for (char c : name)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  int n = digits.empty() ? 1 : std::atoi(digits.c_str());
  auto it = Out().config.lpt_paths.find(n);
  if (it != Out().config.lpt_paths.end()) return it->second;
  return "/dev/lp" + std::to_string(n > 0 ? n - 1 : 0);
}

Status OpenFileChannel(DeviceRecord& d) {
  ScratchScope scope;
  // Plain files replace the old file; ".log", ".out", "unixprn.txt" and the
  // ports' redirections are appended to.
  std::string ext = LowerExt(d.name);
  std::string file = DeviceUnixPrinterFile(d.name);
  if ((d.kind & kDevCodes) && PrintToFile()) file = "unixprn.txt";
  bool replace = (d.kind & 0x3F) == kDevFile && ext != "log" && ext != "out" && file == d.name;
  std::string resolved = DeviceResolveName(file, d.kind);
  bool port = (d.kind & kDevPort) && resolved == file && file != "unixprn.txt";
  if (port) {
    // A port without a redirection: its device node, which is never created.
    resolved = PortPath(file);
    if (!PathResolve(resolved).exists) return OutFail(kStDeviceTimeout, d.name + " (" + resolved + ")", kMsgPortMissing);
  }
  std::string open_name = resolved;
  if (!port && StagedApplies(resolved)) {
    if (Status s = StagedCreate(resolved, !replace, d.staged)) return s;
    open_name = d.staged.path();
  }
  uint16_t stream = StrmOpen(StrOf(open_name), kStrmQuiet);
  if (stream >= kStreams) {
    StagedDiscard(d.staged);
    if (port) return OutFail(kStDeviceTimeout, d.name + " (" + resolved + ")", kMsgPortBusy);
    return OutFail(stream, resolved, {});
  }
  d.channel = stream;
  d.has_channel = true;
  return DeviceSendResetCodes(d);
}

// Byte -> replacement, one table per mapping (plain, with printer codes),
// made once.
using ByteMap = std::array<std::array<char, 256>, 2>;
const ByteMap& MapTables() {
  static const ByteMap tables = [] {
    ByteMap t{};
    for (int b = 0; b < 256; ++b) t[0][static_cast<size_t>(b)] = t[1][static_cast<size_t>(b)] = static_cast<char>(b);
    for (size_t k = 0; k < kMapFrom.size(); ++k) {
      const size_t from = static_cast<unsigned char>(kMapFrom[k]);
      t[0][from] = kMapPlain[k];
      t[1][from] = kMapCodes[k];
    }
    return t;
  }();
  return tables;
}

void Unmap(std::string& text, bool codes) {
  const std::array<char, 256>& to = MapTables()[codes ? 1 : 0];
  for (char& c : text) c = to[static_cast<unsigned char>(c)];
}

// The length of the text's first run of printable ASCII (0x20-0x7E), which
// is neither mapped nor a printer control: the whole text for most lines of
// a report. Checked by blocks: a shorter run may be given, never a longer.
size_t PrintablePrefix(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: as signed bytes, printable ASCII is above 0x1F
  // and is not 0x7F (bytes from 0x80 up are negative).
  const __m128i below = _mm_set1_epi8(0x1F), del = _mm_set1_epi8(0x7F);
  const auto plain16 = [&](size_t at) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i plain = _mm_andnot_si128(_mm_cmpeq_epi8(x, del), _mm_cmpgt_epi8(x, below));
    return _mm_movemask_epi8(plain) == 0xFFFF;
  };
  for (; i + 16 <= text.size(); i += 16)
    if (!plain16(i)) break;
  // A text of sixteen bytes or more whose blocks were all plain: its last
  // sixteen bytes (overlapping the last block) cover the rest.
  if (i < text.size() && i + 16 > text.size() && text.size() >= 16 && plain16(text.size() - 16)) return text.size();
#endif
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t x;
    std::memcpy(&x, text.data() + i, 8);
    // Bytes from 0x80 up, then (with none of those: no carry or borrow
    // between bytes) bytes below 0x20, then 0x7F.
    if ((x & kHigh) != 0 || (((x | kHigh) - 0x20 * kOnes) & kHigh) != kHigh || ((x + kOnes) & kHigh) != 0) break;
  }
  return i;
}

// Whether a text goes to the device as it is: no byte the mapping changes
// and no printer control byte (most lines of a report).
bool GoesAsItIs(std::string_view text, bool codes) {
  static const auto same = [] {
    std::array<std::array<bool, 256>, 2> t{};
    for (size_t m = 0; m < 2; ++m)
      for (size_t b = 0; b < 256; ++b)
        t[m][b] = MapTables()[m][b] == static_cast<char>(b) && kPrnControlChars.find(static_cast<char>(b)) == std::string_view::npos;
    return t;
  }();
  text.remove_prefix(PrintablePrefix(text));
  const std::array<bool, 256>& keep = same[codes ? 1 : 0];
  for (char c : text)
    if (!keep[static_cast<unsigned char>(c)]) return false;
  return true;
}

// Writes a text that needs no wrapping split.
Status WriteOne(DeviceRecord& d, std::string_view text) {
  uint64_t start = (d.kind & kDevSerial) ? ClockMonotonicMs() : 0;
  std::string mapped, out;
  std::string_view shown = text, sent = text;
  if (!(d.kind & kDevPdf) && !GoesAsItIs(text, d.kind & kDevCodes)) {
    mapped.assign(text);
    Unmap(mapped, d.kind & kDevCodes);
    out = DeviceApplyCodesTo(mapped, d.kind & kDevCodes, d.printer_entry);
    shown = mapped;
    sent = out;
  }
  Status s = DeviceWriteRaw(d, sent);
  if (s) return s;
  DeviceTrackText(d, shown);
  DevicePublishPos(d, false);
  if ((d.kind & kDevSerial) && ClockMonotonicMs() - start > kSerialSlowMs) {
    d.status = ErrIncident(kStDeviceTimeout, StrOf(d.name), true);
    return d.status;
  }
  return d.status;
}

}  // namespace

std::string DeviceStripOptions(std::string_view text) { return Trim(text.substr(0, NameEnd(text))); }

uint16_t DeviceOptionNumber(std::string_view text, std::string_view option, uint16_t def) {
  ScratchScope scope;
  StrPair v = StrKeyGetMode(StrOf(text), StrOf(option), kKeyUnquoted);
  std::string s = v.ok() ? Trim(v.view()) : std::string();
  if (s.empty()) return def;
  return static_cast<uint16_t>(std::atoi(s.c_str()));
}

std::string DeviceResolveName(std::string_view name, uint16_t kind) {
  if (kind != 0 && !(kind & (kDevPort | kDevSerial))) return std::string(name);
  ScratchScope scope;
  std::string var = std::string(name) + "$";
  VarRef ref = VarLookup(StrOf(var));
  if (ref.declared() && ref.type == kVarText) {
    StrPair v = VarGetStr(ref.index);
    if (v.ok() && !v.empty()) return v.str();
  }
  return std::string(name);
}

std::string DeviceUnixPrinterFile(std::string_view name) {
  static constexpr std::string_view kNames[] = {"lp0", "lp1", "lp2", "usb0", "usb1", "usb2", "usb3", "usb4"};
  for (std::string_view n : kNames)
    if (name == n) return "unixprn.txt";
  return std::string(name);
}

uint16_t DeviceKindOf(std::string_view name) {
  uint16_t kind;
  std::string_view first = name.substr(0, name.find(' '));
  std::string_view cut = name;
  while (!cut.empty() && static_cast<signed char>(cut.back()) < 58) cut.remove_suffix(1);
  if (name.empty() || first == "CON") {
    kind = kDevCon;
  } else if (cut == "LPT" || cut == "lp" || cut == "usb") {
    kind = kDevCodes | kDevPort | kDevFile;
  } else if (name.size() >= 5 && name.substr(0, 3) == "COM" && name[4] == ':') {
    kind = PrintToFile() ? (kDevCodes | kDevFile) : (kDevCodes | kDevSerial);
  } else {
    std::string ext = LowerExt(name);
    kind = ext == "pdf" ? kDevPdf : kDevFile;
  }
  if (SysVarHas(kVarSysCompat, 128) && (kind & kDevFile) && !(kind & kDevSerial)) {
    std::string printer = DeviceResolveName(name, 0);
    Status found = name == "WINPRN" ? Status{kOk} : PrnTestPrinter(printer);
    // With no spooler to ask, or one without printers, a bare name (no
    // extension, no folder, or a port's redirection) is taken as the printer
    // it most likely names: its open then says that no printer is available,
    // where a file of that name would appear without a word.
    bool bare = printer.find_first_of("./\\") == std::string::npos && (!(kind & kDevPort) || printer != name);
    if (name == "WINPRN") {
      kind = 0;
    } else if (found == kOk || (found == kStInternal && bare)) {
      kind = static_cast<uint16_t>((kind & ~kDevFile) | kDevRaw);
    }
  }
  return static_cast<uint16_t>(kind | kDevAlways);
}

DeviceRecord DeviceOpen(std::string_view text) {
  DeviceRecord d;
  d.name = DeviceStripOptions(text);
  if (d.name.empty()) d.name = "CON";
  d.text = std::string(text);
  d.kind = DeviceKindOf(d.name);
  d.printer_entry = PortEntry(d.name);
  d.page = d.row = d.column = 1;
  {
    ScratchScope scope;
    d.view = DeviceTextIsYes(StrKeyGetMode(StrOf(text), StrOf("VW"), kKeyUnquoted).view()) ? 1 : 0;
  }
  d.step = DeviceOptionNumber(text, "ST", 1);
  d.lines = DeviceOptionNumber(text, "LP", DevicePrnNumber(kPrnFieldLines, d.printer_entry));
  d.width = DeviceOptionNumber(text, "WD", DevicePrnNumber(kPrnFieldWidth, d.printer_entry));
  DeviceOpenChannel(d);
  if (d.status) {
    // A failed open holds nothing; a channel taken on the way is given back
    // and its staged file removed.
    if (d.has_channel && (d.kind & kDevPdf)) {
      PdfDevDiscard(d);
    } else if (d.has_channel) {
      DeviceRecord copy = d;
      copy.status = 0;
      DeviceClose(copy);
    }
    StagedDiscard(d.staged);
    d.staged = StagedFile{};
    d.has_channel = false;
    OutRecord(d.status);
  }
  return d;
}

Status DeviceOpenChannel(DeviceRecord& d) {
  d.channel = 0;
  d.status = 0;
  d.has_channel = false;
  Status s = kOk;
  std::string title;
  {
    ScratchScope scope;
    StrPair t = DynStrGet(sl::kSettings, sl::kTitle);
    title = t.ok() ? t.str() : std::string();
  }
  if (d.kind & kDevFile) {
    s = OpenFileChannel(d);
  } else if (d.kind & kDevCon) {
    s = DeviceOpenConsoleFile(d);
  } else if (d.kind & kDevSerial) {
    uint16_t slot = ComOpenSpec(d.name, false);
    if (slot < kComSlots) {
      d.channel = slot;
      d.has_channel = true;
    } else if (slot == kStLowFailure) {
      // No free slot, or settings the port does not take.
      s = OutFail(kStDeviceTimeout, d.name, kMsgPortSettings);
    } else {
      s = slot;
    }
  } else if (d.kind & kDevPdf) {
    s = PdfDevOpen(d);
  } else if (d.kind & kDevRaw) {
    s = PrnRawOpen(DeviceResolveName(d.name, 0), title);
    d.has_channel = s == kOk;
  } else if (d.kind == kDevAlways) {
    s = PrnGdiOpen(d.text, title);
    d.has_channel = s == kOk;
  }
  d.status = s;
  DevicePublishPos(d, false);
  return d.status;
}

bool DeviceNeedsWrap(const DeviceRecord& d, size_t length) {
  return d.width != 0 && d.column < d.width && d.column + length - 1 > d.width;
}

void DeviceNewLine(DeviceRecord& d) {
  ++d.row;
  d.column = 1;
  if (d.lines != 0 && d.row > d.lines) {
    ++d.page;
    d.row = 1;
  }
}

namespace {

// DeviceTrackText of n bytes without a line end that need no wrap: the
// column moves, and a column past the width takes a line end.
void TrackPlain(DeviceRecord& d, size_t n) {
  d.column = static_cast<uint16_t>(d.column + n);
  if (d.width != 0 && d.column > d.width) DeviceWrite(d, "\r\n");
}

}  // namespace

void DeviceTrackText(DeviceRecord& d, std::string_view text) {
  if (text.empty()) return;
  auto track = [&](std::string_view part) {
    while (!part.empty()) {
      if (DeviceNeedsWrap(d, part.size())) {
        size_t k = static_cast<size_t>(d.width - d.column + 1);
        DeviceNewLine(d);
        part.remove_prefix(k);
      } else {
        d.column = static_cast<uint16_t>(d.column + part.size());
        break;
      }
    }
  };
  for (;;) {
    size_t p = text.find("\r\n");
    if (p == std::string_view::npos) {
      track(text);
      break;
    }
    track(text.substr(0, p));
    DeviceNewLine(d);
    text.remove_prefix(p + 2);
  }
  if (d.width != 0 && d.column > d.width) DeviceWrite(d, "\r\n");
}

namespace {

// A report's file writes go out in pieces of this size.
constexpr size_t kGatherBytes = 256 * 1024;

Status WriteStream(uint16_t channel, std::string_view bytes) {
  StrmCount n = StrmWrite(channel, kStrmHere, bytes.data(), bytes.size());
  if (n == static_cast<StrmCount>(bytes.size())) return kOk;
  const int error = errno ? errno : EIO;
  Out().write_failed.emplace(channel, OutputState::WriteFailure{error, 0});
  return kStFileIo;
}

// The failure of a file device whose stream could not be written: told once
// with the file's name and the cause (disk full, file too large, ...); 0 when
// every write went through.
Status WriteFailureOf(DeviceRecord& d, OutputState& out = Out()) {
  if (out.write_failed.empty()) return kOk;
  auto it = out.write_failed.find(d.channel);
  if (!d.has_channel || !(d.kind & (kDevFile | kDevCon)) || it == out.write_failed.end()) return kOk;
  if (!it->second.status) {
    std::string cause;
    Status s = FileErrorStatus(it->second.error, &cause);
    it->second.status = OutFail(s, d.name, cause);
  }
  d.status = it->second.status;
  return d.status;
}

// Writes out (and forgets) what the stream gathered.
Status WriteGathered(uint16_t channel) {
  auto it = Out().pending.find(channel);
  if (it == Out().pending.end()) return kOk;
  std::string bytes = std::move(it->second);
  Out().pending.erase(it);
  return bytes.empty() ? Status{kOk} : WriteStream(channel, bytes);
}

// Writes out a full piece, keeping its storage for the next one.
Status WritePiece(uint16_t channel, std::string& gathered) {
  Status s = WriteStream(channel, gathered);
  gathered.clear();
  return s;
}

}  // namespace

Status DeviceWrite(DeviceRecord& d, std::string_view text) {
  for (;;) {
    size_t p = text.find("\r\n");
    size_t n = p == std::string_view::npos ? text.size() : p;
    if (!DeviceNeedsWrap(d, n)) return WriteOne(d, text);
    size_t k = static_cast<size_t>(d.width - d.column + 1);
    if (Status s = WriteOne(d, text.substr(0, k))) return s;
    text.remove_prefix(k);
  }
}

Status DeviceWriteRaw(DeviceRecord& d, std::string_view bytes) {
  Status s;
  if (!d.has_channel) {
    s = kStLowFailure;
  } else if (d.kind & kDevCon) {
    s = ReportWinWrite(d, bytes);
  } else if (d.kind & kDevSerial) {
    s = ComWrite(d.channel, bytes);
  } else if (d.kind & kDevPdf) {
    s = PdfDevWrite(d, bytes);
  } else if (d.kind & kDevRaw) {
    s = PrnRawWrite(bytes);
  } else if (d.kind == kDevAlways) {
    s = PrnGdiWrite(bytes, d.lines ? static_cast<int>(d.page) : -1);
  } else if (OutputState& out = Out(); Status failed = WriteFailureOf(d, out)) {
    s = failed;
  } else if (out.buffering && (d.kind & (kDevFile | kDevPort)) == kDevFile) {
    std::string& gathered = out.pending[d.channel];
    if (gathered.capacity() < kGatherBytes) gathered.reserve(kGatherBytes + 1024);
    gathered.append(bytes);
    s = gathered.size() >= kGatherBytes ? WritePiece(d.channel, gathered) : kOk;
  } else {
    s = WriteGathered(d.channel);
    if (s == kOk) s = WriteStream(d.channel, bytes);
  }
  if (s == kStFileIo && !(d.kind & (kDevCon | kDevSerial | kDevPdf | kDevRaw)) && d.kind != kDevAlways)
    s = WriteFailureOf(d);
  d.status = s;
  return s;
}

Status DeviceWriteAt(DeviceRecord& d, int row, int column, std::string_view text) {
  // A report's file while its writes are gathered: the line ends that reach
  // the place and a text that goes as it is, with no wrap, are gathered in
  // one piece. The position moves as the line ends and the text move it.
  OutputState& out = Out();
  const bool gathered_file = d.has_channel && d.status == kOk && out.buffering && out.write_failed.empty() &&
                             (d.kind & (kDevFile | kDevPort | kDevCon | kDevSerial | kDevPdf | kDevRaw)) == kDevFile;
  if (gathered_file && row >= 1 && column >= 1 && (d.lines == 0 || row <= d.lines) &&
      (d.width == 0 || column <= d.width) && !text.empty()) {
    // The line ends DeviceGotoRowCol writes, counted on the position alone.
    int at_row = d.row, at_column = d.column, page = d.page, ends = 0;
    auto more_rows = [&] { return d.lines != 0 ? row != at_row : at_row < row; };
    while ((column < at_column || more_rows()) && ends <= d.lines + 1) {
      ++ends;
      ++at_row;
      at_column = 1;
      if (d.lines != 0 && at_row > d.lines) {
        ++page;
        at_row = 1;
      }
    }
    const bool reached = at_column == column && !more_rows();
    // Printable ASCII holds no line end and goes as it is.
    const bool printable = PrintablePrefix(text) == text.size();
    if (reached && (printable || text.find("\r\n") == std::string_view::npos)) {
      const uint16_t old_row = d.row, old_column = d.column, old_page = d.page;
      d.row = static_cast<uint16_t>(at_row);
      d.column = static_cast<uint16_t>(at_column);
      d.page = static_cast<uint16_t>(page);
      if (!DeviceNeedsWrap(d, text.size()) && (printable || GoesAsItIs(text, d.kind & kDevCodes))) {
        std::string& gathered = out.pending[d.channel];
        if (gathered.capacity() < kGatherBytes) gathered.reserve(kGatherBytes + 1024);
        for (int i = 0; i < ends; ++i) gathered.append("\r\n", 2);
        gathered.append(text);
        Status s = gathered.size() >= kGatherBytes ? WritePiece(d.channel, gathered) : kOk;
        if (s == kStFileIo) s = WriteFailureOf(d, out);
        d.status = s;
        if (s) return s;
        TrackPlain(d, text.size());
        DevicePublishPos(d, false);
        return d.status;
      }
      d.row = old_row;
      d.column = old_column;
      d.page = old_page;
    }
  }
  bool owed = false;
  Status s = DeviceGotoRowCol(d, row, column, &owed);
  if (s == kOk && !text.empty()) {
    s = DeviceWrite(d, text);
    if (s == kOk) owed = false;
  }
  if (owed) DevicePublishPos(d, false);
  return s;
}

DeviceBufferScope::DeviceBufferScope() { ++Out().buffering; }

DeviceBufferScope::~DeviceBufferScope() {
  if (--Out().buffering == 0) DeviceFlushAll();
}

Status DeviceFlush(DeviceRecord& d) {
  if (!d.has_channel || !(d.kind & kDevFile)) return kOk;
  WriteGathered(d.channel);
  return WriteFailureOf(d);
}

Status DeviceFlushAll() {
  Status first = kOk;
  while (!Out().pending.empty()) {
    Status s = WriteGathered(Out().pending.begin()->first);
    if (!first) first = s;
  }
  return first;
}

Status DeviceGotoRowCol(DeviceRecord& d, int row, int column, bool* unpublished) {
  for (;;) {
    if (d.lines != 0 && row > d.lines) {
      row -= d.lines;
    } else if (d.width != 0 && column > d.width) {
      row = d.row + 1;
      column -= d.width;
    } else {
      break;
    }
  }
  if (column <= 0) return d.status;
  auto more_rows = [&]() {
    if (row < 1) return false;  // no row: only the column moves
    return d.lines != 0 ? row != d.row : d.row < row;
  };
  // The line ends go out one by one; the position is published once, after
  // the last that went out (nothing reads it in between).
  bool moved = false;
  while (d.status == kOk && (column < d.column || more_rows())) {
    if (d.kind & kDevSerial) {
      if (DeviceWrite(d, "\r\n")) break;
    } else {
      if (DeviceWriteRaw(d, "\r\n")) break;
      DeviceNewLine(d);
      moved = true;
    }
    if (row < 1) break;
  }
  if (unpublished) *unpublished = moved;
  else if (moved) DevicePublishPos(d, false);
  if (d.status == kOk && d.column < column) DeviceWrite(d, std::string(static_cast<size_t>(column - d.column), ' '));
  return d.status;
}

void DevicePublishPos(DeviceRecord& d, bool read_back) {
  if (read_back) {
    d.lines = static_cast<uint16_t>(SysVarGet(kVarDevHig));
    d.width = static_cast<uint16_t>(SysVarGet(kVarDevWid));
  }
  SysVarSet(kVarDevHig, static_cast<int16_t>(d.lines));
  SysVarSet(kVarDevWid, static_cast<int16_t>(d.width));
  SysVarSet(kVarDevLin, static_cast<int16_t>(d.row));
  SysVarSet(kVarDevPos, static_cast<int16_t>(d.column));
  SysVarSet(kVarDevPag, static_cast<int16_t>(d.page));
}

Status DeviceSendResetCodes(DeviceRecord& d) {
  if (!(d.kind & kDevCodes) || !d.has_channel) return kOk;
  for (uint16_t field : {1, 3, 5, 7, 9}) {
    std::string code = DevicePrnCode(field, d.printer_entry);
    if (code.empty()) continue;
    if (Status s = DeviceWriteRaw(d, code)) return s;
  }
  return kOk;
}

Status DeviceEnd(DeviceRecord& d) {
  if (!d.has_channel) return d.status ? d.status : kOk;
  Status s = DeviceFlush(d);
  if (s) return OutRecord(s);
  if (d.kind & kDevCodes) {
    std::string code = DevicePrnCode(1, d.printer_entry);
    if (!code.empty()) s = DeviceWriteRaw(d, code);
  } else if (d.kind & kDevCon) {
    s = ReportWinShow(d);
  } else if ((d.kind & (kDevFile | kDevPort)) == kDevFile && d.view) {
    // The viewer reads the file under its own name: it is put in place first.
    if (std::FILE* f = StrmHandle(d.channel)) std::fflush(f);
    s = StagedCommit(d.staged);
    d.ended = s == kOk;
    if (s == kOk) s = DeviceShowFile(d, 1);
    return OutRecord(s);
  }
  d.ended = s == kOk;
  return OutRecord(s);
}

Status DeviceClose(DeviceRecord& d) {
  Status first = DeviceSendResetCodes(d);
  if (d.has_channel) {
    Status s = kOk;
    if (d.kind & (kDevFile | kDevCon)) {
      s = DeviceFlush(d);
      StrmClose(d.channel);
      Out().write_failed.erase(d.channel);
    } else if (d.kind & kDevSerial) {
      ComClose(d.channel);
    } else if (d.kind & kDevPdf) {
      if (first) d.ended = false;
      s = PdfDevClose(d);
    } else if (d.kind & kDevRaw) {
      s = d.ended && !first ? PrnRawEnd() : PrnRawDiscard();
    } else if (d.kind == kDevAlways) {
      s = d.ended && !first ? PrnGdiEnd() : PrnGdiDiscard();
    }
    if (!first) first = s;
  }
  // What an ended device wrote is put in place; anything else is dropped.
  if (d.ended && !first) {
    first = StagedCommit(d.staged);
    if (!first && (d.kind & kDevPdf) && d.view) first = DeviceShowFile(d, 3);
    else if (!first && (d.kind & (kDevFile | kDevPdf)) && !(d.kind & kDevPort) && !d.view) DeviceNoteWritten(d);
  }
  StagedDiscard(d.staged);
  d.has_channel = false;
  d.ended = false;
  d.name.clear();
  return OutRecord(first);
}

Status DeviceFinish(DeviceRecord& d) {
  Status e = DeviceEnd(d);
  Status c = DeviceClose(d);
  return e ? e : c;
}

}  // namespace eng
