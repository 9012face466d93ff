#include "core/files/block_file.h"

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <dirent.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <vector>

#include "core/files/path_resolve.h"
#include "core/files/staged_file.h"
#include "core/numbers/clock.h"

namespace eng {

namespace {

constexpr size_t kMinMap = size_t(1) << 20;

// Fills the page tables of a range as stores would (Linux 5.14 on; older
// systems refuse it).
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

// Enters the pages under [p, p + n) of a writable mapping in its page
// tables writable, as stores would, in one call; false when refused.
bool EnterWritable(char* p, size_t n) {
  if (!n) return true;
  const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
  const uintptr_t from = uintptr_t(p) & ~(page - 1);
  return ::madvise(reinterpret_cast<void*>(from), uintptr_t(p) + n - from, kPopulateWrite) == 0;
}

Status OpenFailure(int err) {
  if (err == ENOENT || err == ENOTDIR) return kStFileNotFound;
  if (err == EACCES || err == EPERM || err == EROFS) return kStOpen;
  return kStLowFailure;
}

std::string FolderOf(const std::string& path) {
  size_t s = path.rfind('/');
  if (s == std::string::npos) return ".";
  if (s == 0) return "/";
  return path.substr(0, s);
}

bool WriteAll(int fd, const char* p, size_t n) {
  while (n) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

void SyncFolder(const std::string& folder) {
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  ::fsync(dfd);
  ::close(dfd);
}

}  // namespace

Status BlockFile::Open(std::string_view name, bool writable, bool create) {
  Close();
  ResolvedPath rp = PathResolve(name);
  if (rp.status) return rp.status;
  int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  if (create) flags |= O_CREAT;
  int fd;
  do fd = ::open(rp.path.c_str(), flags, 0666);
  while (fd < 0 && errno == EINTR);
  if (create && !rp.exists) PathFoldersChanged();
  if (fd < 0) {
    error_ = errno;
    return OpenFailure(error_);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return kStLowFailure;
  }
  error_ = 0;
  fd_ = fd;
  device_ = uint64_t(st.st_dev);
  inode_ = uint64_t(st.st_ino);
  path_ = rp.path;
  known_size_ = st.st_size;
  writable_ = writable;
  return kOk;
}

namespace {

// Mappings of closed files, kept for a later open of the same file.
struct KeptMap {
  uint64_t device, inode;
  char* map;
  size_t len;
  bool writable;
};
constexpr size_t kKeptMax = 8;
std::mutex g_kept_mutex;
std::vector<KeptMap> g_kept;  // the most recently kept last

}  // namespace

void BlockFile::KeepMapping() {
  keep_map_ = true;
  if (map_ || fd_ < 0) return;
  std::lock_guard<std::mutex> lock(g_kept_mutex);
  for (size_t i = g_kept.size(); i-- > 0;) {
    if (g_kept[i].device != device_ || g_kept[i].inode != inode_) continue;
    map_ = g_kept[i].map;
    map_len_ = g_kept[i].len;
    map_writable_ = g_kept[i].writable;
    g_kept.erase(g_kept.begin() + std::ptrdiff_t(i));
    return;
  }
}

void BlockFile::Close() {
  if (keep_map_ && map_) {
    // The mapping holds the open file description, and with it the locks
    // of this open, which must go with the close.
    Lock(BlockLock::kUnlock);
    Hold(BlockLock::kUnlock);
    std::lock_guard<std::mutex> lock(g_kept_mutex);
    if (g_kept.size() >= kKeptMax) {
      ::munmap(g_kept.front().map, g_kept.front().len);
      g_kept.erase(g_kept.begin());
    }
    g_kept.push_back(KeptMap{device_, inode_, map_, map_len_, map_writable_});
    map_ = nullptr;
    map_len_ = 0;
  }
  keep_map_ = false;
  DropRewriteMap();
  Unmap();
  ForgetLock(this);
  if (fd_ >= 0) ::close(fd_);  // also drops the record locks of this open
  fd_ = -1;
  writable_ = map_writable_ = false;
  known_size_ = 0;
}

int64_t BlockFile::Size() {
  // Asked by seeking to the end rather than by stat: a stat also reads the
  // file's change time, which makes the system give the next write a fresh
  // fine-grained time stamp (and write the file's inode again) where it
  // would otherwise leave the stamp of the same clock tick. Reads and writes
  // are positioned, so the file offset this moves serves nothing else.
  if (fd_ < 0) return -1;
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0) return -1;
  known_size_ = end;
  return end;
}

bool BlockFile::ReadAt(int64_t pos, char* dst, size_t n) const {
  if (fd_ < 0 || pos < 0) return false;
  while (n) {
    ssize_t r = ::pread(fd_, dst, n, pos);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      error_ = r < 0 ? errno : EIO;
      return false;
    }
    dst += r;
    n -= size_t(r);
    pos += r;
  }
  return true;
}

