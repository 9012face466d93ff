/*
 * Stages output files. StagedCreate resolves the name to an absolute target, checks its folder,
 * and opens a file in that folder: one without a name (O_TMPFILE), or, where the file system
 * refuses, a hidden one made by mkostemp. The shared State holds that file's descriptor or hidden
 * name, the target and the append flag. StagedCommit either appends the staged bytes to the
 * target, or links the unnamed file under a random hidden name and renames it over the target,
 * then drops the state. StagedDiscard and the State destructor close the descriptor and unlink any
 * hidden name. FileErrorStatus maps errno values to a status and a cause text, which Fail and
 * FileFailure put into incidents.
 */
#include "core/files/staged_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "core/files/path_resolve.h"
#include "core/messages/err_register.h"
#include "core/text/cp1252.h"
#include "core/text/str_pair.h"

namespace eng {

namespace {

// The folder part of a path. "a/b" gives "a", "/b" gives "/" so that the root is not emptied, and
// a bare "b" gives "." so that stat and open still have a folder to look at.
std::string FolderOf(const std::string& path) {
  size_t s = path.rfind('/');
  if (s == std::string::npos) return ".";
  if (s == 0) return "/";
  return path.substr(0, s);
}

std::string BaseOf(const std::string& path) {
  size_t s = path.rfind('/');
  return s == std::string::npos ? path : path.substr(s + 1);
}

// umask can only be read by setting it, so it is set to 0 and restored at once. With a umask of
// 022 the result is 0666 & ~022 = 0644, the mode that open with 0666 gives a new file.
mode_t NewFileMode() {
  mode_t m = ::umask(0);
  ::umask(m);
  return 0666 & ~m;
}

// Maps the errno to its status. Unless quiet, it also records "<name>: <cause>" as the incident
// text. Unlike FileFailure it always uses the mapped status and passes true as ErrIncident's third
// argument.
Status Fail(std::string_view name, int error, bool quiet = false) {
  std::string cause;
  Status s = FileErrorStatus(error, &cause);
  if (quiet) return s;
  std::string text(name);
  text += ": ";
  text += cause;
  return ErrIncident(s, StrOf(text), true);
}

// Loops because write may take fewer bytes than asked. EINTR retries, and a zero-byte write counts
// as a failure so that the loop cannot spin. A zero write need not set errno, which is why
// AppendFile falls back to EIO.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Appends the bytes of `from` to the end of `to`: 0, or the errno of the failure.
int AppendFile(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  int out = ::open(to.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  // Called whatever the open returned, since O_CREAT may have added the target to its folder.
  PathFoldersChanged();
  if (out < 0) {
    int e = errno;
    ::close(in);
    return e;
  }
  int error = 0;
  char buf[64 * 1024];
  for (;;) {
    ssize_t r = ::read(in, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    // A read error keeps its errno and ends the loop; a return of 0 is the end of the staged file.
    if (r < 0) error = errno;
    if (r <= 0) break;
    if (!WriteAll(out, buf, static_cast<size_t>(r))) {
      error = errno ? errno : EIO;
      break;
    }
  }
  // EINVAL means the target cannot be synced (a special file), which is not counted as a failure.
  if (!error && ::fdatasync(out) != 0 && errno != EINVAL) error = errno;
  // A close failure is reported only when nothing failed before it, so the first cause is the one
  // returned.
  if (::close(out) != 0 && !error) error = errno;
  ::close(in);
  return error;
}

// Syncs the folder so that the rename which put the file in place survives a power failure.
// Failures are ignored, because the file is already in place by then.
void SyncFolder(const std::string& folder) {
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace

// Looks the errno up in a fixed table. A number that is not listed gives kStFileIo with the cause
// "error del sistema <n>". cause may be null when only the status is wanted.
Status FileErrorStatus(int error, std::string* cause) {
  struct Known {
    int error;
    Status status;
    std::string_view cause;
  };
  static constexpr auto kNoFolder = Cp1252("la carpeta no existe");
  static constexpr auto kNotFolder = Cp1252("una parte de la ruta no es una carpeta");
  static constexpr auto kIsFolder = Cp1252("es una carpeta, no un fichero");
  static constexpr auto kTooLong = Cp1252("el nombre es demasiado largo");
  static constexpr auto kDenied = Cp1252("permiso denegado");
  static constexpr auto kReadOnly = Cp1252("el disco es de solo lectura");
  static constexpr auto kFull = Cp1252("no queda espacio en el disco");
  static constexpr auto kTooBig = Cp1252("el fichero ha llegado al tamaño máximo permitido");
  static constexpr auto kDisk = Cp1252("error de lectura o escritura en el disco");
  const Known known[] = {
      {ENOENT, kStFileIo, kNoFolder},      {ENOTDIR, kStFileIo, kNotFolder}, {EISDIR, kStFileIo, kIsFolder},
      {ENAMETOOLONG, kStFileIo, kTooLong}, {EACCES, kStOpen, kDenied},       {EPERM, kStOpen, kDenied},
      {EROFS, kStOpen, kReadOnly},         {ENOSPC, kStDiskIo, kFull},       {EDQUOT, kStDiskIo, kFull},
      {EFBIG, kStDiskIo, kTooBig},         {EIO, kStDiskIo, kDisk},
  };
  for (const Known& k : known)
    if (k.error == error) {
      if (cause) cause->assign(k.cause);
      return k.status;
    }
  if (cause) *cause = "error del sistema " + std::to_string(error);
  return kStFileIo;
}

// Unlike Fail, a nonzero status overrides the mapped one, and the incident is recorded with false
// as ErrIncident's third argument.
Status FileFailure(std::string_view name, int error, Status status) {
  std::string cause;
  Status s = FileErrorStatus(error, &cause);
  std::string text(name);
  text += ": ";
  text += cause;
  return ErrIncident(status ? status : s, StrOf(text), false);
}

// Held through a shared_ptr, so every copy of a StagedFile sees one state. Drop empties path, so
// that later commits and discards on any copy do nothing and return kOk.
struct StagedFile::State {
  std::string path;    // where the writer writes
  // The absolute path that the commit replaces or appends to.
  std::string target;
  std::string named;   // the hidden name, when the file system gives the file one
  int fd = -1;         // the file without a name, held open until it is put in place
  // Chooses StagedCommit's mode: append the staged bytes to the target instead of replacing it.
  bool append = false;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() { Drop(); }
  // Closing the descriptor of an unnamed file lets the system reclaim it, and a hidden name is
  // unlinked. A replace commit clears named first, so Drop never unlinks the new target.
  void Drop() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!named.empty()) {
      ::unlink(named.c_str());
      PathFoldersChanged();
    }
    named.clear();
    path.clear();
  }
};

const std::string& StagedFile::path() const {
  static const std::string none;
  // A static empty string lets a StagedFile without state answer by reference.
  return state_ ? state_->path : none;
}

const std::string& StagedFile::target() const {
  static const std::string none;
  return state_ ? state_->target : none;
}

// A name that fails to resolve, or names nothing yet, counts as staged so that StagedCreate meets
// it and reports the error. Otherwise only regular files and folders are staged, and StagedCreate
// refuses the folder with EISDIR.
bool StagedApplies(std::string_view name) {
  ResolvedPath rp = PathResolve(name);
  if (rp.status) return true;  // StagedCreate reports the name
  struct stat st;
  if (::stat(rp.path.c_str(), &st) != 0) return true;
  return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

Status StagedCreate(std::string_view name, bool append, StagedFile& out, bool quiet) {
  // Any earlier state is released first, so a failure leaves out empty. If this was the last copy
  // of an uncommitted file, the State destructor drops that file.
  out.state_.reset();
  ResolvedPath rp = PathResolve(name);
  if (rp.status) return quiet ? rp.status : ErrIncident(rp.status, StrOf(name), true);
  if (rp.path.empty() || rp.path.front() != '/') {
    // Absolute, so that a change of the current folder before the commit
    // does not move the target.
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return Fail(name, errno, quiet);
    rp.path = std::string(cwd) + "/" + rp.path;
  }
  struct stat old;
  bool had_old = ::stat(rp.path.c_str(), &old) == 0;
  // A folder is never replaced; it is refused before anything is created.
  if (had_old && S_ISDIR(old.st_mode)) return Fail(name, EISDIR, quiet);
  std::string folder = FolderOf(rp.path);
  struct stat dir;
  // The folder must exist and be a folder before anything is created in it.
  if (::stat(folder.c_str(), &dir) != 0) return Fail(name, errno, quiet);
  if (!S_ISDIR(dir.st_mode)) return Fail(name, ENOTDIR, quiet);
  auto st = std::make_shared<StagedFile::State>();
  st->target = rp.path;
  st->append = append;
  // O_TMPFILE creates a file in the folder with no entry. It lies on the target's file system, so
  // the commit's rename replaces the target in one step.
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd >= 0) {
    st->fd = fd;
    // Reachable by name for this process and its children alike.
    st->path = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
  } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
    // A file system that keeps no file without a name: a hidden one.
    std::string temp = folder + "/." + BaseOf(rp.path) + ".XXXXXX";
    // mkostemp fills the XXXXXX and creates the file exclusively, so no existing file is taken
    // over. For example, the target /d/out.txt gives /d/.out.txt.ab12Cd.
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Fail(name, errno, quiet);
    st->named = st->path = temp;
  } else {
    return Fail(name, errno, quiet);
  }
  // The file takes the mode the target has, or the one a new file gets.
  ::fchmod(fd, had_old ? (old.st_mode & 07777) : NewFileMode());
  // The hidden file is reopened by name for writing and committing, so its descriptor is closed
  // here. The unnamed file's descriptor stays open, because closing it would lose the file.
  if (!st->named.empty()) ::close(fd);
  out.state_ = std::move(st);
  return kOk;
}

namespace {

// Links the file without a name into the folder under a new hidden name:
// 0 with the name, or the errno.
int LinkInto(int fd, const std::string& folder, const std::string& base, std::string& linked) {
  // linkat with AT_SYMLINK_FOLLOW on the /proc descriptor path gives the unnamed file a name. Up
  // to 100 random tags of eight hex digits are tried. Only EEXIST leads to another try; any other
  // errno is returned at once, and 100 collisions return EEXIST.
  const std::string from = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(rd()));
    linked = folder + "/." + base + "." + tag;
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, linked.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

Status StagedCommit(StagedFile& f, bool quiet, bool sync) {
  // The copy keeps the state alive through the commit. An empty path means that some copy has
  // already committed or discarded the file, which counts as success.
  std::shared_ptr<StagedFile::State> st = f.state_;
  if (!st || st->path.empty()) return kOk;
  const std::string target = st->target;
  int error = 0;
  if (st->append) {
    error = AppendFile(st->path, target);
  } else {
    if (sync) {
      // The unnamed file is synced through its held descriptor. The hidden one is synced through a
      // fresh read-only descriptor, which is closed again afterwards.
      int fd = st->fd >= 0 ? st->fd : ::open(st->named.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || ::fdatasync(fd) != 0) error = errno;
      if (fd >= 0 && fd != st->fd) ::close(fd);
    }
    std::string source = st->named;
    // source starts as the hidden name; for an unnamed file, LinkInto replaces it with the name of
    // the new link.
    if (!error && st->fd >= 0) error = LinkInto(st->fd, FolderOf(target), BaseOf(target), source);
    PathFoldersChanged();
    // rename replaces the target in one step, so readers see either the old file or the whole new
    // one. On failure, a link made here is unlinked, while a mkostemp name is left for Drop.
    if (!error && ::rename(source.c_str(), target.c_str()) != 0) {
      error = errno;
      if (source != st->named) ::unlink(source.c_str());
    }
    if (!error) {
      st->named.clear();  // it is the target now
      if (sync) SyncFolder(FolderOf(target));
    }
  }
  // Runs on success and on failure alike: the descriptor is closed and any leftover hidden name
  // removed.
  st->Drop();
  if (!error) return kOk;
  // The incident names the resolved target, not the name the caller gave.
  Status s = Fail(target, error, quiet);
  errno = error;  // the cause stays told
  return s;
}

void StagedDiscard(StagedFile& f) {
  if (f.state_) f.state_->Drop();
}

}  // namespace eng
