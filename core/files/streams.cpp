/*
 * Keeps the engine's numbered streams. A table in the runtime core holds one FILE* and one name
 * per number; slots 0 to 2 are stdin, stdout and stderr, filled on first use through Tab. StrmOpen
 * takes the lowest free number and opens the resolved path with stdio. StrmRead, StrmWrite,
 * StrmSeek and the rest work on the table entry, either at an explicit position or with kStrmHere
 * for the current one (for writes, the end). A second group works on files by name without a
 * stream: reads into a caller's buffer or the scratch area, writes at a position or by whole
 * replacement through a staged file, removal and renaming.
 */
#include "core/files/streams.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/files/path_resolve.h"
#include "core/files/staged_file.h"
#include "core/messages/err_register.h"
#include "core/store/runtime.h"
#include "core/text/scratch_arena.h"

namespace eng {

namespace {

// The byte 26, dropped as an end mark where it stands alone in a read piece.
constexpr char kCtrlZ = 26;

// Every accessor except StrmHandle comes through here, so the standard streams are in place before
// any table use.
StreamTable& Tab() {
  StreamTable& t = Core().streams;
  if (!t.ready) StrmTableInit();
  return t;
}

// Null both for a number out of range and for a free slot, so callers treat the two alike.
StreamEntry* Entry(uint16_t stream) {
  if (stream >= kStreams) return nullptr;
  StreamEntry& e = Tab().entries[stream];
  return e.file ? &e : nullptr;
}

bool IsStd(uint16_t stream) { return stream <= 2; }

// Records a stream failure with the file name as incident text.
void RecordFailure(StrPair name, Status s) {
  // The incident text is set only for a valid name; the error itself is recorded either way.
  if (name.ok()) ErrIncident(s, name, true);
  ErrRecord(kModStreams, s);
}

int64_t FileSizeOf(std::FILE* f) {
  // Flushes first so that bytes still in the stdio buffer count in the size fstat reports; -1 when
  // fstat fails.
  std::fflush(f);
  struct stat st;
  if (::fstat(::fileno(f), &st) != 0) return -1;
  return st.st_size;
}

// Writes all n bytes to fd; false on any failure.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

// Opens an existing regular file for reading by its engine name; -1 when absent.
int OpenForRead(StrPair name, struct stat* st) {
  if (!name.ok()) return -1;
  ResolvedPath rp = PathResolve(name.view());
  if (rp.status || !rp.exists) return -1;
  int fd = ::open(rp.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  // The folder check uses fstat on the opened descriptor, so it applies to the file actually
  // opened. st is filled for the callers' size checks.
  if (::fstat(fd, st) != 0 || S_ISDIR(st->st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads exactly n bytes at offset pos; false when the file ends early or fails.
bool ReadAt(int fd, int64_t pos, char* dst, size_t n) {
  while (n) {
    // pread leaves the descriptor's offset alone. A short read loops on, and a return of 0 before
    // n bytes means the file ended early.
    ssize_t r = ::pread(fd, dst, n, pos);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return false;
    dst += r;
    n -= size_t(r);
    pos += r;
  }
  return true;
}

// Replaces the file whole: a staged file in the same folder (no name until
// it is complete, so that a writer killed half-way leaves nothing), synced,
// then put in place of the old one, which is untouched until then.
StrmCount RewriteWhole(StrPair name, const char* bytes, size_t n) {
  StagedFile f;
  // quiet: a failure leaves no incident text and gives only kStrmFailed.
  if (StagedCreate(name.view(), false, f, true) != kOk) return kStrmFailed;
  // The staged file is opened again by its path, and the write goes through this descriptor, which
  // is closed before the commit.
  int fd = ::open(f.path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool ok = fd >= 0 && WriteAll(fd, bytes, n);
  // A failing close can mean that data was not written, so it fails the rewrite.
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) {
    StagedDiscard(f);
    return kStrmFailed;
  }
  // StagedCommit syncs the staged file and then renames it over the old one.
  return StagedCommit(f, true) == kOk ? StrmCount(n) : kStrmFailed;
}

}  // namespace

StreamTable::~StreamTable() {
  // Slots 0 to 2 hold the process's standard streams and are never closed here.
  for (uint16_t i = 3; i < kStreams; ++i)
    if (entries[i].file) std::fclose(entries[i].file);
}

void StrmTableInit() {
  // Writes straight into Core(), since Tab calls this function while the table is not ready.
  StreamTable& t = Core().streams;
  t.entries[0].file = stdin;
  t.entries[1].file = stdout;
  t.entries[2].file = stderr;
  t.entries[0].name = "stdin";
  t.entries[1].name = "stdout";
  t.entries[2].name = "stderr";
  t.ready = true;
}

std::FILE* StrmHandle(uint16_t stream) {
  // Does not fill the table, so before any other use it answers null even for numbers 0 to 2.
  if (stream >= kStreams || !Core().streams.ready) return nullptr;
  return Core().streams.entries[stream].file;
}

uint16_t StrmSetHandle(uint16_t stream, std::FILE* f) {
  if (stream >= kStreams) return kStrmNone;
  // Sets the slot with no look at what it held; a FILE* already there is not closed. nullptr frees
  // the slot.
  Tab().entries[stream].file = f;
  return 0;
}

uint16_t StrmFreeNumber() {
  StreamTable& t = Tab();
  // The lowest free number. Once the table is filled, 0 to 2 are taken, so the first open gets 3.
  for (uint16_t i = 0; i < kStreams; ++i)
    if (!t.entries[i].file) return i;
  return kStrmNone;
}

uint16_t StrmOpen(StrPair name, uint16_t flags) {
  // With kStrmQuiet a failure returns its status and records nothing; otherwise it is recorded
  // under the name and kStrmNone is returned.
  auto fail = [&](Status s) -> uint16_t {
    if (flags & kStrmQuiet) return s;
    RecordFailure(name, s);
    return kStrmNone;
  };
  if (!name.ok() || name.len == 0 || name.len > kStrmNameMax) return fail(kStDataError);
  uint16_t n = StrmFreeNumber();
  if (n == kStrmNone) return fail(kStDataOutBound);
  // CON answers 1 (stdout) when the low five flag bits are exactly kStrmWrite, otherwise 0
  // (stdin), and takes no slot. It comes after the free-number test, so a full table refuses it
  // too.
  if (name.view() == "CON") return (flags & 0x1F) == kStrmWrite ? 1 : 0;

  ResolvedPath rp = PathResolve(name.view());
  if (rp.status) return fail(rp.status);
  // Write truncates, append writes at the end, anything else reads, and "+" adds the other
  // direction unless kStrmNoUpdate is set. For example, kStrmAppend alone gives "ab+e".
  std::string mode = (flags & kStrmWrite) ? "w" : (flags & kStrmAppend) ? "a" : "r";
  mode += "b";
  if (!(flags & kStrmNoUpdate)) mode += "+";
  mode += "e";  // close on exec: child programs do not inherit the engine's files
  // Any open but a plain read may create the file.
  if (!rp.exists && mode[0] != 'r') PathFoldersChanged();
  std::FILE* f = std::fopen(rp.path.c_str(), mode.c_str());
  if (!f && !(flags & kStrmNoUpdate)) {
    // Create the file only when it is absent; an existing file that could
    // not be opened is never truncated.
    int fd = ::open(rp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    PathFoldersChanged();
    if (fd >= 0) {
      ::close(fd);
      // The file now exists, so the same mode is tried again. A read open without kStrmNoUpdate
      // uses "rb+e", which fails on a missing file; such a file is created empty here and then
      // opened.
      f = std::fopen(rp.path.c_str(), mode.c_str());
    }
  }
  if (f) {
    struct stat st;
    // fopen can open a folder, so a folder is closed again and reported as not found.
    if (::fstat(::fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
      std::fclose(f);
      f = nullptr;
    }
  }
  if (!f) return fail(kStFileNotFound);
  StreamEntry& e = Tab().entries[n];
  e.file = f;
  e.name = name.str();
  return n;
}

void StrmClose(uint16_t stream) {
  // Numbers 0 to 2 are never closed, so the standard streams stay usable.
  if (stream <= 2 || stream >= kStreams) return;
  StreamEntry& e = Tab().entries[stream];
  if (e.file) std::fclose(e.file);
  e.file = nullptr;
  e.name.clear();
}

namespace {

// StrmRead of one line from a file: the bytes up to CR, LF or CR LF, taken
// through the stream's own buffer, so that a file is read in a few large
// reads and nothing is sought. As a read in pieces of kStrmPiece bytes from
// the line's start would, a Ctrl-Z that is the file's last byte and would
// stand alone in its piece is not part of the line.
StrmCount ReadFileLine(std::FILE* f, char* buf, size_t room) {
  // Bytes written through the stream reach the file before it is read.
  if (__fpending(f) > 0 && std::fflush(f) != 0) return kStrmFailed;
  // The end met before is no end now when the file has grown since.
  if (std::feof(f)) std::clearerr(f);
  size_t got = 0;
  int c;
  while ((c = getc_unlocked(f)) != EOF) {
    if (c == '\r' || c == '\n') {
      if (c == '\r') {
        const int next = getc_unlocked(f);
        // CR LF counts as one line end. The byte after a lone CR is pushed back for the next read.
        if (next != '\n' && next != EOF) std::ungetc(next, f);
      }
      return StrmCount(got);
    }
    // A Ctrl-Z at a piece boundary of the line is dropped only when it is the file's last byte,
    // which ends the loop as at the end. For example, a Ctrl-Z that starts the line (got 0) and
    // ends the file is dropped, while one followed by more bytes is kept.
    if (c == kCtrlZ && got % kStrmPiece == 0) {
      const int next = getc_unlocked(f);
      if (next == EOF) break;
      std::ungetc(next, f);
    }
    // The check comes before the store. A line of exactly room bytes fits when a line end or the
    // file's end follows, while one more text byte gives kStrmTooLong.
    if (got >= room) return kStrmTooLong;
    buf[got++] = static_cast<char>(c);
  }
  if (std::ferror(f)) return kStrmFailed;
  // An empty line followed by more text returns 0; kStrmEnd means the file ended before any byte
  // was read.
  return got == 0 ? kStrmEnd : StrmCount(got);
}

}  // namespace

// A count of kStrmLine reads one line; any other count reads up to count bytes, bounded by room.
// Other reads on a file first fix the position and the size, then read in pieces no longer than
// what is left, so they stop at the size found at the start. Standard streams are read a byte at a
// time, so that a line read takes nothing beyond its end.
StrmCount StrmRead(uint16_t stream, StrmPos pos, size_t count, char* buf, size_t room) {
  StreamEntry* e = Entry(stream);
  if (!e || (!buf && room)) return kStrmFailed;
  std::FILE* f = e->file;
  const bool std_in = IsStd(stream);
  const bool line = count == kStrmLine;
  if (line && !std_in) {
    if (pos != kStrmHere && (pos < 0 || ::fseeko(f, pos, SEEK_SET) != 0)) return kStrmFailed;
    return ReadFileLine(f, buf, room);
  }
  int64_t size = -1, cur = 0;
  if (!std_in) {
    if (pos != kStrmHere) {
      if (pos < 0 || ::fseeko(f, pos, SEEK_SET) != 0) return kStrmFailed;
    } else if (::fseeko(f, 0, SEEK_CUR) != 0) {
      return kStrmFailed;
    }
    size = FileSizeOf(f);
    cur = ::ftello(f);
    if (size < 0 || cur < 0) return kStrmFailed;
    // The end is judged against the flushed size, so bytes this stream has just written count as
    // present.
    if (cur >= size) return kStrmEnd;
  }
  size_t got = 0;
  char piece[kStrmPiece];
  while (true) {
    size_t want = std_in ? 1 : kStrmPiece;
    if (!std_in) {
      int64_t left = size - cur;
      if (left <= 0) break;
      want = std::min<size_t>(want, size_t(left));
    }
    if (!line) {
      // A byte read stops at count or room, whichever comes first: count 10 with room 4 ends after
      // 4 bytes and returns 4.
      want = std::min({want, count - got, room - got});
      if (want == 0) break;
    }
    size_t n = std::fread(piece, 1, want, f);
    if (n == 0) break;
    int64_t start = cur;
    cur += int64_t(n);
    if (!line) {
      std::memcpy(buf + got, piece, n);
      got += n;
      continue;
    }
    // A piece that holds only a Ctrl-Z is skipped as an end mark.
    if (n == 1 && piece[0] == kCtrlZ) continue;
    const char* hit = nullptr;
    for (size_t k = 0; k < n; ++k)
      if (piece[k] == '\r' || piece[k] == '\n') {
        hit = piece + k;
        break;
      }
    if (!hit) {
      // A piece with no line end is stored whole, provided the line still fits in room.
      if (got + n > room) return kStrmTooLong;
      std::memcpy(buf + got, piece, n);
      got += n;
      continue;
    }
    size_t k = size_t(hit - piece);
    int64_t term = 1;
    if (*hit == '\r') {
      if (k + 1 < n) {
        if (piece[k + 1] == '\n') term = 2;
      } else {
        // The CR ends the piece: the next byte decides between CR and CR LF.
        int c = std::getc(f);
        if (c == '\n') {
          term = 2;
          ++cur;
        } else if (c != EOF) {
          std::ungetc(c, f);
        }
      }
    }
    if (got + k > room) return kStrmTooLong;
    std::memcpy(buf + got, piece, k);
    got += k;
    // The piece may have read past the line, so the file is placed just after the line end. For a
    // piece read from 100 with an LF at k 5, the seek goes to 106, or to 107 for a CR LF.
    if (!std_in && ::fseeko(f, start + int64_t(k) + term, SEEK_SET) != 0) return kStrmFailed;
    return StrmCount(got);
  }
  // An empty result is kStrmEnd for a line read, and for standard input only once the stream
  // reports end or error. A byte read on a file at its end was already answered before the loop.
  if (got == 0 && (line || std_in)) {
    if (std_in) {
      if (std::feof(f) || std::ferror(f)) return kStrmEnd;
    } else {
      return kStrmEnd;
    }
  }
  return StrmCount(got);
}

// Reads into the scratch area's free space, then reserves exactly the bytes read, so that they
// become the newest scratch entry. A line that is too long records an incident under the stream's
// name; any other negative result gives kStDiskIo.
StrPair StrmReadLine(uint16_t stream, StrmPos pos, size_t count) {
  StrPair area = ScratchFreeArea();
  size_t room = area.ptr ? area.len : 0;
  char* dst = const_cast<char*>(area.ptr);
  StrmCount n = StrmRead(stream, pos, count, dst, room);
  if (n == kStrmTooLong) {
    StreamEntry* e = Entry(stream);
    RecordFailure(e ? StrOf(e->name) : StrPair{}, kStStringTooLong);
    return StrFail(kStStringTooLong);
  }
  if (n < 0) return StrFail(kStDiskIo);
  Status s = ScratchReserve(size_t(n), kFillLeave);
  if (s) return StrFail(s);
  return ScratchTop();
}

StrmCount StrmWrite(uint16_t stream, StrmPos pos, const char* bytes, size_t n) {
  StreamEntry* e = Entry(stream);
  if (!e || !bytes) return kStrmFailed;
  std::FILE* f = e->file;
  if (!IsStd(stream)) {
    // On files, kStrmHere writes at the end and any other position writes at pos. Each write is
    // flushed, so later size checks see it.
    int r = pos == kStrmHere ? ::fseeko(f, 0, SEEK_END) : pos < 0 ? -1 : ::fseeko(f, pos, SEEK_SET);
    if (r != 0) return kStrmFailed;
  }
  if (std::fwrite(bytes, 1, n, f) != n) return kStrmFailed;
  if (std::fflush(f) != 0) return kStrmFailed;
  return StrmCount(n);
}

Status StrmWriteChecked(uint16_t stream, StrmPos pos, StrPair text) {
  if (!text.ok()) return StrError(text);
  return StrmWrite(stream, pos, text.ptr, text.len) == StrmCount(text.len) ? kOk : kStLowFailure;
}

Status StrmSeek(uint16_t stream, StrmPos pos) {
  StreamEntry* e = Entry(stream);
  if (!e) return kStDiskIo;
  // kStrmHere leaves the position as it is and succeeds.
  if (pos == kStrmHere) return kOk;
  if (pos < 0 || ::fseeko(e->file, pos, SEEK_SET) != 0) return kStDiskIo;
  return kOk;
}

StrmPos StrmTell(uint16_t stream) {
  // 0 answers for stdin, for a free slot and for a failure alike.
  if (stream == 0) return 0;
  StreamEntry* e = Entry(stream);
  if (!e) return 0;
  off_t p = ::ftello(e->file);
  return p < 0 ? 0 : p;
}

int64_t StrmSize(uint16_t stream) {
  if (IsStd(stream)) return -1;
  StreamEntry* e = Entry(stream);
  if (!e) return -1;
  return FileSizeOf(e->file);
}

bool StrmEof(uint16_t stream) {
  StreamEntry* e = Entry(stream);
  if (!e) return true;
  if (IsStd(stream)) return std::feof(e->file) != 0;
  // The position is compared with the flushed size, so a file that has grown is seen at once. A
  // size of -1 from a failed fstat makes any position count as the end.
  int64_t size = FileSizeOf(e->file);
  off_t p = ::ftello(e->file);
  return p >= size;
}

Status StrmLock(uint16_t stream, StrmLockKind kind) {
  StreamEntry* e = Entry(stream);
  if (!e || IsStd(stream)) return kStBadFileNumber;
  int op = kind == StrmLockKind::kShared ? LOCK_SH : kind == StrmLockKind::kExclusive ? LOCK_EX : LOCK_UN;
  // With LOCK_NB, a lock held elsewhere fails at once with kStFileOpening instead of waiting; only
  // EINTR is retried.
  while (::flock(::fileno(e->file), op | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return kStFileOpening;
  }
  return kOk;
}

StrPair StrmReadFile(StrPair name, StrmPos pos, StrmCount count) {
  struct stat st;
  int fd = OpenForRead(name, &st);
  if (fd < 0) return StrFail(kStLowFailure);
  if (pos == kStrmHere) pos = 0;
  int64_t size = st.st_size;
  // pos equal to the size is accepted and reads 0 bytes, and a negative count means up to the end.
  // For a file of 10 bytes, pos 4 with count 3 reads bytes 4 to 6, and count -1 reads 6 bytes.
  if (pos < 0 || pos > size) {
    ::close(fd);
    return StrFail(kStLowFailure);
  }
  int64_t n = size - pos;
  if (count >= 0 && count < n) n = count;
  if (n > int64_t(kMaxText)) {
    ::close(fd);
    return StrFail(kStStringTooLong);
  }
  // The free scratch space is checked before reserving, so a file too large for the area fails
  // with kStOutOfMemory without reading it.
  if (uint64_t(n) > ScratchFreeBytes()) {
    ::close(fd);
    return StrFail(kStOutOfMemory);
  }
  ScratchScope scope;
  char* dst = ScratchReserveAddr(size_t(n), kFillLeave);
  bool ok = dst && ReadAt(fd, pos, dst, size_t(n));
  ::close(fd);
  if (!dst) return StrFail(scope.Release(kStOutOfMemory));
  if (!ok) return StrFail(scope.Release(kStLowFailure));
  return scope.Keep(ScratchTop());
}

// Like StrmReadFile, but into the caller's buffer and cut to room instead of failing: 100 bytes
// left with room 40 reads 40.
StrmCount StrmReadFilePart(StrPair name, StrmPos pos, StrmCount count, char* buf, size_t room) {
  struct stat st;
  int fd = OpenForRead(name, &st);
  if (fd < 0) return kStrmFailed;
  if (pos == kStrmHere) pos = 0;
  int64_t size = st.st_size;
  if (pos < 0 || pos > size || (!buf && room)) {
    ::close(fd);
    return kStrmFailed;
  }
  int64_t n = size - pos;
  if (count >= 0 && count < n) n = count;
  if (n > int64_t(room)) n = int64_t(room);
  bool ok = ReadAt(fd, pos, buf, size_t(n));
  ::close(fd);
  return ok ? StrmCount(n) : kStrmFailed;
}

// A failing separator is returned unchanged. CR LF and a lone LF each become the separator, while
// a lone CR is kept as it is.
StrPair StrmReadText(StrPair name, StrPair separator) {
  if (!separator.ok()) return separator;
  struct stat st;
  int fd = OpenForRead(name, &st);
  if (fd < 0) return StrFail(kStLowFailure);
  // Each CR LF shrinks to the separator at worst by one byte of two, so a
  // file of more than twice the text limit cannot fit.
  if (st.st_size > int64_t(2 * kMaxText)) {
    ::close(fd);
    return StrFail(kStStringTooLong);
  }
  std::string raw(size_t(st.st_size), '\0');
  bool ok = ReadAt(fd, 0, raw.data(), raw.size());
  ::close(fd);
  if (!ok) return StrFail(kStLowFailure);
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
      out.append(separator.view());
      ++i;
    } else if (raw[i] == '\n') {
      out.append(separator.view());
    } else {
      out += raw[i];
    }
  }
  // The limit is checked again on the result, since a longer separator can make the text grow.
  if (out.size() > kMaxText) return StrFail(kStStringTooLong);
  return ScratchText(out);
}

// kStrmReplace rewrites the whole file through a staged file. Otherwise the file is opened,
// created when absent but never truncated, and the bytes are written at pos, or at the end for
// kStrmHere; the rest of the file stays as it was.
StrmCount StrmWriteFileAt(StrPair name, StrmPos pos, const char* bytes, size_t n) {
  if (!name.ok() || name.len == 0 || !bytes || n == 0) return kStrmFailed;
  // An empty name, a null buffer or zero bytes all fail before anything is opened.
  if (pos == kStrmReplace) return RewriteWhole(name, bytes, n);
  if (pos < 0 && pos != kStrmHere) return kStrmFailed;
  ResolvedPath rp = PathResolve(name.view());
  if (rp.status) return kStrmFailed;
  int fd = ::open(rp.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (!rp.exists) PathFoldersChanged();
  if (fd < 0) return kStrmFailed;
  off_t at = pos == kStrmHere ? ::lseek(fd, 0, SEEK_END) : ::lseek(fd, pos, SEEK_SET);
  bool ok = at >= 0 && WriteAll(fd, bytes, n);
  if (::close(fd) != 0) ok = false;
  return ok ? StrmCount(n) : kStrmFailed;
}

Status StrmWriteFile(StrPair name, StrmPos pos, const char* bytes, size_t n) {
  // Success only when every byte was written.
  return StrmWriteFileAt(name, pos, bytes, n) == StrmCount(n) ? kOk : Status(kStFileIo);
}

// A missing file gives 0, as an empty file does.
uint64_t StrmFileSize(StrPair name) {
  struct stat st;
  int fd = OpenForRead(name, &st);
  if (fd < 0) return 0;
  ::close(fd);
  return uint64_t(st.st_size);
}

Status StrmRemoveFile(StrPair name) {
  if (!name.ok()) return kStLowFailure;
  ResolvedPath rp = PathResolve(name.view());
  // Only a name that resolves to an existing entry is unlinked.
  if (rp.status || !rp.exists) return kStLowFailure;
  PathFoldersChanged();
  return ::unlink(rp.path.c_str()) == 0 ? kOk : kStLowFailure;
}

// An existing target is refused up front and again through RENAME_NOREPLACE, so a file created in
// between is not overwritten.
Status StrmRenameFile(StrPair from, StrPair to) {
  if (!from.ok() || !to.ok()) return kStLowFailure;
  ResolvedPath a = PathResolve(from.view());
  ResolvedPath b = PathResolve(to.view());
  if (a.status || !a.exists || b.status || b.exists) return kStLowFailure;
  PathFoldersChanged();
  if (::renameat2(AT_FDCWD, a.path.c_str(), AT_FDCWD, b.path.c_str(), RENAME_NOREPLACE) == 0)
    return kOk;
  // Only the errors that mean the flag is unsupported fall back to link; any other failure is
  // final.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return kStLowFailure;
  // A file system without the no-replace rename: link fails on an existing target.
  if (::link(a.path.c_str(), b.path.c_str()) != 0) return kStLowFailure;
  ::unlink(a.path.c_str());
  return kOk;
}

}  // namespace eng