bool BlockFile::WriteAt(int64_t pos, const char* src, size_t n) {
  if (fd_ < 0 || pos < 0) return false;
  int64_t end = pos + int64_t(n);
  while (n) {
    ssize_t w = ::pwrite(fd_, src, n, pos);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      error_ = w < 0 ? errno : ENOSPC;
      return false;
    }
    src += w;
    n -= size_t(w);
    pos += w;
  }
  if (end > known_size_) known_size_ = end;
  return true;
}

bool BlockFile::WritePiecesAt(int64_t pos, const Piece* pieces, size_t count) {
  if (fd_ < 0 || pos < 0) return false;
  constexpr size_t kBatch = 512;  // below every system's IOV_MAX
  struct iovec iov[kBatch];
  size_t i = 0;
  while (i < count) {
    size_t n = 0;
    size_t bytes = 0;
    for (; i < count && n < kBatch; ++i) {
      if (!pieces[i].size) continue;
      iov[n].iov_base = const_cast<void*>(pieces[i].data);
      iov[n].iov_len = pieces[i].size;
      bytes += pieces[i].size;
      ++n;
    }
    if (!n) break;
    ssize_t w;
    do w = ::pwritev(fd_, iov, int(n), pos);
    while (w < 0 && errno == EINTR);
    if (w < 0) {
      error_ = errno;
      return false;
    }
    if (size_t(w) != bytes) {
      // A short write: the rest piece by piece.
      size_t skip = size_t(w);
      int64_t at = pos + w;
      for (size_t k = 0; k < n; ++k) {
        if (skip >= iov[k].iov_len) {
          skip -= iov[k].iov_len;
          continue;
        }
        const char* p = static_cast<const char*>(iov[k].iov_base) + skip;
        size_t len = iov[k].iov_len - skip;
        skip = 0;
        if (!WriteAt(at, p, len)) return false;
        at += int64_t(len);
      }
    }
    pos += int64_t(bytes);
    if (pos > known_size_) known_size_ = pos;
  }
  return true;
}

bool BlockFile::Sync() {
  if (fd_ < 0) return false;
  DropRewriteMap();
  if (::fdatasync(fd_) == 0) return true;
  error_ = errno;
  return false;
}

const char* BlockFile::View(int64_t pos, size_t n) {
  int64_t end = pos + int64_t(n);
  if (pos < 0 || end > known_size_) return nullptr;
  if (size_t(end) > map_len_ && !Remap(end)) return nullptr;
  return map_ + pos;
}

char* BlockFile::WriteView(int64_t pos, size_t n) {
  int64_t end = pos + int64_t(n);
  if (!writable_ || pos < 0 || end > known_size_) return nullptr;
  if (!map_writable_) {
    Unmap();
    map_writable_ = true;
  }
  if (size_t(end) > map_len_ && !Remap(end)) return nullptr;
  return map_ + pos;
}

char* BlockFile::StoreView(int64_t pos, size_t n) {
  char* p = WriteView(pos, n);
  return p && EnterWritable(p, n) ? p : nullptr;
}

char* BlockFile::RewriteView(int64_t pos, size_t n, bool enter) {
  const int64_t end = pos + int64_t(n);
  if (!writable_ || pos < 0 || end > known_size_) return nullptr;
  if (size_t(end) > rewrite_len_) {
    DropRewriteMap();
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    size_t len = std::max(size_t(end) * 2, kMinMap);
    len = (len + page - 1) / page * page;
    // Not populated: only the pages entered below are ever touched.
    void* p = ::mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) return nullptr;
    rewrite_map_ = static_cast<char*>(p);
    rewrite_len_ = len;
    ++rewrite_maps_;
  }
  char* p = rewrite_map_ + pos;
  return !enter || EnterWritable(p, n) ? p : nullptr;
}

void BlockFile::DropRewriteMap() {
  if (rewrite_map_) ::munmap(rewrite_map_, rewrite_len_);
  rewrite_map_ = nullptr;
  rewrite_len_ = 0;
}

