/*
 * Turns internal names with backslashes into Linux paths and does the file work on them. Names go
 * through SystemName, which takes the exact path when it exists and otherwise lets Resolve match
 * each component without case, helped by a cache that all threads share under a mutex. Changes
 * such as renames and deletes drop the whole cache, and its generation counter keeps a resolution
 * that ran meanwhile from storing a stale answer. Failures come back as a return value plus errno,
 * which cleanup steps save and restore. Armed countdowns can make a write or rename step fail on
 * purpose.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace plat {

namespace {

// ---- Case folding of UTF-8 names ----

// Bytes that do not form valid UTF-8 stay distinct from every code point.
constexpr uint32_t kRawByte = 0x110000;

// One code point in, one out, with no locale involved, so folding never changes a name's length in
// code points. A character outside the listed ranges equals only itself.
uint32_t FoldCodePoint(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case. 0xC9
  // becomes 0xE9.
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
  if (c >= 0x100 && c <= 0x137) return c | 1;                       // pairs: even upper, odd lower
  // The parity flips in this run: 0x139 is a capital and becomes 0x13A, whereas 0x100 above
  // becomes 0x101.
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;         // odd upper, even lower
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;          // Greek capitals
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  if (c >= 0x410 && c <= 0x42F) return c + 32;                        // Cyrillic capitals
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// Next code point of s (advanced), folded; 0 at the end.
uint32_t NextFolded(const unsigned char*& s) {
  unsigned char b = *s;
  if (b == 0) return 0;
  int extra = 0;
  uint32_t c = 0;
  if (b < 0x80) {
    ++s;
    return FoldCodePoint(b);
  } else if ((b & 0xE0) == 0xC0 && b >= 0xC2) {
    extra = 1;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0 && b <= 0xF4) {
    extra = 3;
    c = b & 0x07;
  } else {
    ++s;
    // Byte 0xFF gives 0x1100FF, beyond the last code point 0x10FFFF, so a stray byte matches only
    // the same byte.
    return kRawByte + b;
  }
  for (int i = 1; i <= extra; ++i) {
    // The terminating zero fails this test too, so a sequence cut short is not read past the end.
    // Only the lead byte is given up as raw; the bytes after it are decoded afresh by the next
    // calls.
    if ((s[i] & 0xC0) != 0x80) {
      ++s;
      return kRawByte + b;
    }
    c = (c << 6) | (s[i] & 0x3F);
  }
  s += extra + 1;
  return FoldCodePoint(c);
}

// Works in code points and not bytes, so that a '?' in a pattern takes one whole character however
// many bytes it has.
std::vector<uint32_t> Folded(const char* text) {
  std::vector<uint32_t> out;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  while (uint32_t c = NextFolded(s)) out.push_back(c);
  return out;
}

// Only the latest star is remembered: on a mismatch it swallows one more character and matching
// resumes just behind it. With "*.txt" and "a.b.txt" the star first grows to "a", fails on 'b'
// against 't', then grows to "a.b" and the rest fits.
bool MatchFolded(const std::vector<uint32_t>& p, const std::vector<uint32_t>& n) {
  size_t pi = 0, ni = 0, star_p = SIZE_MAX, star_n = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star_p = pi++;
      star_n = ni;
    } else if (star_p != SIZE_MAX) {
      pi = star_p + 1;
      ni = ++star_n;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

// ---- Resolution cache ----

struct Cache {
  std::mutex mutex;
  std::unordered_map<std::string, std::string> resolved;  // given absolute prefix -> path on disk
  // Counts the calls of Forget, so that Store can tell whether a change came between its Lookup
  // and now.
  uint64_t generation = 0;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// Bounds the memory of a long run that touches many names.
constexpr size_t kMaxCached = 4096;

void Forget() {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.resolved.clear();
  ++cache.generation;
}

// The generation is handed out on a miss as well: the caller needs the value from before its
// folder scan to pass to Store.
bool Lookup(const std::string& key, std::string* value, uint64_t* generation) {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  *generation = cache.generation;
  auto it = cache.resolved.find(key);
  if (it == cache.resolved.end()) return false;
  *value = it->second;
  return true;
}

void Store(const std::string& key, const std::string& value, uint64_t generation) {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  // A change made while this resolution ran may have made it stale.
  if (cache.generation != generation) return;
  // A full cache is emptied as a whole; every entry can be found again on disk, so this costs time
  // but no correctness.
  if (cache.resolved.size() >= kMaxCached) cache.resolved.clear();
  cache.resolved[key] = value;
}

// lstat and not stat, so a link counts as an entry even when its target is missing.
bool EntryExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// An empty folder gives the bare name, and a folder that ends in a slash, such as the root, gets
// no second one.
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  std::string out;
  out.reserve(folder.size() + 1 + name.size());
  out += folder;
  if (folder.back() != '/') out += '/';
  out += name;
  return out;
}

// The entry of `folder` that matches `component` without case, first in byte order; empty when none.
std::string FindNoCase(const std::string& folder, const std::string& component) {
  // A folder that cannot be opened counts as having no match, and the caller then keeps the
  // spelling it was given.
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::string();
  std::vector<uint32_t> wanted = Folded(component.c_str());
  std::string best;
  while (dirent* e = readdir(dir)) {
    if (Folded(e->d_name) != wanted) continue;
    // readdir gives entries in no fixed order. Taking the smallest name makes the choice
    // repeatable: of "README" and "readme" the first wins, as 'R' sorts before 'r'.
    if (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0) best = e->d_name;
  }
  closedir(dir);
  return best;
}

std::string CurrentLinuxFolder() {
  std::string buf(PATH_MAX, '\0');
  if (getcwd(buf.data(), buf.size()) == nullptr) return std::string(".");
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

// Component-wise resolution of a Linux path whose exact form is missing.
std::string Resolve(const std::string& raw) {
  // raw must not be empty, which SystemName checks first. The path is made absolute because the
  // cache keys would otherwise change their meaning with the current folder.
  std::string absolute = raw[0] == '/' ? raw : Join(CurrentLinuxFolder(), raw);
  bool trailing_slash = absolute.size() > 1 && absolute.back() == '/';

  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= absolute.size()) {
    size_t slash = absolute.find('/', start);
    if (slash == std::string::npos) slash = absolute.size();
    // Doubled slashes leave no empty part: "/a//b/" gives "a" and "b". The slash at the end is put
    // back after the loop.
    if (slash > start) parts.push_back(absolute.substr(start, slash - start));
    start = slash + 1;
  }

  std::string given = "/";     // the prefix as the caller wrote it
  std::string resolved = "/";  // the same prefix as it is on disk
  size_t i = 0;
  for (; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    given = Join(given, part);
    std::string exact = Join(resolved, part);
    // An entry with the exact spelling wins over any match without case. "." and ".." are passed
    // on as they stand, so the kernel applies them to the real folder, links included.
    if (part == "." || part == ".." || EntryExists(exact)) {
      resolved = exact;
      continue;
    }
    std::string cached;
    uint64_t generation = 0;
    // Other programs can change the disk without telling the cache, so a hit is used only while
    // its path still exists. Otherwise the folder is scanned again and the entry overwritten.
    if (Lookup(given, &cached, &generation) && EntryExists(cached)) {
      resolved = cached;
      continue;
    }
    std::string match = FindNoCase(resolved, part);
    // The first component without a match ends the search, and the rest is appended as given. With
    // only "/data" on disk, "/Data/New/File" becomes "/data/New/File", which lets new files be
    // created in existing folders.
    if (match.empty()) break;
    resolved = Join(resolved, match);
    Store(given, resolved, generation);
  }
  for (; i < parts.size(); ++i) resolved = Join(resolved, parts[i]);
  if (trailing_slash) resolved += '/';
  return resolved;
}

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// "a/b/" gives "a", "/b" gives "/", and a bare "b" gives ".", so the result can always be joined
// or opened as a folder.
std::string ParentOf(const std::string& path) {
  std::string p = StripTrailingSlashes(path);
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
  std::string p = StripTrailingSlashes(path);
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Device and inode together identify a file whatever name or link led to it; an inode number alone
// may repeat on another file system.
bool SameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// is_link is not set here, because `st` may already describe the target of a link; callers that
// know the entry itself set it afterwards.
void FillInfo(const struct stat& st, const std::string& name, FileInfo* info) {
  info->is_dir = S_ISDIR(st.st_mode);
  // Only the owner's write bit decides, the same bit that ClearReadOnly sets.
  info->read_only = (st.st_mode & S_IWUSR) == 0;
  info->executable = !S_ISDIR(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
  info->hidden = !name.empty() && name[0] == '.';
  info->size = info->is_dir ? 0 : static_cast<uint64_t>(st.st_size);
  info->mtime_sec = static_cast<int64_t>(st.st_mtim.tv_sec);
  info->mtime_nsec = static_cast<int32_t>(st.st_mtim.tv_nsec);
  info->device = static_cast<uint64_t>(st.st_dev);
  info->inode = static_cast<uint64_t>(st.st_ino);
}

// The target a rename or move writes: the entry that matches `to` without case, except when that entry
// is the source itself, where the caller asks for a change of case.
std::string RenameTarget(const char* to, const struct stat& source) {
  std::string target = SystemName(to);
  struct stat st;
  // Renaming "Foo" to "foo" makes SystemName find "Foo", the source itself. Using that would turn
  // the rename into nothing, so the last component is taken as the caller wrote it, inside the
  // resolved folder.
  if (lstat(target.c_str(), &st) == 0 && SameEntry(st, source)) {
    return Join(ParentOf(target), LastComponent(SystemNameRaw(to)));
  }
  return target;
}

// The resolved source of a rename or move, which must exist, and its target.
bool SourceAndTarget(const char* from, const char* to, std::string* src, struct stat* src_st, std::string* dst) {
  *src = SystemName(from);
  if (src->empty() || lstat(src->c_str(), src_st) != 0) return false;
  *dst = RenameTarget(to, *src_st);
  if (dst->empty()) {
    errno = ENOENT;
    return false;
  }
  return true;
}

// Every change made through the layer ends here: the cache is dropped and the call's errno survives.
bool Changed(bool ok) {
  // Runs for failed calls too. The argument is evaluated before entry, so errno still belongs to
  // the system call here.
  int saved = errno;
  Forget();
  errno = saved;
  return ok;
}

// One countdown for each kind of fault, indexed by its enum value; zero means not armed.
std::atomic<int> g_fault_countdown[2];

// Copies the bytes of an open descriptor into a new file at `dst` through a temporary file beside it.
bool CopyInto(int in, const struct stat& src_st, const std::string& dst, bool fail_if_exists) {
  // Hidden, beside the target (the final rename must not cross file systems), never a fixed name.
  std::string tmp = Join(ParentOf(dst), std::string(".").append(LastComponent(dst)).append(".XXXXXX"));
  // Replaces the X's in `tmp` with a unique ending and creates the file for its owner alone; the
  // source's permissions follow only when all bytes are in.
  int out = mkostemp(tmp.data(), O_CLOEXEC);
  if (out < 0) return false;
  bool ok = true;
  std::vector<char> buf(1 << 16);
  for (;;) {
    ssize_t got = read(in, buf.data(), buf.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    if (FileFaultNow(FileFault::kWrite)) {
      ok = false;
      break;
    }
    // write may take fewer bytes than offered, so the rest is sent again from `done` on. An
    // interrupted call is repeated and not counted as a failure.
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buf.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        if (put == 0) errno = EIO;
        ok = false;
        break;
      }
      done += put;
    }
    if (!ok) break;
  }
  if (ok) {
    // Set after the last write, which would otherwise move the modification time. fsync comes
    // before the file gets its final name, so that name does not appear ahead of the data.
    timespec times[2] = {src_st.st_atim, src_st.st_mtim};
    ok = fchmod(out, src_st.st_mode & 07777) == 0 && futimens(out, times) == 0 && fsync(out) == 0;
  }
  int saved = errno;
  // close can report a write error that was delayed until now, so it still decides over success.
  // After an earlier failure its errno is ignored, and the first cause is reported.
  if (close(out) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && FileFaultNow(FileFault::kRename)) {
    ok = false;
    saved = EIO;
  }
  if (ok) {
    if (fail_if_exists) {
      // link(2) refuses an existing name atomically; file systems without links fall back.
      if (link(tmp.c_str(), dst.c_str()) == 0) {
        unlink(tmp.c_str());
      } else if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) {
        // RENAME_NOREPLACE keeps the check and the rename one step; a separate test for the name
        // would leave a gap in which another process could create it.
        ok = renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0;
      } else {
        ok = false;
      }
    } else {
      // rename swaps the name in one step: whoever opens dst gets either the old file or the
      // complete new one.
      ok = rename(tmp.c_str(), dst.c_str()) == 0;
    }
    if (!ok) saved = errno;
  }
  if (!ok) {
    // The temporary file goes on every failure after its creation, and errno is set last because
    // unlink may change it.
    unlink(tmp.c_str());
    errno = saved;
  }
  return ok;
}

// Expects resolved paths. The source is examined through its open descriptor, so the checks and
// the copy concern the same file even if its name is changed meanwhile.
bool CopyResolved(const std::string& src, const std::string& dst, bool fail_if_exists) {
  int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat src_st;
  if (fstat(in, &src_st) != 0) {
    int saved = errno;
    close(in);
    errno = saved;
    return false;
  }
  int error = 0;
  struct stat dst_st;
  if (S_ISDIR(src_st.st_mode)) {
    error = EISDIR;
  } else if (stat(dst.c_str(), &dst_st) == 0) {
    // Copying a file onto itself would truncate it before reading it.
    if (SameEntry(src_st, dst_st)) error = fail_if_exists ? EEXIST : EINVAL;
    else if (S_ISDIR(dst_st.st_mode)) error = EISDIR;
    else if (fail_if_exists) error = EEXIST;
  }
  bool ok = error == 0 && CopyInto(in, src_st, dst, fail_if_exists);
  if (!ok && error == 0) error = errno;
  close(in);
  Forget();
  // Set after close and Forget so that neither can disturb it; on success this leaves errno at 0.
  errno = error;
  return ok;
}

}  // namespace

// ---- Name conversion ----

std::string SystemNameRaw(const char* name) {
  std::string out = name != nullptr ? name : "";
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string SystemName(const char* name) {
  std::string raw = SystemNameRaw(name);
  // An exact name costs a single lstat; folders are read only when that misses. A missing file is
  // no error here: the path comes back with as much of it resolved as exists.
  if (raw.empty() || EntryExists(raw)) return raw;
  return Resolve(raw);
}

std::string InternalName(const char* linux_path) {
  std::string out = linux_path != nullptr ? linux_path : "";
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

std::string EnvironmentName(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr ? InternalName(value) : std::string();
}

// Orders by folded code point and not by the rules of a language. Null counts as the empty name,
// and of two names where one begins the other the shorter comes first, since its end reads as 0.
int CompareNamesNoCase(const char* a, const char* b) {
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a != nullptr ? a : "");
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b != nullptr ? b : "");
  for (;;) {
    uint32_t ca = NextFolded(pa);
    uint32_t cb = NextFolded(pb);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

bool MatchPattern(const char* pattern, const char* name) {
  std::vector<uint32_t> p = Folded(pattern != nullptr ? pattern : "");
  std::vector<uint32_t> n = Folded(name != nullptr ? name : "");
  if (MatchFolded(p, n)) return true;
  // As on the devices: "x.*" also takes a name that has no dot at all.
  if (p.size() >= 2 && p[p.size() - 2] == '.' && p.back() == '*' &&
      std::find(n.begin(), n.end(), uint32_t('.')) == n.end()) {
    // Drops the ".*": "*.*" becomes "*" and so takes "Makefile".
    p.resize(p.size() - 2);
    return MatchFolded(p, n);
  }
  return false;
}

// ---- Opening ----

namespace {

// open(2) of a regular file. Pipes, devices and sockets are refused before anyone waits on them: the
// descriptor is opened without blocking (a pipe's open would wait for its other end) and kept only
// when it is a plain file.
int OpenRegular(const std::string& path, int flags, unsigned permissions) {
  // O_NOCTTY keeps a terminal opened by mistake from becoming the controlling one before it is
  // refused below.
  int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, static_cast<mode_t>(permissions));
  if (fd < 0) return -1;
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0) error = errno;
  else if (S_ISDIR(st.st_mode)) error = EISDIR;
  else if (!S_ISREG(st.st_mode)) error = ENXIO;
  else if ((flags & O_NONBLOCK) == 0) {
    // A caller that did not ask for O_NONBLOCK gets it taken off again, so the descriptor behaves
    // like one from a plain open.
    int estado = fcntl(fd, F_GETFL);
    if (estado < 0 || fcntl(fd, F_SETFL, estado & ~O_NONBLOCK) != 0) error = errno;
  }
  if (error != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// The open(2) flags of an fopen mode; false for a mode fopen would refuse.
bool FlagsOfMode(const char* mode, int* flags) {
  // Only the first letter and a '+' matter for the flags: "rb+" gives O_RDWR, "w" gives O_WRONLY
  // with O_CREAT and O_TRUNC.
  bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r':
      *flags = plus ? O_RDWR : O_RDONLY;
      return true;
    case 'w':
      *flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      return true;
    case 'a':
      *flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      return true;
    default:
      errno = EINVAL;
      return false;
  }
}

}  // namespace

FILE* OpenFile(const char* name, const char* mode) {
  std::string path = SystemName(name);
  // Must be asked before the open, which may create the file. Only a newly created name can make
  // cached resolutions wrong, so opening an existing file keeps the cache.
  bool existed = EntryExists(path);
  const char* m = mode != nullptr ? mode : "r";
  int flags = 0;
  if (!FlagsOfMode(m, &flags)) return nullptr;
  // A regular file is truncated only once it is known to be one.
  int fd = OpenRegular(path, flags & ~O_TRUNC, 0666);
  if (fd < 0) return nullptr;
  if ((flags & O_TRUNC) != 0 && ftruncate(fd, 0) != 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    return nullptr;
  }
  FILE* f = fdopen(fd, m);
  // Until fdopen succeeds the descriptor belongs to this function and must be closed here;
  // afterwards fclose on the stream closes it.
  if (f == nullptr) {
    int saved = errno;
    close(fd);
    errno = saved;
    return nullptr;
  }
  if (!existed) Forget();
  return f;
}

int OpenFd(const char* name, int flags, unsigned permissions) {
  std::string path = SystemName(name);
  bool existed = EntryExists(path);
  int fd = OpenRegular(path, flags, permissions);
  if (fd < 0) return -1;
  if (!existed) Forget();
  return fd;
}

// ---- Questions ----

bool GetFileInfo(const char* name, FileInfo* info) {
  std::string path = SystemName(name);
  struct stat st, lst;
  // stat follows links, so size, times and kind describe the target, while is_link tells about the
  // name itself. A link whose target is missing therefore fails.
  if (path.empty() || stat(path.c_str(), &st) != 0) return false;
  if (info != nullptr) {
    FillInfo(st, LastComponent(path), info);
    info->is_link = lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
  }
  return true;
}

bool GetOpenFileInfo(int fd, FileInfo* info) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  if (info != nullptr) FillInfo(st, std::string(), info);
  return true;
}

bool FileExists(const char* name) {
  FileInfo info;
  // Whatever is not a folder counts, a device or pipe included.
  return GetFileInfo(name, &info) && !info.is_dir;
}

bool FolderExists(const char* name) {
  FileInfo info;
  return GetFileInfo(name, &info) && info.is_dir;
}

bool ClearReadOnly(const char* name) {
  std::string path = SystemName(name);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  if (st.st_mode & S_IWUSR) return true;
  // Adds the owner's write bit and keeps the others: 0444 becomes 0644.
  return chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

// ---- Changes ----

bool DeleteFile(const char* name) {
  std::string path = SystemName(name);
  struct stat st;
  // lstat makes a link count as itself, so unlink removes the link and leaves its target, even
  // when that is a folder.
  if (path.empty() || lstat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  return Changed(unlink(path.c_str()) == 0);
}

bool RenameFile(const char* from, const char* to) {
  std::string src, dst;
  struct stat src_st;
  if (!SourceAndTarget(from, to, &src, &src_st, &dst)) return false;
  // Asked after the names are resolved and before anything changes, so a simulated failure leaves
  // both files as they were.
  if (FileFaultNow(FileFault::kRename)) return false;
  return Changed(rename(src.c_str(), dst.c_str()) == 0);
}

namespace {

// The path a write through `path` reaches: symbolic links followed (relative ones from their own
// folder) up to a bound that stops loops; `path` itself when it is no link or is missing.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    ssize_t n = readlink(path.c_str(), target.data(), target.size() - 1);
    if (n <= 0) return path;
    target.resize(static_cast<size_t>(n));
    // A relative target counts from the link's folder: "/a/l" pointing to "b/f" leads to "/a/b/f".
    path = target[0] == '/' ? target : Join(ParentOf(path), target);
  }
  return path;
}

}  // namespace

bool ReplaceFile(const char* from, const char* to) {
  std::string src, dst;
  struct stat src_st;
  if (!SourceAndTarget(from, to, &src, &src_st, &dst)) return false;
  // rename would replace a link and not the file behind it. With the links followed first, the
  // link stays and its target gets the new content.
  dst = FollowLinks(dst);
  struct stat dst_st;
  if (stat(dst.c_str(), &dst_st) == 0 && S_ISREG(dst_st.st_mode) && S_ISREG(src_st.st_mode) &&
      (dst_st.st_mode & 07777) != (src_st.st_mode & 07777)) {
    // The replaced file's permissions are kept. They go onto the source before the rename, so the
    // target name does not show the source's permissions in between.
    if (chmod(src.c_str(), dst_st.st_mode & 07777) != 0) return false;
  }
  if (FileFaultNow(FileFault::kRename)) return false;
  bool ok = rename(src.c_str(), dst.c_str()) == 0;
  int saved = errno;
  // EXDEV means that the two names lie on different file systems, where rename cannot work. The
  // file is copied instead, and the source removed only after the copy is complete.
  if (!ok && saved == EXDEV && S_ISREG(src_st.st_mode)) {
    ok = CopyResolved(src, dst, false);
    saved = errno;
    if (ok) unlink(src.c_str());
  }
  Forget();
  errno = saved;
  return ok;
}

bool MoveFile(const char* from, const char* to) {
  std::string src, dst;
  struct stat src_st;
  if (!SourceAndTarget(from, to, &src, &src_st, &dst)) return false;
  struct stat dst_st;
  if (lstat(dst.c_str(), &dst_st) == 0) {
    // Another entry under the target name is refused. If it is the source itself, the caller wants
    // a change of case, or nothing at all when both paths are equal.
    if (!SameEntry(src_st, dst_st)) {
      errno = EEXIST;
      return false;
    }
    if (dst == src) return true;
  }
  if (FileFaultNow(FileFault::kRename)) return false;
  bool ok = renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0;
  if (!ok && (errno == EINVAL || errno == ENOSYS)) {
    // File systems that do not know RENAME_NOREPLACE; the name was free a moment ago.
    ok = rename(src.c_str(), dst.c_str()) == 0;
  }
  int saved = errno;
  if (!ok && saved == EXDEV && S_ISREG(src_st.st_mode)) {
    // Passing true keeps the promise not to overwrite, even for a file that appeared since the
    // check above.
    ok = CopyResolved(src, dst, true);
    saved = errno;
    if (ok && unlink(src.c_str()) != 0) {
      // The source could not go: take the copy back so that the move failed as a whole.
      saved = errno;
      unlink(dst.c_str());
      ok = false;
    }
  }
  Forget();
  errno = saved;
  return ok;
}

bool CopyFile(const char* from, const char* to, bool fail_if_exists) {
  std::string src = SystemName(from);
  std::string dst = SystemName(to);
  if (src.empty() || dst.empty()) {
    errno = ENOENT;
    return false;
  }
  return CopyResolved(src, dst, fail_if_exists);
}

bool MakeFolder(const char* name) {
  std::string path = StripTrailingSlashes(SystemName(name));
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  // The path was matched without case, so "Data" is refused where "data" exists, which mkdir alone
  // would allow.
  if (EntryExists(path)) {
    errno = EEXIST;
    return false;
  }
  return Changed(mkdir(path.c_str(), 0777) == 0);
}

bool MakeFolders(const char* name) {
  std::string path = StripTrailingSlashes(SystemName(name));
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  bool made = false;
  // Starts at 1 to pass over the root's slash. "/a/b/c" is tried as "/a", "/a/b" and "/a/b/c"; the
  // last round has no slash left and uses the whole path.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string prefix = slash == std::string::npos ? path : path.substr(0, slash);
    struct stat st;
    if (stat(prefix.c_str(), &st) != 0) {
      // EEXIST is tolerated because another process may create the folder between the stat and
      // this call.
      if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) break;
      made = true;
    }
    if (slash == std::string::npos) break;
  }
  int saved = errno;
  if (made) Forget();
  struct stat st;
  // Success is judged by the result and not by the steps: the path must now be a folder, whoever
  // made it.
  bool ok = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  errno = ok ? 0 : (saved != 0 ? saved : ENOTDIR);
  return ok;
}

bool RemoveFolder(const char* name) {
  std::string path = SystemName(name);
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  // rmdir takes only an empty folder, so nothing inside can be lost.
  return Changed(rmdir(path.c_str()) == 0);
}

// ---- Listing ----

bool ListFolder(const char* folder, const char* pattern, std::vector<DirEntry>* out) {
  out->clear();
  std::string path = folder != nullptr && folder[0] != 0 ? SystemName(folder) : std::string(".");
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return false;
  const char* pat = pattern != nullptr && pattern[0] != 0 ? pattern : "*";
  while (dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (!MatchPattern(pat, e->d_name)) continue;
    std::string full = Join(path, e->d_name);
    struct stat st, lst;
    // An entry removed since readdir returned it is left out, and the listing goes on.
    if (lstat(full.c_str(), &lst) != 0) continue;
    // A dangling link is still an entry of the folder.
    if (!S_ISLNK(lst.st_mode) || stat(full.c_str(), &st) != 0) st = lst;
    DirEntry entry;
    entry.name = e->d_name;
    FillInfo(st, entry.name, &entry.info);
    // The rest of info describes the link's target when there is one; this field alone tells that
    // the entry is a link.
    entry.info.is_link = S_ISLNK(lst.st_mode);
    out->push_back(std::move(entry));
  }
  closedir(dir);
  // Sorted by bytes, capitals before small letters, so the result does not depend on the order in
  // the file system.
  std::sort(out->begin(), out->end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return true;
}

// ---- Special folders ----

std::string MakeTempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = Join(base != nullptr && base[0] != 0 ? base : "/tmp", "quorv-XXXXXX");
  // mkdtemp writes the unique ending into `pattern` itself and creates the folder for its owner
  // alone.
  if (mkdtemp(pattern.data()) == nullptr) return std::string();
  return InternalName(pattern.c_str());
}

bool IsRuntimeEntryName(char const* n) {
  if (n == nullptr || *n == 0 || std::strlen(n) > 64) return false;
  for (char const* p = n; *p != 0; ++p) {
    char const c = *p;
    // Tested by ASCII ranges, so the locale has no say and bytes from 0x80 up are refused, as are
    // both kinds of slash.
    bool const ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string RuntimeFolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg != nullptr && xdg[0] != 0) return InternalName(StripTrailingSlashes(xdg).c_str());
  const char* base = std::getenv("TMPDIR");
  std::string folder = Join(base != nullptr && base[0] != 0 ? base : "/tmp", ("quorv-" + std::to_string(getuid())).c_str());
  // EEXIST is the normal case after the first run; the checks below then decide whether the folder
  // may be used.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  // Another user may have planted the name first in a shared /tmp: only a real folder of ours that
  // nobody else may enter is taken.
  struct stat st;
  // lstat and not stat, so that a link under this name is refused wherever it leads.
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
      (st.st_mode & 077) != 0) {
    errno = EACCES;
    return std::string();
  }
  return InternalName(folder.c_str());
}

namespace {

std::string ExecutableLinuxPath() {
  std::string buf(PATH_MAX, '\0');
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return std::string();
  // readlink adds no terminator and returns the length, which cuts the buffer to the path.
  buf.resize(static_cast<size_t>(n));
  return buf;
}

}  // namespace

std::string ProgramFolder() {
  const char* dir = std::getenv("QUORV_PROGRAM_DIR");
  // The variable takes precedence over the executable's own folder. If the executable's path
  // cannot be read either, ParentOf of the empty string gives ".".
  std::string folder = dir != nullptr && dir[0] != 0 ? StripTrailingSlashes(dir) : ParentOf(ExecutableLinuxPath());
  return InternalName(folder.c_str());
}

std::string ModuleFileName() {
  std::string exe = ExecutableLinuxPath();
  std::string folder = ProgramFolder();
  std::string name = exe.empty() ? std::string("TarvikApp") : LastComponent(exe);
  // The root already ends in the separator and must not get a second one.
  if (!folder.empty() && folder.back() == kDirSep) return folder + name;
  return folder + kDirSep + name;
}

std::string CurrentFolder() { return InternalName(CurrentLinuxFolder().c_str()); }

// ---- Resolution cache ----

void ForgetResolvedNames() { Forget(); }

std::size_t ResolvedNamesCached() {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.resolved.size();
}

// ---- Fault injection ----

void ArmFileFault(FileFault kind, int n) { g_fault_countdown[static_cast<int>(kind)].store(n < 0 ? 0 : n); }

// Counts one step of the given kind. Armed with 3, two calls pass, the third fails with EIO, and
// the countdown then rests at 0, so later steps succeed again.
bool FileFaultNow(FileFault kind) {
  std::atomic<int>& countdown = g_fault_countdown[static_cast<int>(kind)];
  int v = countdown.load();
  while (v > 0) {
    // When another thread was quicker, v is reloaded and the loop tries again, so each call takes
    // exactly one step and only one of them sees the 1.
    if (countdown.compare_exchange_weak(v, v - 1)) {
      if (v == 1) {
        errno = EIO;
        return true;
      }
      return false;
    }
  }
  return false;
}

bool WriteBytes(FILE* f, const void* data, std::size_t n) {
  if (FileFaultNow(FileFault::kWrite)) return false;
  // True means that the stream accepted the bytes. They may still sit in its buffer, so an error
  // of the disk can show only at fflush or fclose.
  return n == 0 || std::fwrite(data, 1, n, f) == n;
}

}  // namespace plat