// Maps well beyond the present size, so that a growing file is remapped
// rarely; pages past the end of the file are never touched (View reads only
// below the known size).
bool BlockFile::Remap(int64_t need) {
  Unmap();
  size_t page = size_t(::sysconf(_SC_PAGESIZE));
  size_t len = size_t(need) * 2;
  if (len < kMinMap) len = kMinMap;
  len = (len + page - 1) / page * page;
  // Populated at once: the pages that exist are entered in one call instead
  // of a fault each (those past the end stay untouched).
  void* p = ::mmap(nullptr, len, map_writable_ ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED | MAP_POPULATE, fd_, 0);
  if (p == MAP_FAILED) return false;
  map_ = static_cast<char*>(p);
  map_len_ = len;
  return true;
}

void BlockFile::Unmap() {
  if (map_) ::munmap(map_, map_len_);
  map_ = nullptr;
  map_len_ = 0;
}

namespace {

// The bytes the two locks stand on: far beyond any data, so that a lock
// never covers what a reader of the file's bytes might look at.
constexpr off_t kOpenLockByte = off_t(1) << 62;
constexpr off_t kChangeLockByte = kOpenLockByte + 1;
constexpr off_t kBuiltLockByte = kOpenLockByte + 2;
constexpr off_t kTurnLockByte = kOpenLockByte + 3;

Status LockByte(int fd, BlockLock kind, off_t at, bool wait) {
  if (fd < 0) return kStBadFileNumber;
  struct flock fl = {};
  fl.l_type = kind == BlockLock::kShared ? F_RDLCK : kind == BlockLock::kExclusive ? F_WRLCK : F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    return kStPermission;
  }
  return kOk;
}

// The open locks this process holds, so that a refused lock can tell an
// open of this process (which cannot let go while the caller waits) from
// one of another process.
struct HeldLock {
  const BlockFile* owner;
  uint64_t device, inode;
  bool exclusive;
};
std::mutex g_held_mutex;
std::vector<HeldLock> g_held;

void NoteLock(const BlockFile* owner, uint64_t device, uint64_t inode, BlockLock kind) {
  std::lock_guard<std::mutex> lock(g_held_mutex);
  auto it = std::find_if(g_held.begin(), g_held.end(), [&](const HeldLock& h) { return h.owner == owner; });
  if (kind == BlockLock::kUnlock) {
    if (it != g_held.end()) g_held.erase(it);
  } else if (it != g_held.end()) {
    *it = HeldLock{owner, device, inode, kind == BlockLock::kExclusive};
  } else {
    g_held.push_back(HeldLock{owner, device, inode, kind == BlockLock::kExclusive});
  }
}

// Whether another open of this process holds a lock of the file that
// conflicts with `kind`.
bool ConflictHere(const BlockFile* owner, uint64_t device, uint64_t inode, BlockLock kind) {
  std::lock_guard<std::mutex> lock(g_held_mutex);
  for (const HeldLock& h : g_held)
    if (h.owner != owner && h.device == device && h.inode == inode && (h.exclusive || kind == BlockLock::kExclusive))
      return true;
  return false;
}

// Whether another open of this process holds the open lock of the file.
bool HeldHere(const BlockFile* owner, uint64_t device, uint64_t inode) {
  std::lock_guard<std::mutex> lock(g_held_mutex);
  for (const HeldLock& h : g_held)
    if (h.owner != owner && h.device == device && h.inode == inode) return true;
  return false;
}

// Whether a line of /proc/<pid>/fdinfo/<fd> is a lock of the file
// ("lock:\t1: OFDLCK ADVISORY  READ -1 fe:00:1234 ...").
bool LockLineOf(const std::string& line, const std::string& id) {
  return line.rfind("lock:", 0) == 0 && line.find(id) != std::string::npos;
}

}  // namespace

void BlockFile::ForgetLock(const BlockFile* f) { NoteLock(f, 0, 0, BlockLock::kUnlock); }

Status BlockFile::Lock(BlockLock kind) {
  Status s = LockByte(fd_, kind, kOpenLockByte, false);
  if (s == kOk) NoteLock(this, device_, inode_, kind);
  return s;
}

Status BlockFile::LockWaiting(BlockLock kind, uint32_t wait_ms) {
  if (kind == BlockLock::kUnlock || fd_ < 0) return Lock(kind);
  const uint64_t start = ClockMonotonicMs();
  // The turn first: held exclusively by a taker that waits for the file
  // alone, so that opens coming meanwhile queue behind it; left as soon as
  // the open lock is had (or not). A program that holds the file already
  // (another open of it) does not queue: the one waiting waits for it too.
  const bool turn = !HeldHere(this, device_, inode_);
  for (uint32_t pause = 2; turn; pause = std::min<uint32_t>(pause * 2, 50)) {
    if (LockByte(fd_, kind, kTurnLockByte, false) == kOk) break;
    const uint64_t spent = ClockMonotonicMs() - start;
    if (spent >= wait_ms) return kStPermission;
    ClockSleepMs(uint32_t(std::min<uint64_t>(pause, wait_ms - spent)));
  }
  Status s = kOk;
  for (uint32_t pause = 2;; pause = std::min<uint32_t>(pause * 2, 50)) {
    s = Lock(kind);
    if (s != kStPermission) break;
    if (ConflictHere(this, device_, inode_, kind)) break;
    const uint64_t spent = ClockMonotonicMs() - start;
    if (spent >= wait_ms) break;
    ClockSleepMs(uint32_t(std::min<uint64_t>(pause, wait_ms - spent)));
  }
  if (turn) LockByte(fd_, BlockLock::kUnlock, kTurnLockByte, false);
  return s;
}

bool BlockFile::OthersHold() const {
  if (fd_ < 0) return false;
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kOpenLockByte;
  fl.l_len = 1;
  while (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) {
    if (errno != EINTR) return true;  // cannot tell: as if others held it
  }
  return fl.l_type != F_UNLCK;
}

std::string BlockFile::Holders() const {
  if (fd_ < 0) return {};
  char id[64];
  std::snprintf(id, sizeof id, " %02x:%02x:%llu ", unsigned(major(dev_t(device_))), unsigned(minor(dev_t(device_))),
                static_cast<unsigned long long>(inode_));
  std::string out;
  DIR* proc = ::opendir("/proc");
  if (!proc) return out;
  while (dirent* p = ::readdir(proc)) {
    const std::string pid = p->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string fdinfo = "/proc/" + pid + "/fdinfo";
    DIR* fds = ::opendir(fdinfo.c_str());
    if (!fds) continue;
    bool holds = false;
    while (dirent* f = ::readdir(fds)) {
      if (f->d_name[0] == '.') continue;
      std::ifstream in(fdinfo + "/" + f->d_name);
      for (std::string line; !holds && std::getline(in, line);) holds = LockLineOf(line, id);
      if (holds) break;
    }
    ::closedir(fds);
    if (!holds) continue;
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    std::getline(comm, name);
    if (!out.empty()) out += ", ";
    out += (name.empty() ? std::string("?") : name) + " (proceso " + pid + ")";
  }
  ::closedir(proc);
  return out;
}

// The change lock is held a few microseconds at a time. A request that
// finds it taken is made again a few times, letting the holder run in
// between, before the caller sleeps in the system's queue: a sleeper is
// woken only after the holder has let go and then waits for the scheduler,
// which costs more than a change, while the holder, going on at once,
// usually takes the lock again first.
Status BlockFile::Hold(BlockLock kind) {
  constexpr int kTries = 50;
  if (kind != BlockLock::kUnlock && fd_ >= 0) {
    struct flock fl = {};
    fl.l_type = kind == BlockLock::kShared ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kChangeLockByte;
    fl.l_len = 1;
    for (int i = 0; i < kTries; ++i) {
      if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return kOk;
      if (errno != EAGAIN && errno != EACCES && errno != EINTR) break;  // cannot be had at all: told below
      ::sched_yield();
    }
  }
  return LockByte(fd_, kind, kChangeLockByte, true);
}

Status BlockFile::OpenNew(std::string_view name) {
  Close();
  ResolvedPath rp = PathResolve(name);
  if (rp.status) return rp.status;
  if (rp.exists) return kStFileExists;
  int fd;
  do fd = ::open(rp.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  PathFoldersChanged();
  if (fd < 0) {
    error_ = errno;
    return errno == EEXIST ? Status{kStFileExists} : OpenFailure(error_);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error_ = errno;
    ::close(fd);
    ::unlink(rp.path.c_str());
    return kStLowFailure;
  }
  fd_ = fd;
  error_ = 0;
  device_ = uint64_t(st.st_dev);
  inode_ = uint64_t(st.st_ino);
  path_ = rp.path;
  known_size_ = 0;
  writable_ = true;
  return HoldBuilt();
}

Status BlockFile::HoldBuilt() { return LockByte(fd_, BlockLock::kExclusive, kBuiltLockByte, false); }

Status BlockFile::CopyFrom(std::string_view source) {
  if (fd_ < 0 || !writable_) return kStLowFailure;
  ResolvedPath a = PathResolve(source);
  if (a.status) return kStLowFailure;
  int in = ::open(a.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error_ = errno;
    return OpenFailure(error_);
  }
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = EINVAL;
    ::close(in);
    return kStLowFailure;
  }
  DropRewriteMap();
  Unmap();
  bool ok = ::ftruncate(fd_, 0) == 0;
  std::vector<char> buf(1 << 20);
  int64_t at = 0;
  while (ok) {
    ssize_t r = ::read(in, buf.data(), buf.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    if (r <= 0) break;
    ok = WriteAt(at, buf.data(), size_t(r));
    at += r;
  }
  if (!ok && errno) error_ = errno;
  ::close(in);
  if (ok && ::fchmod(fd_, st.st_mode & 07777) != 0) ok = false;
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (ok && ::futimens(fd_, times) != 0) ok = false;
  if (ok && ::fsync(fd_) != 0) ok = false;
  if (!ok) {
    if (!error_) error_ = errno ? errno : EIO;
    return kStLowFailure;
  }
  known_size_ = at;
  return kOk;
}

bool BlockFile::SetTag(const char* name, const std::string& value) {
  return fd_ >= 0 && ::fsetxattr(fd_, name, value.data(), value.size(), 0) == 0;
}

bool BlockFile::GetTag(const char* name, std::string* value) const {
  if (fd_ < 0) return false;
  char buf[256];
  ssize_t n = ::fgetxattr(fd_, name, buf, sizeof buf);
  if (n < 0) return false;
  value->assign(buf, size_t(n));
  return true;
}

bool BlockFile::RemoveTag(const char* name, bool* was) {
  *was = false;
  if (fd_ < 0) return false;
  if (::fremovexattr(fd_, name) == 0) {
    *was = true;
    return true;
  }
  return errno == ENODATA || errno == ENOTSUP;
}

bool BlockFile::GetStamp(Stamp* out) const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
  out->device = uint64_t(st.st_dev);
  out->inode = uint64_t(st.st_ino);
  out->size = int64_t(st.st_size);
  out->modified_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  out->changed_ns = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return true;
}

bool BlockFile::Truncate(int64_t size) {
  if (fd_ < 0 || size < 0) return false;
  int rc;
  do rc = ::ftruncate(fd_, off_t(size));
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    error_ = errno;
    return false;
  }
  known_size_ = size;
  if (size_t(size) < rewrite_len_) DropRewriteMap();
  if (map_ && size_t(size) < map_len_) {
    // Pages past the new end must not be read through the mapping.
    Unmap();
  }
  return true;
}

bool BlockFile::StillAt(std::string_view name) const {
  if (fd_ < 0) return false;
  ResolvedPath rp = PathResolve(name);
  struct stat a, b;
  if (rp.status || ::stat(rp.path.c_str(), &a) != 0 || ::fstat(fd_, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

Status BlockFileReplace(std::string_view name, const char* bytes, size_t n, bool sync) {
  if (!StagedApplies(name)) return kStLowFailure;  // a device or a pipe is no file to replace
  StagedFile f;
  if (StagedCreate(name, false, f, true) != kOk) return kStLowFailure;
  int fd = ::open(f.path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool ok = fd >= 0 && WriteAll(fd, bytes, n);
  int error = ok ? 0 : errno;
  if (fd >= 0 && ::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    StagedDiscard(f);
    errno = error;  // the cause, for the caller to tell
    return kStLowFailure;
  }
  return StagedCommit(f, true, sync) == kOk ? Status{kOk} : Status{kStLowFailure};
}

Status BlockFileCreateNew(std::string_view name, const char* bytes, size_t n) {
  ResolvedPath rp = PathResolve(name);
  if (rp.status) return rp.status;
  if (rp.exists) return kStFileExists;
  int fd = ::open(rp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  PathFoldersChanged();
  if (fd < 0) return errno == EEXIST ? Status(kStFileExists) : OpenFailure(errno);
  bool ok = WriteAll(fd, bytes, n);
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(rp.path.c_str());
    return kStLowFailure;
  }
  return kOk;
}

namespace {

// Opens a built file and takes both its builder's lock and the open lock
// (neither waiting): the descriptor when nobody holds it, else -1 (*gone
// tells a name that leads nowhere).
int TakeAbandoned(const std::string& path, bool* gone) {
  *gone = false;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    *gone = errno == ENOENT;
    return -1;
  }
  // Held by its builder, or open in a way that conflicts (a program that
  // has it open as a data file): left alone.
  if (LockByte(fd, BlockLock::kExclusive, kBuiltLockByte, false) != kOk ||
      LockByte(fd, BlockLock::kExclusive, kOpenLockByte, false) != kOk) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool BlockFileAbandoned(std::string_view name) {
  ResolvedPath rp = PathResolve(name);
  if (rp.status || !rp.exists) return false;
  bool gone = false;
  int fd = TakeAbandoned(rp.path, &gone);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

Status BlockFileRemoveAbandoned(std::string_view name) {
  ResolvedPath rp = PathResolve(name);
  if (rp.status || !rp.exists) return kStFileNotFound;
  bool gone = false;
  int fd = TakeAbandoned(rp.path, &gone);
  if (fd < 0) return gone ? kStFileNotFound : kStPermission;
  // Removed only when the name still leads to the file locked.
  struct stat a, b;
  const bool same = ::fstat(fd, &a) == 0 && ::stat(rp.path.c_str(), &b) == 0 && a.st_ino == b.st_ino &&
                    a.st_dev == b.st_dev;
  Status s = !same ? Status{kStPermission} : ::unlink(rp.path.c_str()) == 0 ? Status{kOk} : Status{kStLowFailure};
  PathFoldersChanged();
  ::close(fd);
  return s;
}

bool BlockFileExists(std::string_view name) {
  ResolvedPath rp = PathResolve(name);
  return rp.status == kOk && rp.exists;
}

Status BlockFileRemove(std::string_view name) {
  ResolvedPath rp = PathResolve(name);
  if (rp.status || !rp.exists) return kStLowFailure;
  PathFoldersChanged();
  return ::unlink(rp.path.c_str()) == 0 ? kOk : kStLowFailure;
}

Status FileRenameOver(std::string_view from, std::string_view to) {
  ResolvedPath a = PathResolve(from);
  ResolvedPath b = PathResolve(to);
  if (a.status || b.status) return kStLowFailure;
  if (!a.exists) return kStFileNotFound;
  PathFoldersChanged();
  if (::rename(a.path.c_str(), b.path.c_str()) != 0)
    return errno == ENOENT ? Status{kStFileNotFound} : Status{kStLowFailure};
  SyncFolder(FolderOf(b.path));
  return kOk;
}

Status FileSync(std::string_view name) {
  ResolvedPath rp = PathResolve(name);
  if (rp.status || !rp.exists) return kStLowFailure;
  int fd = ::open(rp.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kStLowFailure;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok ? kOk : kStLowFailure;
}

Status FileSetWriteTime(std::string_view source, std::string_view target) {
  ResolvedPath a = PathResolve(source);
  ResolvedPath b = PathResolve(target);
  if (a.status || b.status) return kStLowFailure;
  struct stat st;
  if (::stat(a.path.c_str(), &st) != 0) return OpenFailure(errno);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  return ::utimensat(AT_FDCWD, b.path.c_str(), times, 0) == 0 ? kOk : OpenFailure(errno);
}

Status FileCopyKeepTime(std::string_view source, std::string_view target) {
  ResolvedPath b = PathResolve(target);
  if (b.status) return kStLowFailure;
  if (!BlockFileExists(source)) {
    errno = ENOENT;
    return kStFileNotFound;
  }
  // A file without a name beside the target: a copy cut off leaves nothing.
  StagedFile f;
  if (Status s = StagedCreate(b.path, false, f, true)) return s == kStOpen ? s : Status{kStLowFailure};
  BlockFile out;
  Status s = out.Open(f.path(), true, false);
  if (!s) s = out.CopyFrom(source);
  const int error = s ? out.error() : 0;
  out.Close();
  if (s) {
    StagedDiscard(f);
    errno = error;
    return s == kStFileNotFound || s == kStOpen ? s : Status{kStLowFailure};
  }
  if (StagedCommit(f, true, true) != kOk) return kStLowFailure;
  return kOk;
}

}  // namespace eng
